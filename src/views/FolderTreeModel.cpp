#include "FolderTreeModel.h"

#include <QIcon>
#include <QStringView>
#include <algorithm>

#include "BundledIcons.h"
#include "FileListModel.h"

namespace tamsire::views {

namespace {
const std::vector<size_t> kNone;

QStringView ViewOf(const std::u16string& text) { return QStringView(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

FolderTreeModel::FolderTreeModel(const EntryList& entries, QObject* parent)
    : QAbstractItemModel(parent),
      entries_(entries),
      rootIcon_(TreeFolderIcon(true, false)),
      folderIcon_(TreeFolderIcon(false, false)),
      deletedFolderIcon_(TreeFolderIcon(false, true)) {}

void FolderTreeModel::Clear() {
    beginResetModel();
    hasRoot_ = false;
    children_.clear();
    shown_.clear();
    endResetModel();
}

void FolderTreeModel::ShowRootOnly() {
    beginResetModel();
    children_.clear();
    shown_.clear();
    hasRoot_ = !entries_.Empty();
    if (hasRoot_) shown_.assign(1, 1);
    endResetModel();
}

bool FolderTreeModel::NameLess(size_t a, size_t b) const {
    return ViewOf(entries_[a].name).compare(ViewOf(entries_[b].name), Qt::CaseInsensitive) < 0;
}

bool FolderTreeModel::Shown(size_t record) const { return record < shown_.size() && shown_[record]; }

const std::vector<size_t>& FolderTreeModel::ChildrenOf(size_t record) const {
    return record < children_.size() ? children_[record] : kNone;
}

QModelIndex FolderTreeModel::InsertFolder(size_t index) {
    if (!hasRoot_ || index >= entries_.Size() || Shown(index)) return {};
    const EntryRecord& record = entries_[index];
    if (!record.IsFolder() || !record.inTree) return {};
    const size_t parent = entries_.TreeParent(index);
    if (!Shown(parent)) return {};

    if (children_.size() <= parent) children_.resize(parent + 1);
    std::vector<size_t>& siblings = children_[parent];
    // After any equal names: siblings with the same name keep the order found.
    const auto place =
        std::upper_bound(siblings.begin(), siblings.end(), index, [&](size_t a, size_t b) { return NameLess(a, b); });
    const int row = static_cast<int>(place - siblings.begin());
    const QModelIndex parentIndex = IndexOfRecord(parent);
    beginInsertRows(parentIndex, row, row);
    siblings.insert(place, index);
    if (shown_.size() <= index) shown_.resize(std::max(index + 1, shown_.size() * 2), 0);
    shown_[index] = 1;
    endInsertRows();
    return parentIndex;
}

void FolderTreeModel::Rebuild() {
    beginResetModel();
    children_.clear();
    shown_.clear();
    hasRoot_ = !entries_.Empty();
    if (hasRoot_) {
        shown_.assign(entries_.Size(), 0);
        shown_[0] = 1;
        // Folders reach the tree only below a folder already in it, so one
        // pass in list order sees every parent before its children.
        for (size_t index : entries_.Folders()) {
            const size_t parent = entries_.TreeParent(index);
            if (parent == EntryList::npos || !shown_[parent]) continue;
            if (children_.size() <= parent) children_.resize(parent + 1);
            children_[parent].push_back(index);
            shown_[index] = 1;
        }
        for (auto& siblings : children_)
            std::stable_sort(siblings.begin(), siblings.end(), [&](size_t a, size_t b) { return NameLess(a, b); });
    }
    endResetModel();
}

int FolderTreeModel::RowOf(size_t record) const {
    const size_t parent = entries_.TreeParent(record);
    if (parent == EntryList::npos) return 0;
    const std::vector<size_t>& siblings = ChildrenOf(parent);
    auto it =
        std::lower_bound(siblings.begin(), siblings.end(), record, [&](size_t a, size_t b) { return NameLess(a, b); });
    while (it != siblings.end() && *it != record) ++it;
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

QModelIndex FolderTreeModel::IndexOfRecord(size_t record) const {
    if (!Shown(record)) return {};
    return createIndex(RowOf(record), 0, static_cast<quintptr>(record));
}

size_t FolderTreeModel::RecordOf(const QModelIndex& index) const {
    if (!index.isValid()) return EntryList::npos;
    const size_t record = static_cast<size_t>(index.internalId());
    return record < entries_.Size() ? record : EntryList::npos;
}

QModelIndex FolderTreeModel::RootIndex() const { return hasRoot_ ? createIndex(0, 0, quintptr(0)) : QModelIndex(); }

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return (hasRoot_ && row == 0) ? RootIndex() : QModelIndex();
    const std::vector<size_t>& siblings = ChildrenOf(static_cast<size_t>(parent.internalId()));
    if (static_cast<size_t>(row) >= siblings.size()) return {};
    return createIndex(row, 0, static_cast<quintptr>(siblings[row]));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const size_t record = static_cast<size_t>(child.internalId());
    if (record == 0 || record >= entries_.Size()) return {};
    return IndexOfRecord(entries_.TreeParent(record));
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return hasRoot_ ? 1 : 0;
    if (parent.column() != 0) return 0;
    return static_cast<int>(ChildrenOf(static_cast<size_t>(parent.internalId())).size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    const size_t record = RecordOf(index);
    if (record == EntryList::npos) return {};
    const EntryRecord& entry = entries_[record];
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdU16String(entry.name);
    case Qt::DecorationRole: return record == 0 ? rootIcon_ : entry.deleted ? deletedFolderIcon_ : folderIcon_;
    case Qt::CheckStateRole:
        return entry.markState == kMarked         ? Qt::Checked
               : entry.markState == kPartlyMarked ? Qt::PartiallyChecked
                                                  : Qt::Unchecked;
    case kEntryIdRole: return entry.id;
    default: return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace tamsire::views
