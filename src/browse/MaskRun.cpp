#include "MaskRun.h"

#include <deque>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tamsire {

namespace {

constexpr uint32_t kMaskProgressMaximum = 50000;
// A long run of files that fail gives the user no counter step; pump anyway
// so Stop stays responsive.
constexpr size_t kPumpEvery = 4096;

// The scanner's totals, or a scratch copy when no scanner is attached.
ScanTotals& TotalsOf(AppState& app, ScanTotals& scratch) {
    return app.scanner ? app.scanner->totals : scratch;
}

bool Stopped(const AppState& app) { return app.m_bAbort != 0; }

}  // namespace

void RunMask(ProcessHost& host, const MaskTest& test, const EntryList& full) {
    AppState& app = host.App();
    host.BeginProcess();
    ScanTotals scratch;
    ScanTotals& totals = TotalsOf(app, scratch);
    totals = ScanTotals{};

    host.ReplaceEntries(EntryList{});
    EntryRecord& root = host.CreateRootEntry();
    if (!full.Empty()) root.markState = full[0].markState;
    totals.folderCount += 1;
    totals.entryCount += 1;
    host.UpdateTotalsPane();
    host.BeginReadingProgress(kMaskProgressMaximum);

    const uint32_t rootId = host.Entries().RootId();
    std::vector<uint8_t> inserted(full.Size(), 0);  // by full-list index of the folder
    std::vector<size_t> visitStamp(full.Size(), 0);
    std::vector<size_t> chain;
    bool stop = false;

    for (size_t i = 1; i < full.Size() && !stop; ++i) {
        if (i % kPumpEvery == 0 && (!host.PumpWaitingMessages() || Stopped(app))) break;
        const EntryRecord& file = full[i];
        if (file.IsFolder() || !test.Passes(file)) continue;

        totals.fileCount += 1;
        totals.entryCount += 1;
        totals.totalBytes += file.size;
        host.AddEntry(file, file.name);

        // The folders between the file and the root that are not in the new
        // list yet, innermost first; a cycle of parent ids ends the walk.
        chain.clear();
        for (uint32_t parent = file.parentId; parent != rootId;) {
            const size_t f = full.FindFolderById(parent);
            if (f == EntryList::npos || f == 0 || inserted[f] || visitStamp[f] == i) break;
            visitStamp[f] = i;
            chain.push_back(f);
            parent = full[f].parentId;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const EntryRecord& folder = full[*it];
            inserted[*it] = 1;
            host.UpdateEntryCounter(totals.entryCount);
            totals.folderCount += 1;
            totals.entryCount += 1;
            host.AddEntry(folder, folder.name);
            if (Stopped(app)) {
                stop = true;
                break;
            }
        }
    }
    host.EndProcess();
}

void MaskSession::ApplyMask(ProcessHost& host, const MaskCriteria& criteria, const Clock& clock) {
    AppState& app = host.App();
    EntryList full;
    if (saved_) {
        full = std::move(*saved_);
        saved_.reset();
    } else {
        maskEntryCount_ = app.scanner ? app.scanner->totals.entryCount : static_cast<uint32_t>(host.Entries().Size());
        full = host.ReplaceEntries(EntryList{});
    }
    maskInForce_ = true;
    const MaskTest test(criteria, clock, app.FileTimesActive());
    RunMask(host, test, full);
    saved_ = std::move(full);
}

void MaskSession::HideEmptyFolders(ProcessHost& host) {
    AppState& app = host.App();
    MaskCriteria deletedOnly;
    deletedOnly.includeDeleted = true;
    deletedOnly.includeExisting = false;
    // No date rule is on, so the clock is never asked.
    const SystemClock clock;
    const MaskTest test(deletedOnly, clock, app.FileTimesActive());
    const EntryList full = host.ReplaceEntries(EntryList{});
    maskInForce_ = true;
    RunMask(host, test, full);
    saved_.reset();
    app.m_bHideEmptyFolders = 1;
}

void MaskSession::Unmask(ProcessHost& host) {
    AppState& app = host.App();
    maskInForce_ = false;
    host.BeginProcess();
    if (saved_) {
        host.ReplaceEntries(std::move(*saved_));
        saved_.reset();
    } else {
        EntryList current = std::move(host.Entries());
        host.ReplaceEntries(std::move(current));
    }

    ScanTotals scratch;
    ScanTotals& totals = TotalsOf(app, scratch);
    totals = ScanTotals{};
    const EntryList& list = host.Entries();
    if (list.Empty()) {
        host.EndProcess();
        return;
    }

    // Count what the tree shows: everything reachable from the root, each
    // folder's contents once even when two folders share an id.
    host.BeginReadingProgress(maskEntryCount_);
    totals.folderCount += 1;
    totals.entryCount += 1;
    host.UpdateTotalsPane();
    std::deque<uint32_t> queue{list.RootId()};
    std::unordered_set<uint32_t> queued{list.RootId()};
    bool stop = false;
    while (!queue.empty() && !stop) {
        const uint32_t folderId = queue.front();
        queue.pop_front();
        for (size_t index : list.Contents(folderId)) {
            if (index == 0) continue;  // the root, should a folder claim its parent id
            const EntryRecord& r = list[index];
            if (r.IsFolder()) {
                totals.folderCount += 1;
                if (queued.insert(r.id).second) queue.push_back(r.id);
            } else {
                totals.fileCount += 1;
                totals.totalBytes += r.size;
            }
            totals.entryCount += 1;
            host.UpdateEntryCounter(totals.entryCount);
            host.UpdateTotalsPane();
            if (Stopped(app)) {
                stop = true;
                break;
            }
        }
    }
    host.EndProcess();
}

void MaskSession::Reset() {
    saved_.reset();
    maskInForce_ = false;
    maskEntryCount_ = 0;
}

}  // namespace tamsire
