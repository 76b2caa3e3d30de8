#pragma once
// The item delegate of both views, and the hit test that tells which part of
// an item (check box, icon, label, elsewhere) a point falls on.

#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace tamsire::views {

class ViewItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void InitOption(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

    // In a view laid out on a grid (Small Icons), an item keeps to its grid
    // cell and a long name ends in "...", instead of running into the next.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The widest an item may be in `view`: its grid cell less a small gap, or
// no limit (-1) when the view has no grid.
int ItemWidthLimit(const QWidget* view);

enum class ItemPart { None, MarkBox, Icon, Label, Elsewhere };

// Which part of `index` the viewport point `point` lies on, laid out as the
// view draws it. The view's delegate must be a ViewItemDelegate.
ItemPart HitTestItem(const QAbstractItemView& view, const QModelIndex& index, const QPoint& point);

}  // namespace tamsire::views
