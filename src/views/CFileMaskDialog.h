#pragma once
// The File Mask dialog: which file types, which of deleted and existing
// files, which sizes and which dates a mask keeps. Every control updates
// the criteria as it changes; OK refuses criteria that cannot work.

#include <QDialog>
#include <functional>

#include "browse/Clock.h"
#include "browse/MaskCriteria.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tamsire {

class CFileMaskDialog : public QDialog {
    Q_OBJECT
public:
    // `showMessage` shows a text in a message box; `clock` gives today.
    CFileMaskDialog(const Clock& clock, std::function<void(const QString&)> showMessage, QWidget* parent = nullptr);

    const MaskCriteria& Criteria() const { return c_; }

    // The controls, for the window's tests.
    QLineEdit* MaskEdit() const { return maskEdit_; }
    QCheckBox* MatchCaseBox() const { return matchCase_; }
    QCheckBox* DeletedBox() const { return deleted_; }
    QCheckBox* ExistingBox() const { return existing_; }
    QCheckBox* GoodOnlyBox() const { return goodOnly_; }
    QCheckBox* SizeFromBox() const { return sizeFromBox_; }
    QCheckBox* SizeUptoBox() const { return sizeUptoBox_; }
    QLineEdit* SizeFromEdit() const { return sizeFromEdit_; }
    QLineEdit* SizeUptoEdit() const { return sizeUptoEdit_; }
    QCheckBox* DateBox() const { return dateBox_; }
    QComboBox* DateKindBox() const { return dateKind_; }
    QRadioButton* MonthsRadio() const { return monthsRadio_; }
    QRadioButton* DaysRadio() const { return daysRadio_; }
    QRadioButton* BetweenRadio() const { return betweenRadio_; }
    QLineEdit* MonthsEdit() const { return monthsEdit_; }
    QLineEdit* DaysEdit() const { return daysEdit_; }
    QToolButton* MonthsUp() const { return monthsUp_; }
    QToolButton* MonthsDown() const { return monthsDown_; }
    QToolButton* DaysUp() const { return daysUp_; }
    QToolButton* DaysDown() const { return daysDown_; }
    QDateEdit* FirstDate() const { return firstDate_; }
    QDateEdit* SecondDate() const { return secondDate_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;

signals:
    void helpRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void Connect();
    // OK stays on while any of these criteria is on.
    void DisableOkUnless(bool keep);
    void OnMaskText(const QString& text);
    void OnSizeFrom(const QString& text);
    void OnSizeUpto(const QString& text);
    void OnDateBox(bool on);
    void OnMonthsRadio();
    void OnDaysRadio();
    void OnBetweenRadio();
    void OnMonths(const QString& text);
    void OnDays(const QString& text);
    void OnPicked(QDateEdit* picker, CalendarDate& stored);
    void SetDateControls(bool enabled);

    const Clock& clock_;
    std::function<void(const QString&)> showMessage_;
    MaskCriteria c_;
    int monthsCounter_ = 0;
    int daysCounter_ = 0;

    QLineEdit* maskEdit_;
    QCheckBox* matchCase_;
    QCheckBox* deleted_;
    QCheckBox* existing_;
    QCheckBox* goodOnly_;  // only deleted files in good condition
    QCheckBox* sizeFromBox_;
    QCheckBox* sizeUptoBox_;
    QLineEdit* sizeFromEdit_;
    QLineEdit* sizeUptoEdit_;
    QCheckBox* dateBox_;
    QComboBox* dateKind_;
    QRadioButton* monthsRadio_;
    QRadioButton* daysRadio_;
    QRadioButton* betweenRadio_;
    QLineEdit* monthsEdit_;
    QLineEdit* daysEdit_;
    QToolButton* monthsUp_;
    QToolButton* monthsDown_;
    QToolButton* daysUp_;
    QToolButton* daysDown_;
    QDateEdit* firstDate_;
    QDateEdit* secondDate_;
    QLabel* andLabel_;
    QPushButton* ok_;
};

}  // namespace tamsire
