// Sequences of check-box clicks on a small scan, each checked against the
// folder tree's check boxes, the files' marks, the file list's rows and the
// marked flags.
#include <gtest/gtest.h>

#include <QTableView>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "views/BrowsingViews.h"
#include "views/CBrevanoTamsireView.h"
#include "views/CLeftView.h"
#include "views/FileListModel.h"
#include "views/FolderTreeModel.h"
#include "views/MarkCommands.h"
#include "views/ViewFixtures.h"

namespace tamsire {
namespace {

using test::File;
using test::Folder;

// Root
// ├─ A           a.txt 10, b.txt 20
// │  └─ A1       a1.txt 100
// │     └─ A11   deep.txt 1000
// ├─ B           only empty sub-folders E1, E2
// ├─ C           c.txt 5
// ├─ dup         existing, empty
// ├─ dup~        deleted (shown as "dup"), with empty sub-folders X, Y
// └─ r.txt 1
// Names in the steps and the results carry "~" for a deleted entry.
struct MarkScan {
    // Members are built in declaration order. app and entries therefore exist before the views
    // that take them, and marks is built last because it needs tree and list.
    AppState app;
    EntryList entries;
    CLeftView tree{app, entries};
    CBrevanoTamsireView list{app, entries};
    MarkCommands marks{app, entries, tree, list};
    // Each markedTotalsChanged emission is appended to `reported`, and each allMarksChanged
    // emission to allMarksReported, in the order they come.
    std::vector<marking::MarkTotals> reported;
    std::vector<bool> allMarksReported;

    MarkScan() {
        // Views are connected before any rows exist, so the tree's later selections drive the list
        // from the start.
        ConnectBrowsingViews(tree, list);
        QObject::connect(&marks, &MarkCommands::markedTotalsChanged,
                         [this](const marking::MarkTotals& totals) { reported.push_back(totals); });
        QObject::connect(&marks, &MarkCommands::allMarksChanged, [this](bool all) { allMarksReported.push_back(all); });
        app.scanner = std::make_unique<test::FakeScanner>(FileSystemKind::Fat, true);
        // The tree is cleared, then the root is created and reported to it before any entry is
        // added beneath it.
        tree.ClearTree();
        entries.CreateRoot(kFatRootId);
        tree.OnRootCreated();
        Add(Folder(2, 0), u"A");
        Add(Folder(3, 2), u"A1");
        Add(Folder(4, 3), u"A11");
        Add(File(5, 4, 1000), u"deep.txt");
        Add(File(6, 3, 100), u"a1.txt");
        Add(File(7, 2, 10), u"a.txt");
        Add(File(8, 2, 20), u"b.txt");
        Add(Folder(9, 0), u"B");
        Add(Folder(10, 9), u"E1");
        Add(Folder(11, 9), u"E2");
        Add(Folder(12, 0), u"C");
        Add(File(13, 12, 5), u"c.txt");
        Add(File(14, 0, 1), u"r.txt");
        // The existing "dup" (17) and the deleted "dup" (15) share a name, and NameOf tells them
        // apart by the "~".
        Add(Folder(17, 0), u"dup");
        Add(Folder(15, 0, true), u"dup");
        Add(Folder(16, 15), u"X");
        Add(Folder(18, 15), u"Y");
        // These totals match the entries added. There are 6 files (deep, a1, a, b, c, r) and 11
        // folders (A, A1, A11, B, E1, E2, C, dup, dup~, X, Y). The bytes are 1000 + 100 + 10 + 20
        // + 5 + 1 = 1136. entryCount leaves out the root.
        ScanTotals& totals = app.scanner->totals;
        totals.entryCount = uint32_t(entries.Size() - 1);
        totals.fileCount = 6;
        totals.folderCount = 11;
        totals.totalBytes = 1136;
        tree.CollapseTopFolders();
        tree.ShowRoot(true);
    }
    void Add(const EntryRecord& record, const std::u16string& name) { tree.OnEntryAdded(entries.Add(record, name)); }

