#include "MftAttributes.h"

#include <algorithm>
#include <cstring>

namespace tamsire::ntfs {

bool IsFileRecordHeader(Bytes head) {
    return head.size() >= 8 && std::memcmp(head.data(), "FILE", 4) == 0 && (head[4] == 0x2A || head[4] == 0x30);
}

bool IsFileRecord(Bytes record) {
    return record.size() >= kMinRecordSize && std::memcmp(record.data(), "FILE", 4) == 0 &&
           (record[4] == 0x2A || record[4] == 0x30);
}

void ApplyUpdateSequence(std::span<uint8_t> block, size_t arrayOffset) {
    const size_t entries = U16(block, 6);
    size_t stride = 512;
    // The stride follows from the block's size and the array's length;
    // an array whose length makes no sense falls back to 512-byte strides.
    if (entries >= 2 && block.size() % (entries - 1) == 0) {
        const size_t s = block.size() / (entries - 1);
        if (s >= 256 && (s & (s - 1)) == 0) stride = s;
    }
    // The array's first word is the sequence number; the damaged sector
    // ends are not compared with it, so a torn write still gives its bytes.
    for (size_t end = stride, i = 1; end <= block.size(); end += stride, ++i) {
        const size_t word = arrayOffset + 2 * i;
        if (!Fits(block, word, 2)) break;
        std::memcpy(block.data() + end - 2, block.data() + word, 2);
    }
}

bool ApplyFixup(std::span<uint8_t> record) {
    if (!IsFileRecord(record)) return false;
    ApplyUpdateSequence(record, record[4] == 0x2A ? 42 : 48);
    return true;
}

}  // namespace tamsire::ntfs
