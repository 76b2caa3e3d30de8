#pragma once
// The message log: a three-column list (Activity, Text, Status) that every
// process writes its start, end and problem rows to. Hosted in a dock at
// the bottom of the main window.

#include <QWidget>
#include <string_view>
#include <vector>

#include "LogReport.h"

class QTreeWidget;

namespace tamsire {

class CMessageLog : public QWidget {
    Q_OBJECT
public:
    explicit CMessageLog(QWidget* parent = nullptr);

    // Appends a row; returns the new row count. From the seventh row on the
    // list scrolls so the new row is visible.
    int AddRow(std::u16string_view activity, std::u16string_view text, std::u16string_view status, int code);
    void Clear();
    int RowCount() const;
    std::vector<LogRowText> Rows() const;
    // The status code kept with row `row`.
    int RowCode(int row) const;
    void RetitleColumns();
    QTreeWidget* List() const { return list_; }

private:
    QTreeWidget* list_;
};

}  // namespace tamsire
