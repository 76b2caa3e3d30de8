// Following a cluster chain through the loaded FAT copy.
#include "FatScanner.h"
#include "FatTexts.h"

namespace tamsire {

std::vector<uint32_t> CFatScanner::ClusterChain(uint32_t start) {
    if (linkingMode == kLinkContiguous) return {start};
    return FatClusterChain(fatBuffer, *this, start, kMaxChainClusters, [this] {
        if (host_) host_->AddLogEntry(u"", fattext::kChainCut, u"524288", kLogFailure);
    });
}

}  // namespace tamsire
