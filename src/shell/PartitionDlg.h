#pragma once
// Picks one partition of a whole-disk image to scan.

#include <QDialog>
#include <string>
#include <vector>

#include "drives/PartitionTable.h"

class QTreeWidget;

namespace tamsire {

class CPartitionDlg : public QDialog {
    Q_OBJECT
public:
    // `fileSystems` holds the probed file system of each partition ("" unknown).
    CPartitionDlg(const QString& imagePath, std::vector<PartitionEntry> partitions,
                  std::vector<std::string> fileSystems, QWidget* parent = nullptr);
    // Index into the partitions after OK, -1 when none is selected.
    int SelectedIndex() const;
    QTreeWidget* List() const { return list_; }

private:
    QTreeWidget* list_;
};

}  // namespace tamsire
