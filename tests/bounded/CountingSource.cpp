/*
 * Reads the image file with pread at the offset asked for, and adds every byte asked of it to
 * bytesRead, including the bytes of reads it refuses. AssignCounted registers such a source for
 * drive code 0.
 */
#include "CountingSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scan/VolumeTable.h"

namespace tamsire::test {

// If the file fails to open, fd_ stays -1 and size_ stays 0, so every read fails.
CountingSource::CountingSource(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st{};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) size_ = uint64_t(st.st_size);
}

CountingSource::~CountingSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool CountingSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    bytesRead += count;
    // Checking offset first keeps the subtraction from wrapping. For example, with size 1000,
    // offset 900 and count 200, the read is refused.
    if (offset > size_ || count > size_ - offset) return false;
    // A short read counts as a failure.
    return ::pread(fd_, buffer, count, off_t(offset)) == ssize_t(count);
}

// The returned pointer lets a test check bytesRead after a scan.
std::shared_ptr<CountingSource> AssignCounted(const std::string& image) {
    auto source = std::make_shared<CountingSource>(image);
    VolumeTable::Assign(0, VolumeSource{image, 0, 0}, source);
    return source;
}

}  // namespace tamsire::test
