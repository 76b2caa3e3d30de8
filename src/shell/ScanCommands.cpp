// The commands that start, stop, load and save a scan: the scan of a chosen
// volume, Open and Save Scan Information, and Stop.

#include <QCoreApplication>
#include <QFile>
#include <ctime>

#include "FrameProcessScope.h"
#include "MainFrame.h"
#include "QtText.h"
#include "ScanNameDlg.h"
#include "drives/ScanStart.h"
#include "recover/FileConditions.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"
#include "scan/TextUtil.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"
#include "scanfile/ScanInfo.h"
#include "scanfile/ScanName.h"
#include "sources/Sources.h"
#include "views/BrowseCommands.h"

namespace tamsire {

namespace {

constexpr uint32_t kIdsSaveScanPrompt = 61227;
constexpr uint32_t kIdsStopPrompt = 61229;
constexpr uint32_t kIdsSize = 61270;
constexpr uint32_t kIdsType = 61280;

std::string StdPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

bool CMainFrame::ScanVolume(const ScanSource& source) {
    if (ProcessRunning() || App().m_bBusy) return false;
    // Let the closed dialog disappear before the scan starts.
    QCoreApplication::processEvents();
    // A descriptor handed over by UDisks2 is read as it is: the node itself
    // may well be closed to this user.
    if (source.descriptor < 0 && !ConfirmCanRead(source.volume.path)) return false;
    if (!OfferToSaveScan()) return false;

    SourceError unreadable;
    const auto code = source.descriptor >= 0
                          ? RegisterDescriptorSource(source.descriptor, source.volume.path, unreadable)
                          : VolumeTable::Register(source.volume);
    if (!code) {
        Ask(Q(LoadString(ids::kTooManyVolumes)), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    ProcessScope scope(*this);
    AppState& app = App();
    ClearViews();
    Entries().Clear();
    browse_->OnListReplacedByScan();
    app.m_nSelectedDrive = uint8_t(source.rowIndex >= 0 ? source.rowIndex : *code);

    const std::u16string activity = FillText(LoadString(ids::kDriveSelected), {FromUtf8(source.rootText)});
    const std::u16string text = LoadString(kIdsSize) + u" " + FromUtf8(source.sizeText) + u", " + LoadString(kIdsType) +
                                u" " + FromUtf8(source.typeText);
    AddLogEntry(activity, text, FromUtf8(CtimeText(std::time(nullptr))), kLogDriveSelected);

    ScanTarget target;
    target.driveCode = *code;
    target.fileSystem = source.fileSystem.empty() ? ProbeVolume(*code) : source.fileSystem;
    target.totalSectors = source.totalSectors;

    // The tool bar shows the process state from here on.
    app.m_bBusy = 1;
    // The new scan starts with nothing marked.
    app.m_bSomethingMarked = 0;
    app.m_bAllMarked = 0;
    RefreshCommandStates();
    UpdateMarkedPane(false, true);
    // Conditions come from the allocation data the scan has just read.
    if (RunScan(*this, target)) ComputeConditions(app, Entries());
    SyncPanes();
    FinishTreeDisplay();
    return true;
}

bool CMainFrame::OfferToSaveScan() {
    const AppState& app = App();
    if (!app.m_bScanPresent || app.m_bScanSaved) return true;
    const auto answer = Ask(Q(LoadString(kIdsSaveScanPrompt)),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Yes) OnSaveScanInfo();
    return true;
}

void CMainFrame::OnOpenScanInfo() {
    if (ProcessRunning() || App().m_bBusy) return;
    const QString path = ChooseFile(FileDialogKind::OpenScan);
    if (!path.isEmpty()) OpenScanInfoFile(path);
}

bool CMainFrame::OpenScanInfoFile(const QString& path) {
    if (ProcessRunning() || App().m_bBusy) return false;
    ProcessScope scope(*this);
    MarkedTotals marked;
    // The current scan is only given up once the file has proved sound;
    // a file that is not gets its message and leaves everything as it was.
    if (OpenScanInfo(*this, StdPath(path), &marked) != OpenScanResult::Loaded) return false;
    // Worked out from the volume at the file's drive code, the one recovery
    // would read from; unknown when it cannot be read.
    ComputeConditions(App(), Entries());
    browse_->OnListReplacedByScan();
    markedFolders_ = int32_t(marked.folderCount);
    markedFiles_ = int32_t(marked.fileCount);
    markedSize_ = marked.size;
    UpdateMarkedPane(false, false);
    totalsDirty_ = true;
    SyncPanes();
    FinishTreeDisplay();
    return true;
}

void CMainFrame::OnSaveScanInfo() {
    if (!App().scanner) return;
    const QString chosen = ChooseFile(FileDialogKind::SaveScan);
    if (chosen.isEmpty()) return;
    SaveScanInfoTo(chosen);
}

bool CMainFrame::SaveScanInfoTo(const QString& chosenPath) {
    AppState& app = App();
    if (!app.scanner) return false;
    app.m_bScanSaved = 1;
    const uint8_t driveCode = app.scanner->driveCode;
    // An existing file: "File already exists" offers a new name, overwriting, or giving up.
    const AskExistingFile ask = [this, driveCode](const std::string& existing) {
        const QString proposal = QFile::decodeName(DefaultScanName(existing, driveCode).c_str());
        ExistingFileAnswer answer;
        if (scanNameAnswerer_) {
            const auto [outcome, newPath] = scanNameAnswerer_(QFile::decodeName(existing.c_str()), proposal);
            answer.choice = outcome;
            answer.newPath = StdPath(newPath);
            return answer;
        }
        CScanNameDlg dialog(QFile::decodeName(existing.c_str()), proposal, this);
        connect(&dialog, &CScanNameDlg::helpRequested, this, &CMainFrame::OnHelp);
        dialog.exec();
        switch (dialog.Result()) {
        case CScanNameDlg::Outcome::Rename:
            answer.choice = ExistingFileChoice::Rename;
            answer.newPath = StdPath(dialog.NewPath());
            break;
        case CScanNameDlg::Outcome::Overwrite: answer.choice = ExistingFileChoice::Overwrite; break;
        case CScanNameDlg::Outcome::Cancel: answer.choice = ExistingFileChoice::Cancel; break;
        }
        return answer;
    };
    ProcessScope scope(*this);
    return SaveScanInfo(*this, WithScanExtension(StdPath(chosenPath)), ask);
}

void CMainFrame::OnStop() {
    AppState& app = App();
    if (!app.m_bBusy && !app.m_bRecovering) return;
    if (Ask(Q(LoadString(kIdsStopPrompt)), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) !=
        QMessageBox::Yes)
        return;
    app.m_bProcessDone = 1;
    app.m_bAbort = 1;
    app.m_bBusy = 0;
    app.m_bRecovering = 0;
    if (app.scanner) app.m_bScanPresent = app.ScannerHasEntries() ? 1 : 0;
}

}  // namespace tamsire
