#pragma once
// The Find dialog: a name pattern and Match Case. The dialog object also
// keeps the search state, and outlives its window, so that Find Next can
// go on from the last match until the next Find replaces it.

#include <QDialog>

#include "browse/FindSearch.h"

class QCheckBox;
class QLineEdit;

namespace tamsire {

class CFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit CFindDialog(QWidget* parent = nullptr);

    QString Pattern() const;
    bool MatchCase() const { return matchCase_; }
    QLineEdit* PatternEdit() const { return edit_; }
    QCheckBox* MatchCaseBox() const { return matchCaseBox_; }

    FindSearch& Search() { return search_; }

signals:
    void helpRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* edit_;
    QCheckBox* matchCaseBox_;
    bool matchCase_ = false;
    FindSearch search_;
};

}  // namespace tamsire
