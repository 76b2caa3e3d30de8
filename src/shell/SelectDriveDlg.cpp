/*
 * Lists the drives in a sorted single-selection tree and reports the chosen one. `selected_` is
 * the selected row's position in the sorted list, and each row stores the index of its entry in
 * `drives_`, so Chosen() maps row to entry through that stored index. Clicks, selection changes
 * and OK all refresh `selected_` through RefreshSelection. SetDrives rebuilds the rows and selects
 * the previously chosen device again by its name.
 */
#include "SelectDriveDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DialogText.h"
#include "QtText.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {
// Item data role under which each row keeps its index into `drives_`.
constexpr int kDriveRole = Qt::UserRole + 1;
}

CSelectDriveDlg::CSelectDriveDlg(std::vector<DriveListEntry> drives, QWidget* parent)
    : QDialog(parent), drives_(std::move(drives)), list_(new QTreeWidget(this)) {
    setWindowTitle(UiText(ids::kSelectDriveTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    LabelStandardButtons(buttons);
    OnHelpKey(this, this, &CSelectDriveDlg::helpRequested);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Reads the selection again so Chosen() reflects the row highlighted at the moment OK is
        // pressed.
        RefreshSelection();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    list_->setObjectName("driveList");
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({Q(LoadString(61267)), Q(LoadString(61268)), Q(LoadString(61280)), Q(LoadString(61270)),
                            Q(LoadString(ids::kDriveLabel)), Q(LoadString(ids::kMountPoint)),
                            Q(LoadString(ids::kDriveModel))});
    list_->setColumnWidth(0, 150);
    list_->setColumnWidth(1, 90);
    list_->setColumnWidth(2, 90);
    list_->setColumnWidth(3, 90);
    list_->setColumnWidth(4, 110);
    list_->setColumnWidth(5, 150);
    FillRows();
    // This runs before the signals are connected, so `selected_` keeps its initial 0, the first
    // row. With no rows it becomes -1 and Chosen() returns none.
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    else selected_ = -1;
    resize(820, 340);

    connect(list_, &QTreeWidget::itemClicked, this, [this] { RefreshSelection(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
        RefreshSelection();
        // A double click accepts only when a row is actually selected.
        if (selected_ >= 0) accept();
    });
    // A click on empty space clears the selection.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { RefreshSelection(); });
}

void CSelectDriveDlg::FillRows() {
    list_->clear();
    const QIcon icon(QStringLiteral(":/icons/drive.svg"));
    for (size_t i = 0; i < drives_.size(); ++i) {
        const DriveListEntry& d = drives_[i];
        auto* item = new QTreeWidgetItem({QString::fromStdString(d.name), QString::fromStdString(d.fileSystem),
                                          QString::fromStdString(d.typeText), QString::fromStdString(d.sizeText),
                                          QString::fromStdString(d.label), QString::fromStdString(d.mountPoint),
                                          QString::fromStdString(d.model)});
        item->setIcon(0, icon);
        // Each row keeps its own drive, so the sorted order cannot pick the wrong one.
        item->setData(0, kDriveRole, qulonglong(i));
        list_->addTopLevelItem(item);
    }
    // After sorting, row order no longer matches `drives_`. The row for entry 3 may be row 0,
    // which is why the index is stored in the item.
    list_->sortItems(0, Qt::AscendingOrder);
}

void CSelectDriveDlg::SetDrives(std::vector<DriveListEntry> drives) {
    // The choice is read before `drives_` is replaced, while the row's stored index still points
    // into the old list.
    const auto chosen = Chosen();
    drives_ = std::move(drives);
    {
        // While the list is cleared and refilled, selection signals would recompute `selected_`
        // against a half-built list, so they are held back.
        const QSignalBlocker quiet(list_);
        FillRows();
    }
    selected_ = -1;
    // Matches on the name column. The first row with the old name wins, and if none matches no row
    // is made current.
    for (int row = 0; chosen && row < list_->topLevelItemCount(); ++row) {
        if (list_->topLevelItem(row)->text(0).toStdString() == chosen->name) {
            list_->setCurrentItem(list_->topLevelItem(row));
            break;
        }
    }
    RefreshSelection();
}

void CSelectDriveDlg::RefreshSelection() {
    const auto selected = list_->selectedItems();
    selected_ = selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

std::optional<DriveListEntry> CSelectDriveDlg::Chosen() const {
    if (selected_ < 0) return std::nullopt;
    const QTreeWidgetItem* item = list_->topLevelItem(selected_);
    if (!item) return std::nullopt;
    // A stored index beyond the current `drives_` gives none rather than an entry.
    const size_t index = size_t(item->data(0, kDriveRole).toULongLong());
    if (index >= drives_.size()) return std::nullopt;
    return drives_[index];
}

}  // namespace tamsire
