#pragma once
// The next free cluster from a position on, for recovery's "the free
// clusters after the first one" rule on FAT and exFAT. Blocks of clusters
// found to hold no free cluster are remembered, so that many deleted files
// past a long allocated stretch do not sweep it again each.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tamsire {

class FreeClusterSearch {
public:
    static constexpr uint64_t kBlockClusters = 4096;

    // The first cluster c in from..clusterCount + 1 (data clusters start at
    // 2) for which isFree(c) holds; 0 when there is none.
    template <typename IsFree>
    uint32_t Next(uint64_t from, uint64_t clusterCount, IsFree isFree) {
        const uint64_t last = clusterCount + 1;
        if (from < 2) from = 2;
        if (fullBlocks_.empty()) fullBlocks_.assign(size_t((clusterCount + kBlockClusters - 1) / kBlockClusters), false);
        uint64_t c = from;
        while (c <= last) {
            const size_t block = size_t((c - 2) / kBlockClusters);
            const uint64_t blockStart = 2 + uint64_t(block) * kBlockClusters;
            const uint64_t blockEnd = std::min(blockStart + kBlockClusters, last + 1);
            if (fullBlocks_[block]) {
                c = blockEnd;
                continue;
            }
            const bool wholeBlock = c == blockStart;
            for (; c < blockEnd; ++c)
                if (isFree(uint32_t(c))) return uint32_t(c);
            // Only a block looked at from its start is known to be full.
            if (wholeBlock) fullBlocks_[block] = true;
        }
        return 0;
    }

private:
    std::vector<bool> fullBlocks_;  // blocks of kBlockClusters known to hold no free cluster
};

}  // namespace tamsire
