#include "OutputTree.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "SafeName.h"

namespace tamsire {

namespace {

// Collisions beyond this many numbered names are not worth resolving.
constexpr unsigned kMaxCollisions = 100000;
// Folder handles kept open at once; more are closed and opened again on demand.
constexpr size_t kMaxOpenFolders = 256;

// Errors by which a file system refuses a name (a FAT or NTFS destination
// refuses ':' or '?'); a portable form of the name is tried then.
bool NameRefused(int error) { return error == EINVAL || error == EILSEQ; }

// Errors by which the system says no handle is left for one more file.
bool OutOfHandles(int error) { return error == EMFILE || error == ENFILE; }

std::string Candidate(const std::string& base, unsigned n) { return n <= 1 ? base : NumberedName(base, n); }

}  // namespace

OutputTree::~OutputTree() {
    for (Folder& f : folders_)
        if (f.fd >= 0) ::close(f.fd);
}

bool OutputTree::Open(const std::string& destination, std::string& error) {
    const int fd = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = destination + ": " + std::strerror(errno);
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        error = destination + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    device_ = st.st_dev;
    folders_.clear();
    Folder root;
    root.fd = fd;
    root.created = ".";
    folders_.push_back(std::move(root));
    return true;
}

int OutputTree::OpenOnOurDevice(int parentFd, const std::string& name) const {
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    // A folder of another file system mounted inside the destination (maybe
    // the scanned one) is not ours to write in.
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_dev != device_) {
        ::close(fd);
        errno = EXDEV;
        return -1;
    }
    return fd;
}

OutputTree::Slot OutputTree::AddFolder(Slot parent, std::u16string_view name) {
    Folder f;
    f.parent = parent;
    f.name = name;
    folders_.push_back(std::move(f));
    return folders_.size() - 1;
}

void OutputTree::Touch(Slot slot) {
    if (slot != kRoot) openFolders_.splice(openFolders_.begin(), openFolders_, folders_[slot].lru);
}

void OutputTree::KeepOpen(Slot slot, int fd) {
    folders_[slot].fd = fd;
    openFolders_.push_front(slot);
    folders_[slot].lru = openFolders_.begin();
    if (openFolders_.size() <= kMaxOpenFolders) return;
    // The least recently used is never one being worked with: a folder's
    // parent is used just before it is opened.
    Folder& oldest = folders_[openFolders_.back()];
    ::close(oldest.fd);
    oldest.fd = -1;
    openFolders_.pop_back();
}

bool OutputTree::ShedOpenFolders() {
    if (openFolders_.size() < 2) return false;
    for (size_t n = openFolders_.size() / 2; n > 0; --n) {
        Folder& oldest = folders_[openFolders_.back()];
        ::close(oldest.fd);
        oldest.fd = -1;
        openFolders_.pop_back();
    }
    return true;
}

int OutputTree::OpenFolder(int parentFd, const std::string& name) {
    const int fd = OpenOnOurDevice(parentFd, name);
    if (fd >= 0 || !OutOfHandles(errno) || !ShedOpenFolders()) return fd;
    return OpenOnOurDevice(parentFd, name);
}

int OutputTree::FolderFd(Slot slot) {
    if (slot >= folders_.size()) return -1;
    if (folders_[slot].fd >= 0) {
        Touch(slot);
        return folders_[slot].fd;
    }
    // Open down from the nearest folder whose handle is open, each folder
    // relative to its parent's handle.
    std::vector<Slot> chain;
    for (Slot s = slot; s != kRoot && folders_[s].fd < 0; s = folders_[s].parent) {
        if (folders_[s].created.empty() || chain.size() > folders_.size()) return -1;
        chain.push_back(s);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Folder& f = folders_[*it];
        const int parentFd = FolderFd(f.parent);  // open by now: no further walk up
        const int fd = OpenFolder(parentFd, f.created);
        if (fd < 0) return -1;
        KeepOpen(*it, fd);
    }
    return folders_[slot].fd;
}

