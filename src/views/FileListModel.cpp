/*
 * Turns the entries of one folder into the rows of a table model. Fill stores, per row, the
 * entry-list index of a record and its icon; every cell text, colour, icon and check state is
 * worked out from that record each time a view asks. RecordAt is the one path from row to record,
 * so a row whose index lies past the end of a replaced entry list reads as empty. Each sort builds
 * one key per row over a range of rows, sorts the keys together with a row-origin list through
 * RowQuickSort, and hands that list to ApplyOrder. ApplyOrder reorders rows_ and moves the views'
 * persistent indexes and the hot row with their entries.
 */
#include "FileListModel.h"

#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <map>
#include <QGuiApplication>
#include <QPalette>
#include <cstdio>
#include <functional>

#include "CIconCache.h"
#include "RowQuickSort.h"
#include "SortKeys.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"

namespace tamsire::views {

namespace {

// String ids handed to LoadString for the column titles and for the Type column's texts.
enum : uint32_t {
    kIdsName = 61267,
    kIdsSize = 61270,
    kIdsFolder = 61272,
    kIdsFiles = 61273,
    kIdsCreatedDate = 61278,
    kIdsType = 61280,
    kIdsModifiedDate = 61281,
    kIdsAccessedDate = 61282,
    kIdsFileId = 61283,
    kIdsDeletedFolder = 61335,
    kIdsDeletedFile = 61336,
};

// Indexed by column number, so the order follows FileListColumn; headerData reads it only after
// checking that the section is in range.
constexpr uint32_t kColumnTitles[kColumnCount] = {kIdsName,        kIdsType,         kIdsSize,
                                                  kIdsModifiedDate, kIdsCreatedDate, kIdsAccessedDate,
                                                  kIdsFileId,      ids::kConditionColumn};

// Gives 0 for None; CellText treats 0 as an empty cell, and the tooltip asks only for conditions
// other than None.
uint32_t ConditionTextId(FileCondition condition) {
    switch (condition) {
    case FileCondition::Good: return ids::kConditionGood;
    case FileCondition::Partial: return ids::kConditionPartial;
    case FileCondition::Overwritten: return ids::kConditionOverwritten;
    case FileCondition::Unknown: return ids::kConditionUnknown;
    case FileCondition::None: break;
    }
    return 0;
}

// Sort rank for SortByCondition. None gets 5, the same rank given to rows without a record, so
// both end up last in an ascending sort.
int ConditionRank(FileCondition condition) {
    switch (condition) {
    case FileCondition::Good: return 1;
    case FileCondition::Partial: return 2;
    case FileCondition::Overwritten: return 3;
    case FileCondition::Unknown: return 4;
    case FileCondition::None: break;
    }
    return 5;
}

// Green for files that come back whole, amber and red for damage, grey
// for no verdict: the eye finds the good ones down a long list.
QColor ConditionColour(FileCondition condition) {
    switch (condition) {
    case FileCondition::Good: return QColor(0x1b, 0x8a, 0x2e);
    case FileCondition::Partial: return QColor(0xc2, 0x6a, 0x00);
    case FileCondition::Overwritten: return QColor(0xc6, 0x28, 0x28);
    case FileCondition::Unknown: return QColor(0x80, 0x80, 0x80);
    case FileCondition::None: break;
    }
    return {};
}

// A 12-pixel coloured circle for each condition. It is drawn on first use and kept in a
// function-local map for the rest of the program; later calls return the cached icon.
QIcon ConditionDot(FileCondition condition) {
    static std::map<FileCondition, QIcon> dots;
    auto it = dots.find(condition);
    if (it != dots.end()) return it->second;
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ConditionColour(condition));
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    painter.end();
    return dots.emplace(condition, QIcon(pixmap)).first->second;
}

QString ToQString(const std::u16string& text) { return QString::fromStdU16String(text); }

// Widens each byte to one UTF-16 unit, which keeps text intact only for ASCII, such as the digits
// from std::to_string and snprintf.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Reads a cell text as a decimal number: leading blanks skipped, reading
// stops at the first character that is not a digit.
int64_t NumberOf(const std::u16string& text) {
    size_t k = 0;
    while (k < text.size() && text[k] == u' ') ++k;
    bool negative = false;
    // The sign is read once, and '+' leaves the value positive. Example: u"  -42kB" skips two
    // blanks, reads the minus, then 4 and 2, stops at 'k' and gives -42.
    if (k < text.size() && (text[k] == u'-' || text[k] == u'+')) negative = text[k++] == u'-';
    uint64_t value = 0;
    for (; k < text.size() && text[k] >= u'0' && text[k] <= u'9'; ++k) value = value * 10 + (text[k] - u'0');
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

// Any column other than Modified or Created falls through to Accessed, so callers pass only the
// three date columns.
DateColumn DateColumnOf(int column) {
    return column == kColumnModified ? DateColumn::Modified
           : column == kColumnCreated ? DateColumn::Created
                                      : DateColumn::Accessed;
}

}  // namespace

FileListModel::FileListModel(const EntryList& entries, CIconCache& icons, QObject* parent)
    : QAbstractTableModel(parent), entries_(entries), icons_(icons) {}

// Resets the whole model instead of inserting rows, which also clears the hot row. Each row's icon
// index is looked up once here, not on every paint. The date style is kept for the date and
// file-id cells.
void FileListModel::Fill(uint32_t folderId, DateStyle style) {
    beginResetModel();
    rows_.clear();
    hotRow_ = -1;
    style_ = style;
    const std::vector<size_t>& contents = entries_.Contents(folderId);
    rows_.reserve(contents.size());
    for (size_t index : contents) {
        const EntryRecord& record = entries_[index];
        rows_.push_back({index, icons_.GetIconIndex(record.name, record.attributes, record.deleted)});
    }
    endResetModel();
}

void FileListModel::Clear() {
    beginResetModel();
    rows_.clear();
    hotRow_ = -1;
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

// A row out of range, or one whose stored index is past the entry list's end, gives npos. Callers
// then show or sort it as an empty row.
size_t FileListModel::RecordAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return EntryList::npos;
    // The entry list may have been replaced under a list that was not cleared.
    const size_t record = rows_[row].record;
    return record < entries_.Size() ? record : EntryList::npos;
}

// kNoParentId is returned when the row has no record.
uint32_t FileListModel::IdAt(int row) const {
    const size_t record = RecordAt(row);
    return record == EntryList::npos ? kNoParentId : entries_[record].id;
}

// Linear scan over the rows in their current, possibly sorted, order; indexes past the end of the
// entry list are skipped rather than read.
int FileListModel::RowOfId(uint32_t id) const {
    for (size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].record < entries_.Size() && entries_[rows_[row].record].id == id) return static_cast<int>(row);
    return -1;
}

