/*
 * Shows one FileListModel through two views in a QStackedLayout: a QTableView for Details and a
 * QListView for the three icon modes. The two views share one selection model. Filling, sorting
 * and the highlighted hot row are handled by the model, while the sort direction and column live
 * in the shared AppState. eventFilter watches both views and their viewports: it turns Enter into
 * folder opening and clicks on the check box into markBoxClicked. Opening a folder is only
 * signalled, for the tree to carry out.
 */
#include "CBrevanoTamsireView.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTableView>
#include <algorithm>

#include "CIconCache.h"
#include "FileListModel.h"
#include "MarkBoxStyle.h"
#include "ViewItemDelegate.h"
#include "scan/Strings.h"

namespace tamsire {

using views::FileListModel;

namespace {

enum : uint32_t {
    kIdsFolder = 61272,
    kIdsLargeIcons = 61344,
    kIdsSmallIcons = 61345,
    kIdsList = 61346,
    kIdsDetails = 61347,
};

// One width per column, in pixels for a small 8-point font, scaled in the constructor to the
// actual font.
constexpr int kColumnWidths[views::kColumnCount] = {200, 70, 80, 120, 120, 120, 80, 140};

// The style is parented to the view so it is deleted with it, since setStyle does not take
// ownership. Key presses arrive at the view and mouse presses at its viewport, so the filter is
// installed on both.
template <class View>
void SetUpView(View* view, QObject* owner) {
    auto* style = new views::MarkBoxStyle;
    style->setParent(view);
    view->setStyle(style);
    view->setItemDelegate(new views::ViewItemDelegate(view));
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->installEventFilter(owner);
    view->viewport()->installEventFilter(owner);
}

}  // namespace

// icons_ is declared before model_, so the cache exists when the model is given a reference to it.
CBrevanoTamsireView::CBrevanoTamsireView(AppState& app, const EntryList& entries, QWidget* parent)
    : QWidget(parent),
      app_(app),
      entries_(entries),
      icons_(std::make_unique<views::CIconCache>()),
      model_(new FileListModel(entries, *icons_, this)),
      stack_(new QStackedLayout(this)),
      details_(new QTableView(this)),
      iconView_(new QListView(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);

    SetUpView(details_, this);
    details_->setModel(model_);
    details_->setShowGrid(false);  // grid lines come with the first folder shown
    details_->setWordWrap(false);
    details_->setIconSize(QSize(16, 16));
    details_->setSortingEnabled(false);
    QHeaderView* rows = details_->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are at least 18 pixels high, or the font height plus 4 if that is larger.
    rows->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    QHeaderView* header = details_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    // The widths suit a small 8-point system font; with a larger font they
    // grow in step, so that a full date and time still fits its column.
    const double scale =
        std::max(1.0, (fontMetrics().horizontalAdvance(QStringLiteral("00-00-0000 00:00:00")) + 12) / 120.0);
    for (int column = 0; column < views::kColumnCount; ++column)
        header->resizeSection(column, static_cast<int>(kColumnWidths[column] * scale + 0.5));
    connect(header, &QHeaderView::sectionClicked, this, &CBrevanoTamsireView::OnHeaderClicked);

    SetUpView(iconView_, this);
    iconView_->setModel(model_);
    iconView_->setModelColumn(views::kColumnName);
    // One selection for every mode, so switching modes keeps it.
    QItemSelectionModel* own = iconView_->selectionModel();
    // setSelectionModel does not delete the model it replaces, so the icon view's own one is
    // deleted by hand.
    iconView_->setSelectionModel(details_->selectionModel());
    delete own;
    iconView_->setMovement(QListView::Static);
    iconView_->setResizeMode(QListView::Adjust);
    // Batched layout lays out 2000 items at a time, so a large folder does not block the window
    // while it is arranged.
    iconView_->setLayoutMode(QListView::Batched);
    iconView_->setBatchSize(2000);

    // Both views open on double-click and show the mode menu the same way.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(iconView_)}) {
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { OpenOnDoubleClick(index.row()); });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& point) { ShowContextMenu(view, point); });
    }

    stack_->addWidget(details_);
    stack_->addWidget(iconView_);
    stack_->setCurrentWidget(details_);
}

CBrevanoTamsireView::~CBrevanoTamsireView() = default;

DateStyle CBrevanoTamsireView::CurrentDateStyle() const {
    return DateStyleOf(app_);
}

QAbstractItemView* CBrevanoTamsireView::ActiveView() const {
    return mode_ == ListViewMode::Details ? static_cast<QAbstractItemView*>(details_) : iconView_;
}

