#pragma once
// The data of one FAT entry. An existing file follows its cluster chain. A
// deleted file has lost its chain (deletion zeroes it), so its data is read
// from its first cluster onward for its size, taking the clusters the FAT
// shows free and skipping those other files own: a file written in one
// piece comes back whole, and one whose later clusters were reused by
// others is not mixed with their data.

#include <cstdint>
#include <optional>
#include <vector>

#include "DataSink.h"
#include "fat/FatScanner.h"
#include "fat/FatTable.h"
#include "scan/EntryRecord.h"

namespace tamsire {

class FatFileReader {
public:
    // Uses the scanner's FAT copy; a scanner restored from a scan file has
    // none in memory, so the copy it chose is read from the volume, a
    // window at a time as the files need it.
    explicit FatFileReader(CFatScanner& scanner);

    ReadReport Read(const EntryRecord& entry, DataSink& sink);

    // The clusters `entry`'s data is taken from, in order (at most what its
    // size needs), and how many of them other files own now.
    struct ClusterPlan {
        std::vector<uint32_t> clusters;
        uint64_t inUse = 0;
        bool firstInUse = false;
    };
    ClusterPlan PlanClusters(const EntryRecord& entry);
    // How many clusters `entry`'s size fills.
    uint64_t ClustersNeeded(const EntryRecord& entry) const;
    // A FAT is there to tell free clusters from allocated ones.
    bool HasAllocationData() const { return haveFat_; }

    // Bytes of FAT this reader holds itself (a window of it; the scanner's
    // copy, when it has one, is not counted).
    size_t HeldFatBytes() const { return fat_ ? fat_->HeldBytes() : 0; }

private:
    bool ClusterFree(uint32_t cluster);

    CFatScanner& scanner_;
    bool haveFat_ = false;
    std::optional<FatCopyReader> fat_;
};

}  // namespace tamsire