std::u16string FileListModel::CellText(int row, int column) const {
    const size_t index = RecordAt(row);
    if (index == EntryList::npos) return {};
    const EntryRecord& record = entries_[index];
    switch (column) {
    case kColumnName: return record.name;
    case kColumnType:
        return LoadString(record.IsFolder() ? (record.deleted ? kIdsDeletedFolder : kIdsFolder)
                                            : (record.deleted ? kIdsDeletedFile : kIdsFiles));
    // Folders always show size 0, whatever their record holds; SortByNumber uses the same rule, so
    // the order matches the printed numbers.
    case kColumnSize: return Ascii(std::to_string(record.IsFolder() ? 0 : record.size));
    case kColumnModified:
    case kColumnCreated:
    case kColumnAccessed: return Ascii(FormatDate(record, DateColumnOf(column), style_));
    case kColumnFileId: {
        char text[16];
        // Padded with blanks to seven places; NumberOf skips leading blanks if this text is read
        // back as a number.
        std::snprintf(text, sizeof text, "%7lu", static_cast<unsigned long>(DisplayedFileId(record, style_)));
        return Ascii(text);
    }
    case kColumnCondition: {
        const uint32_t id = ConditionTextId(record.condition);
        return id ? LoadString(id) : std::u16string();
    }
    default: return {};
    }
}

