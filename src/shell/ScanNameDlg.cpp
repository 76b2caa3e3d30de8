/*
 * Asks what to do when the chosen scan file name is taken: rename with an edited name, overwrite,
 * or cancel. The button slots record an outcome, and for Rename also the new path, before
 * accepting. The caller reads Result() and NewPath() after exec().
 */
#include "ScanNameDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogText.h"

namespace tamsire {

CScanNameDlg::CScanNameDlg(const QString& existingPath, const QString& proposal, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(proposal, this)) {
    setWindowTitle(UiText(ids::kFileExistsTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* existing = new QLabel(existingPath, this);
    existing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(UiText(ids::kFileNameLabel), existing);
    // Caps typing at 260 characters, the same bound ChooseRename applies before adding the
    // extension.
    edit_->setMaxLength(260);
    form->addRow(UiText(ids::kNewNameLabel), edit_);
    layout->addLayout(form);

    auto* row = new QHBoxLayout;
    auto* rename = new QPushButton(UiText(ids::kRename), this);
    auto* overwrite = new QPushButton(UiText(ids::kOverwrite), this);
    auto* cancel = new QPushButton(UiText(ids::kCancel), this);
    // Enter picks Rename.
    rename->setDefault(true);
    row->addStretch(1);
    row->addWidget(rename);
    row->addWidget(overwrite);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(rename, &QPushButton::clicked, this, &CScanNameDlg::ChooseRename);
    connect(overwrite, &QPushButton::clicked, this, &CScanNameDlg::ChooseOverwrite);
    // Cancel, Escape and closing the window all leave `outcome_` at its initial Cancel.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    OnHelpKey(this, this, &CScanNameDlg::helpRequested);
    resize(520, height());
}

void CScanNameDlg::ChooseRename() {
    outcome_ = Outcome::Rename;
    // For example, typing "scan2" gives "scan2.DAT". The extension is added even when the typed
    // text already ends in it.
    newPath_ = edit_->text().left(260) + QStringLiteral(".DAT");
    accept();
}

void CScanNameDlg::ChooseOverwrite() {
    outcome_ = Outcome::Overwrite;
    accept();
}

}  // namespace tamsire
