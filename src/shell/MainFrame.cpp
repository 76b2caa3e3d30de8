#include "MainFrame.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include "AboutDlg.h"
#include "CAdvanceSettingsDlg.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "LanguageSwitch.h"
#include "Languages.h"
#include "MessageLog.h"
#include "PartitionDlg.h"
#include "ProgressBar.h"
#include "QtText.h"
#include "RecoverAction.h"
#include "recover/FileConditions.h"
#include "views/FileListModel.h"
#include "views/PreviewDock.h"
#include "ScanNameDlg.h"
#include "SelectDriveDlg.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "drives/DriveList.h"
#include "drives/UDisksDrives.h"
#include "drives/PartitionTable.h"
#include "drives/ScanStart.h"
#include "scan/SectorReader.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"
#include "scan/TextUtil.h"
#include "scan/VolumeProbe.h"
#include "scanfile/ScanInfo.h"
#include "scanfile/ScanName.h"
#include "sources/Sources.h"
#include "views/BrowseCommands.h"
#include "views/MarkCommands.h"

namespace tamsire {

using namespace cmd;

namespace {

constexpr uint32_t kIdsCannotExit = 61206;
constexpr uint32_t kIdsSaveScanPrompt = 61227;
constexpr uint32_t kIdsStopPrompt = 61229;
constexpr uint32_t kIdsSize = 61270;
constexpr uint32_t kIdsType = 61280;
constexpr uint32_t kIdsLogTitle = 61289;
constexpr uint32_t kIdsSaveLogTitle = 61290;
constexpr uint32_t kIdsTextDocument = 61291;
constexpr uint32_t kIdsReportTitle = 61292;
constexpr uint32_t kIdsFolder = 61272;
constexpr uint32_t kIdsFiles = 61273;
constexpr uint32_t kIdsTotal = 61315;
constexpr uint32_t kIdsBytes = 61316;
constexpr uint32_t kIdsIn = 61317;
constexpr uint32_t kIdsMarked = 61318;

const std::map<int, const char*>& ToolIcons() {
    static const std::map<int, const char*> icons = {
        {kSelectDrive, ":/icons/drive.svg"},         {kAddFileFilter, ":/icons/filter.svg"},
        {kFind, ":/icons/find.svg"},                 {kFindNext, ":/icons/findnext.svg"},
        {kRecoverAll, ":/icons/recoverall.svg"},     {kRecoverSelected, ":/icons/recoverselected.svg"},
        {kFileMask, ":/icons/mask.svg"},             {kGoUp, ":/icons/goup.svg"},
        {kStop, ":/icons/stop.svg"},                 {kHelpTopics, ":/icons/help.svg"},
    };
    return icons;
}

QKeySequence ShortcutOf(int id) {
    switch (id) {
    case kSelectDrive: return QKeySequence(Qt::CTRL | Qt::Key_O);
    case kOpenDiskImage: return QKeySequence(Qt::CTRL | Qt::Key_I);
    case kRecoverSelected: return QKeySequence(Qt::CTRL | Qt::Key_S);
    case kFind: return QKeySequence(Qt::CTRL | Qt::Key_F);
    case kFindNext: return QKeySequence(Qt::Key_F3);
    default: return {};
    }
}

// "%.3f" without the C library, so the decimal point stays a point whatever
// locale the desktop sets.
std::string ThreeDecimals(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    return std::string(text, result.ptr);
}

std::string StdPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// Marks the time a command runs a process: the tool bar keeps its busy
// state meanwhile, and other process commands are refused.
struct CMainFrame::ProcessScope {
    CMainFrame& frame;
    explicit ProcessScope(CMainFrame& f) : frame(f) {
        ++frame.processDepth_;
        // A process reads the source itself and may replace the scanner.
        if (frame.preview_) frame.preview_->StopReading();
    }
    ~ProcessScope() {
        --frame.processDepth_;
        frame.SyncPanes();
        frame.RefreshCommandStates();
    }
    ProcessScope(const ProcessScope&) = delete;
    ProcessScope& operator=(const ProcessScope&) = delete;
};

CMainFrame::CMainFrame(AppState& app, QWidget* parent) : QMainWindow(parent), ProcessHost(app) {
    setObjectName("mainFrame");
    setWindowTitle(WindowTitle());
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    splitter_ = new QSplitter(Qt::Horizontal, this);
    treeView_ = new CLeftView(App(), Entries(), splitter_);
    listView_ = new CBrevanoTamsireView(App(), Entries(), splitter_);
    splitter_->addWidget(treeView_);
    splitter_->addWidget(listView_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({210, 700});
    setCentralWidget(splitter_);
    ConnectBrowsingViews(*treeView_, *listView_);
    browse_ = new BrowseCommands(*this, *treeView_, *listView_, this);
    connect(browse_, &BrowseCommands::helpRequested, this, &CMainFrame::OnHelp);
    marks_ = new MarkCommands(App(), Entries(), *treeView_, *listView_, this);
    udisks_ = new UDisksDrives(this);
    connect(marks_, &MarkCommands::markedTotalsChanged, this, &CMainFrame::ShowMarkedTotals);
    connect(marks_, &MarkCommands::allMarksChanged, this, &CMainFrame::ShowAllMarks);
    connect(listView_, &CBrevanoTamsireView::viewModeChanged, this, [this] { RefreshCommandStates(); });

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateLogDock();
    CreatePreviewDock();
    // The texts of the language chosen at start-up.
    RelabelFrame(*this);
    // Qt's default first size (512 wide) squeezes the status bar's panes over
    // one another; the window starts wide enough for all of them, in any
    // language, before it is maximised.
    resize(std::max(1024, statusBar()->sizeHint().width() + 120), 720);
    RefreshCommandStates();

    // Tool bar buttons follow the flags when the window is idle; while a
    // process pumps they keep the state its start gave them.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        if (!ProcessRunning()) RefreshCommandStates();
    });
    idle->start(250);

