// Rebuilding the folder tree: the depth-first walk of existing folders from
// the root, then the deleted folders in the order they were met.
#include <algorithm>

#include "ExFatBytes.h"
#include "ExFatScanner.h"
#include "ExFatTexts.h"
#include "ExFatTime.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"
#include "scan/TextUtil.h"

namespace tamsire {

using namespace exfat;

namespace {

// One folder being walked: its directory data and how far we got in it.
struct DirFrame {
    uint32_t folderId = 0;
    bool deleted = false;
    bool isRoot = false;
    std::vector<uint8_t> data;
    size_t offset = 0;
};

TimeStamp Stamp(uint32_t value, uint8_t tenMs, uint8_t utcOffset) {
    return TimeStamp::FromFileTime(ExFatToFileTime(value, tenMs, utcOffset));
}

}  // namespace

EntryRecord CExFatScanner::MakeRecord(const FileEntrySet& set, uint32_t parentId, bool deleted) {
    EntryRecord r;
    r.id = nextId++;
    r.parentId = parentId;
    r.firstCluster = set.firstCluster;
    r.name = set.name;
    // The low byte holds every attribute FAT knows; the folder bit decides.
    r.attributes = uint8_t(set.attributes & 0x37);
    if (set.IsDirectory())
        r.attributes |= kAttrFolder;
    else
        r.size = set.dataLength;
    r.created = Stamp(set.created, set.created10ms, set.createdUtc);
    r.modified = Stamp(set.modified, set.modified10ms, set.modifiedUtc);
    r.accessed = Stamp(set.accessed, 0, set.accessedUtc);
    r.deleted = deleted ? 1 : 0;
    return r;
}

void CExFatScanner::AddFound(const EntryRecord& record, const ExFatStreamInfo& stream) {
    ScanTotals& t = totals;
    if (t.entryCount == 0) {
        t.entryCount = 1;
        t.folderCount += 1;  // the root
        host_->BeginReadingProgress(100000);
        host_->CreateRootEntry();
    }
    t.entryCount += 1;
    if (record.IsFolder()) {
        t.folderCount += 1;
    } else {
        t.fileCount += 1;
        t.totalBytes += record.size;
    }
    streams[record.id] = stream;
    host_->AddEntry(record, record.name);
    host_->UpdateEntryCounter(t.entryCount);
}

void CExFatScanner::NoteRootEntry(std::span<const uint8_t> entry) {
    const uint32_t cluster = Le32(entry, 20);
    const uint64_t length = Le64(entry, 24);
    if (entry[0] == kTypeBitmap) {
        // With two FATs there are two bitmaps; bit 0 of the flags says whose.
        if ((entry[1] & 1) != volume.geometry.ActiveFat() || bitmapCluster != 0) return;
        bitmapCluster = cluster;
        bitmapLength = length;
    } else if (entry[0] == kTypeUpcase && upcaseCluster == 0) {
        upcaseCluster = cluster;
        upcaseLength = length;
    }
}

bool CExFatScanner::BuildTree() {
    host_->AddLogEntry(exfattext::kCreatingDirectoryTree, LoadString(IDS_PROCESS_STARTED),
                       TimeStampText(IDS_STARTED_ON), kLogInfo);
    const uint32_t root = volume.geometry.rootCluster;
    // The root has no entry of its own and so no length: its chain is all
    // there is, cut at the longest directory exFAT allows.
    const uint64_t rootClusters = volume.ClustersFor(kMaxDirectoryBytes);
    WalkFolder(kFatRootId, volume.HaveFat() ? volume.Chain(root, rootClusters) : volume.Extent(root, 1), false, true);
    LoadBitmapAndReport();
    // Deleted folders are looked at even when the walk listed nothing: a
    // root holding only existing files and deleted folders is no rarity.
    if ((totals.entryCount != 0 || !deferred_.empty()) && !host_->App().m_bAbort && !quitting_) WalkDeletedFolders();
    // A readable volume always has its root, even with nothing else to show.
    if (totals.entryCount == 0 && !quitting_) {
        totals.entryCount = 1;
        totals.folderCount += 1;
        host_->CreateRootEntry();
    }
    if (damagedSets > 0)
        host_->AddLogEntry(u"", FillText(LoadString(ids::kExFatDamagedSets), {FromUtf8(std::to_string(damagedSets))}),
                           u"", kLogFailure);
    deferred_.clear();
    deferredByCluster_.clear();
    host_->WriteEndRow();
    host_->EndProcess();
    return true;
}

void CExFatScanner::WalkFolder(uint32_t folderId, const std::vector<uint32_t>& clusters, bool deleted, bool isRoot) {
    // An explicit stack instead of recursion: a hostile volume can nest
    // folders as deep as it likes without exhausting ours.
    std::vector<DirFrame> stack;
    auto push = [&](uint32_t id, const std::vector<uint32_t>& list, bool deleted, bool root) {
        // A cluster already read as a directory is not read again: it would
        // list the same entries twice (cross-linked chains) or loop.
        std::vector<uint32_t> fresh;
        fresh.reserve(list.size());
        for (uint32_t c : list) {
            if (!directoryClusters_.insert(c).second) break;
            fresh.push_back(c);
        }
        DirFrame frame;
        frame.folderId = id;
        frame.deleted = deleted;
        frame.isRoot = root;
        volume.ReadClusters(fresh, frame.data);
        HintSubfolders(frame.data);
        stack.push_back(std::move(frame));
    };
    push(folderId, clusters, deleted, isRoot);

    FileEntrySet set;
    while (!stack.empty()) {
        DirFrame& frame = stack.back();
        if (frame.offset + kDirEntrySize > frame.data.size()) {
            stack.pop_back();
            continue;
        }
        const std::span<const uint8_t> data(frame.data);
        const uint8_t type = data[frame.offset];
        if (type == kTypeEndOfDirectory) {
            stack.pop_back();
            continue;
        }
        if (type != kTypeFile && type != kTypeDeletedFile) {
            if (frame.isRoot) NoteRootEntry(data.subspan(frame.offset, kDirEntrySize));
            frame.offset += kDirEntrySize;
            continue;
        }
        if (StopRequested()) return;
        const SetCheck check = ReadFileEntrySet(data, frame.offset, set);
        if (check != SetCheck::Good) {
            // Not trusted: its next entry may start a sound set.
            if (check == SetCheck::BadChecksum) ++damagedSets;
            frame.offset += kDirEntrySize;
            continue;
        }
        frame.offset += set.Bytes();
        const bool deleted = set.deleted || frame.deleted;
        const EntryRecord record = MakeRecord(set, frame.folderId, deleted);
        const ExFatStreamInfo stream{set.validDataLength, set.streamFlags};
        if (!set.IsDirectory()) {
            if (deleted) AddFound(record, stream);  // existing files are not listed
            continue;
        }
        const uint32_t first = set.firstCluster;
        if (deleted) {
            // Deleted folders wait for the second pass: by then every
            // existing folder is known, and one that reuses this cluster wins.
            if (!walkedFolders_.count(first) && !deferredByCluster_.count(first)) {
                deferredByCluster_.emplace(first, deferred_.size());
                deferred_.push_back({record, set.dataLength, stream, false});
            }
            continue;
        }
        if (!walkedFolders_.insert(first).second) continue;  // met before: a cycle or a cross-link
        if (auto it = deferredByCluster_.find(first); it != deferredByCluster_.end()) {
            deferred_[it->second].dropped = true;
            deferredByCluster_.erase(it);
        }
        AddFound(record, stream);
        const uint64_t length = std::min(set.dataLength, kMaxDirectoryBytes);
        push(record.id, volume.ExistingClusters(first, length, set.NoFatChain()), false, false);  // `frame` dangles now
    }
}

void CExFatScanner::HintSubfolders(std::span<const uint8_t> data) const {
    // The first MiB of each: enough for folders of thousands of files, and
    // a damaged length cannot make the hint cost more than the walk.
    constexpr uint64_t kHintBytes = 1 << 20;
    FileEntrySet set;
    for (size_t offset = 0; offset + kDirEntrySize <= data.size(); offset += kDirEntrySize) {
        const uint8_t type = data[offset];
        if (type == kTypeEndOfDirectory) return;
        // Only an existing folder's set is parsed here; deleted ones wait
        // for the second pass, files are not read at all.
        if (type != kTypeFile || (Le16(data, offset + 4) & kAttrDirectory) == 0) continue;
        if (ReadFileEntrySet(data, offset, set) != SetCheck::Good) continue;
        volume.HintClusters(volume.ExistingClusters(set.firstCluster, std::min(set.dataLength, kHintBytes),
                                                    set.NoFatChain()));
        offset += set.Bytes() - kDirEntrySize;
    }
}

std::vector<uint32_t> CExFatScanner::DeletedFolderClusters(uint32_t first, uint64_t dataLength, bool noFatChain) const {
    const uint64_t needed = std::max<uint64_t>(1, volume.ClustersFor(std::min(dataLength, kMaxDirectoryBytes)));
    if (noFatChain || !volume.HaveFat()) return volume.Extent(first, needed);
    // Deletion may or may not have cleared the chain: what it still links is
    // taken, up to the folder's length; the clusters' entry sets must then
    // pass their checksums to be believed.
    return volume.Chain(first, needed);
}

void CExFatScanner::WalkDeletedFolders() {
    // By index: folders found inside deleted folders are appended and
    // reached by this same loop.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        if (StopRequested()) break;
        if (deferred_[i].dropped) continue;
        const DeferredFolder node = deferred_[i];
        const uint32_t first = node.record.firstCluster;
        if (!walkedFolders_.insert(first).second) continue;
        AddFound(node.record, node.stream);
        const bool noFatChain = (node.stream.streamFlags & kNoFatChain) != 0;
        WalkFolder(node.record.id, DeletedFolderClusters(first, node.dataLength, noFatChain), true, false);
    }
    const bool stopped = host_->App().m_bAbort || quitting_;
    host_->AddLogEntry(u"", u"",
                       stopped ? std::u16string(exfattext::kProcessAbortedShort) : LoadString(IDS_PROCESS_COMPLETED),
                       kLogInfo);
}

}  // namespace tamsire
