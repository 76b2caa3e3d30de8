/*
 * Gives every sink a zero-writing default and keeps the in-memory sink within its byte limit.
 */
#include "DataSink.h"

#include <algorithm>
#include <array>

namespace tamsire {

bool DataSink::WriteZeros(uint64_t count) {
    // One static 64 KiB block serves every call, and the first refused write ends the loop.
    static const std::array<uint8_t, 65536> kZeros{};
    while (count > 0) {
        const size_t n = size_t(std::min<uint64_t>(count, kZeros.size()));
        if (!Write(kZeros.data(), n)) return false;
        count -= n;
    }
    return true;
}

bool VectorSink::Write(const uint8_t* data, size_t size) {
    // Subtracting from the limit avoids the overflow that adding `size` could cause.
    if (size > limit_ - bytes.size()) return false;
    bytes.insert(bytes.end(), data, data + size);
    return true;
}

}  // namespace tamsire
