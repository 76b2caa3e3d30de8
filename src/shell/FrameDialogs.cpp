// Questions, file dialogs and the dialogs of the Help and Settings menus.
// Tests answer questions and file dialogs through the frame's seams.

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "AboutDlg.h"
#include "CAdvanceSettingsDlg.h"
#include "Languages.h"
#include "MainFrame.h"
#include "QtText.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"

namespace tamsire {

namespace {

// String-table ids of the log's title and of the log save dialog's title and file-type text. In
// the SaveLog dialog, the log title is also the file name offered by default.
constexpr uint32_t kIdsLogTitle = 61289;
constexpr uint32_t kIdsSaveLogTitle = 61290;
constexpr uint32_t kIdsTextDocument = 61291;

}  // namespace

// When a prompter_ is set (the seam tests answer through), it returns the button and no box is
// shown. Otherwise a modal box, kept above other windows and titled with the window's caption,
// returns the button pressed.
QMessageBox::StandardButton CMainFrame::Ask(const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::Icon icon) {
    if (prompter_) return prompter_(text, buttons, icon);
    QMessageBox box(icon, Caption(), text, buttons, this);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return QMessageBox::StandardButton(box.exec());
}

// When a chooser_ is set, it picks the path instead of a dialog. A cancelled Qt dialog gives an
// empty string, which callers such as OnSaveLog take as no choice.
QString CMainFrame::ChooseFile(FileDialogKind kind) {
    if (chooser_) return chooser_(kind);
    // Both save dialogs turn off Qt's overwrite question. For the log, the file actually written
    // is the chosen name with ".Txt" added (SaveLogTo), so Qt's question would be about a
    // different file.
    const auto noConfirm = QFileDialog::DontConfirmOverwrite;
    switch (kind) {
    case FileDialogKind::OpenScan:
        return QFileDialog::getOpenFileName(this, Q(LoadString(61286)), QString(),
                                            Q(LoadString(61287)) + QStringLiteral("(*.DAT) (*.DAT *.dat)"));
    case FileDialogKind::SaveScan:
        return QFileDialog::getSaveFileName(this, Q(LoadString(61294)), Q(LoadString(61293)),
                                            QStringLiteral("(*.DAT) (*.DAT *.dat)"), nullptr, noConfirm);
    case FileDialogKind::SaveLog:
        return QFileDialog::getSaveFileName(this, Q(LoadString(kIdsSaveLogTitle)), Q(LoadString(kIdsLogTitle)),
                                            Q(LoadString(kIdsTextDocument)) + QStringLiteral("(*.txt) (*.txt)"), nullptr,
                                            noConfirm);
    // The filter has two entries joined by ";;": the disk image types, then all files.
    case FileDialogKind::OpenImage:
        return QFileDialog::getOpenFileName(this, Q(LoadString(ids::kOpenDiskImageTitle)), QString(),
                                            Q(LoadString(ids::kDiskImages)) +
                                                QStringLiteral(" (*.img *.dd *.raw *.bin *.iso *.001 *.E01 *.e01 *.Ex01 *.ex01 *.vhd *.VHD *.vhdx "
                                                               "*.VHDX *.vmdk *.VMDK *.qcow2 *.qcow *.QCOW2);;") +
                                                Q(LoadString(ids::kAllFiles)) + QStringLiteral(" (*)"));
    }
    // Reached only for a kind outside the four cases above; the empty result reads like a cancel.
    return {};
}

// FindHelpPage gives a path even when no page exists, and the dialog receives it unchecked, unlike
// in OnHelp.
void CMainFrame::OnAbout() {
    CAboutDlg dialog(FindHelpPage(ReadSettingText(QStringLiteral("Path"), SettingsFilePath()), App().m_nLanguage), this);
    dialog.exec();
}

void CMainFrame::OnHelp() {
    // One help page per language, found through the settings' Path or beside
    // the program; the browser shows them.
    const QString page = FindHelpPage(ReadSettingText(QStringLiteral("Path"), SettingsFilePath()), App().m_nLanguage);
    // When no folder has the page, FindHelpPage names it in the first folder, so the warning shows
    // where it was expected, for example the settings' Path when that is set.
    if (!QFileInfo::exists(page)) {
        Ask(Q(FillText(LoadString(ids::kHelpNotFound), {U(page)})), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The desktop's handler for local files opens the page; its result is not checked.
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

void CMainFrame::OnAdvanceSettings() {
    CAdvanceSettingsDlg dialog(App(), SettingsFilePath(), this);
    // A help request from the dialog runs OnHelp, the same page as the Help menu.
    connect(&dialog, &CAdvanceSettingsDlg::helpRequested, this, &CMainFrame::OnHelp);
    dialog.exec();
}

}  // namespace tamsire
