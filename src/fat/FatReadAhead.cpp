// Read-ahead hints for the tree walk. The walk itself reads one cluster at a
// time, depth first; a cold disk would make it wait for each. Telling the
// source what comes next lets the disk fetch a folder's whole chain, and
// the chains of its subfolders, while the entries already read are being
// parsed.

#include "FatDirEntry.h"
#include "FatScanner.h"
#include "scan/ClusterRuns.h"
#include "scan/SectorReader.h"

namespace tamsire {

namespace {
// A subfolder's chain is followed this far at most, and a run of clusters
// asked for in pieces no larger: a damaged FAT whose chain wanders over the
// volume (or loops) then costs no more than the walk.
constexpr uint32_t kMaxHintClusters = 256;
}  // namespace

void CFatScanner::HintClusters(std::span<const uint32_t> chain) const {
    size_t i = 0;
    while (i < chain.size()) {
        // Clusters in a row go as one request.
        const uint32_t first = chain[i];
        const size_t count = ConsecutiveRun(chain, i, kMaxHintClusters);
        if (IsDataCluster(first)) WillNeedVolumeBytes(driveCode, ClusterOffset(first), uint64_t(count) * ClusterBytes());
        i += count;
    }
}

void CFatScanner::HintSubfolders(std::span<const uint8_t> data) const {
    std::vector<uint32_t> chain;
    for (size_t offset = 0; offset + kDirEntrySize <= data.size(); offset += kDirEntrySize) {
        if (data[offset] == 0) return;  // the end of the directory
        const FatDirEntry entry(data.subspan(offset, kDirEntrySize));
        if (entry.IsLongName() || !entry.IsFolder() || data[offset] == '.') continue;
        // The chain as the FAT links it, cut at the hint's length (which
        // also ends a loop); a deleted folder's first cluster is all there
        // is to go by.
        chain.clear();
        uint32_t cluster = entry.FirstCluster();
        const bool followFat = data[offset] != kDeletedMark && !fatBuffer.empty();
        while (IsDataCluster(cluster) && chain.size() < kMaxHintClusters) {
            chain.push_back(cluster);
            if (!followFat || !NextCluster(cluster, cluster)) break;
        }
        HintClusters(chain);
    }
}

}  // namespace tamsire
