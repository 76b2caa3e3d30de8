#pragma once
// The main window: menus, tool bar, status bar with the progress pane and
// the totals, the message log dock, and the folder tree and file list side
// by side. It is also the process host of the window: a scan runs on this
// thread inside the command that started it and keeps the window alive by
// pumping events on a time budget.
//
// MainFrame.cpp builds the window and dispatches commands; its other parts
// live beside it, one job a file: FrameMenus (menus, tool bar), StatusPanes,
// FrameDocks (message log, preview), FrameDialogs (questions, file dialogs,
// Help and Settings), FrameKeys, DriveCommands (drive or image to scan),
// ScanCommands (scan, Open/Save Scan Information, Stop) and RecoverAction.

#include <QMainWindow>
#include <QMessageBox>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "MenuState.h"
#include "Views.h"
#include "scan/ProcessHost.h"
#include "scan/VolumeTable.h"
#include "scanfile/ScanInfo.h"

class QAction;
class QDockWidget;
namespace tamsire::views {
class PreviewDock;
}  // namespace tamsire::views
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace tamsire {

class BrowseCommands;
class MarkCommands;
namespace marking {
struct MarkTotals;
}
class CMessageLog;
class CProgressBar;
class UDisksDrives;
struct DriveListEntry;

// A volume about to be scanned, with the texts its log row shows.
struct ScanSource {
    std::string rootText;    // device path, or image path (and partition)
    std::string typeText;    // "FIXED", "REMOVABLE", "IMAGE"
    std::string sizeText;
    std::string fileSystem;  // empty: probe the boot sector
    VolumeSource volume;
    uint64_t totalSectors = 0;
    int rowIndex = -1;       // the drive dialog's row, when chosen there
    // A read-only descriptor UDisks2 handed over for `volume.path` (kept
    // open by the frame's UDisksDrives), or -1 to open the path.
    int descriptor = -1;
};

class CMainFrame : public QMainWindow, public ProcessHost {
    Q_OBJECT
public:
    explicit CMainFrame(AppState& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    static QString Caption() { return QStringLiteral("Brevano Tamsire Zediduz Orod Odoridod"); }
    static QString WindowTitle() { return QStringLiteral("Brevano Tamsire Zediduz Orod Odoridod 1.0"); }

    // " Total 1.000 KB in 2 Files in 1 Folder" and the like.
    static std::u16string FormatTotals(uint64_t size, int32_t files, int32_t folders, bool marked);

    // ProcessHost
    int AddLogEntry(std::u16string_view activity, std::u16string_view text, std::u16string_view status,
                    int code) override;
    void BeginProgress(uint32_t maximum, std::optional<std::u16string> caption) override;
    void StepProgress() override;
    void SetProgressCaption(std::u16string_view caption) override;
    void EndProgress() override;
    bool HasProgress() const override;
    bool PumpWaitingMessages() override;
    void EndProcess() override;
    void UpdateTotalsPane() override;
    void ShowMessage(std::u16string_view text) override;
    void ShowStatusNote(std::u16string_view text) override;

    void UpdateMarkedPane(bool all, bool none, const QString& text = {}, bool useText = false);
    // The marked totals after a check-box click, in the "Marked" pane.
    void ShowMarkedTotals(const marking::MarkTotals& totals);
    // After Select All (true) or Unselect All (false).
    void ShowAllMarks(bool allMarked);

    CLeftView* GetTreeView() const { return treeView_; }
    CBrevanoTamsireView* GetListView() const { return listView_; }
    CMessageLog* MessageLog() const { return log_; }
    // Find, masks and file filters.
    BrowseCommands* Browse() const { return browse_; }
    // Check boxes, Space, Select All and Unselect All.
    MarkCommands* Marks() const { return marks_; }
    CProgressBar* ProgressPane() const { return progress_; }
    QDockWidget* LogDock() const { return logDock_; }
    views::PreviewDock* Preview() const { return preview_; }
    QString TotalsText() const;
    QString MarkedText() const;

    // The flags the command states are computed from.
    CommandFlags Flags() const;
    // Applies the menu rules to the menu items and the button rules to the
    // tool bar (the latter not while a process runs: it keeps its busy state).
    void RefreshCommandStates();
    QAction* MenuAction(int id) const;
    QAction* ToolAction(int id) const;
    QToolBar* ToolBar() const { return toolBar_; }
    // The drives as UDisks2 lists them, and the descriptors it handed over.
    UDisksDrives* Udisks() const { return udisks_; }

    // Commands.
    void OnSelectDrive();
    void OnOpenDiskImage();
    void OnOpenScanInfo();
    void OnSaveScanInfo();
    void OnClearLog();
    void OnSaveLog();
    void OnStop();
    void OnGoUp();
    void OnAbout();
    void OnHelp();
    void OnAdvanceSettings();

    // Opens a disk image: a volume image is scanned at once; a whole-disk
    // image asks which partition (or takes `partition`, numbered as fdisk
    // does). Returns false when nothing was scanned.
    bool OpenDiskImage(const QString& path, std::optional<int> partition = std::nullopt);
    // Opens a scan information file without its dialog.
    bool OpenScanInfoFile(const QString& path);
    // Saves the scan to `chosenPath` + ".DAT" (asking when that exists).
    bool SaveScanInfoTo(const QString& chosenPath);
    // Writes the message log report to `chosenPath` + ".Txt".
    bool SaveLogTo(const QString& chosenPath);
    // The scan start: save prompt, drive row, flags, scanner dispatch, scan.
    // Returns true when a scan ran.
    bool ScanVolume(const ScanSource& source);

    // Test seams: questions and file dialogs can be answered without a
    // person, and the pump budget can be set (0 pumps on every call).
    using Prompter = std::function<QMessageBox::StandardButton(const QString& text, QMessageBox::StandardButtons buttons,
                                                               QMessageBox::Icon icon)>;
    void SetPrompter(Prompter prompter) { prompter_ = std::move(prompter); }
    enum class FileDialogKind { OpenScan, SaveScan, SaveLog, OpenImage };
    using FileChooser = std::function<QString(FileDialogKind kind)>;
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    // Answers "File already exists": the choice and, for Rename, the new path.
    using ScanNameAnswerer = std::function<std::pair<ExistingFileChoice, QString>(const QString& existing,
                                                                                  const QString& proposal)>;
    void SetScanNameAnswerer(ScanNameAnswerer answerer) { scanNameAnswerer_ = std::move(answerer); }
    void SetPumpInterval(std::chrono::milliseconds interval) { pumpInterval_ = interval; }
    bool ProcessRunning() const { return processDepth_ > 0; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void OnRootCreated() override;
    void OnEntryAdded(size_t index) override;
    void OnProcessStarted() override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateLogDock();
    void CreatePreviewDock();
    void Dispatch(int id);
    QMenu* BuildMenu(const struct MenuNode& node, QWidget* parent);
    QMessageBox::StandardButton Ask(const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::Icon icon);
    QString ChooseFile(FileDialogKind kind);
    // Offers to save an unsaved scan. False when the user cancelled.
    bool OfferToSaveScan();
    void ClearViews();
    void SyncPanes();
    void FinishTreeDisplay();
    bool ConfirmCanRead(const std::string& path);

    struct ProcessScope;

    CLeftView* treeView_ = nullptr;
    CBrevanoTamsireView* listView_ = nullptr;
    BrowseCommands* browse_ = nullptr;
    MarkCommands* marks_ = nullptr;
    UDisksDrives* udisks_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    CProgressBar* progress_ = nullptr;
    QLabel* totalsPane_ = nullptr;
    QLabel* markedPane_ = nullptr;
    QLabel* scrollPane_ = nullptr;
    QDockWidget* logDock_ = nullptr;
    views::PreviewDock* preview_ = nullptr;
    CMessageLog* log_ = nullptr;
    std::map<int, QAction*> menuActions_;
    std::map<int, QAction*> toolActions_;
    QList<QMenu*> menus_;

    // Marked totals of the status bar's third pane.
    int32_t markedFolders_ = 0;
    int32_t markedFiles_ = 0;
    uint64_t markedSize_ = 0;

    bool totalsDirty_ = false;
    int processDepth_ = 0;
    bool quitting_ = false;
    std::chrono::milliseconds pumpInterval_{30};
    std::chrono::steady_clock::time_point lastPump_{};
    Prompter prompter_;
    FileChooser chooser_;
    ScanNameAnswerer scanNameAnswerer_;
};

}  // namespace tamsire
