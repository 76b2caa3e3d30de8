#pragma once
// The dialog at the end of a recovery in the window: how many files came
// back in full, partly and not at all, where they went (with a button that
// opens that folder in the file manager) and the file filter that was in force.

#include <QDialog>

#include "recover/Recovery.h"

class QLabel;
class QPushButton;

namespace tamsire {

class RecoverSummaryDlg : public QDialog {
    Q_OBJECT
public:
    RecoverSummaryDlg(const RecoverResult& result, const QString& destination, QWidget* parent = nullptr);

    // For tests: the texts shown, in order, and the open button.
    QStringList Lines() const;
    QPushButton* OpenButton() const { return open_; }

private:
    void AddLine(const QString& label, const QString& value);

    QList<QLabel*> values_;
    QStringList lines_;
    QPushButton* open_ = nullptr;
};

}  // namespace tamsire
