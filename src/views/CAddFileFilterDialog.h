#pragma once
// The Add FileFilter dialog: filter texts are added to the list one by one;
// Include or Exclude closes the dialog keeping them and setting the mode,
// Cancel puts the list back as it was when the dialog opened.

#include <QDialog>

#include "browse/FileFilter.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tamsire {

class CAddFileFilterDialog : public QDialog {
    Q_OBJECT
public:
    CAddFileFilterDialog(FileFilter& filter, QWidget* parent = nullptr);

    QLineEdit* TextEdit() const { return edit_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* IncludeButton() const { return include_; }
    QPushButton* ExcludeButton() const { return exclude_; }
    QListWidget* List() const { return list_; }

    void reject() override;

signals:
    void helpRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddText();

    FileFilter& filter_;
    const FileFilter before_;
    QLineEdit* edit_;
    QPushButton* add_;
    QListWidget* list_;
    QPushButton* include_;
    QPushButton* exclude_;
};

}  // namespace tamsire
