#pragma once
// Advance Settings: how often a read is retried on a disk error (1 to 6 by
// the spin buttons) and whether data is read a sector or a whole block at a
// time. The values are loaded from the settings file each time the dialog
// opens, kept in the application state, and written back by OK and Default.

#include <QDialog>

#include "scan/AppState.h"

class QLineEdit;
class QRadioButton;
class QToolButton;

namespace tamsire {

class CAdvanceSettingsDlg : public QDialog {
    Q_OBJECT
public:
    CAdvanceSettingsDlg(AppState& app, const QString& settingsPath, QWidget* parent = nullptr);

    // The spin buttons: up wraps 6 to 1, down wraps 1 (or less) to 6.
    void StepUp();
    void StepDown();
    // Default: 3 retries, one sector at a time, written at once.
    void ResetToDefault();
    // OK: the edit's number (above 6 becomes 3), the radio choice, written.
    void accept() override;

    int RetryValue() const { return retries_; }
    QLineEdit* RetryEdit() const { return edit_; }
    QRadioButton* OneSectorButton() const { return oneSector_; }
    QRadioButton* WholeBlockButton() const { return wholeBlock_; }

signals:
    void helpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Load();
    void ShowRetries();
    void Store();

    AppState& app_;
    QString path_;
    int retries_ = 0;  // the dialog's own value, shown in the edit
    QLineEdit* edit_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QRadioButton* oneSector_ = nullptr;
    QRadioButton* wholeBlock_ = nullptr;
};

// "12abc" gives 12, "-3" gives -3, "abc" gives 0: the leading number of the
// text after leading blanks, as the C library's atoi reads it.
int LeadingNumber(const QString& text);

}  // namespace tamsire
