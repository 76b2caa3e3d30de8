// Following a cluster chain through the loaded FAT copy.
#include <unordered_set>

#include "FatBytes.h"
#include "FatScanner.h"
#include "FatTexts.h"

namespace tamsire {

bool CFatScanner::NextCluster(uint32_t cluster, uint32_t& next) const {
    const std::span<const uint8_t> fat(fatBuffer);
    const uint64_t size = fat.size();
    switch (static_cast<FatType>(fatType)) {
        case FatType::Fat12: {
            const uint64_t at = uint64_t(cluster) * 3 / 2;
            if (at + 1 >= size) return false;
            const uint32_t v = Le16(fat, size_t(at));
            next = ((cluster & 1) ? v >> 4 : v) & 0xFFF;
            return true;
        }
        case FatType::Fat16: {
            const uint64_t at = uint64_t(cluster) * 2;
            if (at + 1 >= size) return false;
            next = Le16(fat, size_t(at));
            return true;
        }
        case FatType::Fat32:
        default: {
            const uint64_t at = uint64_t(cluster) * 4;
            if (at + 3 >= size) return false;
            next = Le32(fat, size_t(at)) & 0x0FFFFFFF;
            return true;
        }
    }
}

std::vector<uint32_t> CFatScanner::ClusterChain(uint32_t start) {
    if (linkingMode == kLinkContiguous) return {start};

    const uint32_t endMark = fatType == 0 ? 0xFF8 : fatType == 1 ? 0xFFF8 : 0x0FFFFFFF;
    std::vector<uint32_t> chain;
    std::unordered_set<uint32_t> seen;  // loop guard: O(1) per step
    uint32_t c = start;
    while (c >= 2 && c < endMark && IsDataCluster(c)) {
        if (!seen.insert(c).second) break;  // the FAT loops back: the chain ends here
        if (chain.size() == kMaxChainClusters) {
            if (host_) host_->AddLogEntry(u"", fattext::kChainCut, u"524288", kLogFailure);
            break;
        }
        chain.push_back(c);
        uint32_t next = 0;
        if (!NextCluster(c, next)) break;
        c = next;
    }
    chain.shrink_to_fit();
    return chain;
}

}  // namespace tamsire
