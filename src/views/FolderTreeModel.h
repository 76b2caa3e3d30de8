#pragma once
// The folder tree as an item model over the entry list: "Root" on top, then
// every folder that has a place in the tree, siblings in alphabetical order
// (case ignored, equal names in the order found). An item's internal id is
// its record's index in the entry list. The model only shows folders it was
// told about (ShowRootOnly, QueueFolder, Rebuild), so the entry list may run
// ahead of it.
//
// Folders found by a scan are queued and shown in batches (at the next pass
// of the event loop, or when asked): inserting rows one by one into a tree
// whose open folders the view remembers costs time in proportion to the
// open folders for every insert, minutes for a scan of 50,000 folders.

#include <QAbstractItemModel>
#include <QIcon>
#include <cstdint>
#include <vector>

#include "scan/EntryList.h"

namespace tamsire::views {

class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FolderTreeModel(const EntryList& entries, QObject* parent = nullptr);

    // Shows nothing (the entry list is about to be replaced).
    void Clear();
    // Shows the root record alone.
    void ShowRootOnly();
    // Queues the folder at entry-list `index` for its sorted place under its
    // tree parent. Files and folders outside the tree are ignored.
    void QueueFolder(size_t index);
    // Shows the queued folders; returns the records of their parents, in
    // the order first queued.
    std::vector<size_t> ShowQueuedFolders();
    bool HasQueuedFolders() const { return !queued_.empty(); }
    // Shows every tree folder of the entry list at once.
    void Rebuild();

    // The item of the record at entry-list `index` (invalid when not shown).
    QModelIndex IndexOfRecord(size_t index) const;
    // The record behind an item (npos for an invalid index).
    size_t RecordOf(const QModelIndex& index) const;
    QModelIndex RootIndex() const;
    bool HasRoot() const { return hasRoot_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Folders were queued: ShowQueuedFolders should run soon.
    void foldersQueued();

private:
    const std::vector<size_t>& ChildrenOf(size_t record) const;
    bool Shown(size_t record) const;
    // Position of `record` among its tree siblings. Kept per record because
    // the view asks for the parent of an item (and so for the parent's row)
    // at every step of laying out the tree; a search by name each time made
    // that the larger part of every update of a big tree.
    int RowOf(size_t record) const;
    // Refreshes RowOf for the children of `parent`.
    void NumberRows(size_t parent);
    bool NameLess(size_t a, size_t b) const;

    const EntryList& entries_;
    bool hasRoot_ = false;
    enum : uint8_t { kAbsent = 0, kQueued = 1, kShown = 2 };
    void Forget();

    // Shown tree children per record index, in display order.
    std::vector<std::vector<size_t>> children_;
    std::vector<uint8_t> state_;  // per record index
    std::vector<int> row_;        // per record index: RowOf
    std::vector<size_t> queued_;
    QIcon rootIcon_, folderIcon_, deletedFolderIcon_;
};

}  // namespace tamsire::views
