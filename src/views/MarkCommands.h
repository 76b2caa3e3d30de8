#pragma once
// The marking commands of the window: a click on a check box in the folder
// tree or the file list, Space on the selected entry, Select All and
// Unselect All. They change the records' marks (Marking.h), keep both views
// drawing them, set the something-marked and all-marked flags, and tell the
// frame the new marked totals.

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Marking.h"
#include "scan/AppState.h"
#include "scan/EntryList.h"

namespace tamsire {

class CLeftView;
class CBrevanoTamsireView;

class MarkCommands : public QObject {
    Q_OBJECT
public:
    // Listens to the check-box clicks of both views.
    MarkCommands(AppState& app, EntryList& entries, CLeftView& tree, CBrevanoTamsireView& list,
                 QObject* parent = nullptr);

    // The check box of the tree folder with this id was clicked.
    void OnTreeMarkBox(uint32_t folderId);
    // The check box of list row `row` was clicked.
    void OnListMarkBox(int row);
    // Space: toggles the mark of the tree's selected folder, or of the
    // list's first selected row, as a click on its box would; the selection
    // stays where it is.
    void ToggleSelectedMark();
    void ToggleSelectedRowMark();

    void SelectAll();
    void UnselectAll();

    // Shows `state` (1 not marked, 2 marked, 3 partly marked) on every row
    // of the list, or on the row of the record `record` only.
    void SetRowMarks(bool allRows, uint8_t state, size_t record = EntryList::npos);
    // The marked totals of the whole entry list.
    marking::MarkTotals CountMarked() const { return marking::CountMarked(entries_); }

signals:
    // A check box changed marks: the frame shows these totals as "Marked".
    void markedTotalsChanged(const tamsire::marking::MarkTotals& totals);
    // Select All (true) or Unselect All (false) changed every mark.
    void allMarksChanged(bool allMarked);

private:
    // The record of the tree's selected folder, if any.
    std::optional<size_t> SelectedFolder() const;
    std::vector<size_t> ListRows() const;
    // Both views draw the records' marks anew.
    void RepaintMarks();

    AppState& app_;
    EntryList& entries_;
    CLeftView& tree_;
    CBrevanoTamsireView& list_;
};

}  // namespace tamsire
