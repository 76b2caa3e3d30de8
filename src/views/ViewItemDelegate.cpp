/*
 * ItemWidthLimit gives a QListView in ListMode that has a valid grid size the width of its grid
 * cell less 4 pixels, and gives any other view -1. The delegate caps its size hint at that width
 * and paints wider items into a narrowed rect, with the text elided on the right. HitTestItem
 * builds the style option the view would paint with, lets the delegate fill it from the model, and
 * asks the style for the check box, icon and text rects in that order.
 */
#include "ViewItemDelegate.h"

#include <QListView>
#include <QStyle>
#include <algorithm>

namespace tamsire::views {

int ItemWidthLimit(const QWidget* view) {
    const auto* list = qobject_cast<const QListView*>(view);
    if (!list || list->viewMode() != QListView::ListMode || !list->gridSize().isValid()) return -1;
    // For example, a grid 120 pixels wide gives 116, and std::max keeps a grid narrower than 5
    // pixels from giving 0 or less.
    return std::max(1, list->gridSize().width() - 4);
}

QSize ViewItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int limit = ItemWidthLimit(option.widget);
    if (limit > 0 && size.width() > limit) size.setWidth(limit);
    return size;
}

void ViewItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int limit = ItemWidthLimit(option.widget);
    // Items already within the limit are painted as they are.
    if (limit <= 0 || option.rect.width() <= limit) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem narrow(option);
    // Only the width is cut, so the item keeps its left edge.
    narrow.rect.setWidth(limit);
    narrow.textElideMode = Qt::ElideRight;
    QStyledItemDelegate::paint(painter, narrow, index);
}

ItemPart HitTestItem(const QAbstractItemView& view, const QModelIndex& index, const QPoint& point) {
    if (!index.isValid()) return ItemPart::None;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.state &= ~QStyle::State_HasFocus;
    option.font = view.font();
    option.fontMetrics = QFontMetrics(view.font());
    const int iconExtent = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    // The view's icon size is used when it is set, and the style's small icon size otherwise.
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(iconExtent, iconExtent);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.rect = view.visualRect(index);
    option.widget = &view;
    if (const auto* delegate = dynamic_cast<const ViewItemDelegate*>(view.itemDelegateForIndex(index)))
        delegate->InitOption(&option, index);

    const QStyle* style = view.style();
    // The check box is tested first and the icon next, so a point where their rects overlap counts
    // as the earlier part.
    if ((option.features & QStyleOptionViewItem::HasCheckIndicator) &&
        style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view).contains(point))
        return ItemPart::MarkBox;
    if ((option.features & QStyleOptionViewItem::HasDecoration) &&
        style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, &view).contains(point))
        return ItemPart::Icon;
    // The label is the text itself with its margins, not the rest of the row.
    QRect label = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    // For example, text 40 pixels wide with a margin of 3 gives a label 46 pixels wide, even when
    // the text rect spans 200.
    label.setWidth(std::min(label.width(), option.fontMetrics.horizontalAdvance(option.text) + 2 * margin));
    if (label.contains(point)) return ItemPart::Label;
    return ItemPart::Elsewhere;
}

}  // namespace tamsire::views
