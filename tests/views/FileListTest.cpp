/*
 * Checks the CBrevanoTamsireView file list: which rows a folder shows and what its cells say, and
 * how dates are formatted per file system with a time zone east of UTC. It also covers row
 * highlighting, opening folders by double-click and by Enter with and without a busy flag, and
 * icon modes that share rows and selection. ListScan builds an AppState, an EntryList with a root
 * and the view over a fake scanner. OpenScan adds fixed rows, shows the widget so that geometry
 * and input events work, and records childFolderOpenRequested with a signal spy.
 */
#include <gtest/gtest.h>

#include <QListView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <ctime>

#include "ViewFixtures.h"
#include "scan/TextUtil.h"
#include "views/BrowsingViews.h"
#include "views/CBrevanoTamsireView.h"
#include "views/CLeftView.h"
#include "views/FileListModel.h"

namespace tamsire {
namespace {

using test::FakeScanner;
using test::File;
using test::Folder;
using views::FileListModel;

// Packs a DOS date. For example, 2004-02-29 gives (24 << 9) | (2 << 5) | 29 = 12381.
uint16_t DosDate(int y, int m, int d) { return uint16_t(((y - 1980) << 9) | (m << 5) | d); }

std::string Cell(FileListModel& model, int row, int column) { return ToUtf8(model.CellText(row, column)); }

std::vector<uint32_t> RowIds(FileListModel& model) {
    std::vector<uint32_t> ids;
    for (int row = 0; row < model.rowCount(); ++row) ids.push_back(model.IdAt(row));
    return ids;
}

// The view is built from app and entries, so those two must stay declared before it.
struct ListScan {
    AppState app;
    EntryList entries;
    CBrevanoTamsireView list{app, entries};
    FileListModel& model = list.Model();

