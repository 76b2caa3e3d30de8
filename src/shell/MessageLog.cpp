/*
 * Builds the message log's three-column list, keeping each row's status code in hidden item data
 * beside the shown texts. AddRow appends a row, widens the first two columns to fit it and scrolls
 * once the list is long. Rows and RowCode read the texts and codes back by row position.
 */
#include "MessageLog.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "QtText.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {
// The code is stored on column 0 under this role, so it never shows as text.
constexpr int kCodeRole = Qt::UserRole + 1;
}

CMessageLog::CMessageLog(QWidget* parent) : QWidget(parent), list_(new QTreeWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(list_);
    list_->setObjectName("messageLogList");
    list_->setColumnCount(3);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(true);
    RetitleColumns();
    list_->setColumnWidth(0, 192);
    list_->setColumnWidth(1, 300);
    list_->setColumnWidth(2, 400);
    // A dock may be dragged small, but not below a usable strip.
    setMinimumHeight(32);
}

void CMessageLog::RetitleColumns() {
    // Headers come from the string table, so calling this again relabels the columns in place.
    list_->setHeaderLabels({Q(LoadString(IDS_ACTIVITY)), Q(LoadString(IDS_TEXT)), Q(LoadString(IDS_STATUS))});
}

// Column 0 starts at 192 and grows to the text's width plus two average characters plus 8. For
// example, 500 px of text with 7 px characters needs 522, so the column widens to 522. Columns
// never shrink, and column 2 stretches instead because it is the last section.
int CMessageLog::AddRow(std::u16string_view activity, std::u16string_view text, std::u16string_view status,
                        int code) {
    const int i = list_->topLevelItemCount();
    auto* item = new QTreeWidgetItem({Q(activity), Q(text), Q(status)});
    item->setData(0, kCodeRole, code);
    list_->addTopLevelItem(item);
    // A row is read in full (a recovery's summary is long): a column widens
    // to its longest text, and the pane scrolls sideways.
    const QFontMetrics metrics = list_->fontMetrics();
    for (int column = 0; column < 2; ++column) {
        item->setToolTip(column, item->text(column));
        const int needed = metrics.horizontalAdvance(item->text(column)) + 2 * metrics.averageCharWidth() + 8;
        if (needed > list_->columnWidth(column)) list_->setColumnWidth(column, needed);
    }
    item->setToolTip(2, item->text(2));
    // i is the row index before adding, so i = 6 (the seventh row) is the first to scroll.
    if (i > 5) list_->scrollToItem(item);
    return i + 1;
}

void CMessageLog::Clear() { list_->clear(); }

int CMessageLog::RowCount() const { return list_->topLevelItemCount(); }

// Out-of-range rows give -1 instead of failing.
int CMessageLog::RowCode(int row) const {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    return item ? item->data(0, kCodeRole).toInt() : -1;
}

std::vector<LogRowText> CMessageLog::Rows() const {
    std::vector<LogRowText> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        rows.push_back({U(item->text(0)), U(item->text(1)), U(item->text(2))});
    }
    return rows;
}

}  // namespace tamsire
