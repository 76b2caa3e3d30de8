#include "ScanNameDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsire {

CScanNameDlg::CScanNameDlg(const QString& existingPath, const QString& proposal, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(proposal, this)) {
    setWindowTitle(QStringLiteral("File already exists"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* existing = new QLabel(existingPath, this);
    existing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("File Name :"), existing);
    edit_->setMaxLength(260);
    form->addRow(QStringLiteral("New Name :"), edit_);
    layout->addLayout(form);

    auto* row = new QHBoxLayout;
    auto* rename = new QPushButton(QStringLiteral("Rename"), this);
    auto* overwrite = new QPushButton(QStringLiteral("OverWrite"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    rename->setDefault(true);
    row->addStretch(1);
    row->addWidget(rename);
    row->addWidget(overwrite);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(rename, &QPushButton::clicked, this, &CScanNameDlg::ChooseRename);
    connect(overwrite, &QPushButton::clicked, this, &CScanNameDlg::ChooseOverwrite);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, height());
}

void CScanNameDlg::ChooseRename() {
    outcome_ = Outcome::Rename;
    newPath_ = edit_->text().left(260) + QStringLiteral(".DAT");
    accept();
}

void CScanNameDlg::ChooseOverwrite() {
    outcome_ = Outcome::Overwrite;
    accept();
}

}  // namespace tamsire
