#pragma once
// Scans one NTFS volume through its master file table (MFT): the boot
// sector and the MFT's own run list, the index walk that rebuilds the
// existing folder tree from the root folder (record 5), and a second pass
// over every record that adds deleted and lost files and folders.
//
// The members are split over small files by job: NtfsBootSector.cpp,
// MftRecords.cpp (run list of the MFT, record mapping, reading, fixup),
// MftAttributes.cpp (what one record says), IndexWalk.cpp (first pass),
// DeletedEntries.cpp (second pass).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "MftAttributes.h"
#include "RunList.h"
#include "scan/EntryRecord.h"
#include "scan/ProcessHost.h"
#include "scan/VolumeScanner.h"

namespace tamsire {

inline constexpr uint32_t kLostFolderId = 0x0FFFFFFF;

class CNtfsScanner : public VolumeScanner {
public:
    using RecordBuffer = ntfs::RecordBuffer;

    FileSystemKind Kind() const override { return FileSystemKind::Ntfs; }

    // --- Volume and MFT, kept public: a scan information file stores them. ---
    uint32_t sectorsPerCluster = 0;
    uint64_t mftStartSector = 0;        // first sector of $MFT
    uint64_t mftMirrorStartSector = 0;  // first sector of $MFTMirr
    std::vector<ntfs::NtfsRunRecord> mftRuns;  // $MFT's data runs (14-byte records)
    uint64_t mftLengthSectors = 0;      // total length of $MFT's data; two sectors per record
    uint32_t rootRecord = kNtfsRootId;
    uint8_t hasAttributeList = 0;       // the last record a locator looked at has one
    uint8_t lostRootCreated = 0;        // "Lost Folder(s)" exists
    // Why the boot sector was refused (a volume outside the range this
    // scanner reads); empty when it was not.
    std::u16string refusal;

    uint32_t RunCount() const { return uint32_t(mftRuns.size()); }
    uint32_t RunBytes() const { return RunCount() * uint32_t(ntfs::kRunRecordBytes); }
    // Records that can be read: MFT length / 2, never more than the volume holds.
    uint32_t RecordCount() const { return recordCount_; }

    // --- Opening the volume (NtfsBootSector.cpp, MftRecords.cpp) ---
    // Reads the boot sector, falling back to the backup in the last sector.
    // Refuses, with a log row that says why, volumes this scanner cannot
    // read (sectors other than 512 bytes, MFT records other than 1024 bytes,
    // MFT cluster numbers beyond 32 bits).
    bool CheckBootSector(ProcessHost& host);
    // Builds the MFT run array (from $MFT, else from $MFTMirr) and the
    // visited map. False when the volume cannot be scanned.
    bool LoadMftRuns(ProcessHost& host);
    // Rebuilds the record map from mftRuns and mftLengthSectors (done by
    // LoadMftRuns; a scanner restored from a scan file calls it itself).
    void PrepareRecordMap();

    struct RecordSectors {
        uint64_t first = 0;   // sector of the record's first half
        uint64_t second = 0;  // sector of its second half
        bool split = false;   // the second half is not the next sector
        uint64_t runRest = 0; // sectors from `first` to the end of its run
    };
    std::optional<RecordSectors> MapRecord(uint32_t recordNumber) const;
    // Reads record `recordNumber` and applies its fixup. False when it
    // cannot be mapped or read, or is not a FILE record. With `ahead`, the
    // records up to recordNumber + ahead - 1 of the same run are read in
    // the same go and served from memory afterwards.
    bool ReadRecord(uint32_t recordNumber, RecordBuffer& record, uint32_t ahead = 1);

    // --- The scan (IndexWalk.cpp, DeletedEntries.cpp) ---
    void RunNtfsScan(ProcessHost& host);
    void WalkFolder(ProcessHost& host, uint32_t recordNumber, const RecordBuffer& record, int depth);
    void AddIndexEntries(ProcessHost& host, ntfs::Bytes node, size_t firstEntry, size_t bound, int depth);
    void FindRootChildren(ProcessHost& host);

    void AddDeletedEntries(ProcessHost& host);
    void AttachPendingFolders(ProcessHost& host);
    void AttachPendingFiles(ProcessHost& host);
    // Builds and adds the entry of one record under `parentId`. True when an
    // entry was added.
    bool AddEntryFromRecord(ProcessHost& host, uint32_t recordNumber, uint32_t parentId,
                            const RecordBuffer* alreadyRead = nullptr);

