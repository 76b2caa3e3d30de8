#pragma once
// The folder tree: the left pane of the main window. "Root" on top, the
// scan's folders below it (existing and deleted), each with the check box of
// its mark. Selecting a folder tells the file list to show its entries
// (folderSelected). The tree reads the scan's entry list and keeps no copy.

#include <QTreeView>
#include <chrono>
#include <cstdint>
#include <optional>

#include "scan/AppState.h"
#include "scan/EntryList.h"

class QTimer;

namespace tamsire::views {
class FolderTreeModel;
class MarkBoxStyle;
}  // namespace tamsire::views

namespace tamsire {

class CLeftView : public QTreeView {
    Q_OBJECT
public:
    CLeftView(AppState& app, const EntryList& entries, QWidget* parent = nullptr);
    ~CLeftView() override;

    // Filling, in the order of a scan: ClearTree, OnRootCreated when the
    // entry list got its new root, OnEntryAdded after every EntryList::Add,
    // then CollapseTopFolders and ShowRoot(true). Added folders appear, with
    // their parents opened, at the next pass of the event loop (the scan's
    // message pump) or at the next call of any operation below.
    void ClearTree();
    void OnRootCreated();
    void OnEntryAdded(size_t index);
    // Shows the folders added since the last pass of the event loop now
    // (every other operation here does this first).
    void ShowAddedFolders();
    // Shows the whole entry list at once (after loading or rebuilding a list
    // without telling the tree entry by entry).
    void RebuildTree();

    void CollapseTopFolders();
    // Optionally collapses "Root", opens it, shows its entries in the file
    // list and selects it.
    void ShowRoot(bool collapseFirst);
    // Opens the folder with this id (and the folders above it) and selects
    // it. Returns false, changing nothing, when no folder in the tree has it.
    bool SelectFolder(uint32_t id);
    // Opens the child with this id of the selected folder, closing the
    // child's own sub-folders, and selects it. Returns false, changing
    // nothing, when the selected folder has no such child.
    bool OpenChildFolder(uint32_t id);
    // Selects the parent of the selected folder (Go Up). False on "Root".
    bool GoUp();

    // The id of the selected folder, if any.
    std::optional<uint32_t> SelectedFolderId() const;
    uint32_t RootId() const { return entries_.RootId(); }
    views::FolderTreeModel& Model() { return *model_; }
    uint32_t IdOf(const QModelIndex& index) const;

signals:
    // The file list should show this folder's entries.
    void folderSelected(uint32_t id);
    // The check box of the folder with this id was clicked (the selection
    // does not move).
    void markBoxClicked(uint32_t id);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnCurrentChanged(const QModelIndex& current);
    void Select(const QModelIndex& index);
    void CollapseChildren(const QModelIndex& index);
    // Folders were queued: shows them at the next pass of the event loop,
    // or, while showing them costs time in proportion to the whole tree,
    // no sooner than a few times that cost after the last showing.
    void ScheduleShowing();
    void ShowQueuedOnTime();

    AppState& app_;
    const EntryList& entries_;
    views::FolderTreeModel* model_;
    // Set while a click or ShowRoot has already shown this folder, so the
    // selection change that follows does not list it a second time.
    std::optional<uint32_t> alreadyShown_;
    QTimer* showTimer_;
    std::chrono::steady_clock::time_point lastShowEnd_{};
    std::chrono::steady_clock::duration lastShowCost_{};
};

}  // namespace tamsire
