#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <random>

#include "ViewFixtures.h"
#include "views/CLeftView.h"
#include "views/FileListModel.h"
#include "views/FolderTreeModel.h"
#include "views/ViewItemDelegate.h"

namespace tamsire {
namespace {

using test::File;
using test::Folder;

struct TreeScan {
    AppState app;
    EntryList entries;
    CLeftView tree{app, entries};
    std::vector<uint32_t> shown;

    TreeScan() {
        QObject::connect(&tree, &CLeftView::folderSelected, [this](uint32_t id) { shown.push_back(id); });
        tree.ClearTree();
        entries.CreateRoot(kFatRootId);
        tree.OnRootCreated();
    }
    void Add(const EntryRecord& record, const std::u16string& name) { tree.OnEntryAdded(entries.Add(record, name)); }
    QModelIndex Item(uint32_t id) { return tree.Model().IndexOfRecord(entries.FindFolderById(id)); }
    // "Root(a,b(c))": the tree's names as shown, children in display order.
    std::string Dump(const QModelIndex& index = {}) {
        std::string text;
        const QAbstractItemModel& model = tree.Model();
        if (index.isValid()) text = model.data(index, Qt::DisplayRole).toString().toStdString();
        const int rows = model.rowCount(index);
        if (rows == 0) return text;
        if (index.isValid()) text += "(";
        for (int row = 0; row < rows; ++row) text += (row ? "," : "") + Dump(model.index(row, 0, index));
        if (index.isValid()) text += ")";
        return text;
    }
};

// The folders of a small FAT scan, added in the order found (the same as in
// GrowsSortedAndOpenWhileScanning).
void AddSampleFolders(TreeScan& scan) {
    scan.Add(Folder(2, 0), u"beta");
    scan.Add(Folder(3, 0), u"Alpha");
    scan.Add(File(4, 0, 10), u"file.txt");
    scan.Add(Folder(5, 0), u"alpha");   // equal but for case: after "Alpha"
    scan.Add(Folder(6, 3), u"zeta");
    scan.Add(Folder(7, 0, true), u"Gamma");
    scan.Add(Folder(8, 4), u"under a file");  // a file is no parent
    scan.Add(Folder(9, 99), u"orphan");       // parent never found
    scan.Add(Folder(10, 2), u"Beta2");
    scan.Add(Folder(11, 6), u"deep");
}

TEST(FolderTree, GrowsSortedAndOpenWhileScanning) {
    TreeScan scan;
    scan.Add(Folder(2, 0), u"beta");
    // Added folders show at the next pass of the event loop (a scan's pump).
    EXPECT_EQ(scan.Dump(), "Root");
    QCoreApplication::processEvents();
    EXPECT_EQ(scan.Dump(), "Root(beta)");
    scan.Add(Folder(3, 0), u"Alpha");
    scan.tree.ShowAddedFolders();
    EXPECT_EQ(scan.Dump(), "Root(Alpha,beta)");
    ASSERT_TRUE(scan.tree.SelectFolder(2));
    // The rest in one batch, and in batches of one: the same tree either way.
    scan.Add(File(4, 0, 10), u"file.txt");
    scan.Add(Folder(5, 0), u"alpha");   // equal but for case: after "Alpha"
    scan.Add(Folder(6, 3), u"zeta");
    scan.Add(Folder(7, 0, true), u"Gamma");
    scan.Add(Folder(8, 4), u"under a file");  // a file is no parent
    scan.Add(Folder(9, 99), u"orphan");       // parent never found
    scan.tree.ShowAddedFolders();
    scan.Add(Folder(10, 2), u"Beta2");
    scan.tree.ShowAddedFolders();
    scan.Add(Folder(11, 6), u"deep");
    scan.tree.ShowAddedFolders();
    EXPECT_EQ(scan.tree.SelectedFolderId(), 2u);  // the selection stays on its folder
    EXPECT_EQ(scan.Dump(), "Root(Alpha(zeta(deep)),alpha,beta(Beta2),Gamma)");
    EXPECT_TRUE(scan.tree.isExpanded(scan.Item(0)));
    EXPECT_TRUE(scan.tree.isExpanded(scan.Item(3)));
    EXPECT_TRUE(scan.tree.isExpanded(scan.Item(6)));
    EXPECT_FALSE(scan.Item(8).isValid());
    EXPECT_FALSE(scan.Item(9).isValid());

    // Every item leads back to its record: id as item data, mark as check state.
    scan.entries[scan.entries.FindById(7)].markState = kPartlyMarked;
    const QModelIndex gamma = scan.Item(7);
    EXPECT_EQ(gamma.data(views::kEntryIdRole).toUInt(), 7u);
    EXPECT_EQ(gamma.data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    EXPECT_EQ(scan.Item(2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(gamma.parent(), scan.Item(0));
    EXPECT_EQ(scan.Item(6).parent(), scan.Item(3));

    // Building the whole tree at once gives the same tree.
    scan.tree.RebuildTree();
    EXPECT_EQ(scan.Dump(), "Root(Alpha(zeta(deep)),alpha,beta(Beta2),Gamma)");

    // Cleared, the tree shows nothing and a tree is no longer available.
    scan.app.m_bScanPresent = 1;
    scan.tree.ClearTree();
    EXPECT_EQ(scan.Dump(), "");
    EXPECT_EQ(scan.app.m_bScanPresent, 0);
    scan.tree.OnEntryAdded(scan.entries.Size() - 1);  // ignored until a new root
    EXPECT_EQ(scan.Dump(), "");
}

// Items of a tree grown batch by batch: each item's row and parent lead
// back to it. Returns the items' ids, depth first.
std::vector<uint32_t> CheckItems(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    std::vector<uint32_t> ids;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex item = model.index(row, 0, parent);
        EXPECT_EQ(item.row(), row);
        EXPECT_EQ(model.parent(item), parent);
        if (row > 0) {
            // Siblings in Qt's order without case; equal names in the order found.
            const QModelIndex before = model.index(row - 1, 0, parent);
            const int order = before.data().toString().compare(item.data().toString(), Qt::CaseInsensitive);
            EXPECT_TRUE(order < 0 || (order == 0 && before.data(views::kEntryIdRole).toUInt() <
                                                        item.data(views::kEntryIdRole).toUInt()))
                << before.data().toString().toStdString() << " / " << item.data().toString().toStdString();
        }
        ids.push_back(item.data(views::kEntryIdRole).toUInt());
        const std::vector<uint32_t> below = CheckItems(model, item);
        ids.insert(ids.end(), below.begin(), below.end());
    }
    return ids;
}

// Many folders with names that sort alike (case, equal names), shown in
// batches of every size while the selection and the open folders are held
// by the view: the same tree as building it at once, with every item
// findable and the selection on its folder.
TEST(FolderTree, BatchesOfAnySizeGiveTheTreeBuiltAtOnce) {
    TreeScan scan;
    std::mt19937 random(5);
    const char16_t* names[] = {u"a",      u"A",      u"b",      u"B",           u"ab",          u"Ab",
                               u"aB",     u"c",      u"",       u"_",           u"\u00e9t\u00e9", u"\u00c9T\u00c9",
                               u"ete",    u"a\u00df", u"ASS",    u"\U00010400", u"\U00010428", u"[",
                               u"\u03a3", u"\u03c2"};
    std::vector<uint32_t> folders{0};
    uint32_t id = 2;
    for (int batch : {1, 2, 1, 7, 30, 1, 200, 3, 500, 1, 1000}) {
        for (int k = 0; k < batch; ++k) {
            const uint32_t parent = folders[random() % std::min<size_t>(folders.size(), k % 2 ? 5 : folders.size())];
            scan.Add(Folder(id, parent, random() % 3 == 0), names[random() % std::size(names)]);
            folders.push_back(id++);
        }
        scan.tree.ShowAddedFolders();
        if (batch == 30) {
            ASSERT_TRUE(scan.tree.SelectFolder(folders[17]));
        }
    }
    const QAbstractItemModel& model = scan.tree.Model();
    const std::vector<uint32_t> grown = CheckItems(model);
    EXPECT_EQ(grown.size(), folders.size());
    EXPECT_EQ(scan.tree.SelectedFolderId(), folders[17]);
    EXPECT_EQ(scan.tree.currentIndex(), scan.Item(folders[17]));
    for (uint32_t folder : {folders[1], folders[5], folders[40]}) {
        if (model.rowCount(scan.Item(folder)) > 0) {
            EXPECT_TRUE(scan.tree.isExpanded(scan.Item(folder))) << folder;
        }
    }
    scan.tree.RebuildTree();
    EXPECT_EQ(CheckItems(model), grown);
}

TEST(FolderTree, ShowRootAfterScanListsRootOnce) {
    TreeScan scan;
    AddSampleFolders(scan);
    scan.app.m_bCanGoUp = 1;
    scan.tree.CollapseTopFolders();
    scan.tree.ShowRoot(true);
    EXPECT_EQ(scan.shown, std::vector<uint32_t>{0});
    EXPECT_EQ(scan.tree.currentIndex(), scan.Item(0));
    EXPECT_TRUE(scan.tree.isExpanded(scan.Item(0)));
    EXPECT_FALSE(scan.tree.isExpanded(scan.Item(3)));
    EXPECT_EQ(scan.app.m_bCanGoUp, 0);
}

TEST(FolderTree, SelectOpenAndGoUp) {
    TreeScan scan;
    AddSampleFolders(scan);
    scan.Add(Folder(12, 0), u"Root");  // a folder that happens to be called "Root"
    scan.tree.CollapseTopFolders();
    scan.tree.ShowRoot(true);
    scan.shown.clear();

    // Find's selection: the folder and everything above it opens.
    EXPECT_TRUE(scan.tree.SelectFolder(6));
    EXPECT_EQ(scan.shown, std::vector<uint32_t>{6});
    EXPECT_TRUE(scan.tree.isExpanded(scan.Item(3)));
    EXPECT_EQ(scan.app.m_bCanGoUp, 1);
    EXPECT_FALSE(scan.tree.SelectFolder(77));
    EXPECT_FALSE(scan.tree.SelectFolder(8));  // listed, but not in the tree
    EXPECT_EQ(scan.tree.SelectedFolderId(), 6u);

    // Opening a child works only below the selected folder.
    scan.tree.ShowRoot(true);
    scan.shown.clear();
    EXPECT_FALSE(scan.tree.OpenChildFolder(6));
    EXPECT_FALSE(scan.tree.OpenChildFolder(4));  // a file
    EXPECT_EQ(scan.tree.SelectedFolderId(), 0u);
    EXPECT_TRUE(scan.shown.empty());
    scan.tree.expand(scan.Item(6));
    EXPECT_TRUE(scan.tree.OpenChildFolder(3));
    EXPECT_EQ(scan.shown, std::vector<uint32_t>{3});
    EXPECT_TRUE(scan.tree.isExpanded(scan.Item(3)));
    EXPECT_FALSE(scan.tree.isExpanded(scan.Item(6)));  // its sub-folders close

    EXPECT_TRUE(scan.tree.GoUp());
    EXPECT_EQ(scan.tree.SelectedFolderId(), 0u);
    EXPECT_EQ(scan.app.m_bCanGoUp, 0);
    EXPECT_FALSE(scan.tree.GoUp());

    EXPECT_TRUE(scan.tree.OpenChildFolder(12));
    EXPECT_EQ(scan.app.m_bCanGoUp, 1);  // Go Up still works from a folder named "Root"
}

// A point on `part` of the item, found by walking across its row.
QPoint PointOn(const QAbstractItemView& view, const QModelIndex& index, views::ItemPart part) {
    const QRect rect = view.visualRect(index);
    for (int x = rect.left(); x <= rect.right(); ++x) {
        const QPoint point(x, rect.center().y());
        if (views::HitTestItem(view, index, point) == part) return point;
    }
    ADD_FAILURE() << "no such part";
    return rect.center();
}

TEST(FolderTree, ClicksOnLabelBoxAndEmptySpace) {
    TreeScan scan;
    AddSampleFolders(scan);
    scan.tree.resize(300, 400);
    scan.tree.show();
    scan.tree.CollapseTopFolders();
    scan.tree.ShowRoot(true);
    scan.shown.clear();
    QSignalSpy marks(&scan.tree, &CLeftView::markBoxClicked);
    QWidget* viewport = scan.tree.viewport();

    // A label click lists the folder once and moves the selection.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, PointOn(scan.tree, scan.Item(2), views::ItemPart::Label));
    EXPECT_EQ(scan.shown, std::vector<uint32_t>{2});
    EXPECT_EQ(scan.tree.SelectedFolderId(), 2u);
    EXPECT_EQ(scan.app.m_bFocusInTree, 1u);

    // A check-box click does not select.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, PointOn(scan.tree, scan.Item(5), views::ItemPart::MarkBox));
    ASSERT_EQ(marks.count(), 1);
    EXPECT_EQ(marks[0][0].toUInt(), 5u);
    EXPECT_EQ(scan.tree.SelectedFolderId(), 2u);

    // Clicking the selected item's label lists it again; an open folder's
    // sub-folders close while it stays open.
    scan.tree.expand(scan.Item(3));
    scan.shown.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, PointOn(scan.tree, scan.Item(0), views::ItemPart::Icon));
    EXPECT_EQ(scan.shown, std::vector<uint32_t>{0});
    EXPECT_FALSE(scan.tree.isExpanded(scan.Item(3)));
    EXPECT_TRUE(scan.tree.isExpanded(scan.Item(0)));

    // Below every item nothing happens.
    scan.shown.clear();
    scan.app.m_bFocusInTree = 0;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
    EXPECT_TRUE(scan.shown.empty());
    EXPECT_EQ(scan.app.m_bFocusInTree, 0u);
    EXPECT_EQ(scan.tree.SelectedFolderId(), 0u);
}

}  // namespace
}  // namespace tamsire