    qApp->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { quitting_ = true; });
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    // The children outlive this part of the object: the dock hides and the
    // list may change mode while QWidget tears them down, and their signals
    // must no longer reach a half-destroyed frame.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

// ---- construction -------------------------------------------------------

void CMainFrame::CreateActions() {
    auto* viewModes = new QActionGroup(this);
    for (const MenuNode& popup : MainMenuLayout()) {
        std::vector<const MenuNode*> items;
        for (const MenuNode& item : popup.items) {
            items.push_back(&item);
            for (const MenuNode& sub : item.items) items.push_back(&sub);
        }
        for (const MenuNode* item : items) {
            const int id = item->id;
            const CommandText* text = id > 0 ? FindCommandText(id) : nullptr;
            if (!text) continue;
            // The accelerator is shown by the shortcut itself.
            QString label = Q(text->menuText);
            label = label.left(label.indexOf(QLatin1Char('\t')) < 0 ? label.size() : label.indexOf(QLatin1Char('\t')));
            auto* action = new QAction(label, this);
            action->setStatusTip(Q(CommandStatusTip(id)));
            action->setToolTip(Q(CommandToolTip(id)).trimmed());
            action->setShortcut(ShortcutOf(id));
            action->setShortcutContext(Qt::WindowShortcut);
            action->setData(id);
            if (id == kMessageLog || id == kToggleToolBar || id == kToggleStatusBar) action->setCheckable(true);
            if (id >= kViewSmallIcons && id <= kViewDetails) {
                action->setCheckable(true);
                viewModes->addAction(action);
            }
            connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
            menuActions_[id] = action;
            addAction(action);  // shortcuts work with the menu bar hidden too
        }
    }
}

QMenu* CMainFrame::BuildMenu(const MenuNode& node, QWidget* parent) {
    auto* menu = new QMenu(Q(node.title), parent);
    for (const MenuNode& item : node.items) {
        if (item.id == 0) menu->addSeparator();
        else if (item.id < 0) menu->addMenu(BuildMenu(item, menu));
        else if (QAction* action = MenuAction(item.id)) menu->addAction(action);
    }
    // The rules are applied each time a popup opens.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::RefreshCommandStates);
    menus_.append(menu);
    return menu;
}

void CMainFrame::CreateMenus() {
    for (const MenuNode& popup : MainMenuLayout()) menuBar()->addMenu(BuildMenu(popup, menuBar()));
}

void CMainFrame::CreateToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Toolbar"));
    toolBar_->setObjectName("toolBar");
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->setMovable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    for (int id : ToolBarLayout()) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        // An action's text takes "&&" for a plain "&".
        const QString text = Q(CommandToolTip(id)).trimmed().replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(QIcon(QString::fromLatin1(ToolIcons().at(id))), text, this);
        action->setToolTip(Q(CommandToolTip(id)).trimmed());
        action->setStatusTip(Q(CommandStatusTip(id)));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
        toolBar_->addAction(action);
        toolActions_[id] = action;
    }
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("statusBar");
    progress_ = new CProgressBar(bar);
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
    bar->addPermanentWidget(markedPane_, 1);
    bar->addPermanentWidget(scrollPane_);
}

