#pragma once
// Little-endian field access for on-disk exFAT structures. Callers check the
// bounds before they read.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tamsire::exfat {

inline uint16_t Le16(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | (uint16_t(b[at + 1]) << 8));
}

inline uint32_t Le32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

inline uint64_t Le64(std::span<const uint8_t> b, size_t at) { return uint64_t(Le32(b, at)) | uint64_t(Le32(b, at + 4)) << 32; }

}  // namespace tamsire::exfat
