// The window's docks: the message log with its commands (Clear, Save) and
// the preview, which follows the file list's current row.

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QItemSelectionModel>
#include <QTableView>

#include "CommandIds.h"
#include "LogReport.h"
#include "MainFrame.h"
#include "MessageLog.h"
#include "QtText.h"
#include "scan/Strings.h"
#include "views/FileListModel.h"
#include "views/PreviewDock.h"

namespace tamsire {

using namespace cmd;

namespace {

// String-table ids: the log dock's title and the header line of the saved report.
constexpr uint32_t kIdsLogTitle = 61289;
constexpr uint32_t kIdsReportTitle = 61292;

// Converts to the local 8-bit file-name encoding so the std::string helper LogReportPath can
// append its suffix; SaveLogTo turns the result back with decodeName.
std::string StdPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void CMainFrame::CreateLogDock() {
    log_ = new CMessageLog(this);
    logDock_ = new QDockWidget(Q(LoadString(kIdsLogTitle)), this);
    logDock_->setObjectName("logDock");
    logDock_->setWidget(log_);
    logDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
    logDock_->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::BottomDockWidgetArea, logDock_);
    // The dock starts 160 pixels tall.
    resizeDocks({logDock_}, {160}, Qt::Vertical);
    // The Message Log item's check mark follows the dock, whether it was closed by its own button
    // or by the command.
    connect(logDock_, &QDockWidget::visibilityChanged, this, [this] {
        if (QAction* a = MenuAction(kMessageLog)) a->setChecked(!logDock_->isHidden());
    });
}

void CMainFrame::CreatePreviewDock() {
    preview_ = new views::PreviewDock(App(), this);
    preview_->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::RightDockWidgetArea, preview_);
    resizeDocks({preview_}, {280}, Qt::Horizontal);
    // The model maps the view row to an entry record, since rows need not match record order. With
    // no current index, -1 is passed and an npos result clears the preview with nullptr.
    auto follow = [this](const QModelIndex& current) {
        const size_t record = listView_->Model().RecordAt(current.isValid() ? current.row() : -1);
        preview_->ShowEntry(record == EntryList::npos ? nullptr : &Entries()[record]);
    };
    // The icon view shares the details view's selection.
    connect(listView_->DetailsView()->selectionModel(), &QItemSelectionModel::currentChanged, this, follow);
}

int CMainFrame::AddLogEntry(std::u16string_view activity, std::u16string_view text, std::u16string_view status,
                            int code) {
    const int rows = log_->AddRow(activity, text, status, code);
    // Flags reads this to enable the log's Clear and Save commands; OnClearLog resets it.
    App().m_bLogHasRows = 1;
    return rows;
}

void CMainFrame::OnClearLog() {
    log_->Clear();
    App().m_bLogHasRows = 0;
}

void CMainFrame::OnSaveLog() {
    const QString path = ChooseFile(FileDialogKind::SaveLog);
    // A cancelled dialog writes nothing, and SaveLogTo's result is not used here.
    if (!path.isEmpty()) SaveLogTo(path);
}

// Writes to the chosen name plus ".Txt" (for example "report" becomes "report.Txt"), replacing an
// existing file. Returns true only when every byte of the report was written.
bool CMainFrame::SaveLogTo(const QString& chosenPath) {
    const std::string report = BuildLogReport(log_->Rows(), LoadString(kIdsReportTitle));
    QFile file(QFile::decodeName(LogReportPath(StdPath(chosenPath)).c_str()));
    // A file that cannot be written is skipped without a word.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(report.data(), qint64(report.size())) == qint64(report.size());
}

}  // namespace tamsire