void CMainFrame::CreateLogDock() {
    log_ = new CMessageLog(this);
    logDock_ = new QDockWidget(Q(LoadString(kIdsLogTitle)), this);
    logDock_->setObjectName("logDock");
    logDock_->setWidget(log_);
    logDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
    logDock_->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::BottomDockWidgetArea, logDock_);
    resizeDocks({logDock_}, {160}, Qt::Vertical);
    connect(logDock_, &QDockWidget::visibilityChanged, this, [this] {
        if (QAction* a = MenuAction(kMessageLog)) a->setChecked(!logDock_->isHidden());
    });
}

void CMainFrame::CreatePreviewDock() {
    preview_ = new views::PreviewDock(App(), this);
    preview_->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::RightDockWidgetArea, preview_);
    resizeDocks({preview_}, {280}, Qt::Horizontal);
    auto follow = [this](const QModelIndex& current) {
        const size_t record = listView_->Model().RecordAt(current.isValid() ? current.row() : -1);
        preview_->ShowEntry(record == EntryList::npos ? nullptr : &Entries()[record]);
    };
    // The icon view shares the details view's selection.
    connect(listView_->DetailsView()->selectionModel(), &QItemSelectionModel::currentChanged, this, follow);
}

// ---- command states -----------------------------------------------------

CommandFlags CMainFrame::Flags() const {
    const AppState& app = App();
    CommandFlags f;
    f.busy = app.m_bBusy;
    f.recovering = app.m_bRecovering;
    f.treeAvailable = app.m_bScanPresent;
    f.canGoUp = app.m_bCanGoUp;
    f.scanSaved = app.m_bScanSaved;
    f.emptyFoldersHidden = app.m_bHideEmptyFolders;
    f.logHasRows = app.m_bLogHasRows;
    f.logRowCount = log_ ? log_->RowCount() : 0;
    f.findNextAvailable = app.m_bFindNextAvailable;
    f.maskApplied = browse_ && browse_->MaskApplied();
    f.fileFiltersPresent = browse_ && !browse_->Filter().Empty();
    f.somethingMarked = app.m_bSomethingMarked != 0;
    f.allMarked = app.m_bAllMarked != 0;
    f.language = int(app.m_nLanguage);
    f.logVisible = logDock_ && !logDock_->isHidden();
    f.toolBarVisible = toolBar_ && !toolBar_->isHidden();
    f.statusBarVisible = !statusBar()->isHidden();
    switch (listView_ ? listView_->ViewMode() : ListViewMode::Details) {
    case ListViewMode::LargeIcons: f.listMode = ListMode::LargeIcons; break;
    case ListViewMode::SmallIcons: f.listMode = ListMode::SmallIcons; break;
    case ListViewMode::List: f.listMode = ListMode::List; break;
    case ListViewMode::Details: f.listMode = ListMode::Details; break;
    }
    return f;
}

void CMainFrame::RefreshCommandStates() {
    const auto states = ComputeCommandStates(Flags());
    for (const auto& [id, state] : states) {
        if (QAction* a = MenuAction(id)) {
            a->setEnabled(state.menuEnabled);
            if (a->isCheckable()) a->setChecked(state.checked);
        }
    }
    // While a process runs the buttons keep their busy state (set when it
    // started), whatever a Stop does to the flags.
    if (ProcessRunning() && !App().m_bBusy) return;
    for (const auto& [id, action] : toolActions_) {
        const auto it = states.find(id);
        action->setEnabled(it == states.end() || it->second.toolEnabled);
    }
}