bool OutputTree::EnsureFolder(Slot slot, std::string& error) {
    if (slot >= folders_.size()) {
        error = "no such folder";
        return false;
    }
    std::vector<Slot> chain;
    for (Slot s = slot; s != kRoot && folders_[s].created.empty(); s = folders_[s].parent) {
        if (folders_[s].failed || chain.size() > folders_.size()) {
            // The folders below fail with it, and say so at once next time:
            // a deep tree under a failed folder costs one step a folder.
            const Slot cause = folders_[s].failed ? folders_[s].failedAt : s;
            for (Slot below : chain) {
                folders_[below].failed = true;
                folders_[below].failedAt = cause;
            }
            error = "folder " + PathOf(cause) + " could not be created";
            return false;
        }
        chain.push_back(s);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Slot current = *it;
        const Slot parentSlot = folders_[current].parent;
        const int parentFd = FolderFd(parentSlot);
        if (parentFd < 0) {
            const int e = errno;
            folders_[current].failed = true;
            folders_[current].failedAt = current;
            error = PathOf(parentSlot) + ": " + std::strerror(e);
            return false;
        }
        Folder& f = folders_[current];
        Folder& parent = folders_[parentSlot];
        std::string base = MakeSafeName(f.name);
        bool portable = false;
        // Numbering goes on where the last folder of this name in this
        // parent left it: the names before are taken.
        unsigned* next = &parent.nextFolderNumber[base];
        for (unsigned n = std::max(*next, 1u); n <= kMaxCollisions && f.created.empty(); ++n) {
            const std::string name = Candidate(base, n);
            if (parent.childNames.count(name)) continue;
            bool made = true;
            if (::mkdirat(parentFd, name.c_str(), 0755) != 0) {
                const int e = errno;
                struct stat st{};
                made = false;
                if (e == EEXIST) {
                    // An existing real folder (not a link) is used as it is;
                    // anything else there keeps its name and we take another.
                    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
                        continue;
                } else if (NameRefused(e) && !portable) {
                    base = MakePortableName(base);
                    portable = true;
                    next = &parent.nextFolderNumber[base];
                    n = std::max(*next, 1u) - 1;
                    continue;
                } else {
                    f.failed = true;
                    f.failedAt = current;
                    error = PathOf(parentSlot) + "/" + name + ": " + std::strerror(e);
                    return false;
                }
            }
            const int fd = OpenFolder(parentFd, name);
            if (fd < 0) {
                const int e = errno;
                // A folder that was there may be a mount point: not ours,
                // another name is taken. One made just now that cannot be
                // opened (no handles left, say) is removed again: trying
                // further names would only leave more such folders behind.
                if (!made) continue;
                ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
                f.failed = true;
                f.failedAt = current;
                error = PathOf(parentSlot) + "/" + name + ": " + std::strerror(e);
                return false;
            }
            KeepOpen(current, fd);
            f.created = name;
            parent.childNames.insert(name);
            *next = n + 1;
        }
        if (f.created.empty()) {
            f.failed = true;
            f.failedAt = current;
            error = PathOf(parentSlot) + ": no free name for folder " + base;
            return false;
        }
    }
    return true;
}

std::string OutputTree::PathOf(Slot slot) const {
    // Parts gathered upwards and joined once: a deep path costs its length.
    std::vector<std::string> parts;
    for (Slot s = slot; s != kRoot && s < folders_.size() && parts.size() <= folders_.size(); s = folders_[s].parent) {
        const Folder& f = folders_[s];
        parts.push_back(f.created.empty() ? MakeSafeName(f.name) : f.created);
    }
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    return path;
}

bool OutputTree::CreateFile(Slot folder, std::u16string_view name, NewFile& file, std::string& error,
                            int& errnoValue) {
    errnoValue = 0;
    if (!EnsureFolder(folder, error)) return false;
    const int dirFd = FolderFd(folder);
    if (dirFd < 0) {
        errnoValue = errno;
        error = PathOf(folder) + ": " + std::strerror(errno);
        return false;
    }
    std::string base = MakeSafeName(name);
    bool portable = false;
    unsigned& next = folders_[folder].nextNumber[base];
    for (unsigned n = next ? next : 1; n <= kMaxCollisions; ++n) {
        const std::string candidate = Candidate(base, n);
        const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::openat(dirFd, candidate.c_str(), flags, 0644);
        if (fd < 0 && OutOfHandles(errno) && ShedOpenFolders()) fd = ::openat(dirFd, candidate.c_str(), flags, 0644);
        if (fd >= 0) {
            if (!portable) next = n + 1;
            file.fd = fd;
            file.folder = folder;
            file.name = candidate;
            return true;
        }
        const int e = errno;
        if (e == EEXIST) continue;
        if (NameRefused(e) && !portable) {
            base = MakePortableName(base);
            portable = true;
            n = 0;
            continue;
        }
        errnoValue = e;
        error = std::strerror(e);
        return false;
    }
    errnoValue = EEXIST;
    error = "no free name";
    return false;
}

bool OutputTree::CloseFile(NewFile& file, std::string& error) {
    const int fd = file.fd;
    file.fd = -1;
    if (fd >= 0 && ::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

void OutputTree::DiscardFile(NewFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    const int dirFd = FolderFd(file.folder);
    if (dirFd >= 0 && !file.name.empty()) ::unlinkat(dirFd, file.name.c_str(), 0);
}

void OutputTree::SetFolderTimes(Slot slot, const timespec times[2]) {
    if (slot == kRoot || slot >= folders_.size() || folders_[slot].created.empty()) return;
    const int fd = FolderFd(slot);
    if (fd >= 0) ::futimens(fd, times);
}

}  // namespace tamsire
