// The window's menus and tool bar: one action per command of the command
// table, shared by menu and shortcut, and the tool bar's own buttons.

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <map>

#include "CommandIds.h"
#include "CommandTable.h"
#include "MainFrame.h"
#include "QtText.h"

namespace tamsire {

using namespace cmd;

namespace {

// Resource icon paths of the tool bar's commands. CreateToolBar looks them up with at(), so a
// nonzero id in ToolBarLayout that is missing here throws std::out_of_range.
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

// Keyboard shortcuts of five commands; every other command gets an empty sequence and so no
// shortcut.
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

}  // namespace

// Builds one QAction per command, found in each popup's items and one level of their sub-items.
// Items with an id of zero or less, and ids with no command text, get no action.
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
            // Cuts the text at the first tab: "&Open\tCtrl+O" becomes "&Open". A text without a
            // tab is kept whole.
            label = label.left(label.indexOf(QLatin1Char('\t')) < 0 ? label.size() : label.indexOf(QLatin1Char('\t')));
            auto* action = new QAction(label, this);
            action->setStatusTip(Q(CommandStatusTip(id)));
            action->setToolTip(Q(CommandToolTip(id)).trimmed());
            action->setShortcut(ShortcutOf(id));
            action->setShortcutContext(Qt::WindowShortcut);
            action->setData(id);
            // The view-mode range assumes kViewSmallIcons through kViewDetails are consecutive
            // ids. The group is exclusive, so checking one mode unchecks the rest.
            if (id == kMessageLog || id == kToggleToolBar || id == kToggleStatusBar) action->setCheckable(true);
            if (id >= kViewSmallIcons && id <= kViewDetails) {
                action->setCheckable(true);
                viewModes->addAction(action);
            }
            connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
            // MenuAction finds actions here. A later action with the same id replaces the earlier
            // one in the map.
            menuActions_[id] = action;
            addAction(action);  // shortcuts work with the menu bar hidden too
        }
    }
}

// Item id 0 adds a separator, a negative id a nested popup, and a positive id the action from
// CreateActions. It must therefore run after CreateActions, and ids with no action are left out.
QMenu* CMainFrame::BuildMenu(const MenuNode& node, QWidget* parent) {
    auto* menu = new QMenu(Q(node.title), parent);
    for (const MenuNode& item : node.items) {
        if (item.id == 0) menu->addSeparator();
        else if (item.id < 0) menu->addMenu(BuildMenu(item, menu));
        else if (QAction* action = MenuAction(item.id)) menu->addAction(action);
    }
    // The rules are applied each time a popup opens.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::RefreshCommandStates);
    // Every built menu is kept, nested popups included.
    menus_.append(menu);
    return menu;
}

void CMainFrame::CreateMenus() {
    for (const MenuNode& popup : MainMenuLayout()) menuBar()->addMenu(BuildMenu(popup, menuBar()));
}

void CMainFrame::CreateToolBar() {
    // The tool bar has its own actions, apart from the menu's. RefreshCommandStates enables them
    // through toolActions_ using the states' toolEnabled value.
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
        // The icon comes from ToolIcons, and the text is the trimmed tool tip.
        auto* action = new QAction(QIcon(QString::fromLatin1(ToolIcons().at(id))), text, this);
        action->setToolTip(Q(CommandToolTip(id)).trimmed());
        action->setStatusTip(Q(CommandStatusTip(id)));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
        toolBar_->addAction(action);
        toolActions_[id] = action;
    }
}

}  // namespace tamsire