// Every role reads the record on each call, so a changed mark state or condition shows at the
// view's next repaint.
QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), column = index.column();
    const size_t record = RecordAt(row);
    if (record == EntryList::npos) return {};
    switch (role) {
    case Qt::DisplayRole: return ToQString(CellText(row, column));
    case Qt::ToolTipRole: {
        QString tip = ToQString(CellText(row, column));
        const FileCondition condition = entries_[record].condition;
        // When a row has a condition, every cell except the condition cell adds a second tooltip
        // line with the condition's text filled into the tip string.
        if (condition != FileCondition::None && column != kColumnCondition)
            tip += u'\n' + ToQString(FillText(LoadString(ids::kConditionTip), {LoadString(ConditionTextId(condition))}));
        return tip;
    }
    case Qt::DecorationRole:
        if (column == kColumnName) return icons_.Icon(rows_[row].icon);
        if (column == kColumnCondition && entries_[record].condition != FileCondition::None)
            return ConditionDot(entries_[record].condition);
        return {};
    case Qt::ForegroundRole:
        if (column == kColumnCondition && entries_[record].condition != FileCondition::None)
            return QBrush(ConditionColour(entries_[record].condition));
        return {};
    case Qt::FontRole:
        if (column == kColumnCondition && entries_[record].condition == FileCondition::Good) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    // The check box sits only on the Name column; any mark state other than marked or partly
    // marked shows as unchecked.
    case Qt::CheckStateRole:
        if (column != kColumnName) return {};
        switch (entries_[record].markState) {
        case kMarked: return Qt::Checked;
        case kPartlyMarked: return Qt::PartiallyChecked;
        default: return Qt::Unchecked;
        }
    case Qt::TextAlignmentRole:
        // Name, Type and Condition are left-aligned, and the number and date columns
        // right-aligned; headerData uses the same split, so the titles line up with their cells.
        return column <= kColumnType || column == kColumnCondition ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The hot row gets the palette's highlight colour at alpha 60 of 255, a lighter tint than
        // a selection.
        if (row == hotRow_) {
            QColor hot = QGuiApplication::palette().color(QPalette::Highlight);
            hot.setAlpha(60);
            return QBrush(hot);
        }
        return {};
    case kEntryIdRole: return entries_[record].id;
    default: return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
    if (role == Qt::DisplayRole) return ToQString(LoadString(kColumnTitles[section]));
    if (role == Qt::TextAlignmentRole)
        return section <= kColumnType || section == kColumnCondition ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                                     : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// A row out of range clears the hot row. The previous and the new hot row are both repainted
// across all columns, since the tint covers the whole row.
void FileListModel::SetHotRow(int row) {
    const int old = hotRow_;
    hotRow_ = (row >= 0 && row < rowCount()) ? row : -1;
    if (old >= 0 && old < rowCount()) emit dataChanged(index(old, 0), index(old, kColumnCount - 1));
    if (hotRow_ >= 0) emit dataChanged(index(hotRow_, 0), index(hotRow_, kColumnCount - 1));
}

void FileListModel::RelabelColumns() { emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1); }

// Resolves last = -1 to the last row and accepts only ranges of at least two rows inside the list.
// Example: with one row, last becomes 0 and first 0 is not below it, so there is nothing to sort.
bool FileListModel::SortRange(int column, int& first, int& last) const {
    if (column < 0 || column >= kColumnCount) return false;
    if (last == -1) last = rowCount() - 1;
    return first >= 0 && last < rowCount() && first < last;
}

