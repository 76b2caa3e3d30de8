/*
 * Implements ProcessHost on a terminal. SIGINT only sets a flag, and PumpWaitingMessages turns
 * that flag into the abort, busy and done flags that a running process checks. The progress
 * caption and percent share one stderr line that is redrawn at most every 100 ms. Log rows and
 * messages clear that line first, so they never mix with it.
 */
#include "ConsoleHost.h"

#include <csignal>
#include <cstdio>

#include "scan/TextUtil.h"

namespace tamsire {

namespace {
volatile std::sig_atomic_t g_stopRequested = 0;
void OnInterrupt(int) { g_stopRequested = 1; }
}  // namespace

ConsoleHost::ConsoleHost(AppState& app, bool showProgress) : ProcessHost(app), showProgress_(showProgress) {}

ConsoleHost::~ConsoleHost() { EndProgress(); }

void ConsoleHost::InstallStopHandler() {
    // Zero-initialised, so sa_flags is 0 and writes interrupted by SIGINT return EINTR.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

int ConsoleHost::AddLogEntry(std::u16string_view activity, std::u16string_view text, std::u16string_view status,
                             int code) {
    // The progress line is cleared and not redrawn here. It reappears at the next Draw.
    if (hasProgress_ && showProgress_) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "[%d] %s\t%s\t%s\n", code, ToUtf8(activity).c_str(), ToUtf8(text).c_str(),
                 ToUtf8(status).c_str());
    App().m_bLogHasRows = 1;
    // Rows are numbered from 1.
    return ++rows_;
}

void ConsoleHost::BeginProgress(uint32_t maximum, std::optional<std::u16string> caption) {
    hasProgress_ = true;
    maximum_ = maximum;
    position_ = 0;
    caption_ = caption ? *caption : u"Reading..";
    Draw(true);
}

void ConsoleHost::StepProgress() {
    if (!hasProgress_) return;
    // Past the maximum the bar starts again from 0.
    position_ = (position_ >= maximum_) ? 0 : position_ + 1;
    Draw(false);
}

void ConsoleHost::SetProgressCaption(std::u16string_view caption) {
    caption_.assign(caption.begin(), caption.end());
}

void ConsoleHost::EndProgress() {
    if (hasProgress_ && showProgress_) std::fputs("\r\033[K", stderr);
    hasProgress_ = false;
}

bool ConsoleHost::PumpWaitingMessages() {
    if (g_stopRequested) {
        // Ctrl+C is the Stop command: the process sees the flag after the pump.
        g_stopRequested = 0;
        App().m_bAbort = 1;
        App().m_bBusy = 0;
        App().m_bProcessDone = 1;
    }
    Draw(false);
    // Always true: the console has no quit message.
    return true;
}

void ConsoleHost::ShowMessage(std::u16string_view text) {
    if (hasProgress_ && showProgress_) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
}

void ConsoleHost::Draw(bool force) {
    if (!showProgress_ || !hasProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    // Throttled to one draw per 100 ms. BeginProgress forces one so the caption shows at once.
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    // The product is taken in 64 bits because position × 100 overflows 32 bits above about 42.9
    // million. A maximum of 0 shows 0%.
    const unsigned percent = maximum_ ? static_cast<unsigned>(uint64_t(position_) * 100 / maximum_) : 0;
    std::fprintf(stderr, "\r\033[K%s %3u%%", ToUtf8(caption_).c_str(), percent);
    std::fflush(stderr);
}

}  // namespace tamsire
