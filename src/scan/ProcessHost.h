#pragma once
// The services a long process (a scan, loading or saving a scan file, a
// mask) uses to talk to whoever runs it: the window, the command-line tool
// or a test. Scanners never touch a window; they call these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "AppState.h"
#include "EntryList.h"

namespace tamsire {

enum LogCode : int {
    kLogCompleted = 0,
    kLogDriveSelected = 1,
    kLogAborted = 3,
    kLogInfo = 4,
    kLogSaving = 5,
    kLogFailure = 6,
};

// A time stamp text: label, one blank, ctime() without its line break.
std::u16string TimeStampText(uint32_t labelId);

class ProcessHost {
public:
    explicit ProcessHost(AppState& app) : app_(app) {}
    virtual ~ProcessHost() = default;
    ProcessHost(const ProcessHost&) = delete;
    ProcessHost& operator=(const ProcessHost&) = delete;

    AppState& App() { return app_; }
    const AppState& App() const { return app_; }
    EntryList& Entries() { return entries_; }
    const EntryList& Entries() const { return entries_; }

    // Appends a row to the message log; returns the new row count.
    virtual int AddLogEntry(std::u16string_view activity, std::u16string_view text,
                            std::u16string_view status, int code) = 0;

    // The progress bar. BeginProgress with no caption shows "Reading..".
    virtual void BeginProgress(uint32_t maximum, std::optional<std::u16string> caption) = 0;
    void BeginReadingProgress(uint32_t maximum);
    virtual void StepProgress() = 0;
    virtual void SetProgressCaption(std::u16string_view caption) = 0;
    virtual void EndProgress() = 0;
    virtual bool HasProgress() const = 0;

    // Dispatches waiting user input (Stop among it). Returns false when the
    // program is quitting.
    virtual bool PumpWaitingMessages() = 0;

    // Called after each entry with the running count n: shows "n+1 Entries
    // Found", steps the bar and pumps; after a stop it only drops the bar.
    void UpdateEntryCounter(uint32_t n);

    // Ends a process normally: drops the bar, clears busy and recovering,
    // sets stop-requested and process-done, and marks a tree present when
    // the scanner found something.
    virtual void EndProcess();

    // Shows the scanner's totals.
    virtual void UpdateTotalsPane() {}

    // Tells the user something that needs no answer (a message box in the
    // window, a line on stderr in the command-line tool).
    virtual void ShowMessage(std::u16string_view text) = 0;
    // A short note on how a process ended, for the status bar (hosts
    // without one have it in the log already).
    virtual void ShowStatusNote(std::u16string_view /*text*/) {}

    // Starts a new entry list holding only the root (id 5 when the NTFS
    // scanner is active, else 0).
    virtual EntryRecord& CreateRootEntry();
    // Adds a copy of `record` named `name` to the entry list (and the tree).
    virtual void AddEntry(const EntryRecord& record, std::u16string_view name);

    // The start phase of a process without a log row or a bar (masks):
    // clears the per-process flags, sets busy, puts the tool bar in its busy state.
    void BeginProcess();
    // The start phase of a process: BeginProcess, then the start row and a
    // progress bar with `maximum`.
    void StartProcess(std::u16string_view activity, int code, uint32_t maximum,
                      std::optional<std::u16string> caption = std::nullopt);
    // The end row for a process that completed or was stopped.
    void WriteEndRow();
    // Whether the last process that wrote its end row was stopped before
    // it finished (EndProcess sets the abort flag either way).
    bool LastProcessStopped() const { return lastProcessStopped_; }

    // Makes `entries` the entry list (a mask and Unmask swap whole lists)
    // and returns the list it replaces.
    EntryList ReplaceEntries(EntryList entries);

protected:
    // Hooks for hosts that show a tree: called after the list changed.
    virtual void OnRootCreated() {}
    virtual void OnEntryAdded(size_t /*index*/) {}
    // Called after ReplaceEntries: every view of the list must start again.
    virtual void OnEntriesReplaced() {}
    // Called when a process starts, to put the tool bar in its busy state.
    virtual void OnProcessStarted() {}

private:
    AppState& app_;
    EntryList entries_;
    bool lastProcessStopped_ = false;
    // The entry counter's caption, rebuilt in place for every entry found.
    std::u16string entryCaption_;
};

}  // namespace tamsire
