#pragma once
// LZNT1, the compression of NTFS compressed files: a compression unit is a
// sequence of chunks, each holding up to 4096 bytes of output.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tamsire {

// Decompresses `in` into `out`. Returns the number of bytes produced, or
// nothing on damaged input (a back reference before the chunk's start, a
// chunk that runs past `in`). Output beyond `out`'s size is dropped; the
// caller zero-fills what was not produced.
struct Lznt1Result {
    size_t produced = 0;
    bool damaged = false;
};
Lznt1Result DecompressLznt1(std::span<const uint8_t> in, std::span<uint8_t> out);

}  // namespace tamsire
