// The second pass: every MFT record that no walked index named is read and
// added under its parent folder: deleted files and folders, and records in
// use that were not reached. Records whose parent folder is gone go under a
// placeholder "Folder N" inside "Lost Folder(s)".

#include <algorithm>
#include <string>

#include "NtfsScanner.h"
#include "NtfsTexts.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"

namespace tamsire {

using namespace ntfs;

namespace {
// The reading progress maximum when "Lost Folder(s)" is the first entry.
constexpr uint32_t kLostRootProgressMaximum = 100000;

bool IsDeletedFlag(uint8_t flags) { return flags == kRecordDeletedFile || flags == kRecordDeletedFolder; }
}  // namespace

bool CNtfsScanner::SecondPassReads(uint32_t recordNumber) const {
    const Visit state = VisitState(recordNumber);
    if (state == kHandled) return false;
    // A record an index named and the MFT's bitmap calls in use is an
    // existing file; only a named record that is free may be a deleted one
    // whose name survived in a free index buffer.
    return !(state == kNamed && BitmapSaysInUse(recordNumber));
}

uint32_t CNtfsScanner::ReadAheadFrom(uint32_t recordNumber) const {
    // Read the records this pass needs in one go when they lie close
    // together, one by one when they are few and far between: reading the
    // whole MFT costs more than the records in it that are wanted.
    constexpr uint32_t kSpan = 64;
    uint32_t wanted = 0;
    uint32_t last = recordNumber;
    const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(recordNumber) + kSpan, RecordCount()));
    for (uint32_t r = recordNumber; r < end; ++r)
        if (SecondPassReads(r)) {
            ++wanted;
            last = r;
        }
    return wanted >= kSpan / 4 ? last - recordNumber + 1 : 1;
}

bool CNtfsScanner::IsPendingUnadded(uint32_t id) const {
    auto it = pendingFolderIndex_.find(id);
    if (it == pendingFolderIndex_.end()) return false;
    // Record numbers are unique in the MFT walk, so one node per id.
    return !pendingFolders_[it->second].added;
}

void CNtfsScanner::AddDeletedEntries(ProcessHost& host) {
    AppState& app = host.App();
    host.AddLogEntry(u"", kTextAddingDeleted, LoadString(IDS_PROCESS_STARTED), kLogInfo);

    bool finished = true;
    if ((mftLengthSectors & ~uint64_t(1)) > 32) {
        for (uint32_t b = 16; b < RecordCount(); ++b) {
            if (b % 8 == 0) {
                host.StepProgress();
                if (!host.PumpWaitingMessages() || app.m_bAbort) {
                    finished = false;
                    break;
                }
            }
            const Visit state = VisitState(b);
            if (!SecondPassReads(b)) {
                MarkVisited(b, kHandled);
                continue;
            }
            MarkVisited(b, kHandled);
            RecordBuffer record{};
            if (!ReadRecord(b, record, ReadAheadFrom(b))) continue;
            const uint8_t flags = RecordFlags(record);
            // A record an index named is an existing file, unless its record
            // says it is deleted: then the name was a stale entry of a free
            // index buffer and the record still belongs here.
            if (state == kNamed && !IsDeletedFlag(flags)) continue;
            // Extension records carry pieces of another record, not a file.
            if ((U64(record, 32) & 0x0000FFFFFFFFFFFFull) != 0) continue;
            const uint32_t parent = GetParentRecord(record);
            if (parent == 0) continue;
            // A file in use inside a folder the walk reached is an existing
            // file its index failed to name (an index block past the end of
            // a short image, a bad sector): existing files are not listed.
            if (flags == kRecordFile && (parent == rootRecord || IsKnownFolder(parent))) continue;
            if (flags == kRecordDeletedFolder || flags == kRecordFolder) {
                pendingFolderIndex_.emplace(b, pendingFolders_.size());
                pendingFolders_.push_back({b, parent, false, PrepareEntry(b, record)});
            } else if (flags == kRecordDeletedFile || flags == kRecordFile) {
                pendingFiles_.push_back({b, parent, false, PrepareEntry(b, record)});
            }
        }
    }
    if (finished && !app.m_bAbort) {
        AttachPendingFolders(host);
        if (!app.m_bAbort) AttachPendingFiles(host);
    }

    visited_.clear();
    visited_.shrink_to_fit();
    host.AddLogEntry(u"", u"", app.m_bAbort ? std::u16string(kTextProcessAbortedShort) : LoadString(IDS_PROCESS_COMPLETED),
                     kLogInfo);
}

void CNtfsScanner::EnsureLostRoot(ProcessHost& host) {
    if (lostRootCreated) return;
    EnsureRoot(host, kLostRootProgressMaximum);
    EntryRecord lost;
    lost.id = kLostFolderId;
    lost.parentId = rootRecord;
    lost.attributes = kAttrFolder;
    totals.folderCount += 1;
    totals.entryCount += 1;
    host.AddEntry(lost, kTextLostFolders);
    host.UpdateEntryCounter(totals.entryCount);
    knownFolders_.insert(kLostFolderId);
    lostRootCreated = 1;
}

void CNtfsScanner::EnsureParentFolder(ProcessHost& host, uint32_t parentId) {
    if (parentId == rootRecord || IsKnownFolder(parentId)) return;
    EnsureLostRoot(host);
    // The placeholder takes the missing folder's number, so the orphans'
    // own parent ids lead to it unchanged.
    EntryRecord placeholder;
    placeholder.id = parentId;
    placeholder.parentId = kLostFolderId;
    placeholder.attributes = kAttrFolder;
    std::u16string name = LoadString(kIdsFolder);
    name += FromUtf8(" " + std::to_string(parentId));
    totals.folderCount += 1;
    totals.entryCount += 1;
    host.AddEntry(placeholder, name);
    host.UpdateEntryCounter(totals.entryCount);
    knownFolders_.insert(parentId);
}

