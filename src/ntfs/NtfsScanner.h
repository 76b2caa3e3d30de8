#pragma once
// Scans one NTFS volume through its master file table (MFT): the boot
// sector and the MFT's own run list, the index walk that rebuilds the
// existing folder tree from the root folder (record 5), and a second pass
// over every record that adds deleted and lost files and folders.
//
// The members are split over small files by job: NtfsBootSector.cpp,
// MftRecords.cpp (run list of the MFT, record mapping, reading, fixup),
// MftAttributes.cpp (what one record says), IndexWalk.cpp (first pass),
// DeletedEntries.cpp (second pass), RecordsAhead.cpp (the second pass's
// records read and parsed ahead on a thread of their own).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "MftAttributes.h"
#include "MftRecord.h"
#include "NtfsBootSector.h"
#include "RunList.h"
#include "SectorRanges.h"
#include "scan/ByteSource.h"
#include "scan/EntryRecord.h"
#include "scan/ProcessHost.h"
#include "scan/VolumeScanner.h"

namespace tamsire {

inline constexpr uint32_t kLostFolderId = 0x0FFFFFFF;

class CNtfsScanner : public VolumeScanner {
public:
    using RecordBuffer = ntfs::RecordBuffer;

    CNtfsScanner();
    ~CNtfsScanner() override;
    FileSystemKind Kind() const override { return FileSystemKind::Ntfs; }

    // --- Volume and MFT, kept public: a scan information file stores them. ---
    // "Sectors" here are 512-byte units (ntfs::kUnitBytes), whatever the
    // volume's own sector size, as scan information files count them.
    uint32_t sectorsPerCluster = 0;
    uint32_t bytesPerSector = 512;      // the volume's own sector size
    uint32_t recordBytes = 1024;        // size of one MFT record
    uint64_t mftStartSector = 0;        // first sector of $MFT
    uint64_t mftMirrorStartSector = 0;  // first sector of $MFTMirr
    std::vector<ntfs::NtfsRunRecord> mftRuns;  // $MFT's data runs (14-byte records)
    uint64_t mftLengthSectors = 0;      // total length of $MFT's data
    uint32_t rootRecord = kNtfsRootId;
    uint8_t hasAttributeList = 0;       // the last record a locator looked at has one
    uint8_t lostRootCreated = 0;        // "Lost Folder(s)" exists
    // Why the boot sector was refused (a volume outside the range this
    // scanner reads); empty when it was not.
    std::u16string refusal;

    uint32_t RunCount() const { return uint32_t(mftRuns.size()); }
    uint32_t RunBytes() const { return RunCount() * uint32_t(ntfs::kRunRecordBytes); }
    // Records that can be read: MFT length / record size, never more than the volume holds.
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
        uint64_t first = 0;   // sector of the record's first 512 bytes
        uint64_t second = 0;  // sector of the next 512 bytes
        bool split = false;   // the record does not lie in one run
        uint64_t runRest = 0; // sectors from `first` to the end of its run
    };
    std::optional<RecordSectors> MapRecord(uint32_t recordNumber) const;
    // Reads record `recordNumber` and applies its fixup. False when it
    // cannot be mapped or read, or is not a FILE record. With `ahead`, the
    // records up to recordNumber + ahead - 1 of the same run are read in
    // the same go and served from memory afterwards.
    bool ReadRecord(uint32_t recordNumber, RecordBuffer& record, uint32_t ahead = 1);
    // Reads and parses record `recordNumber` with the attributes its
    // extension records hold (names, data, index pieces moved there by an
    // attribute list). Nothing when the record cannot be read.
    std::optional<ntfs::MftRecord> ReadMftRecord(uint32_t recordNumber, uint32_t ahead = 1);
    // The same for a record already read.
    std::optional<ntfs::MftRecord> ParseFullRecord(const RecordBuffer& record, uint32_t recordNumber);
    // Reads up to `maxBytes` of a non-resident attribute's value from its
    // runs (holes read as zeros); shorter when a run cannot be read.
    std::vector<uint8_t> ReadAttributeValue(const ntfs::RecordAttribute& attribute, uint64_t maxBytes);

    // --- The scan (IndexWalk.cpp, DeletedEntries.cpp) ---
    void RunNtfsScan(ProcessHost& host);
    void WalkFolder(ProcessHost& host, uint32_t recordNumber, const ntfs::MftRecord& record, int depth);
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
    // The folder in the tree under `id` is the one a child's parent
    // reference with `sequence` means (the root and placeholders always
    // are; 0 means the reference carries no sequence number).
    bool IsParentOf(uint32_t id, uint16_t sequence) const;
    bool IsPendingFolder(uint32_t id) const { return pendingFolderIndex_.count(id) != 0; }
    bool IsPendingUnadded(uint32_t id) const;

