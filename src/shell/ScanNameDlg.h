#pragma once
// "File already exists": the chosen scan file is taken. Offers a new name
// (Rename), replacing the file (OverWrite) or giving up (Cancel).

#include <QDialog>
#include <string>

class QLineEdit;

namespace tamsire {

class CScanNameDlg : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { Rename, Overwrite, Cancel };

    // `proposal` is the suggested new name, without ".DAT".
    CScanNameDlg(const QString& existingPath, const QString& proposal, QWidget* parent = nullptr);

    Outcome Result() const { return outcome_; }
    // For Rename: the New Name text (up to 260 characters) followed by ".DAT".
    QString NewPath() const { return newPath_; }
    QLineEdit* NewNameEdit() const { return edit_; }

    void ChooseRename();
    void ChooseOverwrite();

signals:
    // F1 in the dialog.
    void helpRequested();

private:
    QLineEdit* edit_;
    Outcome outcome_ = Outcome::Cancel;
    QString newPath_;
};

}  // namespace tamsire
