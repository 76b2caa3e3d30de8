#pragma once
// Bounds-checked little-endian reads from on-disk structures. Every number
// the NTFS scanner takes from a record, an index buffer or a run list comes
// through these, so a damaged offset yields "absent", never a stray read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tamsire::ntfs {

using Bytes = std::span<const uint8_t>;

inline bool Fits(Bytes b, size_t at, size_t width) { return at <= b.size() && width <= b.size() - at; }

inline std::optional<uint64_t> ReadLe(Bytes b, size_t at, size_t width) {
    if (!Fits(b, at, width)) return std::nullopt;
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= uint64_t(b[at + i]) << (8 * i);
    return v;
}

// Reads that give 0 for a position outside the buffer; used where the
// caller has already checked the span or where 0 means "absent" anyway.
inline uint8_t U8(Bytes b, size_t at) { return at < b.size() ? b[at] : 0; }
inline uint16_t U16(Bytes b, size_t at) { return uint16_t(ReadLe(b, at, 2).value_or(0)); }
inline uint32_t U32(Bytes b, size_t at) { return uint32_t(ReadLe(b, at, 4).value_or(0)); }
inline uint64_t U64(Bytes b, size_t at) { return ReadLe(b, at, 8).value_or(0); }

// Sign-extends a value that was stored in `width` bytes (0 to 4).
inline int64_t SignExtend(uint32_t value, uint8_t width) {
    if (width == 0) return 0;
    if (width >= 4) return int64_t(int32_t(value));
    const uint32_t sign = 1u << (8 * width - 1);
    const uint32_t mask = (1u << (8 * width)) - 1;
    value &= mask;
    return (value & sign) ? int64_t(value) - int64_t(mask) - 1 : int64_t(value);
}

}  // namespace tamsire::ntfs
