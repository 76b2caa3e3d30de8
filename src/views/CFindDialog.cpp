/*
 * Asks for a file-name pattern and a Match Case choice in a Qt dialog, with OK and Cancel stacked
 * vertically beside the fields. Pattern reads the edit's text at the moment it is called. The
 * Match Case value is copied into matchCase_ by the box's toggled signal. F1 emits helpRequested
 * instead of reaching QDialog.
 */
#include "CFindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "scan/StringIds.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {
QString Text(uint32_t id) { return QString::fromStdU16String(LoadString(id)); }
}  // namespace

CFindDialog::CFindDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Text(ids::kFindTitle));
    edit_ = new QLineEdit(this);
    matchCaseBox_ = new QCheckBox(Text(ids::kMatchCase), this);
    auto* label = new QLabel(Text(ids::kFindFileLabel), this);
    // The buddy lets the label's mnemonic move focus to the edit.
    label->setBuddy(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Ok)->setText(Text(ids::kOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(ids::kCancel));

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(edit_, 0, 1);
    layout->addWidget(matchCaseBox_, 1, 1);
    // The button box spans both rows in the third column.
    layout->addWidget(buttons, 0, 2, 2, 1);
    edit_->setMinimumWidth(220);

    // The box's state counts from the moment it is clicked.
    connect(matchCaseBox_, &QCheckBox::toggled, this, [this](bool on) { matchCase_ = on; });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString CFindDialog::Pattern() const { return edit_->text(); }

void CFindDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        emit helpRequested();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tamsire