void CBrevanoTamsireView::ShowFolder(uint32_t folderId) {
    app_.sortAscending = 0;  // the next sort of any column is ascending
    model_->Fill(folderId, CurrentDateStyle());
    // The new folder's rows come in disk order: no column's arrow applies.
    details_->horizontalHeader()->setSortIndicatorShown(false);
    // The grid appears only once a folder is listed.
    details_->setShowGrid(true);
}

void CBrevanoTamsireView::ClearList() {
    model_->Clear();
    details_->setShowGrid(false);
    // Clearing m_bScanPresent also stops header clicks from showing the sort arrow until it is set
    // again.
    app_.m_bScanPresent = 0;
}

void CBrevanoTamsireView::HighlightEntry(uint32_t id) {
    const int row = model_->RowOfId(id);
    // An entry that is not in the listed folder is ignored.
    if (row < 0) return;
    model_->SetHotRow(row);
    // The list may just have been refilled (Find shows the folder first):
    // lay it out now so that scrolling knows the new rows.
    ActiveView()->doItemsLayout();
    ActiveView()->scrollTo(model_->index(row, views::kColumnName), QAbstractItemView::EnsureVisible);
}

void CBrevanoTamsireView::SortByText(int column, bool ascending, int first, int last) {
    model_->SortByText(column, ascending, first, last);
}

void CBrevanoTamsireView::SortByNumber(int column, bool ascending, int first, int last) {
    model_->SortByNumber(column, ascending, first, last);
}

void CBrevanoTamsireView::SortByDate(int column, bool ascending, int first, int last) {
    model_->SortByDate(column, ascending, first, last);
}

// Columns not listed here leave the row order unchanged.
void CBrevanoTamsireView::SortColumn(int column) {
    const bool ascending = app_.sortAscending != 0;
    switch (column) {
    case views::kColumnName:
    case views::kColumnType: SortByText(column, ascending); break;
    case views::kColumnSize:
    case views::kColumnFileId: SortByNumber(column, ascending); break;
    case views::kColumnModified:
    case views::kColumnCreated:
    case views::kColumnAccessed: SortByDate(column, ascending); break;
    case views::kColumnCondition: model_->SortByCondition(column, ascending); break;
    default: break;
    }
}