    // Each UTF-16 unit is narrowed to a char, which keeps the ASCII names used here intact, and
    // "~" is appended for a deleted record.
    static std::string NameOf(const EntryRecord& record) {
        return std::string(record.name.begin(), record.name.end()) + (record.deleted ? "~" : "");
    }
    // Looks a record up by NameOf, so "dup" and "dup~" resolve to different records. It returns 0
    // with a failure when the name is not found.
    size_t Record(const std::string& name) const {
        for (size_t k = 0; k < entries.Size(); ++k)
            if (NameOf(entries[k]) == name) return k;
        ADD_FAILURE() << "no entry " << name;
        return 0;
    }
    // Row lookup goes through RecordAt, so it finds the row showing the named record, whatever
    // order the list uses.
    int Row(const std::string& name) {
        for (int row = 0; row < list.Model().rowCount(); ++row)
            if (NameOf(entries[list.Model().RecordAt(row)]) == name) return row;
        ADD_FAILURE() << "no row " << name;
        return -1;
    }

    // One step: "select F", "tree F" (its check box), "list R" (the row's
    // check box), "space tree", "space list R" (R selected, then Space),
    // "all" (Select All), "none" (Unselect All).
    void Run(const std::string& step) {
        // The verb and target are single words, so names in steps cannot contain spaces. The rest
        // of the line goes to `name` and is used only by "space list".
        std::istringstream in(step);
        std::string verb, what, name;
        in >> verb >> what;
        std::getline(in >> std::ws, name);
        if (verb == "select") {
            ASSERT_TRUE(tree.SelectFolder(entries[Record(what)].id)) << step;
        } else if (verb == "tree") {
            marks.OnTreeMarkBox(entries[Record(what)].id);
        } else if (verb == "list") {
            marks.OnListMarkBox(Row(what));
        } else if (verb == "space" && what == "tree") {
            marks.ToggleSelectedMark();
        } else if (verb == "space" && what == "list") {
            // "space list a.txt,b.txt": those rows selected, then Space.
            list.DetailsView()->clearSelection();
            std::istringstream names(name);
            for (std::string one; std::getline(names, one, ',');)
                list.DetailsView()->selectionModel()->select(
                    list.Model().index(Row(one), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            marks.ToggleSelectedRowMark();
        } else if (verb == "all") {
            marks.SelectAll();
        } else if (verb == "none") {
            marks.UnselectAll();
        } else {
            ADD_FAILURE() << "unknown step " << step;
        }
    }

    // A checked box maps to '1', a partly checked box to '2' and anything else to '0', the same
    // digits the cases use for markState.
    static char Mark(const QVariant& state) {
        const auto check = state.value<Qt::CheckState>();
        return check == Qt::Checked ? '1' : check == Qt::PartiallyChecked ? '2' : '0';
    }
    // "Root:2 A:2 A1:1": the check boxes the tree shows, in display order,
    // unmarked folders left out.
    std::string TreeBoxes(const QModelIndex& index = {}) {
        std::string text;
        const QAbstractItemModel& model = tree.Model();
        if (index.isValid()) {
            const char mark = Mark(model.data(index, Qt::CheckStateRole));
            if (mark != '0') text = NameOf(entries[tree.Model().RecordOf(index)]) + ":" + mark + " ";
        }
        for (int row = 0; row < model.rowCount(index); ++row) text += TreeBoxes(model.index(row, 0, index));
        return text;
    }
    // The marks of the files' records, unmarked files left out.
    std::string FileMarks() const {
        std::string text;
        for (const EntryRecord& record : entries)
            if (!record.IsFolder() && record.markState)
                text += NameOf(record) + ":" + char('0' + record.markState) + " ";
        return text;
    }
    // The check boxes of the list's rows, unmarked rows left out.
    std::string ListBoxes() {
        std::string text;
        const views::FileListModel& model = list.Model();
        for (int row = 0; row < model.rowCount(); ++row) {
            const char mark = Mark(model.data(model.index(row, views::kColumnName), Qt::CheckStateRole));
            if (mark == '0') continue;
            text += NameOf(entries[model.RecordAt(row)]) + ":" + mark + " ";
        }
        return text;
    }
};

// Removes the space left after the last "name:mark" pair, and an empty text stays empty.
std::string Trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

struct ClickCase {
    const char* what;
    std::vector<std::string> steps;
    std::string tree;   // the tree's check boxes after the last step
    std::string files;  // the files' marks
    std::string rows;   // the list's rows (the selected folder's entries)
    // These expected flag values are compared with the app's uint32_t flags.
    int somethingMarked;
    int allMarked;
};

// In "tree boxes that mark every byte set all marked", A's 1130 bytes, C's 5 and r.txt's 1 make
// 1136, the scan's total. All marked is therefore 1 even though B and both dup folders stay
// unmarked. Clicking A11 twice unmarks and then re-marks it, which ends with all marked set again.
const ClickCase kCases[] = {
    {"a folder's box marks its subtree; its unmarked sibling makes every folder above grey",
     {"select A", "tree A1"},
     "Root:2 A:2 A1:1 A11:1", "deep.txt:1 a1.txt:1", "A1:1", 1, 0},
    {"a grey folder clicked unmarks its whole subtree",
     {"tree C", "tree A1", "tree A"},
     "Root:2 C:1", "c.txt:1", "C:1", 1, 0},
    {"the last unmarked row of a folder turns it black, unmarking one row turns it grey",
     {"select A1", "list a1.txt", "list A11"},
     "Root:2 A:2 A1:1 A11:1", "deep.txt:1 a1.txt:1", "A11:1 a1.txt:1", 1, 0},
    {"... and unmarking one row turns it grey again",
     {"select A1", "list a1.txt", "list A11", "list a1.txt"},
     "Root:2 A:2 A1:2 A11:1", "deep.txt:1", "A11:1", 1, 0},
    {"unmarking a folder's only file turns its box empty, and the root's with it",
     {"select C", "list c.txt", "list c.txt"},
     "", "", "", 0, 0},
    {"a sub-folder row marks the sub-folder's whole subtree",
     {"select A", "list A1"},
     "Root:2 A:2 A1:1 A11:1", "deep.txt:1 a1.txt:1", "A1:1", 1, 0},
    {"a folder of empty sub-folders is something marked with 0 bytes",
     {"tree B"},
     "Root:2 B:1 E1:1 E2:1", "", "B:1", 1, 0},
    {"the last unmarked sub-folder of a folder whose files are marked turns it black",
     {"select A", "list a.txt", "list b.txt", "tree A1"},
     "Root:2 A:1 A1:1 A11:1", "deep.txt:1 a1.txt:1 a.txt:1 b.txt:1", "A1:1 a.txt:1 b.txt:1", 1, 0},
    {"with everything marked below it the root shows the black tick",
     {"tree A", "tree B", "tree C", "tree dup", "tree dup~", "list r.txt"},
     "Root:1 A:1 A1:1 A11:1 B:1 E1:1 E2:1 C:1 dup:1 dup~:1 X:1 Y:1",
     "deep.txt:1 a1.txt:1 a.txt:1 b.txt:1 c.txt:1 r.txt:1", "A:1 B:1 C:1 r.txt:1 dup:1 dup~:1", 1, 0},
    {"with the root selected, a box two levels down turns its top folder's row grey",
     {"tree A1"},
     "Root:2 A:2 A1:1 A11:1", "deep.txt:1 a1.txt:1", "A:2", 1, 0},
    {"two rows of the same name: only the clicked folder's row changes",
     {"tree X"},
     "Root:2 dup~:2 X:1", "", "dup~:2", 1, 0},
    {"a box above the selection marks every row",
     {"select A11", "tree A"},
     "Root:2 A:1 A1:1 A11:1", "deep.txt:1 a1.txt:1 a.txt:1 b.txt:1", "deep.txt:1", 1, 0},
    {"the root's box marks everything, and clears it again",
     {"tree Root", "select A1", "tree Root"},
     "", "", "", 0, 0},
    {"Select All, then one file's box clears all marked",
     {"all", "select C", "list c.txt"},
     "Root:2 A:1 A1:1 A11:1 B:1 E1:1 E2:1 dup:1 dup~:1 X:1 Y:1",
     "deep.txt:1 a1.txt:1 a.txt:1 b.txt:1 r.txt:1", "", 1, 0},
    {"Select All, then a folder's box clears all marked",
     {"all", "tree A11"},
     "Root:2 A:2 A1:2 B:1 E1:1 E2:1 C:1 dup:1 dup~:1 X:1 Y:1", "a1.txt:1 a.txt:1 b.txt:1 c.txt:1 r.txt:1",
     "A:2 B:1 C:1 r.txt:1 dup:1 dup~:1", 1, 0},
    {"tree boxes that mark every byte set all marked",
     {"tree A", "tree C", "list r.txt", "tree A11", "tree A11"},
     "Root:2 A:1 A1:1 A11:1 C:1", "deep.txt:1 a1.txt:1 a.txt:1 b.txt:1 c.txt:1 r.txt:1", "A:1 C:1 r.txt:1", 1, 1},
    {"Unselect All clears every box",
     {"all", "none"},
     "", "", "", 0, 0},
    {"Space in the tree toggles the selected folder's box",
     {"select A1", "space tree"},
     "Root:2 A:2 A1:1 A11:1", "deep.txt:1 a1.txt:1", "A11:1 a1.txt:1", 1, 0},
    {"Space in the list toggles the selected row's box",
     {"select A", "space list b.txt"},
     "Root:2 A:2", "b.txt:1", "b.txt:1", 1, 0},
    {"an empty folder marked in the list is something marked, with 0 bytes",
     {"select B", "list E1", "list E1", "select Root", "list dup"},
     "Root:2 dup:1", "", "dup:1", 1, 0},
};

// Every case starts from a fresh scan, so no marks carry over from one case to the next.
TEST(MarkingFlow, ClickSequences) {
    for (const ClickCase& c : kCases) {
        SCOPED_TRACE(c.what);
        MarkScan scan;
        for (const std::string& step : c.steps) scan.Run(step);
        EXPECT_EQ(Trim(scan.TreeBoxes()), c.tree);
        EXPECT_EQ(Trim(scan.FileMarks()), c.files);
        EXPECT_EQ(Trim(scan.ListBoxes()), c.rows);
        EXPECT_EQ(scan.app.m_bSomethingMarked, uint32_t(c.somethingMarked));
        EXPECT_EQ(scan.app.m_bAllMarked, uint32_t(c.allMarked));
    }
}

// Space over several rows marks them all in one pass; the result is the one
// clicking each row's box in turn, until it shows what the first row's click
// gives, leaves behind.
TEST(MarkingFlow, SpaceOnSeveralRowsEndsAsClickingEachRowInTurn) {
    const struct {
        std::vector<std::string> before;
        std::string select;
        std::vector<std::string> rows;
    } cases[] = {
        {{}, "Root", {"A", "B", "r.txt", "dup~"}},
        {{"tree A1"}, "Root", {"A", "C", "dup"}},        // a grey folder first: it unmarks them all
        {{"tree E1"}, "Root", {"A", "B", "dup~"}},       // a grey folder after an unmarked one: two clicks
        {{"select A", "list a.txt"}, "A", {"a.txt", "b.txt", "A1"}},
        {{"select A", "list b.txt"}, "A", {"a.txt", "b.txt", "A1"}},
        {{"all"}, "A1", {"A11", "a1.txt"}},
        {{"tree B"}, "B", {"E1", "E2"}},
    };
    for (const auto& c : cases) {
        std::string rows;
        // Joins the row names with commas, the form "space list" splits on.
        for (const std::string& row : c.rows) rows += (rows.empty() ? "" : ",") + row;
        SCOPED_TRACE("select " + c.select + ", space list " + rows);
        // Two identical scans get the same preparation. One receives Space over the rows and the
        // other receives single clicks.
        MarkScan spaced, clicked;
        for (MarkScan* scan : {&spaced, &clicked}) {
            for (const std::string& step : c.before) scan->Run(step);
            scan->Run("select " + c.select);
        }
        spaced.Run("space list " + rows);
        // The rows in list order: the first one's click sets the target.
        std::vector<std::string> inOrder = c.rows;
        std::sort(inOrder.begin(), inOrder.end(),
                  [&](const std::string& a, const std::string& b) { return clicked.Row(a) < clicked.Row(b); });
        // The target is the opposite of the first row's state. An unmarked first row means mark
        // the rows; a marked or grey first row means unmark them.
        const uint8_t target = clicked.entries[clicked.Record(inOrder.front())].markState == kUnmarked ? kMarked : kUnmarked;
        // Each row gets at most two clicks, and clicking stops once the row reaches the target. A
        // grey row that must be marked goes through unmarked first, while a row already changed by
        // an earlier click is left alone.
        for (const std::string& row : inOrder)
            for (int click = 0; click < 2 && clicked.entries[clicked.Record(row)].markState != target; ++click)
                clicked.Run("list " + row);
        EXPECT_EQ(spaced.TreeBoxes(), clicked.TreeBoxes());
        EXPECT_EQ(spaced.FileMarks(), clicked.FileMarks());
        EXPECT_EQ(spaced.ListBoxes(), clicked.ListBoxes());
        // In the spaced scan every named row ends at the target, not only the first.
        for (const std::string& row : c.rows) EXPECT_EQ(spaced.entries[spaced.Record(row)].markState, target) << row;
        EXPECT_EQ(spaced.app.m_bSomethingMarked, clicked.app.m_bSomethingMarked);
        EXPECT_EQ(spaced.app.m_bAllMarked, clicked.app.m_bAllMarked);
        // Only the last reported totals are compared, since the two scans emit different numbers
        // of reports.
        EXPECT_EQ(spaced.reported.back().bytes, clicked.reported.back().bytes);
    }
}

TEST(MarkingFlow, ClicksDoNotMoveTheSelectionAndReportTheMarkedTotals) {
    MarkScan scan;
    scan.Run("select A1");
    scan.Run("space tree");
    // Record id 3 is A1, so the two box clicks leave the selection where it was.
    EXPECT_EQ(scan.tree.SelectedFolderId(), 3u);
    scan.Run("tree B");
    EXPECT_EQ(scan.tree.SelectedFolderId(), 3u);
    // One report per click.
    ASSERT_EQ(scan.reported.size(), 2u);
    // A1, A11 and B, E1, E2 marked; A and Root partly marked count too.
    const marking::MarkTotals& totals = scan.reported.back();
    // The marked folders are A1, A11, B, E1 and E2, plus the partly marked A and Root, making 7.
    // The files are deep.txt and a1.txt: 1000 + 100 = 1100 bytes.
    EXPECT_EQ(totals.folders, 7);
    EXPECT_EQ(totals.files, 2);
    EXPECT_EQ(totals.bytes, 1100u);

    scan.Run("all");
    scan.Run("none");
    // The two box clicks earlier emitted no allMarksChanged. Only Select All and Unselect All did,
    // in that order.
    EXPECT_EQ(scan.allMarksReported, (std::vector<bool>{true, false}));
}

TEST(MarkingFlow, SpaceWithoutASelectionDoesNothing) {
    MarkScan scan;
    // Both the selection and the current index are cleared, so the tree has nothing for Space to
    // act on.
    scan.tree.selectionModel()->clear();
    scan.tree.setCurrentIndex({});
    scan.marks.ToggleSelectedMark();
    scan.list.DetailsView()->clearSelection();
    scan.marks.ToggleSelectedRowMark();
    EXPECT_EQ(Trim(scan.FileMarks()), "");
    EXPECT_EQ(Trim(scan.TreeBoxes()), "");
    // A Space with no target emits no totals at all.
    EXPECT_TRUE(scan.reported.empty());
}

// The marks stay in the records: listing another folder and coming back
// shows them again.
TEST(MarkingFlow, MarksSurviveARefillOfTheList) {
    // Marks live in the records, so refilling the list for C and then A again shows b.txt's mark
    // once more.
    MarkScan scan;
    scan.Run("select A");
    scan.Run("list b.txt");
    scan.Run("select C");
    EXPECT_EQ(Trim(scan.ListBoxes()), "");
    scan.Run("select A");
    EXPECT_EQ(Trim(scan.ListBoxes()), "b.txt:1");
}

}  // namespace
}  // namespace tamsire
