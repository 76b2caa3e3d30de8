#pragma once
// Select Logical Drive: the machine's volumes with name, file system, type
// and size; OK (or a double click, or Enter) picks one for the scan.

#include <QDialog>
#include <optional>
#include <vector>

#include "drives/DriveList.h"

class QTreeWidget;

namespace tamsire {

class CSelectDriveDlg : public QDialog {
    Q_OBJECT
public:
    CSelectDriveDlg(std::vector<DriveListEntry> drives, QWidget* parent = nullptr);

    // The chosen row's drive after OK, or none (no row selected).
    std::optional<DriveListEntry> Chosen() const;
    // Row index of the choice in the dialog's order (m_nSelectedDrive), -1 for none.
    int SelectedIndex() const { return selected_; }
    QTreeWidget* List() const { return list_; }
    // A new list of drives (one was plugged in or out): the rows are built
    // again and the chosen device stays chosen when it is still there.
    void SetDrives(std::vector<DriveListEntry> drives);

signals:
    // F1 in the dialog.
    void helpRequested();

private:
    void RefreshSelection();
    void FillRows();

    std::vector<DriveListEntry> drives_;
    QTreeWidget* list_;
    int selected_ = 0;
};

}  // namespace tamsire
