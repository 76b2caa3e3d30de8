// The keys the window handles itself, before any view or shortcut: F1,
// Space on the selected entry's box, Tab between tree and list, and the
// keys that do nothing while no scan is shown.

#include <QAbstractItemView>
#include <QKeyEvent>

#include "MainFrame.h"
#include "views/MarkCommands.h"

namespace tamsire {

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