void CBrevanoTamsireView::ShowSortArrow(int column) {
    QHeaderView* header = details_->horizontalHeader();
    header->setSortIndicatorShown(true);
    // Ascending draws the triangle pointing down, descending pointing up.
    header->setSortIndicator(column, app_.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Every click flips sortAscending. ShowFolder sets it to 0, so the first click sorts ascending and
// a second click on the same column sorts descending. sortAscendingCopy is updated only when the
// column changes; lastSortColumn_ starts at -1, so the first click always updates it. The hot row
// is cleared because sorting moves the rows.
void CBrevanoTamsireView::OnHeaderClicked(int column) {
    if (column < 0 || column >= views::kColumnCount) return;
    model_->SetHotRow(-1);
    app_.sortedByCommand = 1;
    app_.sortAscending = app_.sortAscending ? 0 : 1;
    if (column != lastSortColumn_) app_.sortAscendingCopy = app_.sortAscending;
    lastSortColumn_ = column;
    app_.sortColumn = static_cast<uint8_t>(column);
    if (app_.m_bScanPresent) ShowSortArrow(column);
    SortColumn(column);
}

// Same flip and sort as a header click, but lastSortColumn_ and sortAscendingCopy are left
// unchanged.
void CBrevanoTamsireView::ArrangeBy(int column) {
    if (column < 0 || column >= views::kColumnCount) return;
    model_->SetHotRow(-1);
    app_.sortedByCommand = 1;
    app_.sortColumn = static_cast<uint8_t>(column);
    app_.sortAscending = app_.sortAscending ? 0 : 1;
    if (app_.m_bScanPresent) ShowSortArrow(column);
    SortColumn(column);
}

void CBrevanoTamsireView::SetViewMode(ListViewMode mode) {
    // Details needs no set-up of the icon view. The three icon modes differ only in flow,
    // wrapping, icon size, grid and word wrap.
    switch (mode) {
    case ListViewMode::LargeIcons:
        iconView_->setViewMode(QListView::IconMode);
        iconView_->setIconSize(QSize(32, 32));
        iconView_->setGridSize(QSize(96, 64));
        iconView_->setWordWrap(true);
        break;
    case ListViewMode::SmallIcons:
        iconView_->setViewMode(QListView::ListMode);
        iconView_->setFlow(QListView::LeftToRight);
        iconView_->setWrapping(true);
        iconView_->setIconSize(QSize(16, 16));
        iconView_->setGridSize(QSize(180, 20));
        iconView_->setWordWrap(false);
        break;
    case ListViewMode::List:
        iconView_->setViewMode(QListView::ListMode);
        iconView_->setFlow(QListView::TopToBottom);
        iconView_->setWrapping(true);
        iconView_->setIconSize(QSize(16, 16));
        iconView_->setGridSize(QSize());
        iconView_->setWordWrap(false);
        break;
    case ListViewMode::Details: break;
    }
    iconView_->setMovement(QListView::Static);
    iconView_->setResizeMode(QListView::Adjust);
    // Focus is read before mode_ changes, so it comes from the view being left.
    const bool hadFocus = ActiveView()->hasFocus();
    mode_ = mode;
    stack_->setCurrentWidget(ActiveView());
    if (hadFocus) ActiveView()->setFocus();
    // The current index is shared with the new view through the common selection model, so the new
    // view can scroll to it.
    const QModelIndex current = details_->selectionModel()->currentIndex();
    if (current.isValid()) ActiveView()->scrollTo(current);
}

void CBrevanoTamsireView::RelabelColumns() { model_->RelabelColumns(); }

std::vector<int> CBrevanoTamsireView::SelectedRows() const {
    std::vector<int> rows;
    // The shared selection serves every mode. Its row ranges are flattened, sorted and made
    // unique, so each row appears once, in ascending order.
    for (const QItemSelectionRange& range : details_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CBrevanoTamsireView::SelectedRow() const {
    // The first selected row in list order, found by range, not by row.
    int first = -1;
    for (const QItemSelectionRange& range : details_->selectionModel()->selection())
        if (first < 0 || range.top() < first) first = range.top();
    return first;
}

// A folder row is recognised by its type text matching the folder string.
void CBrevanoTamsireView::OpenOnDoubleClick(int row) {
    // Only existing folders open here; a deleted folder's type text differs.
    if (row >= 0 && model_->CellText(row, views::kColumnType) == LoadString(kIdsFolder))
        emit childFolderOpenRequested(model_->IdAt(row));
}

void CBrevanoTamsireView::OpenOnEnter() {
    const int row = SelectedRow();
    if (row < 0) return;
    const uint32_t id = model_->IdAt(row);
    if (model_->CellText(row, views::kColumnType) == LoadString(kIdsFolder)) {
        emit childFolderOpenRequested(id);
        return;
    }
    // Enter also opens deleted folders, but never while a process runs.
    if (!app_.m_bBusy && entries_.FindFolderById(id) != EntryList::npos) emit childFolderOpenRequested(id);
}

bool CBrevanoTamsireView::eventFilter(QObject* watched, QEvent* event) {
    const bool isView = watched == details_ || watched == iconView_;
    const bool isViewport = watched == details_->viewport() || watched == iconView_->viewport();
    // Enter is consumed, so the view does not also act on it.
    if (isView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OpenOnEnter();
            return true;
        }
    } else if (isViewport && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Any left press in the list moves focus tracking away from the tree. The press is not
        // consumed, so normal selection still follows.
        if (mouse->button() == Qt::LeftButton) {
            app_.m_bFocusInTree = 0;
            QAbstractItemView* view = ActiveView();
            const QPoint point = mouse->position().toPoint();
            const QModelIndex index = view->indexAt(point);
            if (index.isValid() && views::HitTestItem(*view, index, point) == views::ItemPart::MarkBox)
                emit markBoxClicked(index.row());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CBrevanoTamsireView::ShowContextMenu(QAbstractItemView* view, const QPoint& point) {
    // Requests outside the viewport area are ignored.
    if (!view->viewport()->rect().contains(point)) return;
    QMenu menu(this);
    // The group makes the four mode actions exclusive, and it is deleted with the menu.
    auto* group = new QActionGroup(&menu);
    const std::pair<ListViewMode, uint32_t> modes[] = {{ListViewMode::LargeIcons, kIdsLargeIcons},
                                                       {ListViewMode::SmallIcons, kIdsSmallIcons},
                                                       {ListViewMode::List, kIdsList},
                                                       {ListViewMode::Details, kIdsDetails}};
    for (const auto& [mode, textId] : modes) {
        QAction* action = menu.addAction(QString::fromStdU16String(LoadString(textId)));
        action->setCheckable(true);
        action->setChecked(mode == mode_);
        group->addAction(action);
        // Choosing a mode applies it here and emits viewModeChanged for the rest of the window.
        connect(action, &QAction::triggered, this, [this, m = mode] {
            SetViewMode(m);
            emit viewModeChanged(m);
        });
    }
    QPoint at = view->viewport()->mapToGlobal(point);
    // The menu is shifted left by half its width, so it opens centred on the pointer.
    at.rx() -= menu.sizeHint().width() / 2;  // centred on the pointer
    menu.exec(at);
}

}  // namespace tamsire
