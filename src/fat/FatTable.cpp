#include "FatTable.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "FatBytes.h"
#include "scan/SectorReader.h"

namespace tamsire {

bool FatEntryValue(std::span<const uint8_t> fat, uint8_t fatType, uint32_t cluster, uint32_t& value) {
    const uint64_t size = fat.size();
    switch (static_cast<FatType>(fatType)) {
        case FatType::Fat12: {
            const uint64_t at = uint64_t(cluster) * 3 / 2;
            if (at + 1 >= size) return false;
            const uint32_t v = Le16(fat, size_t(at));
            value = ((cluster & 1) ? v >> 4 : v) & 0xFFF;
            return true;
        }
        case FatType::Fat16: {
            const uint64_t at = uint64_t(cluster) * 2;
            if (at + 1 >= size) return false;
            value = Le16(fat, size_t(at));
            return true;
        }
        case FatType::Fat32:
        default: {
            const uint64_t at = uint64_t(cluster) * 4;
            if (at + 3 >= size) return false;
            value = Le32(fat, size_t(at)) & 0x0FFFFFFF;
            return true;
        }
    }
}

std::vector<uint32_t> FatClusterChain(std::span<const uint8_t> fat, const FatGeometry& geometry, uint32_t start,
                                      size_t maxClusters, const std::function<void()>& cut) {
    const uint32_t endMark = geometry.EndOfChainMark();
    std::vector<uint32_t> chain;
    std::unordered_set<uint32_t> seen;  // loop guard: O(1) per step
    uint32_t c = start;
    while (c < endMark && geometry.IsDataCluster(c)) {
        if (!seen.insert(c).second) break;  // the FAT loops back: the chain ends here
        if (chain.size() == maxClusters) {
            if (cut) cut();
            break;
        }
        chain.push_back(c);
        uint32_t next = 0;
        if (!FatEntryValue(fat, geometry.fatType, c, next)) break;
        c = next;
    }
    chain.shrink_to_fit();
    return chain;
}

bool ReadFatCopy(uint8_t driveCode, const FatGeometry& g, int copy, int otherCopy, std::vector<uint8_t>& out,
                 const std::function<void(uint32_t sectors)>& step) {
    out.clear();
    const uint32_t sectorBytes = g.bytesPerSector;
    if (sectorBytes == 0) return false;
    uint64_t bytes = g.FatBytesInUse();
    // A FAT the source does not hold is not allocated: what is there is read.
    const uint64_t start = g.FatCopyOffset(copy);
    if (const auto readable = VolumeByteSize(driveCode)) {
        if (start >= *readable) return false;
        bytes = std::min(bytes, *readable - start);
    }
    const uint64_t sectors = (bytes + sectorBytes - 1) / sectorBytes;
    out.assign(size_t(sectors * sectorBytes), 0);
    constexpr uint64_t kBlockSectors = 64;
    bool any = false;
    for (uint64_t done = 0; done < sectors;) {
        const uint64_t count = std::min(kBlockSectors, sectors - done);
        uint8_t* block = out.data() + done * sectorBytes;
        if (ReadVolumeBytes(driveCode, start + done * sectorBytes, block, size_t(count * sectorBytes))) {
            any = true;
        } else {
            for (uint64_t i = 0; i < count; ++i) {
                uint8_t* sector = block + i * sectorBytes;
                const uint64_t at = (done + i) * sectorBytes;
                if (ReadVolumeBytes(driveCode, start + at, sector, sectorBytes) ||
                    (otherCopy > 0 && ReadVolumeBytes(driveCode, g.FatCopyOffset(otherCopy) + at, sector, sectorBytes)))
                    any = true;
                else
                    std::memset(sector, 0, sectorBytes);  // lost in both copies: free clusters
            }
        }
        if (step) step(uint32_t(count));
        done += count;
    }
    out.resize(size_t(bytes));
    if (!any) out.clear();
    return any;
}

}  // namespace tamsire