    // Record numbers of the extension records that hold `attributeType`
    // (0x80 unnamed data, 0xA0 index allocation) of a record with an
    // attribute list, in list order.
    std::vector<uint32_t> GetExtensionRecords(const ntfs::MftRecord& record, uint32_t attributeType);

    // The unnamed data of a deleted file as the second pass read it: enough
    // to work out its condition without reading and parsing its record a
    // second time (on a compressed image that also means inflating it
    // again). Kept until ReleaseDeletedData(); none for a scan file.
    struct DeletedData {
        bool resident = false;
        uint64_t size = 0;                          // the resident length or the data size
        std::vector<ntfs::RecordAttribute> pieces;  // non-resident: the pieces, runs only
    };
    const DeletedData* ScannedDeletedData(uint32_t recordNumber) const;
    void ReleaseDeletedData();

    // Folders deeper than this are listed but not walked: the walk recurses
    // once per level and must not exhaust the stack on a hostile volume.
    static constexpr int kMaxFolderDepth = 400;
    // Records below this one are the file system's own.
    static constexpr uint32_t kFirstUserRecord = 16;
    // How far the MFT is asked for, and read from the disk to be examined,
    // ahead of the reads of the second pass: far enough that the disk
    // streams it while records parse, near enough that a small machine's
    // page cache still holds the first of it when the reads get there.
    static constexpr uint64_t kMftAheadBytes = 64 << 20;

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
        uint16_t sequence = 0;  // the record's sequence number
        bool nameless = false;  // no readable name: listed as "Record N" among the lost
    };
    struct PendingNode {
        uint32_t record = 0;
        uint32_t parent = 0;
        uint16_t parentSequence = 0;
        bool added = false;
        std::optional<PreparedEntry> prepared;  // none: the record gives no entry
    };
    // What a folder in the tree is: its sequence number and whether its
    // record was in use, to tell a child's parent from a later folder that
    // took over the parent's record.
    struct FolderLife {
        uint16_t sequence = 0;
        bool inUse = true;
        bool anyChild = false;  // the root and placeholders: every reference fits
    };
    // The entry of one record, with its parent reference; nothing for
    // records that are not listed (extension records, no name and nothing
    // to recover, the root's own ".").
    std::optional<PreparedEntry> PrepareEntry(uint32_t recordNumber, const ntfs::MftRecord& record,
                                              ntfs::FileReference* parent = nullptr);
    std::optional<PreparedEntry> PrepareEntry(uint32_t recordNumber, const RecordBuffer& record,
                                              ntfs::FileReference* parent = nullptr);
    // The folder an orphan whose parent reference is (id, sequence) goes
    // under: the parent itself, a placeholder "Folder N" in "Lost
    // Folder(s)", or a placeholder of its own when record N is now another
    // folder (so the stranger keeps its id).
    uint32_t ParentForOrphan(ProcessHost& host, uint32_t parentId, uint16_t sequence);
    // A pending folder is the parent a child's reference means.
    bool IsPendingParent(uint32_t id, uint16_t sequence) const;
    bool AddPreparedEntry(ProcessHost& host, const std::optional<PreparedEntry>& prepared, uint32_t parentId);

    // The entry of one parsed record (not an extension record) from the
    // record alone: no reads and no scanner state, so that the thread that
    // examines records ahead of the second pass can work it out too.
    // `deleted` gets the unnamed data of a deleted file.
    static std::optional<PreparedEntry> BuildEntry(uint32_t recordNumber, const ntfs::MftRecord& record,
                                                   ntfs::FileReference* parent, std::optional<DeletedData>& deleted);
    static DeletedData DeletedDataOf(const ntfs::MftRecord& record);
    std::unordered_map<uint32_t, DeletedData> deletedData_;

    // Records examined ahead of the second pass on a thread of their own
    // (RecordsAhead.h), where the volume can be read from two threads.
    // What the pass needs of one record not in use:
    struct ExaminedRecord {
        uint32_t record = 0;
        bool readable = false;   // read, and a FILE record; nothing below is set otherwise
        uint8_t flags = 0;       // of the record header
        bool extension = false;  // an extension record: it names a base record
        bool parsed = false;     // ParseRecord succeeded; `prepared` is then what PrepareEntry gives
        std::optional<PreparedEntry> prepared;
        ntfs::FileReference parent;
        std::optional<DeletedData> deleted;
        uint32_t key() const { return record; }
    };
    class RecordsAhead;
    std::unique_ptr<RecordsAhead> recordsAhead_;
    void StartRecordsAhead();
    void StopRecordsAhead();
    // The entry of a record examined ahead, taken over as PrepareEntry
    // would give it.
    std::optional<PreparedEntry> TakeExamined(ExaminedRecord& examined, ntfs::FileReference& parent);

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
    // Ask the source to fetch sectors ahead of the reads to come
    // (ByteSource::WillNeed), so that the disk streams while records and
    // index buffers parse: a cold first scan otherwise waits on every read.
    void HintSectors(uint64_t sector, uint64_t count, ReadAhead when = ReadAhead::Soon) const;
    // The MFT from the last record asked for up to a fixed distance past
    // `recordNumber`, in its on-disk order.
    void HintMftAhead(uint32_t recordNumber, ReadAhead when = ReadAhead::Soon);
    // The sectors a folder's index spans, never more than the volume holds.
    uint64_t IndexSectors(const std::vector<ntfs::RunExtent>& extents) const;
    // A folder's index buffers, before its walk reads them one by one.
    void HintIndexBuffers(const std::vector<ntfs::RunExtent>& extents);
    // The index buffers of the folders an index node names, read from
    // their records before the walk reaches them.
    void HintSubfolderIndexes(ntfs::Bytes node, size_t firstEntry, size_t bound);
    // The runs of a folder's index allocation ($I30), counted in sectors;
    // empty when it has none or a run is too long to count so.
    std::vector<ntfs::NtfsRunRecord> IndexAllocationRuns(const ntfs::MftRecord& record) const;
    uint32_t UnitsPerRecord() const { return recordBytes / ntfs::kUnitBytes; }
    // The MFT is long enough to hold records past the file system's own.
    bool HasUserRecords() const { return mftLengthSectors / UnitsPerRecord() > kFirstUserRecord; }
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
    uint32_t AddPlaceholder(ProcessHost& host, uint32_t parentId, uint32_t placeholderId);
    void AddFolderFromIndexEntry(ProcessHost& host, ntfs::Bytes node, size_t entry, int depth);
    void WalkIndexBuffers(ProcessHost& host, const std::vector<ntfs::NtfsRunRecord>& runs, uint32_t blockSize,
                          int depth);
    bool AttachPendingFolder(ProcessHost& host, PendingNode& node, uint32_t parentId);
    void AddKnownFolder(uint32_t id, FolderLife life) { knownFolders_.emplace(id, life); }

    // A scanner restored from a scan information file knows the MFT's
    // place but not its record size (the file has no field for it): record
    // 0 tells it in its own header, read once before the first record.
    void LearnRecordSize();
    bool recordSizeKnown_ = false;

    uint64_t bootTotalSectors_ = 0;
    uint32_t recordCount_ = 0;
    uint64_t hintedRecords_ = 0;  // records [0, hintedRecords_) were asked for ahead
    std::vector<ntfs::RunExtent> mftExtents_;
    std::vector<uint64_t> mftExtentBegin_;  // first MFT sector index of each extent
    std::vector<uint8_t> visited_;
    std::unordered_map<uint32_t, FolderLife> knownFolders_;
    // Missing parent N whose record number a later folder took -> the id
    // of its own placeholder.
    std::unordered_map<uint32_t, uint32_t> stalePlaceholders_;
    uint32_t nextStalePlaceholderId_ = kLostFolderId + 1;
    std::vector<PendingNode> pendingFolders_;
    std::vector<PendingNode> pendingFiles_;
    std::unordered_map<uint32_t, size_t> pendingFolderIndex_;  // record -> first pending node

    RecordBuffer recordZero_{};       // the $MFT record the runs came from
    std::vector<uint8_t> mftBitmap_;  // one bit per record, from $MFT's $BITMAP
    ReadWindow mftWindow_;
    ReadWindow indexWindow_;
    // Sectors the index walk has read as index buffers in this scan: each is
    // walked once, however many folders' runs claim it.
    ntfs::SectorRanges walkedIndexSectors_;
    // Index sectors asked for ahead in this scan (HintIndexBuffers).
    ntfs::SectorRanges hintedIndexSectors_;
};

}  // namespace tamsire
