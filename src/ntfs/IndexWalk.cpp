// The first pass: walk the index of every existing folder down from the
// root, add the folders it names and mark every record it names, so that
// the second pass adds only what no walked index lists.

#include <cstring>
#include <string_view>

#include "NtfsScanner.h"
#include "NtfsTexts.h"
#include "scan/SectorReader.h"
#include "scan/Strings.h"

namespace tamsire {

using namespace ntfs;

namespace {

// Index entry fields (offsets within the entry).
constexpr size_t kEntryLength = 8;
constexpr size_t kEntryFlags = 12;
constexpr size_t kEntryParent = 16;
constexpr size_t kEntryCreated = 24;
constexpr size_t kEntryModified = 32;
constexpr size_t kEntryAccessed = 48;  // of the $FILE_NAME copy in the entry
constexpr size_t kEntryAttributes = 72;  // file attribute flags of the name
constexpr size_t kEntryNameLength = 80;
constexpr size_t kEntryNameSpace = 81;
constexpr size_t kEntryName = 82;
constexpr uint8_t kEntryIsLast = 0x02;

// The name of an index entry, cut where the node ends.
std::u16string EntryName(Bytes node, size_t entry) {
    const size_t first = entry + kEntryName;
    const size_t length = U8(node, entry + kEntryNameLength);
    const size_t fit = first <= node.size() ? std::min(length, (node.size() - first) / 2) : 0;
    std::u16string name(fit, u'\0');
    for (size_t i = 0; i < fit; ++i) name[i] = char16_t(U16(node, first + 2 * i));
    return name;
}

// Folders keep their index of names under this attribute name.
constexpr std::u16string_view kFolderIndexName = u"$I30";

// The folder a record's first name lies in; the root when it has none.
uint64_t ParentRecordOf(const MftRecord& record) {
    const auto names = record.FileNames();
    return names.empty() ? kNtfsRootId : names.front().parent.record;
}

// The most of one folder's index asked for ahead of its walk.
constexpr uint64_t kMaxIndexHintBytes = 128 << 20;

bool IsValidBlockSize(uint32_t bytes) {
    return bytes >= 1024 && bytes <= 65536 && (bytes & (bytes - 1)) == 0;
}

}  // namespace

void CNtfsScanner::EnsureRoot(ProcessHost& host, uint32_t progressMaximum) {
    if (totals.entryCount != 0) return;
    totals.entryCount = 1;
    totals.folderCount += 1;
    host.BeginReadingProgress(progressMaximum);
    host.CreateRootEntry();
}

void CNtfsScanner::RunNtfsScan(ProcessHost& host) {
    AppState& app = host.App();
    host.AddLogEntry(kTextCreatingTree, LoadString(IDS_PROCESS_STARTED), TimeStampText(IDS_STARTED_ON), kLogInfo);

    // Between them the two passes read most of the MFT: it is asked for
    // from the start, and streams in while the index walk parses, behind
    // the walk's own reads, which it must not hold up.
    HintMftAhead(0, ReadAhead::Background);
    MarkVisited(rootRecord, kHandled);
    walkedIndexSectors_.Clear();
    hintedIndexSectors_.Clear();
    RecordBuffer root;
    const bool rootReadable = ReadRecord(rootRecord, root);
    // The first read has settled the record size, and with it the record map.
    StartRecordsAhead();
    if (rootReadable) {
        if (const auto parsed = ParseFullRecord(root, rootRecord)) WalkFolder(host, rootRecord, *parsed, 0);
    }

    if (!app.m_bAbort) {
        if (totals.entryCount == 0) FindRootChildren(host);
        // A readable root is shown even when the volume holds nothing else.
        if (totals.entryCount == 0 && rootReadable) EnsureRoot(host, 1);
        if (!app.m_bAbort && totals.entryCount > 0) AddDeletedEntries(host);
    }
    StopRecordsAhead();
    host.WriteEndRow();
    host.EndProcess();
}

void CNtfsScanner::WalkFolder(ProcessHost& host, uint32_t recordNumber, const MftRecord& record, int depth) {
    MarkVisited(recordNumber, kHandled);
    // The folder's index: its root, in the record or moved to an extension
    // record (ntfs-3g does so when the base record fills up), and the
    // buffers its allocation maps, whose pieces may lie in several records.
    const std::vector<const RecordAttribute*> roots = record.Pieces(kAttrIndexRoot, kFolderIndexName);
    uint32_t blockSize = 0;
    for (const RecordAttribute* root : roots)
        if (blockSize == 0 && !root->nonResident && Fits(root->content, 8, 4)) blockSize = U32(root->content, 8);

    const std::vector<NtfsRunRecord> runs = IndexAllocationRuns(record);
    if (!runs.empty()) WalkIndexBuffers(host, runs, blockSize, depth);
    for (const RecordAttribute* root : roots) {
        if (host.App().m_bAbort) break;
        // Index root: type, collation, buffer size, clusters per buffer,
        // then the node header whose first word leads to the entries.
        const Bytes value(root->content);
        if (root->nonResident || !Fits(value, 16, 16)) continue;
        AddIndexEntries(host, value, 16 + size_t(U32(value, 16)), value.size(), depth);
    }
}

std::vector<NtfsRunRecord> CNtfsScanner::IndexAllocationRuns(const MftRecord& record) const {
    std::vector<NtfsRunRecord> runs;
    for (const RecordAttribute* piece : record.Pieces(kAttrIndexAllocation, kFolderIndexName)) {
        if (!piece->nonResident || piece->runs.empty()) continue;
        // The record reader counts runs in clusters; the walk reads sectors.
        bool fits = true;
        for (NtfsRunRecord run : piece->runs) {
            const uint64_t sectors = uint64_t(run.length) * sectorsPerCluster;
            if (sectors > UINT32_MAX) {
                fits = false;
                break;
            }
            run.length = uint32_t(sectors);
            runs.push_back(run);
        }
        if (!fits) break;
    }
    return runs;
}

void CNtfsScanner::WalkIndexBuffers(ProcessHost& host, const std::vector<NtfsRunRecord>& runs, uint32_t blockSize,
                                    int depth) {
    const std::vector<RunExtent> extents = ResolveRuns(runs, sectorsPerCluster);
    const uint64_t total = IndexSectors(extents);
    HintIndexBuffers(extents);
    if (extents.empty()) return;

    uint32_t sectors = 0;
    if (IsValidBlockSize(blockSize)) {
        sectors = blockSize / kUnitBytes;
    } else if (extents.front().length <= 7 || extents.front().hole) {
        sectors = 4;
    } else {
        // No usable size in the index root: a 2048-byte buffer shows its
        // successor's "IN" at byte 2048.
        std::vector<uint8_t> probe(4096);
        sectors = ReadVolume(indexWindow_, extents.front().startSector, probe.data(), 8, 8) && probe[2048] == 'I' &&
                          probe[2049] == 'N'
                      ? 4
                      : 8;
    }

    std::vector<uint8_t> buffer(size_t(sectors) * kUnitBytes);
    size_t extent = 0;
    uint64_t within = 0;  // sectors of extents[extent] already consumed
    // Moves on by `count` sectors without reading them.
    auto pass = [&](uint64_t count) {
        while (count > 0 && extent < extents.size()) {
            const uint64_t take = std::min(count, extents[extent].length - within);
            within += take;
            count -= take;
            if (within >= extents[extent].length) {
                ++extent;
                within = 0;
            }
        }
    };
    for (uint64_t start = 0; start + sectors <= total; start += sectors) {
        while (extent < extents.size() && within >= extents[extent].length) {
            ++extent;
            within = 0;
        }
        // Buffers in a hole hold no entries, and sectors another folder's
        // walk (or this one's) has had hold none of this folder's on a
        // sound volume: a damaged one whose index runs all cover the same
        // sectors, or the whole volume, must not cost folders times volume.
        // Such buffers are stepped over in one go.
        if (extent < extents.size()) {
            const RunExtent& e = extents[extent];
            const uint64_t left = e.length - within;
            uint64_t skip = 0;
            if (e.hole) {
                skip = left / sectors;
            } else if (const uint64_t first = e.startSector + within, end = walkedIndexSectors_.WalkedEnd(first);
                       end > first) {
                skip = std::max<uint64_t>(1, std::min(end - first, left) / sectors);
            }
            if (skip > 0) {
                skip = std::min(skip, (total - start) / sectors);
                pass(skip * sectors);
                start += (skip - 1) * sectors;
                continue;
            }
        }
        // Gather this buffer's sectors, which may come from several runs.
        bool readable = true;
        uint32_t have = 0;
        while (have < sectors && extent < extents.size()) {
            const RunExtent& e = extents[extent];
            if (within >= e.length) {
                ++extent;
                within = 0;
                continue;
            }
            const uint32_t take = uint32_t(std::min<uint64_t>(sectors - have, e.length - within));
            if (!e.hole) walkedIndexSectors_.Add(e.startSector + within, take);
            if (e.hole || !ReadVolume(indexWindow_, e.startSector + within, buffer.data() + size_t(have) * kUnitBytes, take,
                                      e.length - within))
                readable = false;
            have += take;
            within += take;
        }
        if (have < sectors) break;
        // Sparse, unreadable or never-written buffers hold no entries; the
        // following buffers may, so the walk goes on.
        if (!readable || std::memcmp(buffer.data(), "INDX", 4) != 0) continue;
        ApplyUpdateSequence(buffer, U16(buffer, 4));
        const size_t firstEntry = 24 + size_t(U32(buffer, 24));
        AddIndexEntries(host, buffer, firstEntry, buffer.size(), depth);
        if (host.App().m_bAbort) return;
    }
}

uint64_t CNtfsScanner::IndexSectors(const std::vector<RunExtent>& extents) const {
    uint64_t total = 0;
    for (const RunExtent& e : extents) total += e.length;
    // An index larger than the volume is damage; read no more than the volume.
    return std::min(total, VolumeLimit());
}

void CNtfsScanner::HintIndexBuffers(const std::vector<RunExtent>& extents) {
    // A folder of a million names has some 100 MiB of index; more is damage
    // (runs that cover the volume), which the walk steps over unread.
    uint64_t sectors = std::min(IndexSectors(extents), kMaxIndexHintBytes / kUnitBytes);
    for (const RunExtent& e : extents) {
        if (sectors == 0) break;
        const uint64_t take = std::min(e.length, sectors);
        sectors -= take;
        // Each piece is asked for once: by the parent's walk, or by the
        // folder's own when the parent's could not.
        if (e.hole || walkedIndexSectors_.WalkedEnd(e.startSector) > e.startSector ||
            hintedIndexSectors_.WalkedEnd(e.startSector) > e.startSector)
            continue;
        hintedIndexSectors_.Add(e.startSector, take);
        HintSectors(e.startSector, take);
    }
}

void CNtfsScanner::HintSubfolderIndexes(Bytes node, size_t firstEntry, size_t bound) {
    bound = std::min(bound, node.size());
    std::vector<uint32_t> folders;
    for (size_t entry = firstEntry; entry < bound && Fits(node, entry, kEntryName);) {
        if (U8(node, entry + kEntryFlags) & kEntryIsLast) break;
        const uint32_t recordNumber = U32(node, entry);
        const bool folder = (U8(node, entry + kEntryAttributes + 3) & 0x10) != 0;
        if (folder && recordNumber > 1 && recordNumber != rootRecord && VisitState(recordNumber) != kHandled &&
            U8(node, entry + kEntryNameSpace) != kNameSpaceDos)
            folders.push_back(recordNumber);
        const uint16_t length = U16(node, entry + kEntryLength);
        if (length == 0) break;
        entry += length;
    }
    // The records all at once, then each one's index as its record comes.
    for (uint32_t recordNumber : folders)
        if (const auto where = MapRecord(recordNumber)) HintSectors(where->first, UnitsPerRecord());
    for (uint32_t recordNumber : folders) {
        RecordBuffer raw;
        if (!ReadRecord(recordNumber, raw) || (RecordFlags(raw) & kRecordFolder) != kRecordFolder) continue;
        // The base record is enough for a hint: an index whose runs an
        // attribute list moved elsewhere is read when its walk comes.
        const auto record = ParseRecord(raw, recordNumber);
        const std::vector<NtfsRunRecord> runs = record ? IndexAllocationRuns(*record) : std::vector<NtfsRunRecord>{};
        if (!runs.empty()) HintIndexBuffers(ResolveRuns(runs, sectorsPerCluster));
    }
}

void CNtfsScanner::AddIndexEntries(ProcessHost& host, Bytes node, size_t firstEntry, size_t bound, int depth) {
    // The walk goes down into each subfolder as its entry comes: their
    // indexes are asked for now, so that on a cold disk they arrive while
    // the first of them is walked, not one after the other as each walk
    // asks for its own.
    HintSubfolderIndexes(node, firstEntry, bound);
    bound = std::min(bound, node.size());
    size_t entry = firstEntry;
    while (entry < bound && Fits(node, entry, 16)) {
        if (U8(node, entry + kEntryFlags) & kEntryIsLast) break;
        uint32_t recordNumber = U32(node, entry);
        if (recordNumber == 0) {
            // $MFT names record 0; it must not end the list.
            if (U16(node, entry + kEntryName) == u'$' && U16(node, entry + kEntryName + 2) == u'M')
                recordNumber = 1;
            else
                break;
        }
        if (!Fits(node, entry, kEntryName)) break;
        if (U8(node, entry + kEntryNameSpace) != kNameSpaceDos) {
            const bool folder = (U8(node, entry + kEntryAttributes + 3) & 0x10) != 0;
            if (recordNumber > 1 && recordNumber != rootRecord && folder && U32(node, entry + kEntryParent) != 0) {
                AddFolderFromIndexEntry(host, node, entry, depth);
            } else if (!folder) {
                MarkVisited(recordNumber, kNamed);
            }
        }
        const uint16_t length = U16(node, entry + kEntryLength);
        if (length == 0) break;
        entry += length;
        if (!host.PumpWaitingMessages() || host.App().m_bAbort) break;
    }
}

void CNtfsScanner::AddFolderFromIndexEntry(ProcessHost& host, Bytes node, size_t entry, int depth) {
    const uint32_t recordNumber = U32(node, entry);
    const uint32_t parent = U32(node, entry + kEntryParent);
    if (VisitState(recordNumber) == kHandled) return;  // added or walked already
    RecordBuffer raw;
    if (!ReadRecord(recordNumber, raw)) return;
    // Only a folder record in use, of the same life as the entry and still
    // in this folder, is an existing folder. Stale entries in free index
    // buffers name deleted or moved folders: those are left to the second
    // pass, which adds them where their record says they are.
    if ((RecordFlags(raw) & kRecordFolder) != kRecordFolder) return;
    const uint16_t sequence = U16(node, entry + 6);
    if (sequence != 0 && U16(raw, 16) != sequence) return;
    // The name, and so the parent, may sit in an extension record.
    const auto record = ParseFullRecord(raw, recordNumber);
    if (!record || ParentRecordOf(*record) != parent) return;

    EntryRecord folder;
    folder.id = recordNumber;
    folder.parentId = parent;
    folder.attributes = kAttrFolder;
    folder.created = TimeStamp::FromFileTime(U64(node, entry + kEntryCreated));
    folder.modified = TimeStamp::FromFileTime(U64(node, entry + kEntryModified));
    folder.accessed = TimeStamp::FromFileTime(U64(node, entry + kEntryAccessed));
    folder.scannerFlag = (U8(node, entry + kEntryAttributes + 1) & 0x08) ? 1 : 0;

    EnsureRoot(host, RecordCount());
    totals.entryCount += 1;
    totals.folderCount += 1;
    host.AddEntry(folder, EntryName(node, entry));
    host.UpdateEntryCounter(totals.entryCount);
    AddKnownFolder(recordNumber, {record->sequence, true, false});
    MarkVisited(recordNumber, kHandled);
    if (depth + 1 < kMaxFolderDepth) WalkFolder(host, recordNumber, *record, depth + 1);
}

void CNtfsScanner::FindRootChildren(ProcessHost& host) {
    AppState& app = host.App();
    EnsureRoot(host, RecordCount());
    if (!HasUserRecords()) return;
    for (uint32_t i = kFirstUserRecord; i < RecordCount(); ++i) {
        if (i % 8 == 0) {
            host.StepProgress();
            if (!host.PumpWaitingMessages() || app.m_bAbort) break;
        }
        if (VisitState(i) != kUnvisited) continue;
        RecordBuffer raw;
        if (!ReadRecord(i, raw)) continue;
        const auto record = ParseFullRecord(raw, i);
        if (!record || ParentRecordOf(*record) != rootRecord) continue;
        if (!AddPreparedEntry(host, PrepareEntry(i, *record), rootRecord)) continue;
        MarkVisited(i, kHandled);  // so that the second pass does not add it again
        const uint8_t flags = uint8_t(record->flags);
        if (flags == kRecordDeletedFolder || flags == kRecordFolder) {
            AddKnownFolder(i, {record->sequence, flags == kRecordFolder, false});
            WalkFolder(host, i, *record, 1);
        }
    }
}

}  // namespace tamsire
