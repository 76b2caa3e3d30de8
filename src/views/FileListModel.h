#pragma once
// The rows of the file list: the entries directly inside one folder, in
// entry-list order until sorted. A row is an index into the entry list; the
// texts are made from the record when they are shown, never copied.

#include <QAbstractTableModel>
#include <cstdint>
#include <string>
#include <vector>

#include "scan/EntryFormat.h"
#include "scan/EntryList.h"

namespace tamsire::views {

class CIconCache;

enum FileListColumn : int {
    kColumnName = 0,
    kColumnType,
    kColumnSize,
    kColumnModified,
    kColumnCreated,
    kColumnAccessed,
    kColumnFileId,
    kColumnCondition,  // deleted files only: how much of the data is still there
    kColumnCount
};

// Item data of every row and tree item: the record's id.
inline constexpr int kEntryIdRole = Qt::UserRole + 1;

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FileListModel(const EntryList& entries, CIconCache& icons, QObject* parent = nullptr);

    // Lists the entries whose parent id is `folderId`, in entry-list order.
    void Fill(uint32_t folderId, DateStyle style);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text a cell shows.
    std::u16string CellText(int row, int column) const;
    // The record behind a row (rows outside the list give npos).
    size_t RecordAt(int row) const;
    uint32_t IdAt(int row) const;
    // First row whose record has `id`, or -1.
    int RowOfId(uint32_t id) const;

    // The three sorts over rows first..last (last = -1: the last row).
    void SortByText(int column, bool ascending, int first = 0, int last = -1);
    void SortByNumber(int column, bool ascending, int first = 0, int last = -1);
    void SortByDate(int column, bool ascending, int first = 0, int last = -1);
    // Good first (ascending), then partly overwritten, overwritten, unknown,
    // and last the entries that have no condition.
    void SortByCondition(int column, bool ascending, int first = 0, int last = -1);

    // The row drawn highlighted without being selected (-1: none).
    void SetHotRow(int row);
    int HotRow() const { return hotRow_; }

    // Tells the views that the column titles changed (a language switch).
    void RelabelColumns();

private:
    struct Row {
        size_t record;
        int icon;
    };
    // Applies a sort's row order (order[k] = old row now at k), keeping the
    // views' selection on the same entries.
    void ApplyOrder(int first, const std::vector<int>& order);
    // Rows first..last of a sort of `column` (last = -1: the last row); false
    // when there is nothing to sort.
    bool SortRange(int column, int& first, int& last) const;
    // Sorts the rows from `first` on by `keys` (one per row, in row order).
    template <class Key, class Less, class Differ>
    void SortRows(int first, std::vector<Key> keys, bool ascending, Less less, Differ differ);
    // The rows first..last as offsets from `first`, in the order of their
    // records in the entry list when they are a large share of it (row
    // order otherwise). Once sorted, a large folder's rows reach their
    // records at random, a cache miss each; making the keys of dates and
    // numbers in list order takes a fifth off a sort by date.
    std::vector<uint32_t> RecordOrder(int first, int last) const;
    // makeKey(row, record) for rows first..last.
    template <class MakeKey>
    std::vector<int64_t> NumberKeys(int first, int last, MakeKey makeKey) const;

    const EntryList& entries_;
    CIconCache& icons_;
    std::vector<Row> rows_;
    DateStyle style_ = DateStyle::Fat;
    int hotRow_ = -1;
};

}  // namespace tamsire::views
