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

signals:
    // F1 in the dialog.
    void helpRequested();

private:
    void RefreshSelection();

    std::vector<DriveListEntry> drives_;
    QTreeWidget* list_;
    int selected_ = 0;
};

}  // namespace tamsire
