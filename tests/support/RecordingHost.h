#pragma once
// A process host for tests: keeps every log row, progress call and message,
// and can press Stop after a given number of pumps.

#include <string>
#include <vector>

#include "scan/ProcessHost.h"

namespace tamsire::test {

struct LogRow {
    std::u16string activity, text, status;
    int code;
};

class RecordingHost : public ProcessHost {
public:
    explicit RecordingHost(AppState& app) : ProcessHost(app) {}

    int AddLogEntry(std::u16string_view activity, std::u16string_view text, std::u16string_view status,
                    int code) override;
    void BeginProgress(uint32_t maximum, std::optional<std::u16string> caption) override;
    void StepProgress() override;
    void SetProgressCaption(std::u16string_view text) override { caption = std::u16string(text); }
    void EndProgress() override { hasProgress = false; }
    bool HasProgress() const override { return hasProgress; }
    bool PumpWaitingMessages() override;
    void ShowMessage(std::u16string_view text) override { messages.emplace_back(text); }

    // The activities of the rows, in order, as UTF-8 (handy in assertions).
    std::vector<std::string> Activities() const;
    // True when some row's activity, text or status equals `text`.
    bool HasRow(const std::u16string& text) const;

    std::vector<LogRow> rows;
    std::vector<std::u16string> messages;
    std::u16string caption;
    bool hasProgress = false;
    uint32_t maximum = 0;
    uint32_t position = 0;
    int pumps = 0;
    int stopAfterPumps = -1;  // >= 0: act as the Stop command at that pump
};

}  // namespace tamsire::test
