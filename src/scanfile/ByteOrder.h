#pragma once
// Little-endian reads and writes of fixed-width numbers at byte offsets.
// Scan files are little-endian whatever the host; these keep that explicit
// instead of copying structs with an implied layout.

#include <cstddef>
#include <cstdint>

namespace tamsire {

inline void PutU8(uint8_t* at, uint8_t v) { at[0] = v; }

inline void PutU16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

inline void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

inline void PutU64(uint8_t* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = uint8_t(v >> (8 * i));
}

inline uint16_t GetU16(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }

inline uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

inline uint64_t GetU64(const uint8_t* at) { return uint64_t(GetU32(at)) | (uint64_t(GetU32(at + 4)) << 32); }

}  // namespace tamsire
