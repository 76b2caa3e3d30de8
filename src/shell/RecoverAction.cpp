#include "RecoverAction.h"

#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "DialogText.h"
#include "RecoverSummaryDlg.h"
#include "recover/Recovery.h"
#include "recover/ScanSourceCheck.h"
#include "scan/TextArgs.h"
#include "scan/TextUtil.h"
#include "scan/VolumeTable.h"

namespace tamsire {

namespace {

RecoverPrompts DialogPrompts() {
    RecoverPrompts p;
    p.chooseDestination = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, UiText(ids::kChooseDestination), start);
    };
    p.locateSource = [](QWidget* parent, const QString& why) {
        return QFileDialog::getOpenFileName(parent, why, QStringLiteral("/dev"));
    };
    p.confirmUnproven = [](QWidget* parent, const QString& question) {
        QMessageBox box(QMessageBox::Warning, QString(), question, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    p.showSummary = [](QWidget* parent, const RecoverResult& result, const QString& destination) {
        RecoverSummaryDlg dialog(result, destination, parent);
        dialog.exec();
    };
    return p;
}

// A scan reopened from a file reads from the volume it was made of, and
// from no other: the one the file remembers when it is there, otherwise
// the one the user points to. False when there is none (told, or cancelled).
bool BindSource(ProcessHost& host, QWidget* parent) {
    AppState& app = host.App();
    if (!app.origin.fromScanFile || app.origin.sourceChecked) return true;
    VolumeSource source{app.origin.path, app.origin.byteOffset, app.origin.byteLength};
    if (source.path.empty() || ::access(source.path.c_str(), R_OK) != 0) {
        const QString remembered = source.path.empty() ? QStringLiteral("?") : QString::fromStdString(source.path);
        const QString path = CurrentRecoverPrompts().locateSource(
            parent, Q(FillText(LoadString(ids::kLocateScannedVolume), {U(remembered)})));
        if (path.isEmpty()) return false;
        // A volume found elsewhere is a whole device or image of its own.
        source = VolumeSource{path.toStdString(), 0, 0};
    }
    const auto code = VolumeTable::Register(source);
    if (!code) return false;
    const ScanSourceVerdict verdict = BindScanSource(app, *code, source.path);
    if (!verdict.ok) {
        host.AddLogEntry(LoadString(ids::kRecoveringFiles), FromUtf8(verdict.reason), LoadString(ids::kProcessFailed),
                         kLogFailure);
        host.ShowMessage(FromUtf8(verdict.reason));
        return false;
    }
    app.m_nSelectedDrive = *code;
    return true;
}

}  // namespace

RecoverPrompts& CurrentRecoverPrompts() {
    static RecoverPrompts prompts = DialogPrompts();
    return prompts;
}

void RunRecoverAction(ProcessHost& host, QWidget* parent, const FileFilter& filter, bool selectedOnly) {
    if (!BindSource(host, parent)) return;
    // The folder chosen last time is offered again: a user recovering in
    // several goes keeps one destination.
    static QString lastFolder = QDir::homePath();
    const QString folder = CurrentRecoverPrompts().chooseDestination(parent, lastFolder);
    if (folder.isEmpty()) return;
    lastFolder = folder;

    RecoverRequest request;
    request.scope = selectedOnly ? RecoverScope::Selected : RecoverScope::All;
    request.destination = folder.toStdString();
    request.filter = &filter;
    request.confirmUnprovenDestination = [parent](const std::string& reason) {
        return CurrentRecoverPrompts().confirmUnproven(
            parent, Q(FillText(LoadString(ids::kUnprovenQuestion), {FromUtf8(reason)})));
    };
    // A refusal, or nothing to recover, is told through the host's message box.
    const RecoverResult result = RecoverEntries(host, request);
    if (result.ran) CurrentRecoverPrompts().showSummary(parent, result, folder);
}

}  // namespace tamsire
