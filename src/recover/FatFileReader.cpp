#include "FatFileReader.h"

#include <algorithm>
#include <vector>

#include "RecoverTexts.h"
#include "VolumeRead.h"
#include "scan/ClusterRuns.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"

namespace tamsire {

FatFileReader::FatFileReader(CFatScanner& scanner) : scanner_(scanner) {
    // A scan reopened from a file knows its layout in 512-byte units only;
    // the volume's boot sector tells the rest.
    if (scanner_.clusterCount == 0) scanner_.CompleteStoredGeometry();
    if (scanner_.linkingMode == kLinkContiguous) return;
    if (!scanner_.fatBuffer.empty()) {
        fat_.emplace(scanner_.fatBuffer, scanner_.Geometry());
    } else if (scanner_.sectorsPerFat > 0) {
        // The same reader the scan loads its copy with: the part in use,
        // a bad sector taken from the other copy.
        const int copy = scanner_.linkingMode == kLinkFatCopy2 ? 2 : 1;
        const int other = copy == 1 ? (scanner_.numberOfFats >= 2 ? 2 : 0) : 1;
        fat_.emplace(scanner_.driveCode, scanner_.Geometry(), copy, other);
    }
    haveFat_ = fat_ && fat_->Readable();
}

bool FatFileReader::ClusterFree(uint32_t cluster) { return haveFat_ && fat_->IsFree(cluster); }

uint64_t FatFileReader::ClustersNeeded(const EntryRecord& entry) const {
    const uint64_t clusterBytes = scanner_.ClusterBytes();
    return clusterBytes == 0 ? 0 : (entry.size + clusterBytes - 1) / clusterBytes;
}

FatFileReader::ClusterPlan FatFileReader::PlanClusters(const EntryRecord& entry) {
    ClusterPlan plan;
    const uint64_t clusterBytes = scanner_.ClusterBytes();
    if (clusterBytes == 0 || entry.size == 0 || !scanner_.IsDataCluster(entry.firstCluster)) return plan;
    const uint64_t needed = ClustersNeeded(entry);
    const uint32_t first = entry.firstCluster;

    if (!entry.deleted && haveFat_) {
        // The chain is followed as far as the size needs, however long.
        plan.clusters = FatClusterChain([this](uint32_t c, uint32_t& next) { return fat_->Value(c, next); },
                                        scanner_.Geometry(), first, size_t(std::min<uint64_t>(needed, SIZE_MAX)));
        return plan;
    }
    plan.clusters.push_back(first);
    if (!haveFat_) {
        // No usable FAT: the file is taken to lie in consecutive clusters.
        for (uint64_t c = uint64_t(first) + 1; plan.clusters.size() < needed && scanner_.IsDataCluster(uint32_t(c)); ++c)
            plan.clusters.push_back(uint32_t(c));
        return plan;
    }
    // The first cluster is the file's own whatever the FAT says now; if
    // another file owns it, its data may have been written over.
    plan.firstInUse = !ClusterFree(first);
    if (plan.firstInUse) ++plan.inUse;
    // The free clusters after it, found one by one in the FAT.
    for (uint32_t c = fat_->NextFree(first + 1); c != 0 && plan.clusters.size() < needed;
         c = c == UINT32_MAX ? 0 : fat_->NextFree(c + 1))
        plan.clusters.push_back(c);
    return plan;
}

ReadReport FatFileReader::Read(const EntryRecord& entry, DataSink& sink) {
    ReadReport report;
    report.expected = entry.size;
    if (entry.size == 0) return report;
    const uint64_t clusterBytes = scanner_.ClusterBytes();
    if (clusterBytes == 0 || !scanner_.IsDataCluster(entry.firstCluster)) {
        report.failure = recovertext::Fill(ids::kNoDataCluster, {});
        return report;
    }
    const ClusterPlan plan = PlanClusters(entry);
    report.clustersInUse = plan.inUse;
    if (!haveFat_ && scanner_.linkingMode != kLinkContiguous)
        report.notes.push_back(recovertext::Fill(ids::kFatUnreadable, {}));

    std::vector<uint8_t> buffer;
    // Reads go in 512-byte units, so that one bad sector costs 512 bytes;
    // every cluster of a volume starts on such a unit whatever its sector size.
    const uint64_t volumeSectors = scanner_.VolumeBytes() / kSectorSize;
    const size_t maxRun = std::max<uint64_t>(1, kRecoverReadBytes / clusterBytes);
    size_t i = 0;
    while (i < plan.clusters.size() && report.written < entry.size) {
        // Consecutive clusters are read together, up to the read limit.
        const size_t run = ConsecutiveRun(plan.clusters, i, maxRun);
        const uint64_t bytes = std::min<uint64_t>(run * clusterBytes, entry.size - report.written);
        const uint64_t sectors = (bytes + kSectorSize - 1) / kSectorSize;
        const uint64_t first = scanner_.ClusterOffset(plan.clusters[i]) / kSectorSize;
        buffer.resize(size_t(sectors) * kSectorSize);
        if (volumeSectors != 0 && (first >= volumeSectors || sectors > volumeSectors - first)) {
            std::fill(buffer.begin(), buffer.end(), 0);
            report.runsOutsideVolume = true;
            report.zeroFilled += bytes;
        } else {
            report.zeroFilled += std::min<uint64_t>(bytes, ReadSectorsSalvaging(scanner_.driveCode, first, sectors,
                                                                                buffer.data()) * kSectorSize);
        }
        if (!sink.Write(buffer.data(), size_t(bytes))) {
            report.sinkStopped = true;
            return report;
        }
        report.written += bytes;
        i += run;
    }
    return report;
}

}  // namespace tamsire
