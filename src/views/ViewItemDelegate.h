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
};

enum class ItemPart { None, MarkBox, Icon, Label, Elsewhere };

// Which part of `index` the viewport point `point` lies on, laid out as the
// view draws it. The view's delegate must be a ViewItemDelegate.
ItemPart HitTestItem(const QAbstractItemView& view, const QModelIndex& index, const QPoint& point);

}  // namespace tamsire::views