template <class Key, class Less, class Differ>
void FileListModel::SortRows(int first, std::vector<Key> keys, bool ascending, Less less, Differ differ) {
    // keys is taken by value and reordered in place; it holds one key for each row from first on
    // that is sorted.
    const int count = static_cast<int>(keys.size());
    // Keys travel with their rows; `order` records where each row came from.
    std::vector<int> order(count);
    for (int k = 0; k < count; ++k) order[k] = k;
    // Each swap RowQuickSort makes on the keys is repeated on order, so at the end order[k] is the
    // old offset of the row that belongs at k.
    RowQuickSort(keys, 0, count - 1, ascending, less, differ, [&](int a, int b) {
        std::swap(keys[a], keys[b]);
        std::swap(order[a], order[b]);
    });
    ApplyOrder(first, order);
}

std::vector<uint32_t> FileListModel::RecordOrder(int first, int last) const {
    const size_t count = static_cast<size_t>(last - first + 1);
    std::vector<uint32_t> order;
    order.reserve(count);
    // Row order is kept when the range has fewer than 10,000 rows or is under a quarter of the
    // entry list. Example: 30,000 rows of a 100,000-entry list fail both tests, so the offsets
    // come out sorted by record index.
    if (count < entries_.Size() / 4 || count < 10'000) {
        for (size_t k = 0; k < count; ++k) order.push_back(static_cast<uint32_t>(k));
        return order;
    }
    // rowOf maps each record index to its row, or -1 when the record is not in the range. Rows
    // without a record are emitted first, then walking rowOf in index order yields the rest in
    // record order.
    std::vector<int> rowOf(entries_.Size(), -1);
    for (int row = first; row <= last; ++row) {
        const size_t record = RecordAt(row);
        if (record == EntryList::npos) order.push_back(static_cast<uint32_t>(row - first));
        else rowOf[record] = row;
    }
    for (int row : rowOf)
        if (row >= 0) order.push_back(static_cast<uint32_t>(row - first));
    return order;
}

template <class MakeKey>
std::vector<int64_t> FileListModel::NumberKeys(int first, int last, MakeKey makeKey) const {
    std::vector<int64_t> keys(static_cast<size_t>(last - first + 1));
    // Each key is stored at its own row's offset, so the visiting order from RecordOrder changes
    // only memory access, not the result.
    for (uint32_t k : RecordOrder(first, last)) keys[k] = makeKey(first + static_cast<int>(k), RecordAt(first + k));
    return keys;
}

