#include "Lznt1.h"

#include <algorithm>
#include <cstring>

namespace tamsire {

namespace {

constexpr size_t kChunkOutput = 4096;

// One compressed chunk: flag bytes, each announcing eight items that are
// literal bytes (bit clear) or 16-bit back references (bit set). How a
// reference splits into offset and length depends on how far into the
// chunk's output we are: the further, the more bits the offset needs.
bool DecompressChunk(std::span<const uint8_t> in, uint8_t* out, size_t room, size_t& produced) {
    size_t at = 0;
    size_t pos = 0;  // output position within this chunk
    while (at < in.size() && pos < room) {
        const uint8_t flags = in[at++];
        for (int bit = 0; bit < 8 && at < in.size() && pos < room; ++bit) {
            if ((flags & (1u << bit)) == 0) {
                out[pos++] = in[at++];
                continue;
            }
            if (at + 1 >= in.size()) return false;
            const uint16_t token = uint16_t(in[at] | (in[at + 1] << 8));
            at += 2;
            if (pos == 0) return false;  // nothing yet to refer back to
            unsigned lengthBits = 12;
            for (size_t p = pos - 1; p >= 0x10; p >>= 1) --lengthBits;
            const size_t offset = size_t(token >> lengthBits) + 1;
            size_t length = size_t(token & ((1u << lengthBits) - 1)) + 3;
            if (offset > pos) return false;
            length = std::min(length, room - pos);
            // Byte by byte: a reference may overlap the bytes it produces.
            for (size_t i = 0; i < length; ++i, ++pos) out[pos] = out[pos - offset];
        }
    }
    produced = pos;
    return true;
}

}  // namespace

Lznt1Result DecompressLznt1(std::span<const uint8_t> in, std::span<uint8_t> out) {
    Lznt1Result result;
    size_t at = 0;
    while (at + 2 <= in.size() && result.produced < out.size()) {
        const uint16_t header = uint16_t(in[at] | (in[at + 1] << 8));
        if (header == 0) break;  // end of the compressed data
        const size_t dataSize = size_t(header & 0x0FFF) + 1;
        at += 2;
        if (dataSize > in.size() - at) {
            result.damaged = true;
            break;
        }
        const std::span<const uint8_t> data = in.subspan(at, dataSize);
        at += dataSize;
        uint8_t* chunkOut = out.data() + result.produced;
        const size_t room = std::min(kChunkOutput, out.size() - result.produced);
        if ((header & 0x8000) == 0) {
            // Stored without compression.
            const size_t n = std::min(dataSize, room);
            std::memcpy(chunkOut, data.data(), n);
            if (n < room) std::memset(chunkOut + n, 0, room - n);
            result.produced += std::min(kChunkOutput, out.size() - result.produced);
            continue;
        }
        size_t produced = 0;
        if (!DecompressChunk(data, chunkOut, room, produced)) {
            result.damaged = true;
            break;
        }
        // A chunk stands for 4096 bytes of output: one that produced fewer is
        // padded with zeros, and the next chunk starts after the padding.
        const size_t step = std::min(kChunkOutput, out.size() - result.produced);
        if (produced < step) std::memset(chunkOut + produced, 0, step - produced);
        result.produced += step;
    }
    return result;
}

}  // namespace tamsire
