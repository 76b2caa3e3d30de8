// The second pass: every MFT record that no walked index named is read and
// added under its parent folder: deleted files and folders, and records in
// use that were not reached. Records whose parent folder is gone go under a
// placeholder "Folder N" inside "Lost Folder(s)".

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
            if (state == kHandled) continue;
            MarkVisited(b, kHandled);
            RecordBuffer record{};
            if (!ReadRecord(b, record)) continue;
            const uint8_t flags = RecordFlags(record);
            // A record an index named is an existing file, unless its record
            // says it is deleted: then the name was a stale entry of a free
            // index buffer and the record still belongs here.
            if (state == kNamed && !IsDeletedFlag(flags)) continue;
            // Extension records carry pieces of another record, not a file.
            if ((U64(record, 32) & 0x0000FFFFFFFFFFFFull) != 0) continue;
            const uint32_t parent = GetParentRecord(record);
            if (parent == 0) continue;
            if (flags == kRecordDeletedFolder || flags == kRecordFolder) {
                pendingFolderIndex_.emplace(b, pendingFolders_.size());
                pendingFolders_.push_back({b, parent, false});
            } else if (flags == kRecordDeletedFile || flags == kRecordFile) {
                pendingFiles_.push_back({b, parent, false});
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
    if (!AddEntryFromRecord(host, node.record, parentId)) return false;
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
    for (PendingNode& node : pendingFiles_) {
        if (!host.PumpWaitingMessages() || app.m_bAbort) return;
        EnsureParentFolder(host, node.parent);
        AddEntryFromRecord(host, node.record, node.parent);
        node.added = true;
    }
}

bool CNtfsScanner::AddEntryFromRecord(ProcessHost& host, uint32_t recordNumber, uint32_t parentId,
                                      const RecordBuffer* alreadyRead) {
    RecordBuffer own{};
    if (alreadyRead == nullptr) {
        if (!ReadRecord(recordNumber, own)) return false;
        alreadyRead = &own;
    }
    const RecordBuffer& record = *alreadyRead;
    if (!IsFileRecord(record)) return false;
    const uint8_t flags = RecordFlags(record);
    const bool isFile = flags == kRecordDeletedFile || flags == kRecordFile;
    const auto loc = isFile ? LocateFileContent(record) : LocateIndex(record);
    if (!loc) return false;
    hasAttributeList = loc->hasAttributeList;
    const auto name = GetFileName(record);
    if (!name || name->empty() || *name == u".") return false;

    const StandardTimes times = GetStandardTimes(record);
    EntryRecord entry;
    entry.id = recordNumber;
    entry.parentId = parentId;
    entry.created = TimeStamp::FromFileTime(times.created);
    entry.modified = TimeStamp::FromFileTime(times.modified);
    entry.accessed = TimeStamp::FromFileTime(times.mftChanged);
    entry.scannerFlag = loc->compressed;
    entry.deleted = IsDeletedFlag(flags) ? 1 : 0;
    if (!isFile) {
        entry.attributes = kAttrFolder;
        totals.folderCount += 1;
    } else {
        entry.attributes = kAttrArchive;
        entry.size = loc->resident ? loc->residentSize : GetDataSize(record);
        totals.fileCount += 1;
        totals.totalBytes += entry.size;
    }
    EnsureRoot(host, RecordCount());
    totals.entryCount += 1;
    host.AddEntry(entry, *name);
    host.UpdateEntryCounter(totals.entryCount);
    return true;
}

}  // namespace tamsire
