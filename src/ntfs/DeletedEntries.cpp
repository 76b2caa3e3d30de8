// The second pass: every MFT record that no walked index named is read and
// added under its parent folder: deleted files and folders, and records in
// use that were not reached. Records whose parent folder is gone go under a
// placeholder "Folder N" inside "Lost Folder(s)". The records not in use
// mostly come read and parsed already, from a thread that went through the
// MFT while the walk waited on the disk (RecordsAhead.h).

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>

#include "NtfsScanner.h"
#include "NtfsTexts.h"
#include "RecordsAhead.h"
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
    // One read reaches to the last record this pass needs among the next
    // ones: the records between come along, but the MFT is read in its
    // on-disk order in large pieces. Reading the wanted records one by one
    // skips bytes, yet on a cold disk every such read waits on its own.
    constexpr uint32_t kSpan = 64;
    uint32_t last = recordNumber;
    const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(recordNumber) + kSpan, RecordCount()));
    for (uint32_t r = recordNumber + 1; r < end; ++r)
        if (SecondPassReads(r)) last = r;
    return last - recordNumber + 1;
}

bool CNtfsScanner::IsPendingUnadded(uint32_t id) const {
    auto it = pendingFolderIndex_.find(id);
    if (it == pendingFolderIndex_.end()) return false;
    // Record numbers are unique in the MFT walk, so one node per id.
    return !pendingFolders_[it->second].added;
}

namespace {
// A child's reference names its parent's record and the sequence number
// that record had then. Freeing a record steps its sequence number, so a
// parent deleted after its child shows one more; a record in use under
// another number is a later folder that took the place.
bool SameLife(uint16_t now, bool inUse, uint16_t referenced) {
    if (referenced == 0 || now == referenced) return true;
    return !inUse && now == uint16_t(referenced + 1);
}
}  // namespace

bool CNtfsScanner::IsParentOf(uint32_t id, uint16_t sequence) const {
    if (id == rootRecord) return true;
    auto it = knownFolders_.find(id);
    if (it == knownFolders_.end()) return false;
    return it->second.anyChild || SameLife(it->second.sequence, it->second.inUse, sequence);
}

bool CNtfsScanner::IsPendingParent(uint32_t id, uint16_t sequence) const {
    auto it = pendingFolderIndex_.find(id);
    if (it == pendingFolderIndex_.end()) return false;
    const PendingNode& node = pendingFolders_[it->second];
    if (!node.prepared) return sequence == 0;
    return SameLife(node.prepared->sequence, !node.prepared->entry.deleted, sequence);
}

