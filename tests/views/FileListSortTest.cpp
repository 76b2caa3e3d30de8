/*
 * Checks the file list's sorting, from the quicksort helper up to header clicks and Arrange
 * commands on a CBrevanoTamsireView. The quicksort takes less, differ and swap callbacks from the
 * caller, so a test can count swaps or move a parallel order array along with the keys. A
 * reference order is rebuilt from each cell's displayed text, sorted with the same quicksort. It
 * is then compared with what the view's key-based sorts give on thousands of awkward names, sizes
 * and dates, for both FAT and NTFS scans. The case folding behind text keys is checked against
 * QString::toCaseFolded.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <numeric>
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

// The fixed seed makes every run repeatable. A spread of 1 makes all keys 0 and a spread of 3
// gives long runs of equal keys. The swap callback counts any exchange of two equal values, and
// the test demands there are none.
TEST(RowQuickSort, SortsBothWaysAndNeverSwapsEqualKeys) {
    std::mt19937 random(7);
    for (int size : {2, 3, 10, 257, 2000}) {
        for (int spread : {1, 3, 1000}) {
            for (bool ascending : {true, false}) {
                std::vector<int> keys(size);
                for (int& key : keys) key = static_cast<int>(random() % spread);
                int equalSwaps = 0;
                // The bounds are inclusive, since the last row passed is size - 1. Swap receives
                // indices into the whole vector.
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

// Rows 1 to 4 hold 8, 7, 6, 5 and come out as 5, 6, 7, 8. The 9 at row 0 and the 4 at row 5 stay
// put, which shows the last bound is inclusive and nothing outside the range is touched.
TEST(RowQuickSort, TouchesOnlyTheGivenRows) {
    std::vector<int> keys{9, 8, 7, 6, 5, 4};
    views::RowQuickSort(
        keys, 1, 4, true, [](int a, int b) { return a < b; }, [](int a, int b) { return a != b; },
        [&](int a, int b) { std::swap(keys[a], keys[b]); });
    EXPECT_EQ(keys, (std::vector<int>{9, 5, 6, 7, 8, 4}));
}

TEST(SortKeys, LaterDatesGiveLargerKeys) {
    // Each string must key strictly above the one before it. The list mixes date-only and
    // date-with-time forms, crosses month and year ends, and passes through the leap day. The
    // dashes shown for a missing date come first.
    const char* ascending[] = {"--------",           "31-12-1999",          "01-01-2000 00:00:00",
                               "01-01-2000 00:00:02", "31-01-2000 23:59:58", "01-02-2000 00:00:00",
                               "29-02-2004",          "01-03-2004 00:00:00", "01-12-2107 00:00:00"};
    for (size_t k = 1; k < std::size(ascending); ++k)
        EXPECT_LT(views::DateSortKey(ascending[k - 1]), views::DateSortKey(ascending[k])) << ascending[k];
    EXPECT_EQ(views::DateSortKey("--------"), 0);
}

// The member order matters: list is built from app and entries, which are declared above it, and
// model and header are taken from list. Moving a declaration would use an object before it is
// constructed.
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
    // The date becomes the second half of modified, and the first half, a time word, is 0.
    void AddFile(uint32_t id, const std::u16string& name, uint64_t size, uint16_t date = 0) {
        EntryRecord file = File(id, 0, size);
        file.modified = {0, date};
        entries.Add(file, name);
    }
    // Joins one column's cell texts over all rows with commas, for example "0,10,20,30".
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

    // The first click on a column sorts ascending and shows the arrow on that section.
    scan.list.OnHeaderClicked(views::kColumnSize);
    EXPECT_EQ(scan.Column(views::kColumnSize), "0,10,20,30");  // a folder sorts as 0
    EXPECT_TRUE(scan.header->isSortIndicatorShown());
    EXPECT_EQ(scan.header->sortIndicatorSection(), views::kColumnSize);
    EXPECT_EQ(scan.header->sortIndicatorOrder(), Qt::AscendingOrder);

    scan.list.OnHeaderClicked(views::kColumnSize);
    EXPECT_EQ(scan.Column(views::kColumnSize), "30,20,10,0");
    EXPECT_EQ(scan.header->sortIndicatorOrder(), Qt::DescendingOrder);

    // This third Size click brings the sort back to ascending, so the Name click right after it
    // reverses to descending. That is why C and b come before the a/A pair.
    scan.list.OnHeaderClicked(views::kColumnSize);
    scan.list.OnHeaderClicked(views::kColumnName);  // right after an ascending Size sort
    const std::string names = scan.Column(views::kColumnName);  // case ignored: C, b, then A and a
    // The names a and A fold to the same key, so either order between them is accepted.
    EXPECT_TRUE(names == "C,b,a,A" || names == "C,b,A,a") << names;
    EXPECT_EQ(scan.header->sortIndicatorSection(), views::kColumnName);
    // The sorted column and the fact that a command sorted the list are both recorded in AppState.
    EXPECT_EQ(scan.app.sortColumn, views::kColumnName);
    EXPECT_EQ(scan.app.sortedByCommand, 1);

    // A new folder starts ascending again; the arrow stays where it was.
    scan.list.ShowFolder(0);
    scan.list.OnHeaderClicked(views::kColumnSize);
    EXPECT_EQ(scan.Column(views::kColumnSize), "0,10,20,30");
}

TEST(FileListSort, ArrangeCommandsAndSortsByNumberAndDate) {
    SortScan scan;
    // Packs the year minus 1980 from bit 9 up, the month in bits 5 to 8 and the day in bits 0 to
    // 4.
    const auto date = [](int y, int m, int d) { return uint16_t(((y - 1980) << 9) | (m << 5) | d); };
    scan.AddFile(2, u"big", 3'000'000'000ULL, date(2000, 2, 1));
    scan.AddFile(3, u"small", 5, date(2000, 1, 31));
    scan.AddFile(4, u"none", 7);  // no date
    scan.AddFile(5, u"huge", 5'000'000'000ULL, date(1999, 12, 31));
    scan.list.ShowFolder(0);

    // The sizes ascend as 5, 7, 3e9 and 5e9, so sizes beyond 32 bits must compare by their full
    // value.
    scan.list.ArrangeBy(views::kColumnSize);
    EXPECT_EQ(scan.Column(views::kColumnName), "small,none,big,huge");
    // Coming after the ascending Size sort, this sorts descending by date: 2000-02-01, 2000-01-31,
    // 1999-12-31, then the undated file, whose key is 0.
    scan.list.ArrangeBy(views::kColumnModified);  // every Arrange reverses, whatever came before
    EXPECT_EQ(scan.Column(views::kColumnName), "big,small,huge,none");
    scan.list.ArrangeBy(views::kColumnModified);
    EXPECT_EQ(scan.Column(views::kColumnName), "none,huge,small,big");

    // The sorts refuse columns the header lacks and empty ranges.
    const std::string before = scan.Column(views::kColumnName);
    scan.list.SortByText(views::kColumnCount, true);
    // After both calls the name column must read exactly as it did before them.
    scan.list.SortByNumber(views::kColumnSize, true, 2, 2);
    EXPECT_EQ(scan.Column(views::kColumnName), before);
}

TEST(FileListSort, SelectionAndTreeAvailabilityRules) {
    SortScan scan;
    // With no scan present, no tree exists, which matters for the arrow check below.
    scan.app.m_bScanPresent = 0;
    scan.AddFile(2, u"z", 1);
    scan.AddFile(3, u"y", 2);
    scan.AddFile(4, u"x", 3);
    scan.list.ShowFolder(0);
    QItemSelectionModel* selection = scan.list.DetailsView()->selectionModel();
    // Row 0 is z, whose id is 2. After the ascending name sort z sits at row 2.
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
    // Ids run from 2 to 6 and names from f2 to f6. Every condition except None goes on a file made
    // with File's fourth argument true, the form that shows as "Deleted File" in the list tests.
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
    // The condition None shows an empty cell.
    EXPECT_EQ(scan.Column(views::kColumnCondition), "Overwritten,,Good,Unknown,Partly overwritten");
    const QModelIndex good = scan.model.index(2, views::kColumnCondition);
    // The Good cell's colour differs from the Overwritten cell's, and the Good cell carries an
    // icon.
    EXPECT_NE(scan.model.data(good, Qt::ForegroundRole), scan.model.data(scan.model.index(0, views::kColumnCondition),
                                                                          Qt::ForegroundRole));
    EXPECT_FALSE(scan.model.data(good, Qt::DecorationRole).isNull());
    // Row 2 (f4, Good) has a tool tip of the name plus a condition line. Row 1 (f3, None) has only
    // the name.
    EXPECT_EQ(scan.model.data(scan.model.index(2, views::kColumnName), Qt::ToolTipRole).toString(),
              QString("f4\nCondition: Good"));
    EXPECT_EQ(scan.model.data(scan.model.index(1, views::kColumnName), Qt::ToolTipRole).toString(), QString("f3"));

    // Ascending puts Good first, then Partly overwritten, Overwritten, Unknown, and the empty None
    // last. The second click gives the exact reverse.
    scan.list.OnHeaderClicked(views::kColumnCondition);
    EXPECT_EQ(scan.Column(views::kColumnCondition), "Good,Partly overwritten,Overwritten,Unknown,");
    scan.list.OnHeaderClicked(views::kColumnCondition);
    EXPECT_EQ(scan.Column(views::kColumnCondition), ",Unknown,Overwritten,Partly overwritten,Good");
}

// The order the list had when the keys were read back from the cells'
// texts (folded QStrings for text, numbers parsed from the printed digits):
// the same quicksort over keys made the slow way. The keys taken from the
// records must give exactly this order, equal keys included.
std::vector<uint32_t> OrderFromCellTexts(FileListModel& model, int column, bool ascending, int first, int last) {
    // The range from first to last is inclusive.
    const int count = last - first + 1;
    std::vector<int> order(count);
    // order[i] is the row whose key sits at position i, starting as first, first + 1, and so on.
    std::iota(order.begin(), order.end(), first);
    // keys is taken by value, so the sort works on a copy. Each swap is mirrored into order, which
    // ends up as the sorted row permutation.
    const auto run = [&](auto keys, auto less, auto differ) {
        views::RowQuickSort(keys, 0, count - 1, ascending, less, differ, [&](int a, int b) {
            std::swap(keys[a], keys[b]);
            std::swap(order[a], order[b]);
        });
    };
    // Skips leading spaces and reads digits up to the first non-digit. For example, "     33"
    // gives 33, and an empty or dashed cell gives 0.
    const auto number = [](const std::u16string& text) {
        size_t k = 0;
        while (k < text.size() && text[k] == u' ') ++k;
        uint64_t value = 0;
        for (; k < text.size() && text[k] >= u'0' && text[k] <= u'9'; ++k) value = value * 10 + (text[k] - u'0');
        return static_cast<int64_t>(value);
    };
    // Keys compare by the folded text but differ by the raw text. So "a" and "A" tie for less but
    // still count as different for the swap rule.
    struct TextKey {
        QString folded, text;
    };
    std::vector<TextKey> texts;
    std::vector<int64_t> numbers;
    for (int row = first; row <= last; ++row) {
        const std::u16string cell = model.CellText(row, column);
        // Name and Type compare as text, Size and FileId as parsed numbers. The date columns go
        // through DateSortKey on the cell narrowed one code unit at a time.
        if (column == views::kColumnName || column == views::kColumnType)
            texts.push_back({QString::fromStdU16String(cell).toCaseFolded(), QString::fromStdU16String(cell)});
        else if (column == views::kColumnSize || column == views::kColumnFileId)
            numbers.push_back(number(cell));
        else
            numbers.push_back(views::DateSortKey(std::string(cell.begin(), cell.end())));
    }
    // Only the text columns fill texts, so an empty texts vector means a numeric or date column.
    if (!texts.empty())
        run(
            texts, [](const TextKey& a, const TextKey& b) { return a.folded < b.folded; },
            [](const TextKey& a, const TextKey& b) { return a.text != b.text; });
    else
        run(numbers, std::less<int64_t>(), std::not_equal_to<int64_t>());
    // Rows before first and after last keep their places, and the sorted range goes between them.
    std::vector<uint32_t> ids;
    for (int row = 0; row < first; ++row) ids.push_back(model.IdAt(row));
    for (int row : order) ids.push_back(model.IdAt(row));
    for (int row = last + 1; row < model.rowCount(); ++row) ids.push_back(model.IdAt(row));
    return ids;
}

std::vector<uint32_t> Ids(const FileListModel& model) {
    std::vector<uint32_t> ids;
    for (int row = 0; row < model.rowCount(); ++row) ids.push_back(model.IdAt(row));
    return ids;
}

// Names where case folding, code-unit order and ties decide: ASCII case and
// punctuation, digits (no numeric order), accents, letters whose folding
// is not one to one (final sigma, long s, Kelvin and Angstrom signs, micro
// sign, dotted I), text outside the BMP, empty names and repeated names.
const std::u16string kTrickyNames[] = {
    u"", u"", u"a", u"A", u"a", u"B", u"b", u"_", u" ", u"~x", u"file10", u"file2", u"File2", u"FILE2",
    u"file02", u"file2.", u"file2.txt", u"FILE2.TXT", u"file2.Txt", u"\u00c4rger", u"\u00e4rger", u"arger",
    u"Zebra", u"\u00e9clair", u"\u00c9clair", u"eclair", u"E\u0301clair", u"\u00df", u"SS", u"ss", u"\u017f",
    u"s", u"\ufb01le", u"file", u"\u03a3", u"\u03c3", u"\u03c2", u"\u0130", u"\u0131", u"i", u"I", u"\u212a",
    u"k", u"K", u"\u00b5", u"\u03bc", u"\u00c5", u"\u212b", u"\u00e5", u"\U0001f600", u"\U0001f600a",
    u"\U00010400", u"\U00010428", u"\u65e5\u672c", u"\uff21", u"\uff41", u"a.b", u"a-b", u"a b", u"[x]",
    u"{x}", u"@", u"\u03a9mega", u"abcd", u"abcD", u"abcde", u"ABCDE", u"abc", u"ab\u0000c", u"ab",
};

// Files and folders, existing and deleted, of the names above and of a few
// thousand random ones from a small alphabet (so that many fold alike or
// are equal), with sizes, dates and clusters that often repeat.
void AddMixedEntries(EntryList& entries, FileSystemKind kind, uint32_t parent) {
    // The fixed seed makes the entries the same on every run.
    std::mt19937 random(11);
    // A small alphabet, including ß and the three forms of sigma, makes random names collide or
    // fold alike often.
    const std::u16string alphabet = u"aAbB\u00e9\u00c912_ \u00df\u03a3\u03c3\u03c2.";
    std::vector<std::u16string> names(std::begin(kTrickyNames), std::end(kTrickyNames));
    // Adds each printable ASCII character followed by x.
    for (char16_t c = 0x21; c < 0x7f; ++c) names.push_back(std::u16string(1, c) + u"x");
    for (int k = 0; k < 12000; ++k) {
        std::u16string name;
        // Names have 0 to 4 characters, so empty names occur as well.
        for (int n = static_cast<int>(random() % 5); n > 0; --n) name += alphabet[random() % alphabet.size()];
        names.push_back(name);
    }
    uint32_t id = 100;
    for (const std::u16string& name : names) {
        // About one entry in five is a folder. The random bit sets the last argument of Folder or
        // File, which stands for deleted in the list tests.
        EntryRecord record = random() % 5 == 0 ? Folder(id, parent, random() % 2) : File(id, parent, 0, random() % 2);
        ++id;
        // The sizes include the largest 64-bit value, 2^63 and values above 32 bits. The random
        // entry is drawn anew for each record.
        const uint64_t sizes[] = {0, 1, 10, 9, 100, random() % 1000, 0xFFFFFFFFFFFFFFFFull, 1ull << 63, 5'000'000'000ull};
        record.size = sizes[random() % std::size(sizes)];
        record.firstCluster = static_cast<uint32_t>(random() % 50);
        if (kind == FileSystemKind::Fat) {
            // Half the dates are 0, meaning no date. The rest have a year offset of 0 to 39, a
            // month of 0 to 13 and a day of 0 to 31, so out-of-range fields appear too.
            const uint32_t day = random() % 2 ? 0 : (((random() % 40) << 9) | ((random() % 14) << 5) | (random() % 32));
            // A non-zero time word is used one time in four.
            record.modified = {static_cast<uint32_t>(random() % 4 ? 0 : random() % 0x10000), day};
        } else {
            // Two thirds of the times are zero. The rest are a fixed base plus 0 to 19 steps of 31
            // days, counted in the 100-nanosecond units of a file time.
            record.modified = TimeStamp::FromFileTime(random() % 3 ? 0 : 116444736000000000ull + (random() % 20) * 10'000'000ull * 86400 * 31);
        }
        // Created and accessed copy modified, so all three date columns are sorted over the same
        // values.
        record.created = record.accessed = record.modified;
        entries.Add(record, name);
    }
}

// Every column's sort, both ways and again from the order the last left,
// gives the order the keys read from the cells' texts gave.
TEST(FileListSort, KeysFromRecordsGiveTheOrderOfKeysFromCellTexts) {
    // Both kinds are covered because the date cells are formatted differently for each.
    for (FileSystemKind kind : {FileSystemKind::Fat, FileSystemKind::Ntfs}) {
        AppState app;
        app.scanner = std::make_unique<test::FakeScanner>(kind, true);
        app.m_bScanPresent = 1;
        EntryList entries;
        const uint32_t root = kind == FileSystemKind::Fat ? kFatRootId : kNtfsRootId;
        entries.CreateRoot(root);
        AddMixedEntries(entries, kind, root);
        CBrevanoTamsireView list(app, entries);
        FileListModel& model = list.Model();
        list.ShowFolder(root);
        ASSERT_GT(model.rowCount(), 12000);  // enough for the keys to be taken in list order
        for (int column : {views::kColumnName, views::kColumnType, views::kColumnSize, views::kColumnModified,
                           views::kColumnCreated, views::kColumnAccessed, views::kColumnFileId}) {
            // Each sort starts from the order the previous one left, and the expected order is
            // recomputed from that same starting order. Ties must therefore break exactly as the
            // reference quicksort breaks them.
            for (bool ascending : {true, false, true}) {
                const std::vector<uint32_t> expected =
                    OrderFromCellTexts(model, column, ascending, 0, model.rowCount() - 1);
                if (column == views::kColumnName || column == views::kColumnType)
                    list.SortByText(column, ascending);
                else if (column == views::kColumnSize || column == views::kColumnFileId)
                    list.SortByNumber(column, ascending);
                else
                    list.SortByDate(column, ascending);
                // ASSERT ends the test at the first mismatch rather than going on to the next
                // column.
                ASSERT_EQ(Ids(model), expected) << "column " << column << (ascending ? " ascending" : " descending");
            }
            // A part of the list: rows outside it stay where they are.
            const std::vector<uint32_t> expected = OrderFromCellTexts(model, column, true, 7, 1500);
            if (column == views::kColumnName || column == views::kColumnType)
                list.SortByText(column, true, 7, 1500);
            else if (column == views::kColumnSize || column == views::kColumnFileId)
                list.SortByNumber(column, true, 7, 1500);
            else
                list.SortByDate(column, true, 7, 1500);
            ASSERT_EQ(Ids(model), expected) << "column " << column << " rows 7..1500";
        }
    }
}

// Adds every ASCII character from 1 to 0x7f to the tricky names. Each one is folded into a fresh
// string and must equal Qt's folding.
TEST(SortKeys, CaseFoldingMatchesQt) {
    std::vector<std::u16string> texts(std::begin(kTrickyNames), std::end(kTrickyNames));
    for (char16_t c = 1; c < 0x80; ++c) texts.push_back(std::u16string(1, c));
    for (const std::u16string& text : texts) {
        std::u16string folded;
        views::AppendCaseFolded(text, folded);
        EXPECT_EQ(QString::fromStdU16String(folded), QString::fromStdU16String(text).toCaseFolded())
            << ToUtf8(text);
    }
}

}  // namespace
}  // namespace tamsire
