#pragma once
// The file list: the right pane of the main window. One row per entry
// directly inside the folder selected in the tree, with seven columns (name,
// type, size, three dates, file id), the entry's icon and the check box of
// its mark. Four view modes; sorts by any column from a header click or an
// Arrange command. The rows are indexes into the scan's entry list.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "scan/AppState.h"
#include "scan/EntryFormat.h"
#include "scan/EntryList.h"

class QAbstractItemView;
class QListView;
class QStackedLayout;
class QTableView;

namespace tamsire::views {
class CIconCache;
class FileListModel;
}  // namespace tamsire::views

namespace tamsire {

enum class ListViewMode { LargeIcons, SmallIcons, List, Details };

class CBrevanoTamsireView : public QWidget {
    Q_OBJECT
public:
    CBrevanoTamsireView(AppState& app, const EntryList& entries, QWidget* parent = nullptr);
    ~CBrevanoTamsireView() override;

    // Lists the entries of the folder with this id in entry-list order; the
    // next sort of any column is ascending.
    void ShowFolder(uint32_t folderId);
    // Empties the list and clears the tree-available flag.
    void ClearList();
    // Scrolls the first row of the entry with this id into view and
    // highlights it without selecting it.
    void HighlightEntry(uint32_t id);

    // The sorts, over rows first..last (last = -1: the last row). Text for
    // name and type, number for size and file id, date for the date columns.
    void SortByText(int column, bool ascending, int first = 0, int last = -1);
    void SortByNumber(int column, bool ascending, int first = 0, int last = -1);
    void SortByDate(int column, bool ascending, int first = 0, int last = -1);
    // A click on a column title: every click reverses the direction.
    void OnHeaderClicked(int column);
    // View > Arrange (0 name, 1 type, 2 size, 3 modified, 4 created,
    // 5 accessed, 6 file id): reverses the direction and sorts that column.
    void ArrangeBy(int column);

    void SetViewMode(ListViewMode mode);
    ListViewMode ViewMode() const { return mode_; }
    // Reloads the column titles (after a language switch).
    void RelabelColumns();

    // The date style of the scan being shown (by its file system).
    DateStyle CurrentDateStyle() const;
    // The first selected row, or -1.
    int SelectedRow() const;
    // Every selected row, in list order.
    std::vector<int> SelectedRows() const;

    views::FileListModel& Model() { return *model_; }
    views::CIconCache& IconCache() { return *icons_; }
    QTableView* DetailsView() { return details_; }
    QListView* IconView() { return iconView_; }
    // The view of the current mode.
    QAbstractItemView* ActiveView() const;

signals:
    // A folder row was opened (double-click or Enter): the tree should open
    // its child folder with this id (CLeftView::OpenChildFolder).
    void childFolderOpenRequested(uint32_t id);
    void viewModeChanged(ListViewMode mode);
    // The check box of this row was clicked (the click then selects the row as usual).
    void markBoxClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SortColumn(int column);
    void ShowSortArrow(int column);
    void OpenOnDoubleClick(int row);
    void OpenOnEnter();
    void ShowContextMenu(QAbstractItemView* view, const QPoint& point);

    AppState& app_;
    const EntryList& entries_;
    std::unique_ptr<views::CIconCache> icons_;
    views::FileListModel* model_;
    QStackedLayout* stack_;
    QTableView* details_;
    QListView* iconView_;
    ListViewMode mode_ = ListViewMode::Details;
    int lastSortColumn_ = -1;
};

}  // namespace tamsire