void CNtfsScanner::AddDeletedEntries(ProcessHost& host) {
    AppState& app = host.App();
    host.AddLogEntry(u"", kTextAddingDeleted, LoadString(IDS_PROCESS_STARTED), kLogInfo);

    bool finished = true;
    if (HasUserRecords()) {
        for (uint32_t b = kFirstUserRecord; b < RecordCount(); ++b) {
            if (b % 8 == 0) {
                HintMftAhead(b);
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
            // A record not in use was most likely read and parsed already,
            // while the walk waited on the disk; the rest are read here.
            ExaminedRecord* ahead = recordsAhead_ ? recordsAhead_->Take(b) : nullptr;
            RecordBuffer record;
            if (ahead ? !ahead->readable : !ReadRecord(b, record, ReadAheadFrom(b))) continue;
            const uint8_t flags = ahead ? ahead->flags : RecordFlags(record);
            // A record an index named is an existing file, unless its record
            // says it is deleted: then the name was a stale entry of a free
            // index buffer and the record still belongs here.
            if (state == kNamed && !IsDeletedFlag(flags)) continue;
            if (flags > kRecordFolder) continue;
            // Extension records carry pieces of another record, not a file.
            if (ahead ? ahead->extension : IsExtensionRecord(record)) continue;
            FileReference parent;
            auto prepared = ahead ? TakeExamined(*ahead, parent) : PrepareEntry(b, record, &parent);
            if (!prepared) continue;
            if (parent.record == 0 || parent.record > UINT32_MAX) continue;
            PendingNode node{b, uint32_t(parent.record), parent.sequence, false, std::move(prepared)};
            // A file in use inside a folder the walk reached is an existing
            // file its index failed to name (an index block past the end of
            // a short image, a bad sector): existing files are not listed.
            if (flags == kRecordFile && (node.parent == rootRecord || IsKnownFolder(node.parent))) continue;
            if (flags == kRecordDeletedFolder || flags == kRecordFolder) {
                pendingFolderIndex_.emplace(b, pendingFolders_.size());
                pendingFolders_.push_back(std::move(node));
            } else {
                pendingFiles_.push_back(std::move(node));
            }
        }
    }
    StopRecordsAhead();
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
    AddKnownFolder(kLostFolderId, {0, true, true});
    lostRootCreated = 1;
}

uint32_t CNtfsScanner::AddPlaceholder(ProcessHost& host, uint32_t parentId, uint32_t placeholderId) {
    EnsureLostRoot(host);
    EntryRecord placeholder;
    placeholder.id = placeholderId;
    placeholder.parentId = kLostFolderId;
    placeholder.attributes = kAttrFolder;
    std::u16string name = LoadString(kIdsFolder);
    name += FromUtf8(" " + std::to_string(parentId));
    totals.folderCount += 1;
    totals.entryCount += 1;
    host.AddEntry(placeholder, name);
    host.UpdateEntryCounter(totals.entryCount);
    AddKnownFolder(placeholderId, {0, true, true});
    return placeholderId;
}

uint32_t CNtfsScanner::ParentForOrphan(ProcessHost& host, uint32_t parentId, uint16_t sequence) {
    if (parentId == kLostFolderId) {
        EnsureLostRoot(host);
        return kLostFolderId;
    }
    if (IsParentOf(parentId, sequence)) return parentId;
    // Record N now holds another folder (in the tree, or still to come):
    // the orphans of the old one get a placeholder with an id of its own.
    if (IsKnownFolder(parentId) || IsPendingFolder(parentId)) {
        auto it = stalePlaceholders_.find(parentId);
        if (it != stalePlaceholders_.end()) return it->second;
        const uint32_t id = AddPlaceholder(host, parentId, nextStalePlaceholderId_++);
        stalePlaceholders_.emplace(parentId, id);
        return id;
    }
    // The placeholder takes the missing folder's number, so the orphans'
    // own parent ids lead to it unchanged.
    return AddPlaceholder(host, parentId, parentId);
}

bool CNtfsScanner::AttachPendingFolder(ProcessHost& host, PendingNode& node, uint32_t parentId) {
    parentId = ParentForOrphan(host, parentId, node.parentSequence);
    node.added = true;
    // A folder that gives no entry (no name, say) is not made known: its
    // children then get a placeholder instead of a parent nobody can see.
    if (!AddPreparedEntry(host, node.prepared, parentId)) return false;
    AddKnownFolder(node.record, {node.prepared->sequence, !node.prepared->entry.deleted, false});
    return true;
}

void CNtfsScanner::AttachPendingFolders(ProcessHost& host) {
    AppState& app = host.App();
    auto stopped = [&]() { return !host.PumpWaitingMessages() || app.m_bAbort; };
    // A folder waits while its parent is a pending folder of the same life
    // that is not in the tree yet.
    auto waits = [&](const PendingNode& node) {
        return node.parent != rootRecord && !IsParentOf(node.parent, node.parentSequence) &&
               IsPendingParent(node.parent, node.parentSequence) && IsPendingUnadded(node.parent);
    };

    // Sweeps in list order: each adds the folders that no longer wait, a
    // folder whose parent came in earlier in the same sweep included. Parents
    // that wait on each other in a ring never get there; when a sweep adds
    // nothing the first of them goes straight under "Lost Folder(s)", which
    // lets the rest of its ring follow.
    //
    // A waiting folder is filed under the record it waits for and looked at
    // again only when that record is attached or made a known folder, the
    // only changes that end a wait; the folders ready to go are kept in list
    // order. So a sweep visits only what it adds, and a chain listed child
    // first costs its length, not its length squared.
    const size_t count = pendingFolders_.size();
    std::unordered_map<uint32_t, std::vector<size_t>> waiting;  // parent record -> positions waiting for it
    std::set<size_t> ready;
    for (size_t i = 0; i < count; ++i) {
        if (waits(pendingFolders_[i]))
            waiting[pendingFolders_[i].parent].push_back(i);
        else
            ready.insert(i);
    }
    auto release = [&](uint32_t record) {
        const auto it = waiting.find(record);
        if (it == waiting.end()) return;
        ready.insert(it->second.begin(), it->second.end());
        waiting.erase(it);
    };
    auto attach = [&](size_t position, uint32_t parentId) {
        PendingNode& node = pendingFolders_[position];
        const bool parentWasKnown = IsKnownFolder(node.parent);
        const bool lostWasThere = lostRootCreated != 0;
        const uint32_t firstStale = nextStalePlaceholderId_;
        AttachPendingFolder(host, node, parentId);
        release(node.record);
        // Placeholders made on the way are known folders too.
        if (!parentWasKnown && IsKnownFolder(node.parent)) release(node.parent);
        if (!lostWasThere && lostRootCreated) release(kLostFolderId);
        for (uint32_t id = firstStale; id != nextStalePlaceholderId_; ++id) release(id);
    };

    size_t unadded = count;
    size_t firstUnadded = 0;
    size_t cursor = 0;  // the sweep's position in the list
    bool addedThisSweep = false;
    while (unadded > 0) {
        const auto next = ready.lower_bound(cursor);
        if (next == ready.end()) {
            // The sweep is over; the next starts at the top.
            if (!addedThisSweep) {
                while (pendingFolders_[firstUnadded].added) ++firstUnadded;
                if (stopped()) return;
                attach(firstUnadded, kLostFolderId);
                --unadded;
            }
            cursor = 0;
            addedThisSweep = false;
            continue;
        }
        const size_t position = *next;
        ready.erase(next);
        PendingNode& node = pendingFolders_[position];
        if (node.added) continue;
        if (stopped()) return;
        if (waits(node)) {
            waiting[node.parent].push_back(position);
            continue;
        }
        attach(position, node.parent);
        --unadded;
        cursor = position + 1;
        addedThisSweep = true;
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
        AddPreparedEntry(host, node.prepared, ParentForOrphan(host, node.parent, node.parentSequence));
        node.added = true;
        node.prepared.reset();
    }
}

bool CNtfsScanner::AddEntryFromRecord(ProcessHost& host, uint32_t recordNumber, uint32_t parentId,
                                      const RecordBuffer* alreadyRead) {
    RecordBuffer own;
    if (alreadyRead == nullptr) {
        if (!ReadRecord(recordNumber, own)) return false;
        alreadyRead = &own;
    }
    return AddPreparedEntry(host, PrepareEntry(recordNumber, *alreadyRead), parentId);
}

std::optional<CNtfsScanner::PreparedEntry> CNtfsScanner::PrepareEntry(uint32_t recordNumber,
                                                                      const RecordBuffer& record,
                                                                      FileReference* parent) {
    const auto parsed = ParseFullRecord(record, recordNumber);
    if (!parsed) return std::nullopt;
    return PrepareEntry(recordNumber, *parsed, parent);
}

std::optional<CNtfsScanner::PreparedEntry> CNtfsScanner::PrepareEntry(uint32_t recordNumber, const MftRecord& record,
                                                                      FileReference* parent) {
    if (record.IsExtension()) return std::nullopt;
    hasAttributeList = record.hasAttributeList ? 1 : 0;
    std::optional<DeletedData> deleted;
    auto prepared = BuildEntry(recordNumber, record, parent, deleted);
    if (deleted) deletedData_[recordNumber] = std::move(*deleted);
    return prepared;
}

std::optional<CNtfsScanner::PreparedEntry> CNtfsScanner::TakeExamined(ExaminedRecord& examined,
                                                                      FileReference& parent) {
    // As PrepareEntry would have left things, had it read the record here.
    if (!examined.parsed) return std::nullopt;
    hasAttributeList = 0;  // records with an attribute list are never examined ahead
    if (examined.deleted) deletedData_[examined.record] = std::move(*examined.deleted);
    parent = examined.parent;
    return std::move(examined.prepared);
}

std::optional<CNtfsScanner::PreparedEntry> CNtfsScanner::BuildEntry(uint32_t recordNumber, const MftRecord& record,
                                                                    FileReference* parent,
                                                                    std::optional<DeletedData>& deleted) {
    const bool isFile = !record.IsFolder();
    const auto name = record.PreferredName();
    PreparedEntry prepared;
    EntryRecord& entry = prepared.entry;
    if (name && !name->name.empty()) {
        if (name->name == u".") return std::nullopt;
        prepared.name = name->name;
        if (parent) *parent = name->parent;
    } else {
        // No readable name: still listed, among the lost, when there is
        // something in it to find.
        const bool holdsSomething = isFile ? record.DataSize() != 0
                                           : record.Find(kAttrIndexRoot, u"$I30") || record.hasAttributeList;
        if (!holdsSomething) return std::nullopt;
        prepared.name = NamelessRecordName(recordNumber);
        prepared.nameless = true;
        if (parent) *parent = {kLostFolderId, 0};
    }
    const auto standard = record.Standard();
    entry.id = recordNumber;
    if (standard) {
        entry.created = TimeStamp::FromFileTime(standard->created);
        entry.modified = TimeStamp::FromFileTime(standard->modified);
        entry.accessed = TimeStamp::FromFileTime(standard->accessed);
        // The compressed bit (0x0800) of the file attribute flags.
        entry.scannerFlag = ((standard->fileAttributes >> 8) & 0x08) ? 1 : 0;
    }
    const uint8_t flags = uint8_t(record.flags);
    entry.deleted = IsDeletedFlag(flags) ? 1 : 0;
    if (!isFile) {
        entry.attributes = kAttrFolder;
    } else {
        entry.attributes = kAttrArchive;
        entry.size = record.DataSize();
        if (entry.deleted) deleted = DeletedDataOf(record);
    }
    prepared.sequence = record.sequence;
    return prepared;
}

CNtfsScanner::DeletedData CNtfsScanner::DeletedDataOf(const MftRecord& record) {
    DeletedData data;
    for (const RecordAttribute* piece : record.Pieces(kAttrData, u"")) {
        if (!piece->nonResident) {
            // A resident value is whole in its one attribute.
            data = DeletedData{true, piece->content.size(), {}};
            break;
        }
        RecordAttribute runsOnly = *piece;
        runsOnly.content.clear();
        runsOnly.content.shrink_to_fit();
        data.pieces.push_back(std::move(runsOnly));
    }
    return data;
}

const CNtfsScanner::DeletedData* CNtfsScanner::ScannedDeletedData(uint32_t recordNumber) const {
    const auto it = deletedData_.find(recordNumber);
    return it == deletedData_.end() ? nullptr : &it->second;
}

void CNtfsScanner::ReleaseDeletedData() { std::unordered_map<uint32_t, DeletedData>().swap(deletedData_); }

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
