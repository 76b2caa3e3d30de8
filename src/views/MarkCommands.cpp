/*
 * Connects the check-box clicks of the folder tree and the file list to the marking rules, then
 * brings the views and the window's flags in line with the records. Each command works in the same
 * order: change the records, count totals over the whole entry list, set the something-marked and
 * all-marked flags from those totals, repaint both views, then emit the totals. The rules get the
 * list's rows as record indexes and the tree's current item as the selected folder's record.
 */
#include "MarkCommands.h"

#include <QAbstractItemView>
#include <QGuiApplication>

#include "CBrevanoTamsireView.h"
#include "CLeftView.h"
#include "FileListModel.h"
#include "FolderTreeModel.h"

namespace tamsire {

namespace {

// The wait cursor while a mark spreads through a large subtree.
class WaitCursor {
public:
    // The override cursor is pushed here and popped in the destructor, so leaving the scope early
    // still restores it; copying is disabled so each push has exactly one pop.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

MarkCommands::MarkCommands(AppState& app, EntryList& entries, CLeftView& tree, CBrevanoTamsireView& list,
                           QObject* parent)
    : QObject(parent), app_(app), entries_(entries), tree_(tree), list_(list) {
    connect(&tree, &CLeftView::markBoxClicked, this, &MarkCommands::OnTreeMarkBox);
    connect(&list, &CBrevanoTamsireView::markBoxClicked, this, &MarkCommands::OnListMarkBox);
}

std::optional<size_t> MarkCommands::SelectedFolder() const {
    const size_t record = tree_.Model().RecordOf(tree_.currentIndex());
    if (record == EntryList::npos) return std::nullopt;
    return record;
}

std::vector<size_t> MarkCommands::ListRows() const {
    const views::FileListModel& model = list_.Model();
    std::vector<size_t> rows;
    rows.reserve(static_cast<size_t>(model.rowCount()));
    // Rows whose record is npos are dropped, so the result can be shorter than rowCount.
    for (int row = 0, count = model.rowCount(); row < count; ++row) {
        const size_t record = model.RecordAt(row);
        if (record != EntryList::npos) rows.push_back(record);
    }
    return rows;
}

void MarkCommands::RepaintMarks() {
    // The tree only needs its viewport redrawn; the list announces its name column changed for the
    // check-state role so every row rereads its record's mark.
    tree_.viewport()->update();
    views::FileListModel& model = list_.Model();
    const int rows = model.rowCount();
    if (rows > 0)
        emit model.dataChanged(model.index(0, views::kColumnName), model.index(rows - 1, views::kColumnName),
                               {Qt::CheckStateRole});
}

void MarkCommands::SetRowMarks(bool allRows, uint8_t state, size_t record) {
    // A row draws its record's mark, so the row's state is the record's.
    const uint8_t mark = state == 2 ? kMarked : state == 1 ? kUnmarked : kPartlyMarked;
    if (allRows) {
        for (size_t row : ListRows()) entries_[row].markState = mark;
    } else if (record < entries_.Size()) {
        // By record, not by name: a folder may list a deleted and an
        // existing entry of the same name.
        entries_[record].markState = mark;
    }
    RepaintMarks();
}

void MarkCommands::OnTreeMarkBox(uint32_t folderId) {
    tree_.ShowAddedFolders();
    const size_t folder = entries_.FindFolderById(folderId);
    // An unknown folder id, or a folder outside the tree, ends the click with nothing changed.
    if (folder == EntryList::npos || !entries_[folder].inTree) return;
    marking::TreeClickResult result;
    marking::MarkTotals totals;
    {
        WaitCursor wait;
        result = marking::TreeMarkClick(entries_, folder, SelectedFolder());
        if (result.rows.kind != marking::RowUpdate::None)
            SetRowMarks(result.rows.kind == marking::RowUpdate::AllRows, result.rows.state, result.rows.record);
        totals = CountMarked();
    }
    // Without a scanner the total is 0, which nonzero marked bytes never equal, so all-marked is
    // then cleared.
    const uint64_t visibleBytes = app_.scanner ? app_.scanner->totals.totalBytes : 0;
    marking::SetFlagsAfterTreeClick(app_, totals, result.mark, visibleBytes);
    // This repaint runs even when no list row changed, so the tree always redraws the marks the
    // upward pass changed.
    RepaintMarks();
    emit markedTotalsChanged(totals);
}

void MarkCommands::OnListMarkBox(int row) {
    const size_t record = list_.Model().RecordAt(row);
    if (record == EntryList::npos) return;
    const uint8_t mark = marking::ListMarkClick(entries_, record, ListRows(), SelectedFolder());
    const marking::MarkTotals totals = CountMarked();
    marking::SetFlagsAfterListClick(app_, totals, mark);
    RepaintMarks();
    emit markedTotalsChanged(totals);
}

void MarkCommands::ToggleSelectedMark() {
    // Going through the folder's id makes Space behave exactly like a click on that folder's box.
    if (const auto folder = SelectedFolder()) OnTreeMarkBox(entries_[*folder].id);
}

void MarkCommands::ToggleSelectedRowMark() {
    if (list_.Model().rowCount() == 0) return;
    const std::vector<int> rows = list_.SelectedRows();
    if (rows.size() <= 1) {
        if (!rows.empty()) OnListMarkBox(rows.front());
        return;
    }
    // Several rows: each takes the state the first one's click gives it, so
    // Space marks (or clears) them all alike.
    const views::FileListModel& model = list_.Model();
    const size_t first = model.RecordAt(rows.front());
    if (first == EntryList::npos) return;
    // Example: an unmarked first record makes every chosen row marked; a marked or partly marked
    // first record makes them all unmarked.
    const uint8_t target = entries_[first].markState == kUnmarked ? kMarked : kUnmarked;
    std::vector<size_t> chosen;
    chosen.reserve(rows.size());
    for (int row : rows)
        if (const size_t record = model.RecordAt(row); record != EntryList::npos) chosen.push_back(record);
    {
        WaitCursor wait;
        marking::ListMarkRows(entries_, chosen, target, ListRows(), SelectedFolder());
    }
    const marking::MarkTotals totals = CountMarked();
    marking::SetFlagsAfterListClick(app_, totals, target);
    RepaintMarks();
    emit markedTotalsChanged(totals);
}

void MarkCommands::SelectAll() {
    if (entries_.Empty()) return;
    // Record 0 counts as the root, so SetSubtreeMark gives every record of the list the mark.
    app_.m_bAllMarked = 1;
    app_.m_bSomethingMarked = 1;
    marking::SetSubtreeMark(entries_, kMarked, 0);
    SetRowMarks(true, 2);
    emit allMarksChanged(true);
}

void MarkCommands::UnselectAll() {
    app_.m_bAllMarked = 0;
    app_.m_bSomethingMarked = 0;
    // The flags are cleared and the rows repainted even when the list is empty.
    if (!entries_.Empty()) marking::SetSubtreeMark(entries_, kUnmarked, 0);
    SetRowMarks(true, 1);
    emit allMarksChanged(false);
}

}  // namespace tamsire
