/*
 * Edits a FileFilter in place through a reference, and keeps a copy taken when the dialog opens.
 * Added texts go into the live filter at once. Include or Exclude sets the mode and accepts the
 * dialog, while reject copies the saved copy back. The list widget mirrors the filter's texts, and
 * Include and Exclude stay disabled until the filter holds at least one text.
 */
#include "CAddFileFilterDialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "scan/StringIds.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {
QString Text(uint32_t id) { return QString::fromStdU16String(LoadString(id)); }
}  // namespace

CAddFileFilterDialog::CAddFileFilterDialog(FileFilter& filter, QWidget* parent)
    : QDialog(parent), filter_(filter), before_(filter) {
    setWindowTitle(Text(ids::kFilterTitle));
    edit_ = new QLineEdit(this);
    // The edit cannot hold more characters than the filter accepts.
    edit_->setMaxLength(static_cast<int>(FileFilter::kMaxTextLength));
    add_ = new QPushButton(Text(ids::kAddToList), this);
    // Add is the default button, so Enter in the edit adds the text. The other buttons lose
    // auto-default so that Enter never triggers them.
    add_->setDefault(true);
    add_->setEnabled(false);
    list_ = new QListWidget(this);
    include_ = new QPushButton(Text(ids::kInclude), this);
    exclude_ = new QPushButton(Text(ids::kExclude), this);
    auto* cancel = new QPushButton(Text(ids::kCancel), this);
    for (QPushButton* b : {include_, exclude_, cancel}) b->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(Text(ids::kFilterBasis), this), 0, 0);
    layout->addWidget(edit_, 1, 0);
    layout->addWidget(add_, 1, 1);
    layout->addWidget(list_, 2, 0, 3, 1);
    layout->addWidget(include_, 2, 1);
    layout->addWidget(exclude_, 3, 1);
    layout->addWidget(cancel, 4, 1, Qt::AlignTop);

    // An empty filter leaves nothing to include or exclude, so both buttons start disabled.
    const bool any = !filter_.Empty();
    include_->setEnabled(any);
    exclude_->setEnabled(any);
    for (const auto& text : filter_.Texts()) list_->addItem(QString::fromStdU16String(text));

    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) { add_->setEnabled(!text.isEmpty()); });
    connect(add_, &QPushButton::clicked, this, &CAddFileFilterDialog::AddText);
    connect(include_, &QPushButton::clicked, this, [this] {
        filter_.SetMode(FilterMode::Include);
        accept();
    });
    connect(exclude_, &QPushButton::clicked, this, [this] {
        filter_.SetMode(FilterMode::Exclude);
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &CAddFileFilterDialog::reject);
}

void CAddFileFilterDialog::AddText() {
    const QString text = edit_->text();
    // If the filter refuses the text, it stays in the edit and nothing changes. The list shows the
    // text as the filter stored it, taken from Texts().back().
    if (text.isEmpty() || !filter_.Add(text.toStdU16String())) return;
    list_->addItem(QString::fromStdU16String(filter_.Texts().back()));
    edit_->clear();
    edit_->setFocus();
    include_->setEnabled(true);
    exclude_->setEnabled(true);
}

void CAddFileFilterDialog::reject() {
    // Cancel, Escape and the close button all leave the list as it was.
    filter_ = before_;
    QDialog::reject();
}

void CAddFileFilterDialog::keyPressEvent(QKeyEvent* event) {
    // F1 is taken here and not passed on to QDialog.
    if (event->key() == Qt::Key_F1) {
        emit helpRequested();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tamsire