    explicit ListScan(FileSystemKind kind = FileSystemKind::Fat, bool keepsAccessDate = false) {
        app.scanner = std::make_unique<FakeScanner>(kind, keepsAccessDate);
        entries.CreateRoot(kind == FileSystemKind::Ntfs ? kNtfsRootId : kFatRootId);
    }
};

// Only children of parent 0 appear, in the order they were added. The file with id 6 belongs to
// folder 3 and is not listed.
TEST(FileList, ListsFolderInEntryListOrder) {
    ListScan scan;
    EntryRecord file = File(2, 0, 5);
    file.firstCluster = 33;
    file.accessed = {0, DosDate(2020, 5, 7)};
    EntryRecord folder = Folder(3, 0);
    folder.size = 4096;  // a folder always shows size 0
    folder.markState = kMarked;
    scan.entries.Add(file, u"b.txt");
    scan.entries.Add(folder, u"A");
    scan.entries.Add(File(4, 0, 1, true), u"c");
    scan.entries.Add(File(6, 3, 9), u"inside A");
    scan.entries.Add(Folder(5, 0, true), u"D");
    // The grid is off before any folder is shown. ShowFolder turns it on, even for an empty
    // folder, and ClearList turns it off again.
    EXPECT_FALSE(scan.list.DetailsView()->showGrid());

    scan.list.ShowFolder(0);
    EXPECT_EQ(RowIds(scan.model), (std::vector<uint32_t>{2, 3, 4, 5}));
    EXPECT_TRUE(scan.list.DetailsView()->showGrid());
    const char* types[] = {"Files", "Folder", "Deleted File", "Deleted Folder"};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Cell(scan.model, row, views::kColumnType), types[row]);
    EXPECT_EQ(Cell(scan.model, 0, views::kColumnName), "b.txt");
    EXPECT_EQ(Cell(scan.model, 0, views::kColumnSize), "5");
    EXPECT_EQ(Cell(scan.model, 1, views::kColumnSize), "0");
    // On FAT the id column shows the first cluster, right-aligned to seven characters.
    EXPECT_EQ(Cell(scan.model, 0, views::kColumnFileId), "     33");
    // The check state follows markState: kMarked shows as checked.
    EXPECT_EQ(scan.model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(scan.model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // FAT12/16 keep no access date: the column shows dashes on every row.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Cell(scan.model, row, views::kColumnAccessed), "--------");

    scan.list.ShowFolder(3);
    EXPECT_EQ(RowIds(scan.model), std::vector<uint32_t>{6});
    scan.list.ShowFolder(5);  // an empty folder: no rows, grid lines on
    EXPECT_EQ(scan.model.rowCount(), 0);
    EXPECT_TRUE(scan.list.DetailsView()->showGrid());

    scan.app.m_bScanPresent = 1;
    scan.list.ShowFolder(0);
    scan.list.ClearList();
    EXPECT_EQ(scan.model.rowCount(), 0);
    EXPECT_FALSE(scan.list.DetailsView()->showGrid());
    // ClearList also resets m_bScanPresent to 0.
    EXPECT_EQ(scan.app.m_bScanPresent, 0);
}

TEST(FileList, DateColumnsFollowTheScansFileSystem) {
    // Times of dir1/dir2/frag3.dat in the DFTT NTFS image, all on
    // 2004-02-29 a little after 20:00 UTC: already 1 March east of UTC+4,
    // so the dates only come out right when shown in UTC.
    const char* oldTz = std::getenv("TZ");
    // The value is copied because setenv may overwrite the string getenv returned.
    const std::string savedTz = oldTz ? oldTz : "";
    // Tokyo is nine hours ahead of UTC, so any conversion to local time would move these dates to
    // the next day.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();

    struct Case {
        FileSystemKind kind;
        bool keepsAccessDate;
        EntryRecord record;
        const char* modified;
        const char* created;
        const char* accessed;
        const char* fileId;
    };
    EntryRecord fat = File(7, 0, 1);
    fat.firstCluster = 1234;
    fat.modified = {0, DosDate(2004, 2, 29)};           // time word 0
    // Hour 13, minute 5 and a seconds field of 1 show as 13:05:02, so the seconds field counts
    // two-second steps.
    fat.created = {(13 << 11) | (5 << 5) | 1, DosDate(2004, 0, 29)};  // month 0 shows 12
    fat.accessed = {0, DosDate(2004, 3, 1)};
    EntryRecord ntfs = File(35, kNtfsRootId, 2027);
    ntfs.modified = TimeStamp::FromFileTime(127225586293401680ULL);
    ntfs.created = TimeStamp::FromFileTime(127225586040838512ULL);
    ntfs.accessed = {};  // a zero time
    // FAT cells show the time with the date, and the accessed column shows only a date, and only
    // when the file system keeps it. NTFS shows dates only, and a zero time shows as dashes. The
    // id column shows the first cluster 1234 on FAT and the record id 35 on NTFS.
    const Case cases[] = {
        {FileSystemKind::Fat, false, fat, "29-02-2004 00:00:00", "29-12-2004 13:05:02", "--------", "   1234"},
        {FileSystemKind::Fat, true, fat, "29-02-2004 00:00:00", "29-12-2004 13:05:02", "01-03-2004", "   1234"},
        {FileSystemKind::Ntfs, true, ntfs, "29-02-2004", "29-02-2004", "--------", "     35"},
    };
    for (const Case& c : cases) {
        ListScan scan(c.kind, c.keepsAccessDate);
        scan.entries.Add(c.record, u"frag3.dat");
        scan.list.ShowFolder(scan.entries.RootId());
        ASSERT_EQ(scan.model.rowCount(), 1);
        EXPECT_EQ(Cell(scan.model, 0, views::kColumnModified), c.modified);
        EXPECT_EQ(Cell(scan.model, 0, views::kColumnCreated), c.created);
        EXPECT_EQ(Cell(scan.model, 0, views::kColumnAccessed), c.accessed);
        EXPECT_EQ(Cell(scan.model, 0, views::kColumnFileId), c.fileId);
    }

    // The old zone is restored and tzset is called again so that later tests see the original
    // zone.
    if (oldTz) setenv("TZ", savedTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(FileList, HighlightEntryMarksRowWithoutSelectingIt) {
    ListScan scan;
    // Ids 2 to 199 give 198 rows, so id 150 lands on row 148.
    for (uint32_t id = 2; id < 200; ++id) scan.entries.Add(File(id, 0), u"f" + std::u16string(1, u'a' + id % 26));
    scan.list.resize(400, 200);
    scan.list.show();
    scan.list.ShowFolder(0);
    scan.list.HighlightEntry(150);
    EXPECT_EQ(scan.model.HotRow(), 148);
    EXPECT_TRUE(scan.list.DetailsView()->selectionModel()->selectedRows().isEmpty());
    // The highlighted row must have been scrolled into the visible part of the viewport.
    const QRect shown = scan.list.DetailsView()->visualRect(scan.model.index(148, 0));
    EXPECT_TRUE(scan.list.DetailsView()->viewport()->rect().intersects(shown));
    scan.list.HighlightEntry(9999);  // no such row: nothing changes
    EXPECT_EQ(scan.model.HotRow(), 148);
    scan.list.ShowFolder(0);  // a refill drops it
    EXPECT_EQ(scan.model.HotRow(), -1);
}

// Rows: 0 existing folder A (id 3), 1 deleted folder D (id 5), 2 a file (id 2).
struct OpenScan : ListScan {
    // The spy collects every open request. Opened() drains it.
    QSignalSpy opened{&list, &CBrevanoTamsireView::childFolderOpenRequested};
    OpenScan() {
        entries.Add(Folder(3, 0), u"A");
        entries.Add(Folder(5, 0, true), u"D");
        entries.Add(File(2, 0), u"x.txt");
        entries.Add(File(6, 5), u"inside D");
        list.resize(600, 300);
        list.show();
        list.ShowFolder(0);
    }
    // Clicks land in the middle of the Type cell of the given row.
    QPoint CellCentre(int row) { return list.DetailsView()->visualRect(model.index(row, views::kColumnType)).center(); }
    void SelectRow(int row) {
        list.DetailsView()->selectionModel()->setCurrentIndex(
            model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    std::vector<uint32_t> Opened() {
        std::vector<uint32_t> ids;
        // The first signal argument is the folder id. Clearing the spy means the next call sees
        // only newer requests.
        for (const auto& args : opened) ids.push_back(args[0].toUInt());
        opened.clear();
        return ids;
    }
};

// A double-click on the deleted folder D or on the file emits nothing. Only the existing folder A
// opens.
TEST(FileList, DoubleClickOpensOnlyExistingFolders) {
    OpenScan scan;
    QWidget* viewport = scan.list.DetailsView()->viewport();
    // As a system delivers it: a click, then the double-click.
    const auto doubleClick = [&](int row) {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, scan.CellCentre(row));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, scan.CellCentre(row));
    };
    doubleClick(1);
    doubleClick(2);
    EXPECT_TRUE(scan.Opened().empty());
    doubleClick(0);
    EXPECT_EQ(scan.Opened(), std::vector<uint32_t>{3});
}

// Enter, whether Return or keypad Enter, opens a deleted folder as well, but never a file. While
// m_bBusy is set, the deleted folder no longer opens and the existing folder still does.
TEST(FileList, EnterOpensDeletedFoldersUnlessBusy) {
    OpenScan scan;
    QTableView* view = scan.list.DetailsView();
    scan.SelectRow(1);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(scan.Opened(), std::vector<uint32_t>{5});
    scan.SelectRow(2);
    QTest::keyClick(view, Qt::Key_Enter);
    EXPECT_TRUE(scan.Opened().empty());

    scan.app.m_bBusy = 1;
    scan.SelectRow(1);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(scan.Opened().empty());
    scan.SelectRow(0);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(scan.Opened(), std::vector<uint32_t>{3});
}

TEST(FileList, EnterOnDeletedFolderOpensItInTheTree) {
    OpenScan scan;
    CLeftView tree(scan.app, scan.entries);
    tree.OnRootCreated();
    // The tree is fed the root and then each added entry, so it knows every folder before the
    // views are connected.
    for (size_t index = 1; index < scan.entries.Size(); ++index) tree.OnEntryAdded(index);
    ConnectBrowsingViews(tree, scan.list);
    ConnectBrowsingViews(tree, scan.list);  // connecting twice changes nothing
    QSignalSpy selected(&tree, &CLeftView::folderSelected);
    tree.ShowRoot(true);
    // ShowRoot selects the root and emits folderSelected once.
    ASSERT_EQ(selected.count(), 1);

    // Enter on the deleted folder D selects it in the tree. The tree emits folderSelected again,
    // and the list refills with D's only child, id 6.
    scan.SelectRow(1);
    QTest::keyClick(scan.list.DetailsView(), Qt::Key_Return);
    EXPECT_EQ(tree.SelectedFolderId(), 5u);
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(RowIds(scan.model), std::vector<uint32_t>{6});
}

TEST(FileList, ViewModesShareRowsAndSelection) {
    OpenScan scan;
    scan.SelectRow(2);
    // All three icon modes use the single icon view. The selection on row 2 carries across every
    // switch.
    for (ListViewMode mode : {ListViewMode::LargeIcons, ListViewMode::SmallIcons, ListViewMode::List}) {
        scan.list.SetViewMode(mode);
        EXPECT_EQ(scan.list.ViewMode(), mode);
        EXPECT_EQ(scan.list.ActiveView(), scan.list.IconView());
        EXPECT_TRUE(scan.list.IconView()->isVisible());
        EXPECT_EQ(scan.list.SelectedRow(), 2);
        EXPECT_TRUE(scan.list.IconView()->visualRect(scan.model.index(2, 0)).isValid());
    }
    // Enter works in every mode.
    scan.SelectRow(1);
    QTest::keyClick(scan.list.IconView(), Qt::Key_Return);
    EXPECT_EQ(scan.Opened(), std::vector<uint32_t>{5});
    // Details mode switches back to the table view and makes it visible.
    scan.list.SetViewMode(ListViewMode::Details);
    EXPECT_EQ(scan.list.ActiveView(), scan.list.DetailsView());
    EXPECT_TRUE(scan.list.DetailsView()->isVisible());
}

}  // namespace
}  // namespace tamsire
