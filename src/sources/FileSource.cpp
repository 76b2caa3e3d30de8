#include "FileSource.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tamsire {

FileSource::FileSource(int fd) : fd_(fd) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return;
    device_ = S_ISBLK(st.st_mode);
    if (device_) {
        uint64_t bytes = 0;
        if (::ioctl(fd_, BLKGETSIZE64, &bytes) == 0) size_ = bytes;
        // 4Kn disks and many USB enclosures have 4096-byte logical sectors;
        // partition tables count in them.
        int logical = 0;
        if (::ioctl(fd_, BLKSSZGET, &logical) == 0 && logical >= 512 && logical <= 65536) sectorSize_ = uint32_t(logical);
    } else if (st.st_size > 0) {
        size_ = uint64_t(st.st_size);
    }
}

FileSource::~FileSource() {
    readAhead_.reset();  // its thread reads through the descriptor
    if (fd_ >= 0) ::close(fd_);
}

bool FileSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    if (offset > uint64_t(INT64_MAX) || count > uint64_t(INT64_MAX) - offset) return false;
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // an error, or the end came before the request was met
        done += static_cast<size_t>(got);
    }
    return true;
}

bool FileSource::ReadIfCached(uint64_t offset, void* buffer, size_t count) {
    if (offset > uint64_t(INT64_MAX) || count > uint64_t(INT64_MAX) - offset) return false;
    // RWF_NOWAIT: what is not in the page cache ends the read (EAGAIN, or
    // fewer bytes) instead of being fetched; a kernel or file system
    // without it refuses the flag.
    iovec whole{buffer, count};
    for (;;) {
        const ssize_t got = ::preadv2(fd_, &whole, 1, static_cast<off_t>(offset), RWF_NOWAIT);
        if (got < 0 && errno == EINTR) continue;
        return got >= 0 && size_t(got) == count;
    }
}

namespace {

constexpr uint64_t kAdviseInPlaceBytes = 64 << 10;

void Advise(int fd, uint64_t offset, uint64_t count) {
    // A refusal only means the pages come when they are read.
    (void)::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(count), POSIX_FADV_WILLNEED);
}

}  // namespace

void FileSource::WillNeed(uint64_t offset, uint64_t count, ReadAhead when) {
    if (offset >= size_ || count == 0) return;
    count = std::min(count, size_ - offset);
    if (offset > uint64_t(INT64_MAX) || count > uint64_t(INT64_MAX) - offset) return;
    // A few clusters (a FAT folder) the kernel queues at once, at less cost
    // than waking the worker: a FAT scan asks for thousands of those.
    if (when == ReadAhead::Soon && count <= kAdviseInPlaceBytes) {
        Advise(fd_, offset, count);
        return;
    }
    if (!readAhead_) {
        const int fd = fd_;
        readAhead_ = std::make_unique<ReadAheadWorker>(
            [fd](uint64_t at, uint64_t bytes) { Advise(fd, at, bytes); },
            // Read, not advised: the read returns when its bytes are in, so
            // no more than this piece stands before the scan's own reads.
            [fd, scratch = std::vector<unsigned char>()](uint64_t at, uint64_t bytes) mutable {
                scratch.resize(size_t(bytes));
                (void)::pread(fd, scratch.data(), scratch.size(), static_cast<off_t>(at));
            });
    }
    readAhead_->Hint(offset, count, when);
}

std::unique_ptr<FileSource> OpenFileSource(const std::string& path, SourceError& error) {
    // Non-blocking, so that a FIFO without a writer cannot hang the open;
    // reads of files and block devices do not heed the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = std::strerror(errno);
        return nullptr;
    }
    auto source = std::make_unique<FileSource>(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return nullptr;
    }
    return source;
}

std::unique_ptr<FileSource> DescriptorSource(int fd, SourceError& error) {
    const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = flags < 0 ? std::strerror(errno) : "the descriptor is not open for reading";
        return nullptr;
    }
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<FileSource>(own);
}

}  // namespace tamsire