QAction* CMainFrame::MenuAction(int id) const {
    const auto it = menuActions_.find(id);
    return it == menuActions_.end() ? nullptr : it->second;
}

QAction* CMainFrame::ToolAction(int id) const {
    const auto it = toolActions_.find(id);
    return it == toolActions_.end() ? nullptr : it->second;
}

void CMainFrame::Dispatch(int id) {
    // A command whose menu item is grayed does not run, whatever reached it.
    const auto states = ComputeCommandStates(Flags());
    if (const auto it = states.find(id); it != states.end() && !it->second.menuEnabled && !it->second.toolEnabled)
        return;
    switch (id) {
    case kSelectDrive: OnSelectDrive(); break;
    case kOpenDiskImage: OnOpenDiskImage(); break;
    case kOpenScanInfo: OnOpenScanInfo(); break;
    case kExit: close(); break;
    case kSaveScanInfo: OnSaveScanInfo(); break;
    case kClearLog: OnClearLog(); break;
    case kSaveLog: OnSaveLog(); break;
    case kStop: OnStop(); break;
    case kGoUp: OnGoUp(); break;
    case kToggleToolBar: toolBar_->setVisible(toolBar_->isHidden()); break;
    case kToggleStatusBar: statusBar()->setVisible(statusBar()->isHidden()); break;
    case kMessageLog: logDock_->setVisible(logDock_->isHidden()); break;
    case kViewLargeIcons: listView_->SetViewMode(ListViewMode::LargeIcons); break;
    case kViewSmallIcons: listView_->SetViewMode(ListViewMode::SmallIcons); break;
    case kViewList: listView_->SetViewMode(ListViewMode::List); break;
    case kViewDetails: listView_->SetViewMode(ListViewMode::Details); break;
    case kArrangeByName:
    case kArrangeByType:
    case kArrangeBySize:
    case kArrangeByFileId:
    case kArrangeByAccessed:
    case kArrangeByModified:
    case kArrangeByCreated: {
        static const std::map<int, uint8_t> columns = {{kArrangeByName, 0},     {kArrangeByType, 1},
                                                       {kArrangeBySize, 2},     {kArrangeByFileId, 6},
                                                       {kArrangeByAccessed, 5}, {kArrangeByModified, 3},
                                                       {kArrangeByCreated, 4}};
        // The list keeps the sort state: it flips the direction and sorts.
        listView_->ArrangeBy(columns.at(id));
        break;
    }
    case kFind: browse_->Find(); break;
    case kFindNext: browse_->FindNext(); break;
    case kAddFileFilter: browse_->AddFileFilter(); break;
    case kRemoveFileFilter: browse_->RemoveFileFilter(); break;
    case kFileMask: { ProcessScope scope(*this); browse_->FileMask(); } break;
    case kUnmask: { ProcessScope scope(*this); browse_->Unmask(); } break;
    case kHideEmptyFolders: { ProcessScope scope(*this); browse_->HideEmptyFolders(); } break;
    case kSelectAll: marks_->SelectAll(); break;
    case kUnselectAll: marks_->UnselectAll(); break;
    case kHelpTopics: OnHelp(); break;
    case kLangEnglish:
    case kLangFrench:
    case kLangGerman:
    case kLangSpanish:
    case kLangItalian: SwitchLanguage(*this, App(), uint32_t(id - kLangEnglish)); break;
    case kAdvanceSettings: OnAdvanceSettings(); break;
    case kAbout: OnAbout(); break;
    // Support is the help page on this machine: there is no web address
    // to send anyone to.
    case kSupport: OnHelp(); break;
    case kRecoverAll:
    case kRecoverSelected: {
        ProcessScope scope(*this);
        RunRecoverAction(*this, this, browse_->Filter(), id == kRecoverSelected);
        break;
    }
    default: break;  // commands of the browsing views
    }
    RefreshCommandStates();
}

// ---- process host -------------------------------------------------------

