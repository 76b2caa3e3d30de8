#pragma once
// The data of one exFAT entry. An existing file follows its chain, or its
// run when it has no FAT chain. A deleted file without a FAT chain lies in
// ceil(DataLength / cluster size) clusters from its first one; a deleted
// file with a chain takes the chain while it is still whole, and otherwise
// the clusters the bitmap shows free after its first one, as on FAT.
// Bytes past ValidDataLength were never written and come back as zeros.

#include <cstdint>
#include <vector>

#include "DataSink.h"
#include "exfat/ExFatScanner.h"
#include "scan/EntryRecord.h"
#include "scan/FreeClusterSearch.h"

namespace tamsire {

class ExFatFileReader {
public:
    // Loads the FAT and the bitmap when the scanner has none in memory (a
    // scan reopened from its file).
    explicit ExFatFileReader(CExFatScanner& scanner);

    ReadReport Read(const EntryRecord& entry, DataSink& sink);

    // The clusters `entry`'s data is taken from, in order (at most what its
    // size needs), and how many of them the bitmap shows in use.
    struct ClusterPlan {
        std::vector<uint32_t> clusters;
        uint64_t inUse = 0;
    };
    ClusterPlan PlanClusters(const EntryRecord& entry);

private:
    std::vector<uint32_t> FreeClustersAfter(uint32_t first, uint64_t count);
    // The first free, readable cluster from `from` on; 0 when none is left.
    uint32_t NextFree(uint64_t from);

    CExFatScanner& scanner_;
    exfat::ExFatVolume& volume_;
    FreeClusterSearch freeSearch_;
};

}  // namespace tamsire
