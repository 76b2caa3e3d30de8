/*
 * A ProcessHost that records instead of displaying. Log rows are appended to a vector and set the
 * app's has-rows flag, progress is kept as plain numbers, and a message pump can act as the Stop
 * command by setting the abort, busy and done flags at a chosen pump.
 */
#include "RecordingHost.h"

#include "scan/TextUtil.h"

namespace tamsire::test {

int RecordingHost::AddLogEntry(std::u16string_view activity, std::u16string_view text, std::u16string_view status,
                               int code) {
    rows.push_back({std::u16string(activity), std::u16string(text), std::u16string(status), code});
    App().m_bLogHasRows = 1;
    // Returns the number of rows so far, so the first row gives 1.
    return static_cast<int>(rows.size());
}

void RecordingHost::BeginProgress(uint32_t max, std::optional<std::u16string> text) {
    hasProgress = true;
    maximum = max;
    position = 0;
    caption = text ? *text : u"Reading..";
}

void RecordingHost::StepProgress() {
    if (!hasProgress) return;
    // The position wraps to 0 once it reaches the maximum. With a maximum of 2, three steps give
    // 1, 2, 0.
    position = (position >= maximum) ? 0 : position + 1;
}

bool RecordingHost::PumpWaitingMessages() {
    // The check runs before the counter increments, so a stopAfterPumps of 0 stops at the first
    // pump. The flags are set at that one pump only.
    if (stopAfterPumps >= 0 && pumps == stopAfterPumps) {
        App().m_bAbort = 1;
        App().m_bBusy = 0;
        App().m_bProcessDone = 1;
    }
    ++pumps;
    return true;
}

std::vector<std::string> RecordingHost::Activities() const {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(ToUtf8(row.activity));
    return out;
}

bool RecordingHost::HasRow(const std::u16string& text) const {
    for (const auto& row : rows)
        if (row.activity == text || row.text == text || row.status == text) return true;
    return false;
}

}  // namespace tamsire::test
