/*
 * Presents the entry list's folders as a one-column Qt tree whose items carry their record index
 * as internal id; record 0 is the single top-level item. Three per-record arrays hold the tree:
 * state_ (absent, queued or shown), children_ (each folder's shown children, sorted by name) and
 * row_ (each shown folder's place among its siblings). Folders come in through QueueFolder and
 * appear in batches when ShowQueuedFolders merges them into their parents' lists. Rebuild builds
 * everything in one reset, while Clear and ShowRootOnly start over. A folder is accepted only
 * after its tree parent is queued or shown, so parents always reach the tree first.
 */
#include "FolderTreeModel.h"

#include <QIcon>
#include <QStringView>
#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "BundledIcons.h"
#include "FileListModel.h"

namespace tamsire::views {

namespace {
// Empty list returned by reference for records that have no children list.
const std::vector<size_t> kNone;

QStringView ViewOf(const std::u16string& text) { return QStringView(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

FolderTreeModel::FolderTreeModel(const EntryList& entries, QObject* parent)
    : QAbstractItemModel(parent),
      entries_(entries),
      rootIcon_(TreeFolderIcon(true, false)),
      folderIcon_(TreeFolderIcon(false, false)),
      deletedFolderIcon_(TreeFolderIcon(false, true)) {}

void FolderTreeModel::Forget() {
    children_.clear();
    state_.clear();
    row_.clear();
    queued_.clear();
}

void FolderTreeModel::Clear() {
    beginResetModel();
    hasRoot_ = false;
    Forget();
    endResetModel();
}

// Record 0 becomes the only shown folder, at row 0; with an empty entry list the tree stays empty.
void FolderTreeModel::ShowRootOnly() {
    beginResetModel();
    Forget();
    hasRoot_ = !entries_.Empty();
    if (hasRoot_) {
        state_.assign(1, kShown);
        row_.assign(1, 0);
    }
    endResetModel();
}

bool FolderTreeModel::NameLess(size_t a, size_t b) const {
    // Qt's comparison without case folds every character through its
    // tables; up to the first character beyond ASCII that folding is A-Z to
    // a-z, done here inline, and names are mostly ASCII.
    const std::u16string& x = entries_[a].name;
    const std::u16string& y = entries_[b].name;
    const size_t common = std::min(x.size(), y.size());
    for (size_t k = 0; k < common; ++k) {
        char16_t c = x[k], d = y[k];
        // Once either name has a character beyond ASCII at this point, the whole pair is compared
        // again by Qt without case.
        if (c >= 0x80 || d >= 0x80) return ViewOf(x).compare(ViewOf(y), Qt::CaseInsensitive) < 0;
        if (c >= u'A' && c <= u'Z') c += 32;
        if (d >= u'A' && d <= u'Z') d += 32;
        if (c != d) return c < d;
    }
    // A name that is a prefix of the other sorts first: "ab" before "Abc".
    return x.size() < y.size();
}

bool FolderTreeModel::Shown(size_t record) const { return record < state_.size() && state_[record] == kShown; }

const std::vector<size_t>& FolderTreeModel::ChildrenOf(size_t record) const {
    return record < children_.size() ? children_[record] : kNone;
}

void FolderTreeModel::QueueFolder(size_t index) {
    // Returns without a signal for indexes out of range, folders already queued or shown,
    // non-folders, records not in the tree, and folders whose parent has not reached the tree.
    if (!hasRoot_ || index >= entries_.Size()) return;
    if (index < state_.size() && state_[index] != kAbsent) return;
    const EntryRecord& record = entries_[index];
    if (!record.IsFolder() || !record.inTree) return;
    const size_t parent = entries_.TreeParent(index);
    if (parent >= state_.size() || state_[parent] == kAbsent) return;
    // The arrays grow by doubling, so queueing folders one by one stays amortised. Example: with 8
    // slots, index 20 grows them to max(21, 16) = 21, and index 21 then grows them to 42.
    if (state_.size() <= index) {
        state_.resize(std::max(index + 1, state_.size() * 2), kAbsent);
        row_.resize(state_.size(), 0);
    }
    state_[index] = kQueued;
    queued_.push_back(index);
    // foldersQueued fires only when the queue goes from empty to one entry, so once per batch
    // until ShowQueuedFolders empties it.
    if (queued_.size() == 1) emit foldersQueued();
}

std::vector<size_t> FolderTreeModel::ShowQueuedFolders() {
    if (queued_.empty()) return {};
    std::vector<size_t> queued;
    // queued_ is empty from here on, so any later QueueFolder call starts a new batch.
    queued.swap(queued_);
    // New folders per parent, parents in the order first met (a parent is
    // always queued before its own children).
    std::vector<size_t> parents;
    std::unordered_map<size_t, std::vector<size_t>> added;
    for (size_t index : queued) {
        const size_t parent = entries_.TreeParent(index);
        std::vector<size_t>& list = added[parent];
        if (list.empty()) parents.push_back(parent);
        list.push_back(index);
    }

    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    const auto less = [&](size_t a, size_t b) { return NameLess(a, b); };
    for (size_t parent : parents) {
        std::vector<size_t>& list = added[parent];
        // Sorted, equal names in the order found, and after the equal names
        // already shown.
        std::stable_sort(list.begin(), list.end(), less);
        if (children_.size() <= parent) children_.resize(parent + 1);
        std::vector<size_t>& siblings = children_[parent];
        // Each new folder goes after the siblings that do not sort above it;
        // finding the places by search keeps a batch of a few folders under
        // a folder of half a million from comparing names with all of them.
        std::vector<size_t> merged;
        merged.reserve(siblings.size() + list.size());
        auto from = siblings.begin();
        for (size_t index : list) {
            // list is sorted, so each search starts where the previous one stopped. upper_bound
            // places a new folder after existing siblings with an equal name.
            const auto place = std::upper_bound(from, siblings.end(), index, less);
            merged.insert(merged.end(), from, place);
            merged.push_back(index);
            from = place;
        }
        merged.insert(merged.end(), from, siblings.end());
        siblings.swap(merged);
        for (size_t index : list) state_[index] = kShown;
        // Rewrites row_ for every sibling, because each insertion shifts the rows after it.
        NumberRows(parent);
    }
    // Only the items of folders that got new children can have moved.
    QModelIndexList from, to;
    for (const QModelIndex& index : before) {
        // internalId is the record and never changes, so only the row has to be checked.
        const int row = RowOf(static_cast<size_t>(index.internalId()));
        if (row == index.row()) continue;
        from.append(index);
        to.append(createIndex(row, index.column(), index.internalId()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
    // The parents that got new children, in the order they were first met.
    return parents;
}

void FolderTreeModel::Rebuild() {
    beginResetModel();
    Forget();
    hasRoot_ = !entries_.Empty();
    if (hasRoot_) {
        state_.assign(entries_.Size(), kAbsent);
        row_.assign(entries_.Size(), 0);
        // Record 0 is the root.
        state_[0] = kShown;
        // Folders reach the tree only below a folder already in it, so one
        // pass in list order sees every parent before its children.
        for (size_t index : entries_.Folders()) {
            const size_t parent = entries_.TreeParent(index);
            // Folders whose parent is npos or not shown stay out, along with everything below
            // them.
            if (parent == EntryList::npos || state_[parent] != kShown) continue;
            if (children_.size() <= parent) children_.resize(parent + 1);
            children_[parent].push_back(index);
            state_[index] = kShown;
        }
        for (size_t parent = 0; parent < children_.size(); ++parent) {
            std::stable_sort(children_[parent].begin(), children_[parent].end(),
                             [&](size_t a, size_t b) { return NameLess(a, b); });
            NumberRows(parent);
        }
    }
    endResetModel();
}

void FolderTreeModel::NumberRows(size_t parent) {
    const std::vector<size_t>& siblings = ChildrenOf(parent);
    for (size_t row = 0; row < siblings.size(); ++row) row_[siblings[row]] = static_cast<int>(row);
}

// Records past row_ read as row 0.
int FolderTreeModel::RowOf(size_t record) const { return record < row_.size() ? row_[record] : 0; }

QModelIndex FolderTreeModel::IndexOfRecord(size_t record) const {
    if (!Shown(record)) return {};
    return createIndex(RowOf(record), 0, static_cast<quintptr>(record));
}

size_t FolderTreeModel::RecordOf(const QModelIndex& index) const {
    // Invalid or out-of-range indexes give npos, and data then returns nothing.
    if (!index.isValid()) return EntryList::npos;
    const size_t record = static_cast<size_t>(index.internalId());
    return record < entries_.Size() ? record : EntryList::npos;
}

QModelIndex FolderTreeModel::RootIndex() const { return hasRoot_ ? createIndex(0, 0, quintptr(0)) : QModelIndex(); }

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    // The top level has one row only: the root.
    if (!parent.isValid()) return (hasRoot_ && row == 0) ? RootIndex() : QModelIndex();
    const std::vector<size_t>& siblings = ChildrenOf(static_cast<size_t>(parent.internalId()));
    if (static_cast<size_t>(row) >= siblings.size()) return {};
    return createIndex(row, 0, static_cast<quintptr>(siblings[row]));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const size_t record = static_cast<size_t>(child.internalId());
    // The root and out-of-range records have no parent.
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
    // Record 0 gets the root icon; other folders get the deleted or the normal folder icon.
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
