/*
 * Builds a dialog listing one row per partition of an image, with its number, probed file system,
 * type, size and start sector. The first row is preselected, and OK or a double-click accepts the
 * dialog. SelectedIndex then maps the selected row back to its position in the partitions vector.
 */
#include "PartitionDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DialogText.h"
#include "drives/DriveList.h"
#include "scan/TextArgs.h"
#include "scan/TextUtil.h"

namespace tamsire {

CPartitionDlg::CPartitionDlg(const QString& imagePath, std::vector<PartitionEntry> partitions,
                             std::vector<std::string> fileSystems, QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)) {
    setWindowTitle(UiText(ids::kSelectPartitionTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Q(FillText(LoadString(ids::kChoosePartition), {U(imagePath)})), this));
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    LabelStandardButtons(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    list_->setObjectName("partitionList");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({UiText(ids::kPartition), UiText(61268), UiText(61280), UiText(61270), UiText(ids::kStart)});
    for (size_t i = 0; i < partitions.size(); ++i) {
        const PartitionEntry& p = partitions[i];
        // fileSystems may be shorter than partitions; missing entries show an empty file system.
        const std::string fs = i < fileSystems.size() ? fileSystems[i] : std::string();
        // The start column is a sector number: a byteOffset of 1048576 with a 512-byte sectorSize
        // shows 2048.
        list_->addTopLevelItem(new QTreeWidgetItem(
            {QString::number(p.number), QString::fromStdString(fs), QString::fromStdString(p.typeText),
             QString::fromStdString(FormatDriveSize(p.byteLength)), Q(FillText(LoadString(ids::kSectorNumber), {FromUtf8(std::to_string(p.byteOffset / p.sectorSize))}))}));
    }
    // Preselecting row 0 lets OK return index 0 without a click; an empty list leaves
    // SelectedIndex at -1.
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    list_->resizeColumnToContents(2);
    resize(560, 300);
}

int CPartitionDlg::SelectedIndex() const {
    const auto selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

}  // namespace tamsire
