#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <random>

#include "ViewFixtures.h"
#include "scan/TextUtil.h"
#include "views/CBrevanoTamsireView.h"
#include "views/FileListModel.h"
#include "views/RowQuickSort.h"
#include "views/SortKeys.h"

namespace tamsire {
namespace {

using test::File;
using test::Folder;
using views::FileListModel;

TEST(RowQuickSort, SortsBothWaysAndNeverSwapsEqualKeys) {
    std::mt19937 random(7);
    for (int size : {2, 3, 10, 257, 2000}) {
        for (int spread : {1, 3, 1000}) {
            for (bool ascending : {true, false}) {
                std::vector<int> keys(size);
                for (int& key : keys) key = static_cast<int>(random() % spread);
                int equalSwaps = 0;
                views::RowQuickSort(
                    keys, 0, size - 1, ascending, [](int a, int b) { return a < b; },
                    [](int a, int b) { return a != b; },
                    [&](int a, int b) {
                        equalSwaps += keys[a] == keys[b];
                        std::swap(keys[a], keys[b]);
                    });
                EXPECT_EQ(equalSwaps, 0);
                if (ascending) EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << size << " " << spread;
                else EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend())) << size << " " << spread;
            }
        }
    }
}

TEST(RowQuickSort, TouchesOnlyTheGivenRows) {
    std::vector<int> keys{9, 8, 7, 6, 5, 4};
    views::RowQuickSort(
        keys, 1, 4, true, [](int a, int b) { return a < b; }, [](int a, int b) { return a != b; },
        [&](int a, int b) { std::swap(keys[a], keys[b]); });
    EXPECT_EQ(keys, (std::vector<int>{9, 5, 6, 7, 8, 4}));
}

TEST(SortKeys, LaterDatesGiveLargerKeys) {
    const char* ascending[] = {"--------",           "31-12-1999",          "01-01-2000 00:00:00",
                               "01-01-2000 00:00:02", "31-01-2000 23:59:58", "01-02-2000 00:00:00",
                               "29-02-2004",          "01-03-2004 00:00:00", "01-12-2107 00:00:00"};
    for (size_t k = 1; k < std::size(ascending); ++k)
        EXPECT_LT(views::DateSortKey(ascending[k - 1]), views::DateSortKey(ascending[k])) << ascending[k];
    EXPECT_EQ(views::DateSortKey("--------"), 0);
}

struct SortScan {
    AppState app;
    EntryList entries;
    CBrevanoTamsireView list{app, entries};
    FileListModel& model = list.Model();
    QHeaderView* header = list.DetailsView()->horizontalHeader();

    SortScan() {
        app.scanner = std::make_unique<test::FakeScanner>(FileSystemKind::Fat, true);
        entries.CreateRoot(kFatRootId);
        app.m_bScanPresent = 1;
    }
    void AddFile(uint32_t id, const std::u16string& name, uint64_t size, uint16_t date = 0) {
        EntryRecord file = File(id, 0, size);
        file.modified = {0, date};
        entries.Add(file, name);
    }
    std::string Column(int column) {
        std::string text;
        for (int row = 0; row < model.rowCount(); ++row)
            text += (row ? "," : "") + ToUtf8(model.CellText(row, column));
        return text;
    }
};

TEST(FileListSort, HeaderClicksReverseTheDirectionEveryTime) {
    SortScan scan;
    scan.AddFile(2, u"b", 30);
    scan.AddFile(3, u"C", 10);
    scan.AddFile(4, u"a", 20);
    scan.entries.Add(Folder(5, 0), u"A");
    scan.list.ShowFolder(0);
    EXPECT_FALSE(scan.header->isSortIndicatorShown());

    scan.list.OnHeaderClicked(views::kColumnSize);
    EXPECT_EQ(scan.Column(views::kColumnSize), "0,10,20,30");  // a folder sorts as 0
    EXPECT_TRUE(scan.header->isSortIndicatorShown());
    EXPECT_EQ(scan.header->sortIndicatorSection(), views::kColumnSize);
    EXPECT_EQ(scan.header->sortIndicatorOrder(), Qt::AscendingOrder);

    scan.list.OnHeaderClicked(views::kColumnSize);
    EXPECT_EQ(scan.Column(views::kColumnSize), "30,20,10,0");
    EXPECT_EQ(scan.header->sortIndicatorOrder(), Qt::DescendingOrder);

    scan.list.OnHeaderClicked(views::kColumnSize);
    scan.list.OnHeaderClicked(views::kColumnName);  // right after an ascending Size sort
    const std::string names = scan.Column(views::kColumnName);  // case ignored: C, b, then A and a
    EXPECT_TRUE(names == "C,b,a,A" || names == "C,b,A,a") << names;
    EXPECT_EQ(scan.header->sortIndicatorSection(), views::kColumnName);
    EXPECT_EQ(scan.app.sortColumn, views::kColumnName);
    EXPECT_EQ(scan.app.sortedByCommand, 1);

    // A new folder starts ascending again; the arrow stays where it was.
    scan.list.ShowFolder(0);
    scan.list.OnHeaderClicked(views::kColumnSize);
    EXPECT_EQ(scan.Column(views::kColumnSize), "0,10,20,30");
}