// old copies the affected rows first, because rows_ is overwritten in place. newPlace inverts
// order. Example: for first = 2 and order = {1, 0, 2}, new row 2 takes old row 3 and newPlace[1] =
// 0, so moved(3) = 2.
void FileListModel::ApplyOrder(int first, const std::vector<int>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<Row> old(rows_.begin() + first, rows_.begin() + first + static_cast<int>(order.size()));
    std::vector<int> newPlace(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        rows_[first + k] = old[order[k]];
        newPlace[order[k]] = static_cast<int>(k);
    }
    auto moved = [&](int row) {
        return (row >= first && row < first + static_cast<int>(order.size())) ? first + newPlace[row - first] : row;
    };
    // Persistent indexes outside the range keep their row, and those inside follow their entry, so
    // the selection and current item stay on the same entries.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) to.append(this->index(moved(index.row()), index.column()));
    changePersistentIndexList(from, to);
    // The hot row follows its entry the same way.
    if (hotRow_ >= 0) hotRow_ = moved(hotRow_);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::SortByText(int column, bool ascending, int first, int last) {
    if (!SortRange(column, first, last)) return;
    const size_t count = static_cast<size_t>(last - first + 1);
    if (column == kColumnType) {
        // Five texts at most (folder or file, deleted or not, and none for a
        // row without a record): their keys are the rows' keys.
        std::u16string words[5];
        std::vector<uint8_t> kind(count, 4);
        for (int row = first; row <= last; ++row) {
            const size_t record = RecordAt(row);
            if (record == EntryList::npos) continue;
            const EntryRecord& entry = entries_[record];
            uint8_t& k = kind[row - first];
            // Kinds are 0 file, 1 deleted file, 2 folder and 3 deleted folder; 4 stays for rows
            // without a record, whose text remains empty. Example: a deleted folder gets 2 + 1 =
            // 3. Each kind's text is made once.
            k = static_cast<uint8_t>((entry.IsFolder() ? 2 : 0) + (entry.deleted ? 1 : 0));
            if (words[k].empty()) words[k] = CellText(row, column);
        }
        const std::vector<uint64_t> wordKeys = FoldedTextKeys({words[0], words[1], words[2], words[3], words[4]});
        std::vector<uint64_t> keys(count);
        for (size_t k = 0; k < count; ++k) keys[k] = wordKeys[kind[k]];
        SortRows(first, std::move(keys), ascending, FoldedKeyLess, std::not_equal_to<uint64_t>());
        return;
    }
    // Names are viewed where they live, in the entry list; other cells'
    // texts are made once into `cells`.
    std::vector<std::u16string_view> texts(count);
    std::vector<std::u16string> cells;
    // cells is sized once, before any view is taken into it, so no later growth moves the strings
    // that texts points at. It lives until FoldedTextKeys has read them.
    if (column != kColumnName) cells.resize(count);
    for (int row = first; row <= last; ++row) {
        const size_t record = RecordAt(row);
        if (record == EntryList::npos) continue;
        // Name views point into the entry list, which must not change while the sort runs.
        if (column == kColumnName)
            texts[row - first] = entries_[record].name;
        else
            texts[row - first] = cells[row - first] = CellText(row, column);
    }
    SortRows(first, FoldedTextKeys(texts), ascending, FoldedKeyLess, std::not_equal_to<uint64_t>());
}

void FileListModel::SortByNumber(int column, bool ascending, int first, int last) {
    if (!SortRange(column, first, last)) return;
    // Size and file id are the numbers their cells print; reading them back
    // from the text would give the same values, a million times slower.
    SortRows(first,
             NumberKeys(first, last,
                        [&](int row, size_t record) -> int64_t {
                            if (record == EntryList::npos) return 0;
                            const EntryRecord& entry = entries_[record];
                            if (column == kColumnSize) return static_cast<int64_t>(entry.IsFolder() ? 0 : entry.size);
                            if (column == kColumnFileId) return DisplayedFileId(entry, style_);
                            // Any other column is read back from its cell text.
                            return NumberOf(CellText(row, column));
                        }),
             ascending, std::less<int64_t>(), std::not_equal_to<int64_t>());
}

void FileListModel::SortByDate(int column, bool ascending, int first, int last) {
    if (!SortRange(column, first, last)) return;
    // Date columns format the date straight from the record. For any other column, the cell text
    // is narrowed unit by unit and read by DateSortKey.
    const bool dateColumn = column == kColumnModified || column == kColumnCreated || column == kColumnAccessed;
    SortRows(first,
             NumberKeys(first, last,
                        [&](int row, size_t record) -> int64_t {
                            if (record == EntryList::npos) return 0;
                            if (dateColumn) return DateSortKey(FormatDate(entries_[record], DateColumnOf(column), style_));
                            const std::u16string text = CellText(row, column);
                            return DateSortKey(std::string(text.begin(), text.end()));
                        }),
             ascending, std::less<int64_t>(), std::not_equal_to<int64_t>());
}

void FileListModel::SortByCondition(int column, bool ascending, int first, int last) {
    if (!SortRange(column, first, last)) return;
    SortRows(first,
             NumberKeys(first, last,
                        [&](int, size_t record) {
                            // Rows without a record rank 5, alongside entries whose condition is
                            // None.
                            return int64_t(record == EntryList::npos ? 5 : ConditionRank(entries_[record].condition));
                        }),
             ascending, std::less<int64_t>(), std::not_equal_to<int64_t>());
}

}  // namespace tamsire::views