    bool IsKnownFolder(uint32_t id) const { return knownFolders_.count(id) != 0; }
    bool IsPendingFolder(uint32_t id) const { return pendingFolderIndex_.count(id) != 0; }
    bool IsPendingUnadded(uint32_t id) const;

    // Record numbers of the extension records that hold `attributeType`
    // (0x80 unnamed data, 0xA0 index allocation) of a record with an
    // attribute list, in list order.
    std::vector<uint32_t> GetExtensionRecords(const RecordBuffer& record, uint32_t attributeType);

    // Folders deeper than this are listed but not walked: the walk recurses
    // once per level and must not exhaust the stack on a hostile volume.
    static constexpr int kMaxFolderDepth = 400;

private:
    enum Visit : uint8_t {
        kUnvisited = 0,
        kNamed = 1,    // named by a walked index entry, not otherwise handled
        kHandled = 2,  // walked, added, or examined by the second pass
    };
    // An entry built from its record, waiting for its parent folder. The
    // second pass keeps it rather than reading the record a second time.
    struct PreparedEntry {
        EntryRecord entry;  // everything but the parent
        std::u16string name;
    };
    struct PendingNode {
        uint32_t record = 0;
        uint32_t parent = 0;
        bool added = false;
        std::optional<PreparedEntry> prepared;  // none: the record gives no entry
    };
    std::optional<PreparedEntry> PrepareEntry(uint32_t recordNumber, const RecordBuffer& record);
    bool AddPreparedEntry(ProcessHost& host, const std::optional<PreparedEntry>& prepared, uint32_t parentId);

    bool LoadRunsFrom(uint64_t recordZeroSector, bool mirror, std::vector<ntfs::NtfsRunRecord>& runs,
                      uint64_t& length);
    // Sectors read ahead and kept, one window for MFT records and one for
    // index buffers, so that neither evicts the other.
    struct ReadWindow {
        std::vector<uint8_t> data;
        uint64_t start = 0;
        uint64_t sectors = 0;
    };
    bool ReadVolume(ReadWindow& window, uint64_t sector, uint8_t* out, size_t sectors, uint64_t ahead);
    std::vector<uint8_t> ReadAttributeData(const RecordBuffer& record, const ntfs::AttributePlace& place,
                                           uint64_t maxBytes);
    void LoadMftBitmap(const RecordBuffer& recordZero);
    // The MFT's own bitmap says the record is in use (false when unknown).
    bool BitmapSaysInUse(uint32_t recordNumber) const;
    // Whether the second pass has to read the record at all.
    bool SecondPassReads(uint32_t recordNumber) const;
    // How many records to read at once from `recordNumber` on.
    uint32_t ReadAheadFrom(uint32_t recordNumber) const;
    uint64_t VolumeLimit() const;
    void MarkVisited(uint32_t recordNumber, Visit state);
    Visit VisitState(uint32_t recordNumber) const;
    void EnsureRoot(ProcessHost& host, uint32_t progressMaximum);
    void EnsureLostRoot(ProcessHost& host);
    void EnsureParentFolder(ProcessHost& host, uint32_t parentId);
    void AddFolderFromIndexEntry(ProcessHost& host, ntfs::Bytes node, size_t entry, int depth);
    void WalkIndexBuffers(ProcessHost& host, const std::vector<ntfs::NtfsRunRecord>& runs, uint32_t blockSize,
                          int depth);
    bool AttachPendingFolder(ProcessHost& host, PendingNode& node, uint32_t parentId);

    uint64_t bootTotalSectors_ = 0;
    uint32_t recordCount_ = 0;
    std::vector<ntfs::RunExtent> mftExtents_;
    std::vector<uint64_t> mftExtentBegin_;  // first MFT sector index of each extent
    std::vector<uint8_t> visited_;
    std::unordered_set<uint32_t> knownFolders_;
    std::vector<PendingNode> pendingFolders_;
    std::vector<PendingNode> pendingFiles_;
    std::unordered_map<uint32_t, size_t> pendingFolderIndex_;  // record -> first pending node

    RecordBuffer recordZero_{};       // the $MFT record the runs came from
    std::vector<uint8_t> mftBitmap_;  // one bit per record, from $MFT's $BITMAP
    ReadWindow mftWindow_;
    ReadWindow indexWindow_;
};

}  // namespace tamsire
