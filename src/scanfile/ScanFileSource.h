#pragma once
// Reads a scan file front to back through a buffer. Only regular files are
// accepted: opening a FIFO or a device named by mistake must neither block
// nor read something endless.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsire {

class ScanFileSource {
public:
    ScanFileSource() = default;
    ~ScanFileSource();
    ScanFileSource(ScanFileSource&& other) noexcept;
    ScanFileSource& operator=(ScanFileSource&& other) noexcept;
    ScanFileSource(const ScanFileSource&) = delete;
    ScanFileSource& operator=(const ScanFileSource&) = delete;

    // False when the file cannot be opened or is not a regular file.
    bool Open(const std::string& path);
    uint64_t Size() const { return size_; }
    // Bytes read so far.
    uint64_t Position() const { return position_; }
    // Reads up to `count` bytes; fewer only at the end of the file (its size
    // when opened) or on a read error, which both end the file for us.
    size_t Read(uint8_t* out, size_t count);
    // Reads the last `count` bytes of the file (fewer when it is shorter)
    // without moving the position. Returns how many.
    size_t ReadTail(uint8_t* out, size_t count);
    // Makes Read end at `end` (where a trailer begins).
    void LimitTo(uint64_t end) { size_ = end < size_ ? end : size_; }

private:
    bool Fill();
    void Close();

    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    std::vector<uint8_t> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool ended_ = false;
};

}  // namespace tamsire