int CMainFrame::AddLogEntry(std::u16string_view activity, std::u16string_view text, std::u16string_view status,
                            int code) {
    const int rows = log_->AddRow(activity, text, status, code);
    App().m_bLogHasRows = 1;
    return rows;
}

void CMainFrame::BeginProgress(uint32_t maximum, std::optional<std::u16string> caption) {
    progress_->Begin(maximum, caption ? Q(*caption) : QStringLiteral("Reading.."));
}

void CMainFrame::StepProgress() { progress_->StepIt(); }

void CMainFrame::SetProgressCaption(std::u16string_view caption) { progress_->SetText(Q(caption)); }

void CMainFrame::EndProgress() { progress_->End(); }

bool CMainFrame::HasProgress() const { return progress_->Active(); }

bool CMainFrame::PumpWaitingMessages() {
    // A scan calls this once per entry; events are processed at most every
    // pump interval so that a million entries do not cost a million passes.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < pumpInterval_) return !quitting_;
    SyncPanes();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPump_ = std::chrono::steady_clock::now();
    return !quitting_;
}

void CMainFrame::EndProcess() {
    ProcessHost::EndProcess();
    SyncPanes();
}

void CMainFrame::UpdateTotalsPane() {
    totalsDirty_ = true;
    if (!ProcessRunning()) SyncPanes();
}

void CMainFrame::SyncPanes() {
    progress_->Sync();
    if (!totalsDirty_) return;
    totalsDirty_ = false;
    const AppState& app = App();
    ScanTotals totals;
    if (app.scanner) totals = app.scanner->totals;
    totalsPane_->setText(Q(FormatTotals(totals.totalBytes, int32_t(totals.fileCount), int32_t(totals.folderCount), false)));
}

QString CMainFrame::TotalsText() const { return totalsPane_->text(); }
QString CMainFrame::MarkedText() const { return markedPane_->text(); }

void CMainFrame::ShowMessage(std::u16string_view text) { Ask(Q(text), QMessageBox::Ok, QMessageBox::Information); }

void CMainFrame::ShowStatusNote(std::u16string_view text) { statusBar()->showMessage(Q(text)); }

void CMainFrame::OnRootCreated() {
    // The list may still show rows of the scan just released.
    listView_->ClearList();
    treeView_->OnRootCreated();
}
void CMainFrame::OnEntryAdded(size_t index) { treeView_->OnEntryAdded(index); }
void CMainFrame::OnProcessStarted() { RefreshCommandStates(); }

std::u16string CMainFrame::FormatTotals(uint64_t size, int32_t files, int32_t folders, bool marked) {
    const std::string label = ToUtf8(LoadString(marked ? kIdsMarked : kIdsTotal));
    const std::string in = ToUtf8(LoadString(kIdsIn));
    const std::string filesWord = ToUtf8(LoadString(kIdsFiles));
    const std::string folderWord = ToUtf8(LoadString(kIdsFolder));
    const std::string counts = " " + in + " " + std::to_string(files) + " " + filesWord + " " + in + " " +
                               std::to_string(folders) + " " + folderWord;
    std::string value;
    if (size >> 30) value = ThreeDecimals(double(size) / double(1u << 30)) + " GB";
    else if (size >> 20) value = ThreeDecimals(double(size) / double(1u << 20)) + " MB";
    else if (size >> 10) value = ThreeDecimals(double(size) / 1024.0) + " KB";
    else value = std::to_string(int32_t(size)) + " " + ToUtf8(LoadString(kIdsBytes));
    return FromUtf8(" " + label + " " + value + counts);
}

