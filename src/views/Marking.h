#pragma once
// Marks of the entries: what a click on a check box in the folder tree or in
// the file list does to the records, and the marked totals.
//
// A mark lives in its record (EntryRecord::markState: 0 not marked, 1 marked,
// 2 partly marked, folders only), so it survives a refill of the list, a mask
// and a save. The tree and the list draw the records' marks; these functions
// only change records. A tree item is the index of its folder's record in the
// entry list; the tree is the entry list's own folder tree (TreeChildren,
// TreeParent), so every operation costs time in proportion to the part of
// the tree it touches, never a search of the whole list per entry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "scan/AppState.h"
#include "scan/EntryList.h"

namespace tamsire::marking {

// What the sibling folders of an item show, seen from a change to mark m.
enum class SiblingAnswer : uint8_t {
    AllMarked = 1,    // m = 1 and every sibling is marked
    AllUnmarked = 2,  // m = 0 and every sibling is unmarked
    Mixed = 3,        // some sibling differs from m, or is partly marked
};

// The rows of the file list taken together.
enum class MarkSummary : uint8_t {
    AllItemsUnchecked,     // no row marked (also an empty list)
    AllItemsBlackchecked,  // every row marked
    AllItemsGreychecked,   // every row partly marked
    AllItemsAreMixed,      // anything else
};

struct MarkTotals {
    int32_t folders = 0;  // marked and partly marked folders
    int32_t files = 0;
    uint64_t bytes = 0;   // sizes of the marked files
    bool Any() const { return folders > 0 || files > 0; }
};

// Gives the folder at `folder` and everything below it mark m (0 or 1): the
// folder, its tree sub-folders, and every record listed in any of them. The
// root gives every record of the list mark m.
void SetSubtreeMark(EntryList& list, uint8_t mark, size_t folder);

// Looks at `item` and its sibling folders in the tree after a change to mark m.
SiblingAnswer SiblingState(const EntryList& list, size_t item, uint8_t mark);

// Whether the files (not sub-folders) listed in the folder with this id agree
// with `answer`: none unmarked or partly marked for AllMarked, none marked or
// partly marked for AllUnmarked. A folder without files agrees.
bool FilesAgree(const EntryList& list, uint32_t folderId, SiblingAnswer answer);

// One step of the upward pass from `*item`. AllMarked / AllUnmarked: the
// parent becomes marked / unmarked when its files agree, else partly marked,
// and becomes the new item. Mixed: every ancestor becomes partly marked.
// Returns true when the pass is done; `depth` counts the levels climbed.
bool PropagateStep(EntryList& list, size_t* item, SiblingAnswer answer, int* depth);

// The whole upward pass after `item`'s subtree got mark m (the tri-state
// rule). Returns the number of levels between the item and the root.
int PropagateUp(EntryList& list, size_t item, uint8_t mark);

// How the folder `clicked` relates to the tree's selected folder: 1 when it
// lies above the selection, 2 when it is the selection or lies inside it,
// 3 otherwise.
int RelationToSelection(const EntryList& list, size_t selected, size_t clicked);

// The marked totals over every record of the list.
MarkTotals CountMarked(const EntryList& list);

// The summary of the rows (record indexes) of the file list.
MarkSummary SummaryOfRows(const EntryList& list, const std::vector<size_t>& rows);

// Which rows of the file list a tree click reached and what they now show
// (state 1 not marked, 2 marked, 3 partly marked).
struct RowUpdate {
    enum Kind : uint8_t { None, AllRows, OneRow } kind = None;
    uint8_t state = 1;
    size_t record = EntryList::npos;  // OneRow: the row's record
};

struct TreeClickResult {
    uint8_t mark = 0;  // the new mark of the clicked folder's subtree
    int depth = 0;     // levels between the clicked folder and the root
    RowUpdate rows;
};

// A click on the check box of the tree folder `clicked` while `selected` is
// the tree's selection (none: nothing selected).
TreeClickResult TreeMarkClick(EntryList& list, size_t clicked, std::optional<size_t> selected);

// The tree's side of a list click: `row` (a record listed in the selected
// folder `selected`) has just been given mark m, and `summary` sums up the
// list's rows after it. A folder row marks the sub-folder's subtree; a file
// row sets the selected folder from the summary; then the tri-state rule
// climbs from there.
void ApplyListMark(EntryList& list, uint8_t mark, size_t row, MarkSummary summary, size_t selected);

// A click on the check box of list row `row` (a record index) while the list
// shows `rows`, the contents of the tree's selected folder `selected` (none:
// the tree is left alone). Returns the row's new mark.
uint8_t ListMarkClick(EntryList& list, size_t row, const std::vector<size_t>& rows,
                      std::optional<size_t> selected);

// Space on several selected rows of the file list: every record of `chosen`
// (rows of `rows`, the contents of the tree's selected folder `selected`)
// ends with mark `target`, as clicking each one's box until it shows
// `target` would leave it and the tree above, but the tree is walked once
// for them all: the cost is in proportion to the rows and the subtrees of
// the chosen folders, not to the chosen rows times the rows.
void ListMarkRows(EntryList& list, const std::vector<size_t>& chosen, uint8_t target,
                  const std::vector<size_t>& rows, std::optional<size_t> selected);

// The something-marked and all-marked flags after a tree click that gave
// mark m; `visibleBytes` is the scan's byte total.
void SetFlagsAfterTreeClick(AppState& app, const MarkTotals& totals, uint8_t mark, uint64_t visibleBytes);
// The flags after a list click that gave mark m.
void SetFlagsAfterListClick(AppState& app, const MarkTotals& totals, uint8_t mark);

}  // namespace tamsire::marking
