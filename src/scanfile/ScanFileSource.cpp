/*
 * Reads a regular file in order through a 1 MiB buffer, never past the size recorded at open
 * (which LimitTo can only lower), and can fetch the file's tail by position without moving that
 * stream. Open checks the file type and resets the buffer. Read copies out of the buffer and calls
 * Fill when it runs dry. Fill marks the file ended on any error or end of file, after which Read
 * returns only what is already buffered.
 */
#include "ScanFileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tamsire {

namespace {
constexpr size_t kBufferSize = 1 << 20;
}

ScanFileSource::~ScanFileSource() { Close(); }

ScanFileSource::ScanFileSource(ScanFileSource&& other) noexcept { *this = std::move(other); }

ScanFileSource& ScanFileSource::operator=(ScanFileSource&& other) noexcept {
    if (this != &other) {
        // Closes our own descriptor first; the other object is left holding -1, so its destructor
        // closes nothing.
        Close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        position_ = other.position_;
        buffer_ = std::move(other.buffer_);
        begin_ = other.begin_;
        end_ = other.end_;
        ended_ = other.ended_;
    }
    return *this;
}

void ScanFileSource::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool ScanFileSource::Open(const std::string& path) {
    Close();
    // Non-blocking open, so that a FIFO without a writer does not hang us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // fstat on the open descriptor checks the file actually opened, not whatever the path names a
    // moment later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    fd_ = fd;
    size_ = uint64_t(st.st_size);
    position_ = 0;
    buffer_.assign(kBufferSize, 0);
    begin_ = end_ = 0;
    ended_ = false;
    return true;
}

bool ScanFileSource::Fill() {
    if (ended_ || fd_ < 0) return false;
    begin_ = 0;
    end_ = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        // A read cut short by a signal is retried; any other failure counts as the end.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        end_ = size_t(got);
        return true;
    }
}

size_t ScanFileSource::ReadTail(uint8_t* out, size_t count) {
    if (fd_ < 0) return 0;
    // With size 100, a count of 16 reads bytes 84 to 99; a count of 200 is cut to 100 and reads
    // from byte 0.
    count = size_t(std::min<uint64_t>(count, size_));
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, out + done, count - done, off_t(size_ - count + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
}

size_t ScanFileSource::Read(uint8_t* out, size_t count) {
    // Never past the size the file had when opened: a file that keeps
    // growing under us must not keep a load going for ever.
    count = size_t(std::min<uint64_t>(count, size_ - std::min(size_, position_)));
    // With size 1000 and position 990, a request for 64 bytes gives 10; once the position reaches
    // the size it gives 0.
    size_t done = 0;
    while (done < count) {
        if (begin_ == end_ && !Fill()) break;
        const size_t take = std::min(count - done, end_ - begin_);
        std::memcpy(out + done, buffer_.data() + begin_, take);
        begin_ += take;
        done += take;
    }
    position_ += done;
    return done;
}

}  // namespace tamsire
