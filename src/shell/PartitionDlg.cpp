#include "PartitionDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "drives/DriveList.h"

namespace tamsire {

CPartitionDlg::CPartitionDlg(const QString& imagePath, std::vector<PartitionEntry> partitions,
                             std::vector<std::string> fileSystems, QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)) {
    setWindowTitle(QStringLiteral("Select Partition"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("%1 holds a partition table. Choose the partition to scan:").arg(imagePath), this));
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    list_->setObjectName("partitionList");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({"Partition", "File System", "Type", "Size", "Start"});
    for (size_t i = 0; i < partitions.size(); ++i) {
        const PartitionEntry& p = partitions[i];
        const std::string fs = i < fileSystems.size() ? fileSystems[i] : std::string();
        list_->addTopLevelItem(new QTreeWidgetItem(
            {QString::number(p.number), QString::fromStdString(fs), QString::fromStdString(p.typeText),
             QString::fromStdString(FormatDriveSize(p.byteLength)), QStringLiteral("sector %1").arg(p.byteOffset / 512)}));
    }
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    list_->resizeColumnToContents(2);
    resize(560, 300);
}

int CPartitionDlg::SelectedIndex() const {
    const auto selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

}  // namespace tamsire