void CMainFrame::UpdateMarkedPane(bool all, bool none, const QString& text, bool useText) {
    if (useText) {
        markedPane_->setText(text);
        return;
    }
    if (all) {
        const AppState& app = App();
        ScanTotals totals;
        if (app.scanner) totals = app.scanner->totals;
        markedSize_ = totals.totalBytes;
        markedFiles_ = int32_t(totals.fileCount);
        markedFolders_ = int32_t(totals.folderCount);
        markedPane_->setText(QString());
        return;
    }
    if (none) {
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
    RefreshCommandStates();
}

void CMainFrame::ShowAllMarks(bool allMarked) {
    UpdateMarkedPane(allMarked, !allMarked);
    // The pane shows what Select All marked, not an empty text.
    if (allMarked) UpdateMarkedPane(false, false);
}

// ---- questions and file dialogs ------------------------------------------

QMessageBox::StandardButton CMainFrame::Ask(const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::Icon icon) {
    if (prompter_) return prompter_(text, buttons, icon);
    QMessageBox box(icon, Caption(), text, buttons, this);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return QMessageBox::StandardButton(box.exec());
}

QString CMainFrame::ChooseFile(FileDialogKind kind) {
    if (chooser_) return chooser_(kind);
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
    case FileDialogKind::OpenImage:
        return QFileDialog::getOpenFileName(this, Q(LoadString(ids::kOpenDiskImageTitle)), QString(),
                                            Q(LoadString(ids::kDiskImages)) +
                                                QStringLiteral(" (*.img *.dd *.raw *.bin *.iso *.001 *.E01 *.e01 *.Ex01 *.ex01 *.vhd *.VHD *.vhdx "
                                                               "*.VHDX *.vmdk *.VMDK *.qcow2 *.qcow *.QCOW2);;") +
                                                Q(LoadString(ids::kAllFiles)) + QStringLiteral(" (*)"));
    }
    return {};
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

void CMainFrame::ClearViews() {
    treeView_->ClearTree();
    listView_->ClearList();
    App().m_bScanPresent = 0;
}

void CMainFrame::FinishTreeDisplay() {
    if (Entries().Empty()) return;
    treeView_->CollapseTopFolders();
    treeView_->ShowRoot(true);
}

// ---- commands -----------------------------------------------------------

void CMainFrame::OnOpenDiskImage() {
    if (ProcessRunning() || App().m_bBusy) return;
    const QString path = ChooseFile(FileDialogKind::OpenImage);
    if (!path.isEmpty()) OpenDiskImage(path);
}

bool CMainFrame::OpenDiskImage(const QString& path, std::optional<int> partition) {
    if (ProcessRunning() || App().m_bBusy) return false;
    const std::string file = StdPath(path);
    if (!ConfirmCanRead(file)) return false;

    // Opened once here, so that a container that cannot be read (damaged,
    // encrypted, missing its parent image) says so before anything starts.
    SourceError why;
    const std::unique_ptr<ByteSource> disk = OpenSource(file, why);
    if (!disk) {
        Ask(Q(SourceErrorText(file, why)), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    ScanSource source;
    source.typeText = disk->Kind();
    const std::vector<PartitionEntry> partitions =
        IsVolumeImage(*disk) ? std::vector<PartitionEntry>{} : ReadPartitionTableOf(*disk);
    if (!partitions.empty()) {
        int index = -1;
        if (partition) {
            for (size_t i = 0; i < partitions.size(); ++i)
                if (partitions[i].number == *partition) index = int(i);
            if (index < 0) {
                Ask(Q(FillText(LoadString(ids::kNoSuchPartition), {U(path), U(QString::number(*partition))})),
                    QMessageBox::Ok, QMessageBox::Warning);
                return false;
            }
        } else {
            std::vector<std::string> fileSystems;
            for (const PartitionEntry& p : partitions) fileSystems.push_back(ProbeFileSystemAt(*disk, p.byteOffset));
            CPartitionDlg dialog(path, partitions, fileSystems, this);
            if (dialog.exec() != QDialog::Accepted) return false;
            index = dialog.SelectedIndex();
            if (index < 0) return false;
        }
        const PartitionEntry& p = partitions[size_t(index)];
        source.rootText = file + " partition " + std::to_string(p.number);
        source.volume = VolumeSource{file, p.byteOffset, p.byteLength};
        source.totalSectors = p.byteLength / kSectorSize;
        source.sizeText = FormatDriveSize(p.byteLength);
        return ScanVolume(source);
    }
    if (partition) {
        Ask(Q(FillText(LoadString(ids::kNoPartitionTable), {U(path)})), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    const uint64_t bytes = disk->Size();  // block devices and containers too, not only files
    source.rootText = file;
    source.volume = VolumeSource{file, 0, 0};
    source.totalSectors = bytes / kSectorSize;
    source.sizeText = FormatDriveSize(bytes);
    return ScanVolume(source);
}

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

void CMainFrame::OnClearLog() {
    log_->Clear();
    App().m_bLogHasRows = 0;
}

void CMainFrame::OnSaveLog() {
    const QString path = ChooseFile(FileDialogKind::SaveLog);
    if (!path.isEmpty()) SaveLogTo(path);
}

bool CMainFrame::SaveLogTo(const QString& chosenPath) {
    const std::string report = BuildLogReport(log_->Rows(), LoadString(kIdsReportTitle));
    QFile file(QFile::decodeName(LogReportPath(StdPath(chosenPath)).c_str()));
    // A file that cannot be written is skipped without a word.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(report.data(), qint64(report.size())) == qint64(report.size());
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

void CMainFrame::OnGoUp() { treeView_->GoUp(); }

void CMainFrame::OnAbout() {
    CAboutDlg dialog(FindHelpPage(ReadSettingText(QStringLiteral("Path"), SettingsFilePath()), App().m_nLanguage), this);
    dialog.exec();
}

void CMainFrame::OnHelp() {
    // One help page per language, found through the settings' Path or beside
    // the program; the browser shows them.
    const QString page = FindHelpPage(ReadSettingText(QStringLiteral("Path"), SettingsFilePath()), App().m_nLanguage);
    if (!QFileInfo::exists(page)) {
        Ask(Q(FillText(LoadString(ids::kHelpNotFound), {U(page)})), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

void CMainFrame::OnAdvanceSettings() {
    CAdvanceSettingsDlg dialog(App(), SettingsFilePath(), this);
    connect(&dialog, &CAdvanceSettingsDlg::helpRequested, this, &CMainFrame::OnHelp);
    dialog.exec();
}

// ---- closing and keys -----------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event) {
    AppState& app = App();
    // A process still unwinding after Stop counts as busy too: the window
    // must outlive the command that runs it.
    if (app.m_bBusy || ProcessRunning()) {
        Ask(Q(LoadString(kIdsCannotExit)), QMessageBox::Ok, QMessageBox::Critical);
        event->ignore();
        return;
    }
    if (app.m_bScanPresent && !app.m_bScanSaved) {
        const auto answer = Ask(Q(LoadString(kIdsSaveScanPrompt)),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) OnSaveScanInfo();
    }
    event->accept();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window; dialogs keep theirs.
    if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    const bool press = type == QEvent::KeyPress;
    // Taking a ShortcutOverride keeps the key from triggering an accelerator.
    auto discard = [&] {
        event->accept();
        return true;
    };

    // Enter reaches the file list first: a folder row opens on it.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && (widget == listView_ || listView_->isAncestorOf(widget)))
        return QMainWindow::eventFilter(watched, event);
    if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) return press ? discard() : false;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12 && !App().m_bScanPresent) return discard();
    if (k == Qt::Key_F1) {
        if (press) OnHelp();
        return discard();
    }
    if (k == Qt::Key_Space && press) {
        // The selected entry's box, as a click on it; the selection stays.
        if (App().m_bFocusInTree)
            marks_->ToggleSelectedMark();
        else
            marks_->ToggleSelectedRowMark();
        return true;
    }
    if (k == Qt::Key_Tab && press && !App().m_bBusy && key->modifiers() == Qt::NoModifier) {
        AppState& app = App();
        QAbstractItemView* list = listView_->ActiveView();
        if (treeView_->hasFocus() || (app.m_bFocusInTree && !list->hasFocus())) {
            app.m_bFocusInTree = 0;
            list->setFocus(Qt::TabFocusReason);
            if (!app.m_bListFocusedOnce && list->model() && list->model()->rowCount() > 0) {
                list->setCurrentIndex(list->model()->index(0, 0));
                app.m_bListFocusedOnce = 1;
            }
        } else {
            treeView_->scrollToTop();
            treeView_->setFocus(Qt::TabFocusReason);
            app.m_bFocusInTree = 1;
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tamsire
