#pragma once
// Reading a range of sectors for recovery. A failed read is retried sector
// by sector so that one bad sector costs 512 bytes of zeros, not the whole
// range.

#include <cstddef>
#include <cstdint>

namespace tamsire {

// Reads `count` sectors at `sector` into `out`. Sectors that cannot be read
// are zero-filled and counted; returns how many.
uint64_t ReadSectorsSalvaging(uint8_t driveCode, uint64_t sector, uint64_t count, uint8_t* out);

// Largest single read, in bytes.
inline constexpr size_t kRecoverReadBytes = 1 << 20;

}  // namespace tamsire
