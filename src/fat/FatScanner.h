#pragma once
// Scans one FAT12, FAT16 or FAT32 volume: checks the boot sector, picks and
// loads a FAT copy, and rebuilds the folder tree with every deleted file and
// folder it can find. Existing files are walked over but not listed.
//
// The public fields are the volume's parameters (its FatGeometry, in the
// volume's own sectors); scan files store them and the views read them, so
// they keep their meaning after the scan.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FatBootSector.h"
#include "FatFolderLists.h"
#include "FatGeometry.h"
#include "FatTable.h"
#include "scan/EntryRecord.h"
#include "scan/ProcessHost.h"
#include "scan/VolumeScanner.h"

namespace tamsire {

// How cluster chains are followed.
enum FatLinkingMode : uint8_t {
    kLinkFatCopy1 = 0,
    kLinkFatCopy2 = 1,
    kLinkContiguous = 2,  // no usable FAT: every directory is its first cluster
};

// "No cluster" marker for the cluster before the first one of a directory.
inline constexpr uint32_t kNoCluster = 0xFFFFFFFFu;

// What ClassifyEntry makes of a 32-byte entry.
enum FatEntryClass : int {
    kEntryImplausible = 0,
    kEntryOrdinary = 1,
    kEntryNotAFileOrFolder = 2,  // long-name piece, volume label, or no data cluster
};

class CFatScanner : public VolumeScanner, public FatGeometry {
public:
    FileSystemKind Kind() const override { return FileSystemKind::Fat; }
    bool KeepsAccessDate() const override { return fatType == 2; }

    // Runs the whole scan through `host`. Returns false when the volume is
    // not a usable FAT volume (neither boot sector usable, or the FAT32 root
    // out of range); a failure row has then been logged and the caller ends
    // the process.
    bool Scan(ProcessHost& host);

    // For a scan reopened from a file, whose header gave the layout in
    // 512-byte units: takes the volume's own layout from its boot sector
    // when that agrees with the stored one (so sector size, number of FATs
    // and cluster count are the volume's), else counts the clusters the
    // stored layout leaves room for. Reads the source; logs nothing.
    void CompleteStoredGeometry();

    // Frees the lists and the FAT buffer; the parameters and totals stay.
    void Release();

    // --- Volume parameters (driveCode and totalSectors live in the base,
    // the layout in FatGeometry) ---
    std::vector<uint8_t> fatBuffer;      // the part in use of the chosen FAT copy; empty in contiguous mode
    uint32_t nextId = 2;                 // id of the next directory entry read
    uint8_t linkingMode = kLinkFatCopy1; // FatLinkingMode
    VisitedFolders visitedFolders;
    DeferredFolders deferredFolders;

    // --- Boot sector ---
    void ApplyBootParams(const FatGeometry& params);
    // 0: copy 1 carries a media signature, 1: only copy 2 does, 2: neither.
    int CheckFatSignature() const;

    // --- FAT copies ---
    struct FatComparison {
        bool identical = true;
        uint32_t firstDifferentSector = 0;  // sectorsPerFat when identical
    };
    void SelectFat();
    // Reads copy 1 whole into `copy1` and compares copy 2 with it as it goes.
    FatComparison CompareFatCopies(std::vector<uint8_t>& copy1);
    uint32_t VerifyFatCopy(uint32_t firstSector, int copy);
    void LoadFat(uint8_t mode);
    // Sectors of a FAT copy that hold entries of this volume's clusters.
    uint32_t FatSectorsInUse() const;

    // --- Tree ---
    bool BuildTree();
    std::vector<uint32_t> ClusterChain(uint32_t start);
    // The clusters of a directory from `start` (only `start` for a deleted
    // one, whose chain is gone from the FAT), leaving out every cluster an
    // earlier directory of this scan took: a directory cluster is walked
    // once per scan, however many cross-linked chains lead to it.
    std::vector<uint32_t> DirectoryChain(uint32_t start, bool firstClusterOnly);
    int ClassifyEntry(std::span<const uint8_t> entry);
    // Fills `record` from the short entry at `offset` and `name` from its
    // long name (or short name). An existing file is never listed, so its
    // name is left empty. False when the entry is not a file or folder.
    bool MakeEntry(std::span<const uint8_t> data, uint32_t offset, EntryRecord& record, uint32_t previousCluster,
                   std::u16string& name);

    // --- Geometry ---
    const FatGeometry& Geometry() const { return *this; }
    // The next cluster of `cluster` from the FAT buffer, or nothing when the
    // entry lies outside the buffer.
    bool NextCluster(uint32_t cluster, uint32_t& next) const { return FatEntryValue(fatBuffer, fatType, cluster, next); }
    // The size of the volume we trust, in bytes: the drive list's, or the
    // boot sector's when the drive list gave none.
    uint64_t VolumeBytes() const {
        return totalSectors ? totalSectors * 512 : bootTotalSectors * uint64_t(bytesPerSector);
    }

private:
    // Where a directory entry was found, for the deferred list.
    struct EntryPlace {
        uint32_t offset = 0;
        uint32_t previousCluster = kNoCluster;
        uint32_t holdingCluster = 0;
    };
    enum class DirScan { ClusterDone, EndOfDirectory, Descend, Stopped };
    struct DirScanResult {
        DirScan outcome = DirScan::ClusterDone;
        uint32_t resumeOffset = 0;  // Descend: the entry after the subfolder's
        uint32_t childId = 0;
        uint32_t childCluster = 0;
    };

    bool TryBootSector(bool backupCopy);
    void LogFailure();

    bool ReadCluster(uint32_t cluster, std::vector<uint8_t>& data);
    // Ask the source for clusters before the walk reads them
    // (ByteSource::WillNeed), so that on a cold disk the reads of a folder
    // and of its subfolders are under way together instead of one by one.
    void HintClusters(std::span<const uint32_t> chain) const;
    // The chain of every folder a directory cluster names (only its first
    // cluster for a deleted one, whose chain the FAT no longer holds).
    void HintSubfolders(std::span<const uint8_t> data) const;
    bool StopRequested();
    void AddFound(const EntryRecord& record, const std::u16string& name);
    bool HandleEntry(const EntryRecord& record, const std::u16string& name, const EntryPlace& place,
                     bool inSubdirectory);
    void WalkFixedRoot();
    void WalkRootChain();
    void WalkDirectory(uint32_t folderId, uint32_t firstCluster, bool deleted);
    DirScanResult ScanDirCluster(std::span<const uint8_t> data, EntryRecord& recordTemplate,
                                 uint32_t previousCluster, uint32_t thisCluster, uint32_t startOffset);
    void AddDeletedFolders();
    void ReadLongName(std::span<const uint8_t> data, uint32_t offset, uint32_t previousCluster,
                      std::u16string& name, bool& found);

    ProcessHost* host_ = nullptr;  // the host of the running scan; not owned
    std::vector<uint8_t> rootArea_;      // FAT12/16 fixed root, read once
    std::vector<uint8_t> previousTail_;  // last sectors of a previous cluster (long names)
    std::vector<bool> walkedDirClusters_;  // per cluster number: taken by a directory walked in this scan
    bool quitting_ = false;
};

}  // namespace tamsire
