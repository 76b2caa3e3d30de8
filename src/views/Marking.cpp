/*
 * Implements the tri-state marking rules on the entry list's folder tree. A change first sets a
 * whole subtree. Then an upward pass sets each ancestor to marked, unmarked or partly marked,
 * judged from its sibling folders and its own files. TreeMarkClick and ListMarkClick handle single
 * clicks, and ListMarkRows handles many rows with one upward pass. TreeMarkClick also reports
 * which file-list rows the change reached. CountMarked and the two flag setters turn the records
 * into totals and window flags afterwards.
 */
#include "Marking.h"

#include <unordered_set>

namespace tamsire::marking {

namespace {

// Index 0, or any record carrying the root's id, counts as the root.
bool IsRoot(const EntryList& list, size_t folder) { return folder == 0 || list[folder].id == list.RootId(); }

// The child of `ancestor` on the tree path down to `folder`.
size_t ChildOnPath(const EntryList& list, size_t ancestor, size_t folder) {
    // If `folder` is a direct child of `ancestor` it is returned itself; if `ancestor` is not
    // above it, the result is the top-most ancestor of `folder`.
    size_t child = folder;
    for (size_t up = list.TreeParent(child); up != EntryList::npos && up != ancestor; up = list.TreeParent(up))
        child = up;
    return child;
}

// Record marks 0, 1 and 2 plus one give the row states 1, 2 and 3 that RowUpdate uses.
uint8_t RowState(const EntryList& list, size_t record) { return static_cast<uint8_t>(list[record].markState + 1); }

}  // namespace

void SetSubtreeMark(EntryList& list, uint8_t mark, size_t folder) {
    if (folder >= list.Size()) return;
    if (IsRoot(list, folder)) {
        for (size_t k = 0; k < list.Size(); ++k) list[k].markState = mark;
        return;
    }
    // Breadth first through the tree; a folder id met twice (a damaged scan
    // file can repeat one) is walked once.
    std::vector<size_t> folders{folder};
    // The set is seeded with the start folder's id, so a child that repeats it is not walked
    // again.
    std::unordered_set<uint32_t> collected{list[folder].id};
    for (size_t next = 0; next < folders.size(); ++next) {
        for (size_t child : list.TreeChildren(folders[next]))
            if (collected.insert(list[child].id).second) folders.push_back(child);
    }
    for (size_t index : folders) {
        list[index].markState = mark;
        // Contents is looked up by folder id, so files and folders that are not tree folders
        // inside each reached folder get the mark too.
        for (size_t inside : list.Contents(list[index].id)) list[inside].markState = mark;
    }
}

SiblingAnswer SiblingState(const EntryList& list, size_t item, uint8_t mark) {
    const size_t parent = list.TreeParent(item);
    const std::vector<size_t> alone{item};
    const std::vector<size_t>& siblings = parent == EntryList::npos ? alone : list.TreeChildren(parent);
    const uint8_t other = mark ? kUnmarked : kMarked;
    for (size_t sibling : siblings) {
        const uint8_t state = list[sibling].markState;
        // Example: with m = 1 and siblings marked, marked, partly marked, the answer is Mixed; if
        // all three are marked, it is AllMarked.
        if (state == other || state == kPartlyMarked) return SiblingAnswer::Mixed;
    }
    return mark ? SiblingAnswer::AllMarked : SiblingAnswer::AllUnmarked;
}

bool FilesAgree(const EntryList& list, uint32_t folderId, SiblingAnswer answer) {
    const uint8_t other = answer == SiblingAnswer::AllMarked ? kUnmarked : kMarked;
    for (size_t index : list.Contents(folderId)) {
        const EntryRecord& record = list[index];
        if (record.IsFolder()) continue;
        if (record.markState == other || record.markState == kPartlyMarked) return false;
    }
    return true;
}

bool PropagateStep(EntryList& list, size_t* item, SiblingAnswer answer, int* depth) {
    if (answer == SiblingAnswer::Mixed) {
        // Mixed ends the pass: every ancestor up to the top becomes partly marked, and each adds
        // one to depth.
        for (size_t up = list.TreeParent(*item); up != EntryList::npos; up = list.TreeParent(up)) {
            list[up].markState = kPartlyMarked;
            ++*depth;
        }
        return true;
    }
    const size_t parent = list.TreeParent(*item);
    if (parent == EntryList::npos) return true;
    ++*depth;
    EntryRecord& record = list[parent];
    if (!FilesAgree(list, record.id, answer))
        record.markState = kPartlyMarked;
    else
        record.markState = answer == SiblingAnswer::AllMarked ? kMarked : kUnmarked;
    *item = parent;
    return false;
}

int PropagateUp(EntryList& list, size_t item, uint8_t mark) {
    int depth = 0;
    size_t at = item;
    // Example: for a folder three levels below the root, the steps climb to levels 2, 1 and 0 and
    // then stop at the root's missing parent, giving depth 3. A Mixed answer counts the remaining
    // ancestors instead, so the total stays the same.
    while (!PropagateStep(list, &at, SiblingState(list, at, mark), &depth)) {
    }
    return depth;
}

int RelationToSelection(const EntryList& list, size_t selected, size_t clicked) {
    // The first walk checks only strict ancestors of the selection; the second walk includes
    // `clicked` itself, so clicking the selection gives 2.
    for (size_t up = list.TreeParent(selected); up != EntryList::npos; up = list.TreeParent(up))
        if (up == clicked) return 1;
    for (size_t at = clicked; at != EntryList::npos; at = list.TreeParent(at))
        if (at == selected) return 2;
    return 3;
}

MarkTotals CountMarked(const EntryList& list) {
    MarkTotals totals;
    for (const EntryRecord& record : list) {
        // Partly marked records count as marked here, including toward the file count and bytes.
        if (record.markState != kMarked && record.markState != kPartlyMarked) continue;
        if (record.IsFolder()) {
            ++totals.folders;
        } else {
            ++totals.files;
            totals.bytes += record.size;
        }
    }
    return totals;
}

MarkSummary SummaryOfRows(const EntryList& list, const std::vector<size_t>& rows) {
    bool unmarked = false, marked = false, partly = false;
    for (size_t row : rows) {
        switch (list[row].markState) {
        case kMarked: marked = true; break;
        case kPartlyMarked: partly = true; break;
        default: unmarked = true; break;
        }
    }
    // Example: rows marked and unmarked give AllItemsAreMixed; no rows at all set no flag and give
    // AllItemsUnchecked.
    if (!marked && !partly) return MarkSummary::AllItemsUnchecked;
    if (marked && !unmarked && !partly) return MarkSummary::AllItemsBlackchecked;
    if (partly && !unmarked && !marked) return MarkSummary::AllItemsGreychecked;
    return MarkSummary::AllItemsAreMixed;
}

TreeClickResult TreeMarkClick(EntryList& list, size_t clicked, std::optional<size_t> selected) {
    TreeClickResult result;
    if (clicked >= list.Size()) return result;
    // An unmarked folder becomes marked; a marked or partly marked one becomes unmarked.
    result.mark = list[clicked].markState == kUnmarked ? kMarked : kUnmarked;
    SetSubtreeMark(list, result.mark, clicked);
    const bool rootClicked = IsRoot(list, clicked);
    if (!rootClicked) result.depth = PropagateUp(list, clicked, result.mark);

    // The list shows the selected folder's contents: which of its rows the
    // change reached.
    if (!selected || *selected >= list.Size()) return result;
    const uint8_t state = result.mark ? 2 : 1;
    RowUpdate& rows = result.rows;
    const bool rootSelected = IsRoot(list, *selected);
    // Clicking the selection (compared by id) or the root changed every listed row to the click's
    // mark.
    if (list[clicked].id == list[*selected].id || rootClicked) {
        rows = {RowUpdate::AllRows, state};
    } else if (rootSelected) {
        // The row of the clicked folder's top-level folder shows what it now holds.
        const size_t top = ChildOnPath(list, *selected, clicked);
        rows = {RowUpdate::OneRow, RowState(list, top), top};
    } else {
        // Case 1, an ancestor of the selection: every row took the mark. Case 2, inside the
        // selection: only the selection's child on the path changes. Case 3 leaves the list alone.
        switch (RelationToSelection(list, *selected, clicked)) {
        case 1: rows = {RowUpdate::AllRows, state}; break;
        case 2: {
            const size_t child = ChildOnPath(list, *selected, clicked);
            rows = {RowUpdate::OneRow, RowState(list, child), child};
            break;
        }
        default: break;
        }
    }
    return result;
}

void ApplyListMark(EntryList& list, uint8_t mark, size_t row, MarkSummary summary, size_t selected) {
    if (row >= list.Size() || selected >= list.Size()) return;
    size_t start = selected;
    if (list[row].IsFolder()) {
        // Only a sub-folder the tree shows below the selection carries the
        // mark down; any other folder row keeps the mark of its own record.
        bool inTree = false;
        // A folder row that is not one of the selection's tree children returns before any upward
        // pass.
        for (size_t child : list.TreeChildren(selected)) inTree = inTree || child == row;
        if (!inTree) return;
        SetSubtreeMark(list, mark, row);
        start = row;
    } else {
        // For a file row, a grey-checked summary and a mixed summary both leave the selected
        // folder partly marked.
        list[selected].markState = summary == MarkSummary::AllItemsBlackchecked ? kMarked
                                   : summary == MarkSummary::AllItemsUnchecked  ? kUnmarked
                                                                                : kPartlyMarked;
    }
    // The climb starts at the sub-folder or at the selection, and SiblingState compares that
    // folder with its own siblings.
    PropagateUp(list, start, mark);
}

uint8_t ListMarkClick(EntryList& list, size_t row, const std::vector<size_t>& rows, std::optional<size_t> selected) {
    if (row >= list.Size()) return kUnmarked;
    const uint8_t mark = list[row].markState == kUnmarked ? kMarked : kUnmarked;
    list[row].markState = mark;
    if (selected) ApplyListMark(list, mark, row, SummaryOfRows(list, rows), *selected);
    return mark;
}

void ListMarkRows(EntryList& list, const std::vector<size_t>& chosen, uint8_t target,
                  const std::vector<size_t>& rows, std::optional<size_t> selected) {
    const size_t folder = selected && *selected < list.Size() ? *selected : EntryList::npos;
    // The sub-folders the tree shows below the selection carry a mark down.
    std::unordered_set<size_t> treeFolders;
    if (folder != EntryList::npos) treeFolders.insert(list.TreeChildren(folder).begin(), list.TreeChildren(folder).end());
    // The tree above ends as the last row that reaches it leaves it: one
    // pass from there, with every chosen row already in its final state.
    size_t last = EntryList::npos;
    for (size_t row : chosen) {
        // Rows already at the target are skipped, so they neither re-mark a subtree nor become the
        // last row.
        if (row >= list.Size() || list[row].markState == target) continue;
        list[row].markState = target;
        if (folder == EntryList::npos) continue;
        if (list[row].IsFolder()) {
            // A folder row outside the tree keeps only its own mark and is never the starting
            // point of the pass.
            if (!treeFolders.count(row)) continue;
            SetSubtreeMark(list, target, row);
        }
        last = row;
    }
    // A single ApplyListMark runs for the last changed row, with the summary taken after all rows
    // changed. If no row changed, or there is no selection, the tree above is untouched.
    if (last != EntryList::npos) ApplyListMark(list, target, last, SummaryOfRows(list, rows), folder);
}

void SetFlagsAfterTreeClick(AppState& app, const MarkTotals& totals, uint8_t mark, uint64_t visibleBytes) {
    // With marked bytes, all-marked holds only when they equal the scan's byte total.
    if (totals.bytes != 0) {
        app.m_bSomethingMarked = 1;
        app.m_bAllMarked = totals.bytes == visibleBytes ? 1 : 0;
    } else if (mark == kUnmarked) {
        // Empty files and folders may still be marked elsewhere.
        app.m_bSomethingMarked = totals.Any() ? 1 : 0;
        app.m_bAllMarked = 0;
    } else {
        // Marking that leaves no marked bytes (only empty files or folders) sets something-marked
        // and leaves all-marked as it was.
        app.m_bSomethingMarked = 1;
    }
}

void SetFlagsAfterListClick(AppState& app, const MarkTotals& totals, uint8_t mark) {
    // A list click never sets all-marked; only unmarking clears it.
    if (mark == kUnmarked) app.m_bAllMarked = 0;
    // A marked empty file is still something to recover.
    app.m_bSomethingMarked = totals.Any() ? 1 : 0;
}

}  // namespace tamsire::marking
