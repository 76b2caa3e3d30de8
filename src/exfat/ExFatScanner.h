#pragma once
// Scans one exFAT volume: checks the boot region (the backup when the main
// one is damaged), loads the FAT in use, walks every existing folder from
// the root and lists the deleted files and folders it meets, then walks
// the deleted folders whose clusters still hold entry sets. Existing files
// are walked over but not listed, as on FAT.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ExFatEntrySet.h"
#include "ExFatVolume.h"
#include "scan/EntryRecord.h"
#include "scan/ProcessHost.h"
#include "scan/VolumeScanner.h"

namespace tamsire {

// What recovery needs of an entry beyond its record: the record keeps the
// first cluster and the data length (its size).
struct ExFatStreamInfo {
    uint64_t validDataLength = 0;
    uint8_t streamFlags = 0;  // exfat::kNoFatChain, exfat::kAllocationPossible
    bool operator==(const ExFatStreamInfo&) const = default;
};

class CExFatScanner : public VolumeScanner {
public:
    FileSystemKind Kind() const override { return FileSystemKind::ExFat; }

    // Runs the whole scan through `host`. False when the volume is not a
    // usable exFAT volume; a failure row has then been logged.
    bool Scan(ProcessHost& host);
    void Release();

    exfat::ExFatVolume volume;       // geometry, FAT, bitmap
    bool usedBackupBootRegion = false;
    bool fatUnreadable = false;      // chains unknown: extents taken as contiguous
    uint32_t bitmapCluster = 0;      // the allocation bitmap in use, from the root
    uint64_t bitmapLength = 0;
    uint8_t bitmapFlags = 0;         // its stream flags
    uint32_t upcaseCluster = 0;      // the up-case table, from the root
    uint64_t upcaseLength = 0;
    uint32_t nextId = 2;             // id of the next file entry set read
    uint32_t damagedSets = 0;        // sets whose checksum failed

    // Stream fields of every listed entry, by id.
    std::unordered_map<uint32_t, ExFatStreamInfo> streams;
    ExFatStreamInfo StreamOf(uint32_t id) const {
        auto it = streams.find(id);
        return it == streams.end() ? ExFatStreamInfo{} : it->second;
    }

    // Loads the allocation bitmap named by the fields above (after a scan
    // file was opened, for recovery). False when it cannot be read.
    bool LoadBitmap();

private:
    struct DeferredFolder {
        EntryRecord record;
        uint64_t dataLength = 0;
        ExFatStreamInfo stream;
        bool dropped = false;
    };

    bool ReadBootRegion();
    void LoadFat();
    void LoadBitmapAndReport();
    bool BuildTree();
    // Walks a folder and, depth first, every existing folder below it;
    // everything in a deleted folder counts as deleted.
    void WalkFolder(uint32_t folderId, const std::vector<uint32_t>& clusters, bool deleted, bool isRoot);
    void WalkDeletedFolders();
    // Asks the source for the first clusters of the existing folders a
    // directory names, so that on a cold disk they are under way while the
    // walk goes through this one's entries (it reads them one by one, depth
    // first).
    void HintSubfolders(std::span<const uint8_t> data) const;
    std::vector<uint32_t> DeletedFolderClusters(uint32_t first, uint64_t dataLength, bool noFatChain) const;
    EntryRecord MakeRecord(const exfat::FileEntrySet& set, uint32_t parentId, bool deleted);
    void AddFound(const EntryRecord& record, const ExFatStreamInfo& stream);
    void NoteRootEntry(std::span<const uint8_t> entry);
    bool StopRequested();

    ProcessHost* host_ = nullptr;
    bool quitting_ = false;
    std::unordered_set<uint32_t> directoryClusters_;   // clusters already read as a directory
    std::unordered_set<uint32_t> walkedFolders_;       // first clusters of folders walked
    std::vector<DeferredFolder> deferred_;
    std::unordered_map<uint32_t, size_t> deferredByCluster_;
};

}  // namespace tamsire
