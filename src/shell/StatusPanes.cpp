// The status bar: the progress pane, the totals of the scan and of what is
// marked, and the scroll-lock pane.

#include <QLabel>
#include <QStatusBar>
#include <charconv>
#include <string>

#include "MainFrame.h"
#include "ProgressBar.h"
#include "QtText.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"
#include "views/Marking.h"

namespace tamsire {

namespace {

constexpr uint32_t kIdsFolder = 61272;
constexpr uint32_t kIdsFiles = 61273;
constexpr uint32_t kIdsTotal = 61315;
constexpr uint32_t kIdsBytes = 61316;
constexpr uint32_t kIdsIn = 61317;
constexpr uint32_t kIdsMarked = 61318;

// "%.3f" without the C library, so the decimal point stays a point whatever
// locale the desktop sets.
std::string ThreeDecimals(double value) {
    char text[64];
    // Fixed notation with three decimals, for example 2.9296875 gives "2.930".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    return std::string(text, result.ptr);
}

}  // namespace

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("statusBar");
    progress_ = new CProgressBar(bar);
    // A normal, non-permanent widget, so a message shown with showMessage covers it until the
    // message is cleared.
    bar->addWidget(progress_);
    totalsPane_ = new QLabel(bar);
    totalsPane_->setObjectName("totalsPane");
    // At least the classic width; longer words of other languages widen it.
    totalsPane_->setMinimumWidth(250);
    markedPane_ = new QLabel(bar);
    markedPane_->setObjectName("markedPane");
    scrollPane_ = new QLabel(QStringLiteral("SCRL"), bar);
    scrollPane_->setEnabled(false);
    bar->addPermanentWidget(totalsPane_);
    // The marked pane takes the spare width, while the totals and scroll panes keep their own
    // sizes.
    bar->addPermanentWidget(markedPane_, 1);
    bar->addPermanentWidget(scrollPane_);
}

void CMainFrame::BeginProgress(uint32_t maximum, std::optional<std::u16string> caption) {
    // Without a caption the pane shows "Reading..".
    progress_->Begin(maximum, caption ? Q(*caption) : QStringLiteral("Reading.."));
}

void CMainFrame::StepProgress() { progress_->StepIt(); }

void CMainFrame::SetProgressCaption(std::u16string_view caption) { progress_->SetText(Q(caption)); }

void CMainFrame::EndProgress() { progress_->End(); }

bool CMainFrame::HasProgress() const { return progress_->Active(); }

void CMainFrame::UpdateTotalsPane() {
    totalsDirty_ = true;
    // During a process, the pane waits for the next SyncPanes from the event pump instead of
    // reformatting on every call.
    if (!ProcessRunning()) SyncPanes();
}

void CMainFrame::SyncPanes() {
    // The progress pane is always brought up to date, and the totals only when flagged.
    progress_->Sync();
    if (!totalsDirty_) return;
    // The flag is cleared first, so a later UpdateTotalsPane call marks it again.
    totalsDirty_ = false;
    const AppState& app = App();
    ScanTotals totals;
    // With no scanner, the default-constructed ScanTotals is shown.
    if (app.scanner) totals = app.scanner->totals;
    totalsPane_->setText(Q(FormatTotals(totals.totalBytes, int32_t(totals.fileCount), int32_t(totals.folderCount), false)));
}

QString CMainFrame::TotalsText() const { return totalsPane_->text(); }

QString CMainFrame::MarkedText() const { return markedPane_->text(); }

void CMainFrame::ShowStatusNote(std::u16string_view text) { statusBar()->showMessage(Q(text)); }

std::u16string CMainFrame::FormatTotals(uint64_t size, int32_t files, int32_t folders, bool marked) {
    const std::string label = ToUtf8(LoadString(marked ? kIdsMarked : kIdsTotal));
    const std::string in = ToUtf8(LoadString(kIdsIn));
    const std::string filesWord = ToUtf8(LoadString(kIdsFiles));
    const std::string folderWord = ToUtf8(LoadString(kIdsFolder));
    const std::string counts = " " + in + " " + std::to_string(files) + " " + filesWord + " " + in + " " +
                               std::to_string(folders) + " " + folderWord;
    std::string value;
    // A nonzero shift means the size is at least 1 GiB, 1 MiB or 1 KiB. For example, 1,610,612,736
    // bytes gives "1.500 GB", 3,000 bytes gives "2.930 KB" and 500 gives "500" plus the bytes
    // word.
    if (size >> 30) value = ThreeDecimals(double(size) / double(1u << 30)) + " GB";
    else if (size >> 20) value = ThreeDecimals(double(size) / double(1u << 20)) + " MB";
    else if (size >> 10) value = ThreeDecimals(double(size) / 1024.0) + " KB";
    else value = std::to_string(int32_t(size)) + " " + ToUtf8(LoadString(kIdsBytes));
    // The text starts with a space, then the label, value, "in" word, file count, files word, "in"
    // word again, folder count and folder word.
    return FromUtf8(" " + label + " " + value + counts);
}

void CMainFrame::UpdateMarkedPane(bool all, bool none, const QString& text, bool useText) {
    if (useText) {
        // A caller-supplied text replaces the pane as it is, and the counters are left unchanged.
        markedPane_->setText(text);
        return;
    }
    if (all) {
        const AppState& app = App();
        ScanTotals totals;
        if (app.scanner) totals = app.scanner->totals;
        // Everything is marked, so the counters take the scan's totals and the pane is left blank.
        // ShowAllMarks then formats them.
        markedSize_ = totals.totalBytes;
        markedFiles_ = int32_t(totals.fileCount);
        markedFolders_ = int32_t(totals.folderCount);
        markedPane_->setText(QString());
        return;
    }
    if (none) {
        // Nothing is marked, so the counters are zeroed and the pane shows zero totals.
        markedSize_ = 0;
        markedFiles_ = 0;
        markedFolders_ = 0;
    }
    markedPane_->setText(Q(FormatTotals(markedSize_, markedFiles_, markedFolders_, true)));
}

void CMainFrame::ShowMarkedTotals(const marking::MarkTotals& totals) {
    markedFolders_ = totals.folders;
    markedFiles_ = totals.files;
    markedSize_ = totals.bytes;
    UpdateMarkedPane(false, false);
    // The command states are refreshed only after the counters hold the new totals.
    RefreshCommandStates();
}

void CMainFrame::ShowAllMarks(bool allMarked) {
    // When everything is marked, this first call copies the scan totals and blanks the pane, and
    // the next call formats them. Otherwise it zeroes the counters and shows them.
    UpdateMarkedPane(allMarked, !allMarked);
    // The pane shows what Select All marked, not an empty text.
    if (allMarked) UpdateMarkedPane(false, false);
}

}  // namespace tamsire
