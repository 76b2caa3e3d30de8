// LZNT1 decompression of one compression unit.
//
// Input: bytes 0-1 (little-endian) give the output room, up to 64 KiB, the
// largest unit NTFS uses (16 clusters of 4 KiB); the rest is the
// compressed data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "recover/Lznt1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t room = (size_t(data[0]) | size_t(data[1]) << 8) + 1;
    std::vector<uint8_t> out(room);
    const tamsire::Lznt1Result result = tamsire::DecompressLznt1({data + 2, size - 2}, out);
    if (result.produced > out.size()) std::abort();
    return 0;
}
