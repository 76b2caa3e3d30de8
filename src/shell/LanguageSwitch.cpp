#include "LanguageSwitch.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QTableView>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "CommandTable.h"
#include "Languages.h"
#include "MainFrame.h"
#include "views/FileListModel.h"
#include "views/PreviewDock.h"
#include "MessageLog.h"
#include "ProgressBar.h"
#include "QtText.h"
#include "SettingsStore.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "views/CBrevanoTamsireView.h"

namespace tamsire {

namespace {

constexpr uint32_t kIdsLogTitle = 61289;
constexpr uint32_t kIdsFolder = 61272;
constexpr uint32_t kIdsFiles = 61273;
constexpr uint32_t kIdsDeletedFolder = 61335;
constexpr uint32_t kIdsDeletedFile = 61336;

// The menu shows the accelerator from the action's shortcut, so the text
// stops at the tab.
QString MenuLabel(int id, std::u16string_view english) {
    const QString text = Q(MenuText(uint32_t(id), english));
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}

// Popup titles: the menu's popups in the order of the layout's popups.
void RelabelPopups(const QList<QAction*>& actions, const std::vector<MenuNode>& nodes) {
    auto action = actions.begin();
    for (const MenuNode& node : nodes) {
        if (node.id >= 0) continue;
        while (action != actions.end() && !(*action)->menu()) ++action;
        if (action == actions.end()) return;
        QMenu* popup = (*action)->menu();
        popup->setTitle(MenuLabel(-node.id, node.title));
        RelabelPopups(popup->actions(), node.items);
        ++action;
    }
}

void RelabelCommands(CMainFrame& frame, const std::vector<MenuNode>& nodes) {
    for (const MenuNode& node : nodes) {
        if (node.id < 0) RelabelCommands(frame, node.items);
        if (node.id <= 0) continue;
        const CommandText* english = FindCommandText(node.id);
        const QString tip = Q(CommandToolTip(node.id)).trimmed();
        const QString status = Q(CommandStatusTip(node.id));
        if (QAction* action = frame.MenuAction(node.id)) {
            if (english) action->setText(MenuLabel(node.id, english->menuText));
            action->setToolTip(tip);
            action->setStatusTip(status);
        }
        if (QAction* button = frame.ToolAction(node.id)) {
            // An action's text takes "&&" for a plain "&".
            button->setText(QString(tip).replace(QLatin1Char('&'), QStringLiteral("&&")));
            button->setToolTip(tip);
            button->setStatusTip(status);
        }
    }
}

// Column titles and type texts differ in length from language to language:
// a column narrower than its title, or than the longest type text, grows.
void FitListColumns(CBrevanoTamsireView& list) {
    QTableView* table = list.DetailsView();
    QHeaderView* header = table->horizontalHeader();
    const QFontMetrics titles(header->font());
    const QFontMetrics cells(table->font());
    // Room for the sort arrow and the cell margins.
    const int padding = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 24;
    for (int column = 0; column < header->count(); ++column) {
        int needed = titles.horizontalAdvance(table->model()->headerData(column, Qt::Horizontal).toString()) + padding;
        if (column == 1)
            for (uint32_t id : {kIdsFolder, kIdsFiles, kIdsDeletedFolder, kIdsDeletedFile})
                needed = std::max(needed, cells.horizontalAdvance(Q(LoadString(id))) + padding);
        if (column == views::kColumnCondition)  // the texts beside their coloured dot
            for (uint32_t id : {ids::kConditionGood, ids::kConditionPartial, ids::kConditionOverwritten,
                                ids::kConditionUnknown})
                needed = std::max(needed, cells.horizontalAdvance(Q(LoadString(id))) + padding + 16);
        if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
    }
}

}  // namespace

void RelabelFrame(CMainFrame& frame) {
    RelabelPopups(frame.menuBar()->actions(), MainMenuLayout());
    RelabelCommands(frame, MainMenuLayout());
    if (QToolBar* bar = frame.ToolBar()) bar->setWindowTitle(Q(LoadString(ids::kToolBarTitle)));
    if (QDockWidget* dock = frame.LogDock()) dock->setWindowTitle(Q(LoadString(kIdsLogTitle)));
    if (CMessageLog* log = frame.MessageLog()) log->RetitleColumns();
    if (views::PreviewDock* preview = frame.Preview()) preview->Relabel();
    if (CBrevanoTamsireView* list = frame.GetListView()) {
        list->RelabelColumns();
        FitListColumns(*list);
    }
    // The idle text of the first pane, and the totals in the new words.
    if (CProgressBar* pane = frame.ProgressPane(); pane && !pane->Active()) pane->End();
    frame.UpdateTotalsPane();
    if (!frame.MarkedText().isEmpty()) frame.UpdateMarkedPane(false, false);
}

void SwitchLanguage(CMainFrame& frame, AppState& app, uint32_t index, const QString& settingsPath) {
    // Without its module the language keeps the program's own texts; the
    // window shows those rather than the previous language's.
    LoadLanguage(index);
    RelabelFrame(frame);
    app.m_nLanguage = index;
    WriteSettingNumber(QStringLiteral("LANG"), index, settingsPath);
}

}  // namespace tamsire
