// Following a cluster chain through the loaded FAT copy.
#include "FatScanner.h"
#include "FatTexts.h"

namespace tamsire {

std::vector<uint32_t> CFatScanner::ClusterChain(uint32_t start) {
    // Contiguous linking yields only the first cluster.
    if (linkingMode == kLinkContiguous) return {start};
    // The chain is capped at kMaxChainClusters, and the callback logs the cut.
    return FatClusterChain(fatBuffer, *this, start, kMaxChainClusters, [this] {
        if (host_) host_->AddLogEntry(u"", fattext::kChainCut, u"524288", kLogFailure);
    });
}

std::vector<uint32_t> CFatScanner::DirectoryChain(uint32_t start, bool firstClusterOnly) {
    // Flags are indexed by cluster number, so clusterCount + 2 entries are needed.
    if (walkedDirClusters_.size() < size_t(clusterCount) + 2) walkedDirClusters_.assign(size_t(clusterCount) + 2, false);
    if (firstClusterOnly || linkingMode == kLinkContiguous) {
        // A directory cluster already walked gives an empty list, so a folder reached twice is not
        // read twice.
        if (!IsDataCluster(start) || walkedDirClusters_[start]) return {};
        walkedDirClusters_[start] = true;
        return {start};
    }
    // The walked flags go to FatClusterChain, so chained directories share this record.
    return FatClusterChain(fatBuffer, *this, start, kMaxChainClusters, [this] {
        if (host_) host_->AddLogEntry(u"", fattext::kChainCut, u"524288", kLogFailure);
    }, &walkedDirClusters_);
}

}  // namespace tamsire
