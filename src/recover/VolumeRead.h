#pragma once
// Reading a range of sectors for recovery. A failed read is retried sector
// by sector so that one bad sector costs 512 bytes of zeros, not the whole
// range.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tamsire {

// Reads `count` sectors at `sector` into `out`. Sectors that cannot be read
// are zero-filled and counted; returns how many.
uint64_t ReadSectorsSalvaging(uint8_t driveCode, uint64_t sector, uint64_t count, uint8_t* out);

// Largest single read, in bytes.
inline constexpr size_t kRecoverReadBytes = 1 << 20;

// While one is alive, the sectors that reads on its thread could not get
// are noted by where their zeros landed in the reader's buffer. A sink that
// is handed that buffer then learns which of its bytes stand for sectors
// that could not be read (the preview shows them), without the readers
// having to carry positions around.
class UnreadableNotes {
public:
    UnreadableNotes();
    ~UnreadableNotes();
    UnreadableNotes(const UnreadableNotes&) = delete;
    UnreadableNotes& operator=(const UnreadableNotes&) = delete;

    // The noted sectors inside [data, data + size), as (offset from data,
    // length) pairs; every note is dropped (buffers are reused).
    std::vector<std::pair<size_t, size_t>> Take(const uint8_t* data, size_t size);

private:
    friend uint64_t ReadSectorsSalvaging(uint8_t, uint64_t, uint64_t, uint8_t*);
    std::vector<const uint8_t*> at_;
    UnreadableNotes* outer_;
};

}  // namespace tamsire
