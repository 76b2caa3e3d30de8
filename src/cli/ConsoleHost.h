#pragma once
// The process host of the command-line tool: log rows go to stderr, the
// progress caption to the terminal, and Ctrl+C acts as the Stop command.

#include <chrono>
#include <string>

#include "scan/ProcessHost.h"

namespace tamsire {

class ConsoleHost : public ProcessHost {
public:
    // `showProgress`: draw the caption on stderr (only useful on a terminal).
    ConsoleHost(AppState& app, bool showProgress);
    ~ConsoleHost() override;

    int AddLogEntry(std::u16string_view activity, std::u16string_view text, std::u16string_view status,
                    int code) override;
    void BeginProgress(uint32_t maximum, std::optional<std::u16string> caption) override;
    void StepProgress() override;
    void SetProgressCaption(std::u16string_view caption) override;
    void EndProgress() override;
    bool HasProgress() const override { return hasProgress_; }
    bool PumpWaitingMessages() override;
    void ShowMessage(std::u16string_view text) override;

    // Makes SIGINT request a stop instead of killing the process.
    static void InstallStopHandler();

private:
    void Draw(bool force);

    bool showProgress_;
    bool hasProgress_ = false;
    uint32_t maximum_ = 0;
    uint32_t position_ = 0;
    std::u16string caption_;
    int rows_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tamsire
