#include "MainFrame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "CommandIds.h"
#include "FrameProcessScope.h"
#include "LanguageSwitch.h"
#include "MessageLog.h"
#include "ProgressBar.h"
#include "QtText.h"
#include "RecoverAction.h"
#include "drives/UDisksDrives.h"
#include "scan/Strings.h"
#include "views/BrowseCommands.h"
#include "views/MarkCommands.h"

namespace tamsire {

using namespace cmd;

namespace {

constexpr uint32_t kIdsCannotExit = 61206;
constexpr uint32_t kIdsSaveScanPrompt = 61227;

}  // namespace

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

void CMainFrame::ShowMessage(std::u16string_view text) { Ask(Q(text), QMessageBox::Ok, QMessageBox::Information); }

void CMainFrame::OnRootCreated() {
    // The list may still show rows of the scan just released.
    listView_->ClearList();
    treeView_->OnRootCreated();
}
void CMainFrame::OnEntryAdded(size_t index) { treeView_->OnEntryAdded(index); }
void CMainFrame::OnProcessStarted() { RefreshCommandStates(); }

// ---- questions and file dialogs ------------------------------------------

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

void CMainFrame::OnGoUp() { treeView_->GoUp(); }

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

}  // namespace tamsire
