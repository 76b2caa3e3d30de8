/*
 * Implements a dialog for the read retry count and the read mode. The constructor builds and wires
 * the widgets, then Load reads "RS" and "RR" from the settings file into AppState and shows them.
 * retries_ is the dialog's working value: the spin buttons, the Up and Down keys (through
 * eventFilter) and typed text all change it. accept parses the edit's text again instead of using
 * retries_. OK and Default both write through Store.
 */
#include "CAdvanceSettingsDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "QtText.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {

constexpr int kDefaultRetries = int(kDefaultReadRetries);
// This is the top of the spin range, and also the limit above which a loaded or accepted value
// falls back to the default.
constexpr int kMostRetries = 6;
// The edit takes what the original's 8-character buffer took.
constexpr int kEditLength = 8;

QString Text(uint32_t id) { return Q(LoadString(id)); }

}  // namespace

// Only spaces and tabs are skipped, then at most one sign, then digits up to the first non-digit.
// For example, " +42x" gives 42.
int LeadingNumber(const QString& text) {
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    // Only one sign is read. For "--5", the second '-' stops the digit loop, so the result is 0.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    // At most 8 characters reach here, so the value cannot overflow.
    int value = 0;
    // unicode() minus u'0' is the digit's value: '7' gives 7.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i].unicode() - u'0');
    return negative ? -value : value;
}

CAdvanceSettingsDlg::CAdvanceSettingsDlg(AppState& app, const QString& settingsPath, QWidget* parent)
    : QDialog(parent), app_(app), path_(settingsPath) {
    setObjectName("advanceSettingsDialog");
    setWindowTitle(Text(ids::kSettingsTitle).trimmed());

    edit_ = new QLineEdit(this);
    edit_->setObjectName("retryEdit");
    // At most 8 digits fit, and 99999999 still fits in an int, so LeadingNumber cannot overflow.
    edit_->setMaxLength(kEditLength);
    edit_->setMaximumWidth(60);
    // The filter lets eventFilter see Up and Down key presses before the line edit handles them.
    edit_->installEventFilter(this);
    up_ = new QToolButton(this);
    up_->setObjectName("retryUp");
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName("retryDown");
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFixedSize(18, 12);
        // With auto-repeat, holding a button keeps stepping the value.
        b->setAutoRepeat(true);
    }

    auto* group = new QGroupBox(Text(ids::kReadSettingsGroup), this);
    oneSector_ = new QRadioButton(Text(ids::kReadOneSector).trimmed(), group);
    oneSector_->setObjectName("readOneSector");
    wholeBlock_ = new QRadioButton(Text(ids::kReadWholeBlock), group);
    wholeBlock_->setObjectName("readWholeBlock");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(oneSector_);
    groupLayout->addWidget(wholeBlock_);

    auto* ok = new QPushButton(Text(ids::kOk), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(Text(ids::kCancel), this);
    auto* reset = new QPushButton(Text(ids::kDefault), this);
    reset->setObjectName("defaultButton");
    // OK is the default button, so Enter presses OK and never Default.
    reset->setAutoDefault(false);

    auto* retryRow = new QHBoxLayout;
    retryRow->addWidget(new QLabel(Text(ids::kReadRetries), this));
    retryRow->addWidget(edit_);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    retryRow->addLayout(arrows);
    retryRow->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(retryRow);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(up_, &QToolButton::clicked, this, &CAdvanceSettingsDlg::StepUp);
    connect(down_, &QToolButton::clicked, this, &CAdvanceSettingsDlg::StepDown);
    connect(reset, &QPushButton::clicked, this, &CAdvanceSettingsDlg::ResetToDefault);
    connect(ok, &QPushButton::clicked, this, &CAdvanceSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CAdvanceSettingsDlg::reject);
    // A typed number is where the next spin step starts from.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { retries_ = LeadingNumber(text); });

    // Load comes last because it writes into the edit and the radio buttons created above.
    Load();
}

void CAdvanceSettingsDlg::Load() {
    // Zeroing first means a key missing from the file reads as 0, not as the value from an earlier
    // run.
    app_.m_nReadMode = 0;
    app_.m_nReadRetries = 0;
    if (const auto mode = ReadSettingNumber(QStringLiteral("RS"), path_)) app_.m_nReadMode = *mode;
    if (const auto retries = ReadSettingNumber(QStringLiteral("RR"), path_)) app_.m_nReadRetries = *retries;
    // Only the upper bound is checked: a stored 9 shows the default, while a stored 0 shows as 0.
    retries_ = app_.m_nReadRetries > uint32_t(kMostRetries) ? kDefaultRetries : int(app_.m_nReadRetries);
    ShowRetries();
    (app_.m_nReadMode != 0 ? oneSector_ : wholeBlock_)->setChecked(true);
}

void CAdvanceSettingsDlg::ShowRetries() { edit_->setText(QString::number(retries_)); }

void CAdvanceSettingsDlg::StepUp() {
    // For example, 6 goes to 1, and 3 goes to 4.
    retries_ = retries_ + 1 > kMostRetries ? 1 : retries_ + 1;
    ShowRetries();
}

void CAdvanceSettingsDlg::StepDown() {
    // For example, 1 goes to 6. A typed 0 or -2 also goes to 6, because the result drops to 0 or
    // below.
    retries_ = retries_ - 1 <= 0 ? kMostRetries : retries_ - 1;
    ShowRetries();
}

void CAdvanceSettingsDlg::Store() {
    // Both values or neither: without the settings file nothing is written.
    if (WriteSettingNumber(QStringLiteral("RS"), app_.m_nReadMode, path_))
        WriteSettingNumber(QStringLiteral("RR"), app_.m_nReadRetries, path_);
}

void CAdvanceSettingsDlg::ResetToDefault() {
    // Default writes to the settings file straight away, so pressing Cancel afterwards does not
    // undo it.
    app_.m_nReadRetries = kDefaultRetries;
    app_.m_nReadMode = kDefaultReadMode;
    retries_ = kDefaultRetries;
    oneSector_->setChecked(true);
    ShowRetries();
    Store();
}

void CAdvanceSettingsDlg::accept() {
    const int number = LeadingNumber(edit_->text().left(kEditLength));
    // Zero and negative numbers are kept as typed; they are 32-bit words.
    app_.m_nReadRetries = number > kMostRetries ? uint32_t(kDefaultRetries) : uint32_t(number);
    // Checked one-sector maps to 1 and whole-block to 0, the same mapping Load uses to pick the
    // radio button.
    app_.m_nReadMode = oneSector_->isChecked() ? 1 : 0;
    Store();
    QDialog::accept();
}

bool CAdvanceSettingsDlg::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys in the edit step the value as the spin buttons do.
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Returning true consumes the key, so the edit does not also move its cursor.
            key == Qt::Key_Up ? StepUp() : StepDown();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CAdvanceSettingsDlg::keyPressEvent(QKeyEvent* event) {
    // F1 emits helpRequested and is not passed on to QDialog.
    if (event->key() == Qt::Key_F1) {
        emit helpRequested();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tamsire