TEST(FileListSort, ArrangeCommandsAndSortsByNumberAndDate) {
    SortScan scan;
    const auto date = [](int y, int m, int d) { return uint16_t(((y - 1980) << 9) | (m << 5) | d); };
    scan.AddFile(2, u"big", 3'000'000'000ULL, date(2000, 2, 1));
    scan.AddFile(3, u"small", 5, date(2000, 1, 31));
    scan.AddFile(4, u"none", 7);  // no date
    scan.AddFile(5, u"huge", 5'000'000'000ULL, date(1999, 12, 31));
    scan.list.ShowFolder(0);

    scan.list.ArrangeBy(views::kColumnSize);
    EXPECT_EQ(scan.Column(views::kColumnName), "small,none,big,huge");
    scan.list.ArrangeBy(views::kColumnModified);  // every Arrange reverses, whatever came before
    EXPECT_EQ(scan.Column(views::kColumnName), "big,small,huge,none");
    scan.list.ArrangeBy(views::kColumnModified);
    EXPECT_EQ(scan.Column(views::kColumnName), "none,huge,small,big");

    // The sorts refuse columns the header lacks and empty ranges.
    const std::string before = scan.Column(views::kColumnName);
    scan.list.SortByText(views::kColumnCount, true);
    scan.list.SortByNumber(views::kColumnSize, true, 2, 2);
    EXPECT_EQ(scan.Column(views::kColumnName), before);
}

TEST(FileListSort, SelectionAndTreeAvailabilityRules) {
    SortScan scan;
    scan.app.m_bScanPresent = 0;
    scan.AddFile(2, u"z", 1);
    scan.AddFile(3, u"y", 2);
    scan.AddFile(4, u"x", 3);
    scan.list.ShowFolder(0);
    QItemSelectionModel* selection = scan.list.DetailsView()->selectionModel();
    selection->setCurrentIndex(scan.model.index(0, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    scan.list.OnHeaderClicked(views::kColumnName);
    EXPECT_EQ(scan.Column(views::kColumnName), "x,y,z");
    EXPECT_FALSE(scan.header->isSortIndicatorShown());  // no tree, no arrow
    // The selected entry stays selected where it went.
    EXPECT_EQ(scan.list.SelectedRow(), 2);
    EXPECT_EQ(scan.model.IdAt(selection->currentIndex().row()), 2u);
}

// The Condition column: words of the current language, the green of Good
// files, the condition in every cell's tool tip, and a sort that puts Good
// files first.
TEST(FileListSort, ConditionColumnShowsAndSortsConditions) {
    SortScan scan;
    const FileCondition conditions[] = {FileCondition::Overwritten, FileCondition::None, FileCondition::Good,
                                        FileCondition::Unknown, FileCondition::Partial};
    uint32_t id = 2;
    for (FileCondition c : conditions) {
        EntryRecord file = File(id, 0, 100, c != FileCondition::None);
        file.condition = c;
        scan.entries.Add(file, u"f" + FromUtf8(std::to_string(id++)));
    }
    scan.list.ShowFolder(0);
    EXPECT_EQ(scan.Column(views::kColumnCondition), "Overwritten,,Good,Unknown,Partly overwritten");
    const QModelIndex good = scan.model.index(2, views::kColumnCondition);
    EXPECT_NE(scan.model.data(good, Qt::ForegroundRole), scan.model.data(scan.model.index(0, views::kColumnCondition),
                                                                          Qt::ForegroundRole));
    EXPECT_FALSE(scan.model.data(good, Qt::DecorationRole).isNull());
    EXPECT_EQ(scan.model.data(scan.model.index(2, views::kColumnName), Qt::ToolTipRole).toString(),
              QString("f4\nCondition: Good"));
    EXPECT_EQ(scan.model.data(scan.model.index(1, views::kColumnName), Qt::ToolTipRole).toString(), QString("f3"));

    scan.list.OnHeaderClicked(views::kColumnCondition);
    EXPECT_EQ(scan.Column(views::kColumnCondition), "Good,Partly overwritten,Overwritten,Unknown,");
    scan.list.OnHeaderClicked(views::kColumnCondition);
    EXPECT_EQ(scan.Column(views::kColumnCondition), ",Unknown,Overwritten,Partly overwritten,Good");
}

}  // namespace
}  // namespace tamsire