bool CNtfsScanner::AttachPendingFolder(ProcessHost& host, PendingNode& node, uint32_t parentId) {
    if (parentId != kLostFolderId) EnsureParentFolder(host, parentId);
    node.added = true;
    // A folder that gives no entry (no name, say) is not made known: its
    // children then get a placeholder instead of a parent nobody can see.
    if (!AddPreparedEntry(host, node.prepared, parentId)) return false;
    knownFolders_.insert(node.record);
    return true;
}

void CNtfsScanner::AttachPendingFolders(ProcessHost& host) {
    AppState& app = host.App();
    auto stopped = [&]() { return !host.PumpWaitingMessages() || app.m_bAbort; };

    // First sweep: folders whose parent is in the tree, or gone for good.
    size_t unadded = 0;
    for (PendingNode& node : pendingFolders_) {
        if (stopped()) return;
        if (node.parent == rootRecord || IsKnownFolder(node.parent) || !IsPendingFolder(node.parent))
            AttachPendingFolder(host, node, node.parent);
        else
            ++unadded;
    }

    // Later sweeps: folders whose parent is itself a pending folder, once
    // that one is in. Parents that wait on each other in a ring never get
    // there; when a sweep adds nothing the first of them goes straight
    // under "Lost Folder(s)", which lets the rest of its ring follow.
    while (unadded > 0) {
        size_t addedThisSweep = 0;
        for (PendingNode& node : pendingFolders_) {
            if (node.added) continue;
            if (stopped()) return;
            if (IsPendingUnadded(node.parent)) continue;
            AttachPendingFolder(host, node, node.parent);
            ++addedThisSweep;
        }
        unadded -= addedThisSweep;
        if (unadded == 0 || addedThisSweep > 0) continue;
        for (PendingNode& node : pendingFolders_) {
            if (node.added) continue;
            EnsureLostRoot(host);
            AttachPendingFolder(host, node, kLostFolderId);
            --unadded;
            break;
        }
    }
}

void CNtfsScanner::AttachPendingFiles(ProcessHost& host) {
    AppState& app = host.App();
    // An existing folder reached only by this pass (its parent's index was
    // unreadable) holds existing files the same way.
    auto inUseFolder = [this](uint32_t id) {
        const auto it = pendingFolderIndex_.find(id);
        return it != pendingFolderIndex_.end() && pendingFolders_[it->second].prepared &&
               !pendingFolders_[it->second].prepared->entry.deleted;
    };
    for (PendingNode& node : pendingFiles_) {
        if (!host.PumpWaitingMessages() || app.m_bAbort) return;
        if (node.prepared && !node.prepared->entry.deleted && inUseFolder(node.parent)) {
            node.added = true;
            node.prepared.reset();
            continue;
        }
        EnsureParentFolder(host, node.parent);
        AddPreparedEntry(host, node.prepared, node.parent);
        node.added = true;
        node.prepared.reset();
    }
}

bool CNtfsScanner::AddEntryFromRecord(ProcessHost& host, uint32_t recordNumber, uint32_t parentId,
                                      const RecordBuffer* alreadyRead) {
    RecordBuffer own{};
    if (alreadyRead == nullptr) {
        if (!ReadRecord(recordNumber, own)) return false;
        alreadyRead = &own;
    }
    return AddPreparedEntry(host, PrepareEntry(recordNumber, *alreadyRead), parentId);
}

std::optional<CNtfsScanner::PreparedEntry> CNtfsScanner::PrepareEntry(uint32_t recordNumber,
                                                                      const RecordBuffer& record) {
    if (!IsFileRecord(record)) return std::nullopt;
    const uint8_t flags = RecordFlags(record);
    const bool isFile = flags == kRecordDeletedFile || flags == kRecordFile;
    const auto loc = isFile ? LocateFileContent(record) : LocateIndex(record);
    if (!loc) return std::nullopt;
    hasAttributeList = loc->hasAttributeList;
    auto name = GetFileName(record);
    if (!name || name->empty() || *name == u".") return std::nullopt;

    const StandardTimes times = GetStandardTimes(record);
    PreparedEntry prepared;
    EntryRecord& entry = prepared.entry;
    entry.id = recordNumber;
    entry.created = TimeStamp::FromFileTime(times.created);
    entry.modified = TimeStamp::FromFileTime(times.modified);
    entry.accessed = TimeStamp::FromFileTime(times.mftChanged);
    entry.scannerFlag = loc->compressed;
    entry.deleted = IsDeletedFlag(flags) ? 1 : 0;
    if (!isFile) {
        entry.attributes = kAttrFolder;
    } else {
        entry.attributes = kAttrArchive;
        entry.size = loc->resident ? loc->residentSize : GetDataSize(record);
    }
    prepared.name = std::move(*name);
    return prepared;
}

bool CNtfsScanner::AddPreparedEntry(ProcessHost& host, const std::optional<PreparedEntry>& prepared,
                                    uint32_t parentId) {
    if (!prepared) return false;
    EntryRecord entry = prepared->entry;
    entry.parentId = parentId;
    if (entry.IsFolder()) {
        totals.folderCount += 1;
    } else {
        totals.fileCount += 1;
        totals.totalBytes += entry.size;
    }
    EnsureRoot(host, RecordCount());
    totals.entryCount += 1;
    host.AddEntry(entry, prepared->name);
    host.UpdateEntryCounter(totals.entryCount);
    return true;
}

}  // namespace tamsire
