#include "CLeftView.h"

#include <QMouseEvent>
#include <QTimer>

#include "FileListModel.h"
#include "FolderTreeModel.h"
#include "MarkBoxStyle.h"
#include "ViewItemDelegate.h"

namespace tamsire {

using views::FolderTreeModel;

CLeftView::CLeftView(AppState& app, const EntryList& entries, QWidget* parent)
    : QTreeView(parent),
      app_(app),
      entries_(entries),
      model_(new FolderTreeModel(entries, this)),
      showTimer_(new QTimer(this)) {
    auto* style = new views::MarkBoxStyle;
    style->setParent(this);
    setStyle(style);
    setItemDelegate(new views::ViewItemDelegate(this));
    setModel(model_);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    showTimer_->setSingleShot(true);
    connect(showTimer_, &QTimer::timeout, this, &CLeftView::ShowQueuedOnTime);
    connect(model_, &FolderTreeModel::foldersQueued, this, &CLeftView::ScheduleShowing);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnCurrentChanged(current); });
}

CLeftView::~CLeftView() = default;

void CLeftView::ClearTree() {
    showTimer_->stop();
    lastShowCost_ = {};
    model_->Clear();
    app_.m_bScanPresent = 0;
}

void CLeftView::OnRootCreated() { model_->ShowRootOnly(); }

void CLeftView::OnEntryAdded(size_t index) { model_->QueueFolder(index); }

void CLeftView::ShowAddedFolders() {
    // The tree grows open while a scan runs, so new folders show as found.
    for (size_t parent : model_->ShowQueuedFolders()) expand(model_->IndexOfRecord(parent));
}

void CLeftView::ScheduleShowing() {
    using namespace std::chrono;
    if (showTimer_->isActive()) return;
    // Every showing lays out the whole open tree again: a tree of half a
    // million folders shown at every pass of a scan's pump kept the scan
    // waiting on the tree, longer and longer as it grew. Waiting three times
    // the last showing's cost after it keeps the tree's share of a scan to a
    // quarter at most, and a small tree still shows at once.
    const steady_clock::duration wait = 3 * lastShowCost_ - (steady_clock::now() - lastShowEnd_);
    showTimer_->start(std::max(0, static_cast<int>(duration_cast<milliseconds>(wait).count())));
}

void CLeftView::ShowQueuedOnTime() {
    if (!model_->HasQueuedFolders()) return;
    const auto start = std::chrono::steady_clock::now();
    ShowAddedFolders();
    // The layout that would follow at the next pass counts in the cost.
    executeDelayedItemsLayout();
    lastShowEnd_ = std::chrono::steady_clock::now();
    lastShowCost_ = lastShowEnd_ - start;
}

void CLeftView::RebuildTree() { model_->Rebuild(); }

uint32_t CLeftView::IdOf(const QModelIndex& index) const {
    const size_t record = model_->RecordOf(index);
    return record == EntryList::npos ? kNoParentId : entries_[record].id;
}

void CLeftView::CollapseTopFolders() {
    ShowAddedFolders();
    const QModelIndex root = model_->RootIndex();
    for (int row = 0, rows = model_->rowCount(root); row < rows; ++row) collapse(model_->index(row, 0, root));
}

void CLeftView::CollapseChildren(const QModelIndex& index) {
    for (int row = 0, rows = model_->rowCount(index); row < rows; ++row) collapse(model_->index(row, 0, index));
}

void CLeftView::Select(const QModelIndex& index) {
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void CLeftView::ShowRoot(bool collapseFirst) {
    ShowAddedFolders();
    const QModelIndex root = model_->RootIndex();
    if (!root.isValid()) return;
    if (collapseFirst) collapse(root);
    expand(root);
    const uint32_t rootId = IdOf(root);
    emit folderSelected(rootId);
    alreadyShown_ = rootId;
    Select(root);
    alreadyShown_.reset();
}

bool CLeftView::SelectFolder(uint32_t id) {
    ShowAddedFolders();
    const QModelIndex index = model_->IndexOfRecord(entries_.FindFolderById(id));
    if (!index.isValid()) return false;
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) expand(above);
    expand(index);
    Select(index);
    return true;
}

bool CLeftView::OpenChildFolder(uint32_t id) {
    ShowAddedFolders();
    const QModelIndex selected = currentIndex();
    if (!selected.isValid()) return false;
    for (int row = 0, rows = model_->rowCount(selected); row < rows; ++row) {
        const QModelIndex child = model_->index(row, 0, selected);
        if (IdOf(child) != id) continue;
        CollapseChildren(child);
        expand(child);
        Select(child);
        return true;
    }
    return false;
}

bool CLeftView::GoUp() {
    ShowAddedFolders();
    const QModelIndex parent = currentIndex().parent();
    if (!parent.isValid()) return false;
    expand(parent);
    Select(parent);
    return true;
}

std::optional<uint32_t> CLeftView::SelectedFolderId() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return std::nullopt;
    return IdOf(current);
}

void CLeftView::OnCurrentChanged(const QModelIndex& current) {
    if (!current.isValid()) return;
    // Go Up needs a parent; a sub-folder that happens to be named "Root" has one.
    app_.m_bCanGoUp = current.parent().isValid() ? 1 : 0;
    const uint32_t id = IdOf(current);
    if (alreadyShown_ != id) emit folderSelected(id);
    app_.m_bListFocusedOnce = 0;
}

void CLeftView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // Folders still queued stay out of the way: the click goes where the user saw it.
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        event->accept();  // a click beside every item does nothing at all
        return;
    }
    app_.m_bFocusInTree = 1;
    const views::ItemPart part = views::HitTestItem(*this, index, point);
    if (part == views::ItemPart::MarkBox) {
        // Marking does not move the selection.
        emit markBoxClicked(IdOf(index));
        event->accept();
        return;
    }
    if (part == views::ItemPart::Icon || part == views::ItemPart::Label) {
        // The list follows a click on a folder at once, even on the selected one.
        app_.m_bCanGoUp = index.parent().isValid() ? 1 : 0;
        alreadyShown_ = IdOf(index);
        emit folderSelected(*alreadyShown_);
    }
    // Clicking an open folder closes its sub-folders while it stays open.
    CollapseChildren(index);
    QTreeView::mousePressEvent(event);
    alreadyShown_.reset();
}

}  // namespace tamsire
