/*
 * Implements ProcessHost's shared steps: starting and ending a process, counting entries as they
 * are found, and changing the entry list. Each step sets AppState flags and then calls the host's
 * virtual progress, log or hook methods. StartProcess and BeginProcess clear the flags that
 * WriteEndRow and EndProcess later read and set.
 */
#include "ProcessHost.h"

#include <charconv>
#include <ctime>

#include "Strings.h"
#include "TextUtil.h"

namespace tamsire {

std::u16string TimeStampText(uint32_t labelId) {
    std::u16string text = LoadString(labelId);
    text += u' ';
    text += FromUtf8(CtimeText(std::time(nullptr)));
    return text;
}

void ProcessHost::BeginReadingProgress(uint32_t maximum) {
    BeginProgress(maximum, LoadString(IDS_READING));
}

void ProcessHost::UpdateEntryCounter(uint32_t n) {
    // After a stop the bar is dropped and nothing is counted or pumped.
    if (app_.m_bAbort) {
        EndProgress();
        return;
    }
    app_.m_bBusy = 1;
    // Called once per entry: the caption is written into one buffer kept
    // for it, without formatting or allocating, a tenth of a large FAT scan.
    const std::u16string& label = LoadString(app_.m_bRecovering ? IDS_FILES_RECOVERED : IDS_ENTRIES_FOUND);
    char count[16];
    // Shows the count including this entry: n = 0 gives "1" before the label.
    const char* end = std::to_chars(count, count + sizeof count, static_cast<int>(n + 1)).ptr;
    // Each ASCII digit is widened to one char16_t, so no conversion or formatting is needed.
    entryCaption_.assign(static_cast<const char*>(count), end);
    entryCaption_ += u' ';
    entryCaption_ += label;
    SetProgressCaption(entryCaption_);
    StepProgress();
    PumpWaitingMessages();
}

void ProcessHost::EndProcess() {
    EndProgress();
    app_.m_bBusy = 0;
    app_.m_bRecovering = 0;
    // Because abort is set here whatever happened, WriteEndRow can tell a stop from a completion
    // only when it runs before this.
    app_.m_bAbort = 1;
    app_.m_bProcessDone = 1;
    if (app_.ScannerHasEntries()) app_.m_bScanPresent = 1;
}

EntryRecord& ProcessHost::CreateRootEntry() {
    EntryRecord& root = entries_.CreateRoot(app_.NtfsActive() ? kNtfsRootId : kFatRootId);
    OnRootCreated();
    return root;
}

void ProcessHost::AddEntry(const EntryRecord& record, std::u16string_view name) {
    app_.m_bFocusInTree = 1;
    const size_t index = entries_.Add(record, name);
    OnEntryAdded(index);
    UpdateTotalsPane();
}

void ProcessHost::BeginProcess() {
    app_.m_bAbort = 0;
    app_.m_bScanPresent = 0;
    app_.m_bProcessDone = 0;
    app_.m_bCanGoUp = 0;
    app_.m_bFindNextAvailable = 0;
    app_.m_bBusy = 1;
    OnProcessStarted();
}

void ProcessHost::StartProcess(std::u16string_view activity, int code, uint32_t maximum,
                               std::optional<std::u16string> caption) {
    BeginProcess();
    AddLogEntry(activity, LoadString(IDS_PROCESS_STARTED), TimeStampText(IDS_STARTED_ON), code);
    BeginProgress(maximum, std::move(caption));
}

void ProcessHost::WriteEndRow() {
    // Kept here because EndProcess later sets m_bAbort in either case.
    lastProcessStopped_ = app_.m_bAbort != 0;
    if (app_.m_bAbort)
        AddLogEntry(u"", LoadString(IDS_PROCESS_ABORTED), TimeStampText(IDS_ABORTED_ON), kLogAborted);
    else
        AddLogEntry(u"", LoadString(IDS_PROCESS_COMPLETED), TimeStampText(IDS_COMPLETED_ON), kLogCompleted);
}

EntryList ProcessHost::ReplaceEntries(EntryList entries) {
    // The current list is moved out first so that the caller gets it back whole; the hook then
    // runs with the new list already in place.
    EntryList old = std::move(entries_);
    entries_ = std::move(entries);
    OnEntriesReplaced();
    return old;
}

}  // namespace tamsire
