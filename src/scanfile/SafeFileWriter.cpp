#include "SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace tamsire {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions a plainly created file would get, or those of the file
// being replaced, so that replacing does not quietly change who may read it.
mode_t ModeForTarget(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

SafeFileWriter::SafeFileWriter(std::string targetPath) : target_(std::move(targetPath)) {}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

bool SafeFileWriter::Fail(const char* what) {
    if (!failed_) {
        error_ = std::string(what) + ": " + std::strerror(errno);
        failed_ = true;
    }
    Abandon();
    return false;
}

void SafeFileWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool SafeFileWriter::Open() {
    if (target_.empty() || target_.back() == '/') {
        errno = EISDIR;
        return Fail("cannot create");
    }
    // A short hidden name, so that a target name near the length limit still works.
    std::string pattern = FolderOf(target_) + "/.tamsire-save-XXXXXX";
    const mode_t mode = ModeForTarget(target_);
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Fail("cannot create");
    fd_ = fd;
    temp_ = pattern;
    if (::fchmod(fd_, mode) != 0) return Fail("cannot set permissions");
    return true;
}

bool SafeFileWriter::Write(const uint8_t* data, size_t size) {
    if (failed_ || fd_ < 0) return false;
    while (size > 0) {
        const ssize_t put = ::write(fd_, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return Fail("cannot write");
        }
        if (put == 0) {
            errno = EIO;
            return Fail("cannot write");
        }
        data += put;
        size -= size_t(put);
    }
    return true;
}

bool SafeFileWriter::Commit() {
    if (failed_ || fd_ < 0) return false;
    // Only a flushed file may replace the old one: after a crash the target
    // holds either the old scan or the complete new one.
    if (::fsync(fd_) != 0) return Fail("cannot flush");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail("cannot close");
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail("cannot replace");
    temp_.clear();
    // Make the rename itself durable; failing here loses nothing already written.
    const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace tamsire
