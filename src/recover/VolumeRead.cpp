#include "VolumeRead.h"

#include <algorithm>
#include <cstring>

#include "scan/SectorReader.h"

namespace tamsire {

namespace {
thread_local UnreadableNotes* activeNotes = nullptr;
}  // namespace

UnreadableNotes::UnreadableNotes() : outer_(activeNotes) { activeNotes = this; }

UnreadableNotes::~UnreadableNotes() { activeNotes = outer_; }

std::vector<std::pair<size_t, size_t>> UnreadableNotes::Take(const uint8_t* data, size_t size) {
    std::vector<std::pair<size_t, size_t>> inside;
    for (const uint8_t* at : at_) {
        // Compared as addresses: the notes may point into another buffer.
        const auto p = reinterpret_cast<uintptr_t>(at), d = reinterpret_cast<uintptr_t>(data);
        if (p < d || p - d >= size) continue;
        const size_t offset = p - d;
        const size_t length = std::min<size_t>(kSectorSize, size - offset);
        if (!inside.empty() && inside.back().first + inside.back().second == offset)
            inside.back().second += length;
        else
            inside.emplace_back(offset, length);
    }
    at_.clear();
    return inside;
}

uint64_t ReadSectorsSalvaging(uint8_t driveCode, uint64_t sector, uint64_t count, uint8_t* out) {
    if (count == 0 || ReadSectors(driveCode, sector, out, size_t(count) * kSectorSize)) return 0;
    uint64_t bad = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t* at = out + i * kSectorSize;
        if (!ReadSectors(driveCode, sector + i, at, kSectorSize)) {
            std::memset(at, 0, kSectorSize);
            ++bad;
            if (activeNotes) activeNotes->at_.push_back(at);
        }
    }
    return bad;
}

}  // namespace tamsire
