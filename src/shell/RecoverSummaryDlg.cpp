/*
 * Builds the end-of-recovery summary as label and value rows, with an OK button and a button that
 * opens the destination folder. The constructor collects each row through AddLine, which keeps
 * label and value side by side in `lines_` and the value's label widget in `values_`. Only then
 * are the rows laid into the form, and Lines() reads the same pairs back as text.
 */
#include "RecoverSummaryDlg.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "DialogText.h"
#include "scan/TextArgs.h"
#include "scan/TextUtil.h"

namespace tamsire {

namespace {
QString Number(uint64_t n) { return QString::number(qulonglong(n)); }
}  // namespace

RecoverSummaryDlg::RecoverSummaryDlg(const RecoverResult& r, const QString& destination, QWidget* parent)
    : QDialog(parent) {
    setObjectName("recoverSummaryDlg");
    setWindowTitle(UiText(r.aborted ? ids::kSummaryStopped : ids::kSummaryTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    setLayout(layout);
    auto filesBytes = [](uint64_t files, uint64_t bytes) {
        return Q(FillText(LoadString(ids::kSummaryFilesBytes), {U(Number(files)), U(Number(bytes))}));
    };
    // Partly read files are taken out of the recovered count and shown on the next row. For
    // example, 10 recovered with 2 unreadable shows 8 files here and 2 on the Partly row.
    AddLine(UiText(ids::kSummaryRecovered), filesBytes(r.recovered - r.unreadable, r.bytes));
    AddLine(UiText(ids::kSummaryPartly), Number(r.unreadable));
    AddLine(UiText(ids::kSummaryNotRecovered), Number(r.failed));
    AddLine(UiText(ids::kSummaryDestination), destination);
    // The filter row appears only when a note was given, so there are four or five rows.
    if (!r.filterNote.empty()) AddLine(UiText(ids::kSummaryFilter), QString::fromStdString(r.filterNote));
    // AddLine appends two texts per row, so the label of value i is at 2*i in `lines_`.
    for (int i = 0; i < values_.size(); ++i) {
        values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        values_[i]->setWordWrap(true);
        form->addRow(lines_[2 * i], values_[i]);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    LabelStandardButtons(buttons);
    open_ = buttons->addButton(UiText(ids::kSummaryOpenFolder), QDialogButtonBox::ActionRole);
    open_->setObjectName("openDestination");
    // The lambda holds its own copy of the destination text for as long as the connection lives.
    connect(open_, &QPushButton::clicked, this,
            [destination] { QDesktopServices::openUrl(QUrl::fromLocalFile(destination)); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void RecoverSummaryDlg::AddLine(const QString& label, const QString& value) {
    lines_ << label << value;
    values_.push_back(new QLabel(value, this));
}

QStringList RecoverSummaryDlg::Lines() const {
    QStringList out;
    // Each pair becomes one "label value" text, and the i + 1 bound keeps a trailing unpaired
    // entry from being read.
    for (int i = 0; i + 1 < lines_.size(); i += 2) out << lines_[i] + " " + lines_[i + 1];
    return out;
}

}  // namespace tamsire
