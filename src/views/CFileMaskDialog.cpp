/*
 * Edits a MaskCriteria held in c_ through a Qt dialog. BuildControls creates and lays out every
 * widget, and Connect then wires each control's signal to a handler that writes c_ at once. Those
 * handlers also switch OK on, or off through DisableOkUnless, depending on which criteria are set.
 * The three date radios are kept exclusive by hand, and the date widgets are enabled only as the
 * date box and the chosen radio allow. accept closes the dialog only when RefusalOf(c_) returns 0;
 * otherwise it passes the refusal's text to showMessage_ and the dialog stays open.
 */
#include "CFileMaskDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "scan/StringIds.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {

constexpr uint32_t kIdsInvalidSize = 61223;
constexpr uint32_t kIdsFilesModified = 61312;
constexpr uint32_t kIdsFilesAccessed = 61313;
constexpr uint32_t kIdsFilesCreated = 61348;

// Turns a string id into a QString through LoadString's UTF-16 result.
QString Text(uint32_t id) { return QString::fromStdU16String(LoadString(id)); }

// The number a text starts with, as the edits read it (no digits: 0).
uint64_t LeadingNumber(const QString& text) {
    // Reads only the leading run of ASCII digits, so "12ab" gives 12 and "ab" gives 0.
    uint64_t value = 0;
    for (QChar ch : text) {
        if (ch < u'0' || ch > u'9') break;
        const uint64_t digit = ch.unicode() - u'0';
        // Checking value against (UINT64_MAX - digit) / 10 before multiplying keeps value * 10 +
        // digit from wrapping; a longer number saturates at UINT64_MAX.
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

// Saturates instead of truncating: 5000000000 becomes 4294967295 rather than wrapping to
// 705032704.
uint32_t Clamp32(uint64_t value) { return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value); }

QToolButton* ArrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setArrowType(arrow);
    // Auto-repeat makes a held button emit clicked again and again, so holding it keeps stepping
    // its counter.
    b->setAutoRepeat(true);
    // The 16 by 11 size lets an up and a down button stack beside an edit in the spin rows.
    b->setFixedSize(16, 11);
    return b;
}

QDate ToQDate(CalendarDate d) { return QDate(static_cast<int>(d.year), d.month, d.day); }

}  // namespace

// BuildControls runs before Connect, so the setChecked and setEnabled calls made while building
// reach no handler and leave c_ untouched.
CFileMaskDialog::CFileMaskDialog(const Clock& clock, std::function<void(const QString&)> showMessage, QWidget* parent)
    : QDialog(parent), clock_(clock), showMessage_(std::move(showMessage)) {
    setWindowTitle(Text(ids::kMaskTitle));
    BuildControls();
    Connect();
}

void CFileMaskDialog::BuildControls() {
    maskEdit_ = new QLineEdit(this);
    matchCase_ = new QCheckBox(Text(ids::kMatchCase), this);
    deleted_ = new QCheckBox(Text(ids::kDeletedFiles), this);
    existing_ = new QCheckBox(Text(ids::kExistingFiles), this);
    // Both kinds are always included: the boxes show it and cannot change it.
    deleted_->setChecked(true);
    existing_->setChecked(true);
    deleted_->setEnabled(false);
    existing_->setEnabled(false);
    goodOnly_ = new QCheckBox(Text(ids::kGoodConditionOnly), this);

    sizeFromBox_ = new QCheckBox(Text(ids::kSizeFrom), this);
    sizeUptoBox_ = new QCheckBox(Text(ids::kSizeUpto), this);
    sizeFromEdit_ = new QLineEdit(this);
    sizeUptoEdit_ = new QLineEdit(this);
    sizeFromEdit_->setEnabled(false);
    sizeUptoEdit_->setEnabled(false);

    dateBox_ = new QCheckBox(Text(ids::kDate), this);
    dateKind_ = new QComboBox(this);
    // The item order fixes the indices 0, 1 and 2 that the currentIndexChanged handler in Connect
    // maps to Accessed, Modified and Created.
    dateKind_->addItems({Text(kIdsFilesAccessed), Text(kIdsFilesModified), Text(kIdsFilesCreated)});
    monthsRadio_ = new QRadioButton(Text(ids::kInTheLast), this);
    // Both radios share one caption; the unit labels added by the spin rows tell months from days.
    daysRadio_ = new QRadioButton(Text(ids::kInTheLast), this);
    betweenRadio_ = new QRadioButton(Text(ids::kBetween), this);
    // The radios are kept exclusive by hand, as each one's handler unchecks the others.
    for (QRadioButton* r : {monthsRadio_, daysRadio_, betweenRadio_}) r->setAutoExclusive(false);
    monthsEdit_ = new QLineEdit(this);
    daysEdit_ = new QLineEdit(this);
    monthsUp_ = ArrowButton(Qt::UpArrow, this);
    monthsDown_ = ArrowButton(Qt::DownArrow, this);
    daysUp_ = ArrowButton(Qt::UpArrow, this);
    daysDown_ = ArrowButton(Qt::DownArrow, this);
    // Both pickers start at today, which OnPicked treats as no date chosen.
    firstDate_ = new QDateEdit(ToQDate(clock_.Today()), this);
    secondDate_ = new QDateEdit(ToQDate(clock_.Today()), this);
    for (QDateEdit* d : {firstDate_, secondDate_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    andLabel_ = new QLabel(Text(ids::kAnd), this);
    // The date widgets stay disabled until the date box is checked.
    SetDateControls(false);

    ok_ = new QPushButton(Text(ids::kOk), this);
    ok_->setDefault(true);
    // OK starts disabled and is switched on only by the handlers once a criterion is entered.
    ok_->setEnabled(false);
    auto* cancel = new QPushButton(Text(ids::kCancel), this);
    // Without auto-default, Enter still reaches OK, the default button, even while Cancel has
    // focus.
    cancel->setAutoDefault(false);

    // Builds one spin row: the edit, its two arrows stacked with no gap, the unit label, and a
    // stretch that keeps the row to the left.
    auto spin = [this](QLineEdit* edit, QToolButton* up, QToolButton* down, const QString& unit) {
        auto* row = new QHBoxLayout;
        auto* arrows = new QVBoxLayout;
        arrows->setSpacing(0);
        arrows->addWidget(up);
        arrows->addWidget(down);
        edit->setMaximumWidth(60);
        row->addWidget(edit);
        row->addLayout(arrows);
        row->addWidget(new QLabel(unit, this));
        row->addStretch();
        return row;
    };

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Text(ids::kFilesOfType), this), 0, 0);
    grid->addWidget(maskEdit_, 0, 1, 1, 3);
    grid->addWidget(new QLabel(Text(ids::kMaskHint), this), 1, 1, 1, 3);
    grid->addWidget(matchCase_, 2, 1);
    grid->addWidget(deleted_, 3, 1);
    grid->addWidget(existing_, 3, 2);
    grid->addWidget(goodOnly_, 3, 3);
    grid->addWidget(sizeFromBox_, 4, 0);
    auto* fromRow = new QHBoxLayout;
    fromRow->addWidget(sizeFromEdit_);
    fromRow->addWidget(new QLabel(Text(ids::kKilobytes), this));
    grid->addLayout(fromRow, 4, 1);
    grid->addWidget(sizeUptoBox_, 4, 2);
    auto* uptoRow = new QHBoxLayout;
    uptoRow->addWidget(sizeUptoEdit_);
    uptoRow->addWidget(new QLabel(Text(ids::kKilobytes), this));
    grid->addLayout(uptoRow, 4, 3);
    grid->addWidget(dateBox_, 5, 0);
    grid->addWidget(dateKind_, 5, 1, 1, 2);
    grid->addWidget(monthsRadio_, 6, 0);
    grid->addLayout(spin(monthsEdit_, monthsUp_, monthsDown_, Text(ids::kMonths)), 6, 1);
    grid->addWidget(daysRadio_, 7, 0);
    grid->addLayout(spin(daysEdit_, daysUp_, daysDown_, Text(ids::kDays)), 7, 1);
    grid->addWidget(betweenRadio_, 8, 0);
    grid->addWidget(firstDate_, 8, 1);
    grid->addWidget(andLabel_, 8, 2, Qt::AlignCenter);
    grid->addWidget(secondDate_, 8, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 9, 0, 1, 4);

    // Routes OK through the overridden accept, so the criteria are checked before the dialog
    // closes.
    connect(ok_, &QPushButton::clicked, this, &CFileMaskDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CFileMaskDialog::reject);
}

void CFileMaskDialog::Connect() {
    connect(maskEdit_, &QLineEdit::textChanged, this, &CFileMaskDialog::OnMaskText);
    connect(matchCase_, &QCheckBox::toggled, this, [this](bool on) { c_.matchCase = on; });
    // Turning either kind box on enables OK, while turning it off leaves OK as it was.
    connect(deleted_, &QCheckBox::toggled, this, [this](bool on) {
        c_.includeDeleted = on;
        if (on) ok_->setEnabled(true);
    });
    connect(existing_, &QCheckBox::toggled, this, [this](bool on) {
        c_.includeExisting = on;
        if (on) ok_->setEnabled(true);
    });
    // Unlike the kind boxes, goodOnly enables OK whichever way it is toggled.
    connect(goodOnly_, &QCheckBox::toggled, this, [this](bool on) {
        c_.goodOnly = on;
        ok_->setEnabled(true);
    });
    // The box only enables or disables its edit; unchecking it leaves sizeFrom and sizeFromOn as
    // the edit's text last set them.
    connect(sizeFromBox_, &QCheckBox::toggled, sizeFromEdit_, &QWidget::setEnabled);
    connect(sizeUptoBox_, &QCheckBox::toggled, sizeUptoEdit_, &QWidget::setEnabled);
    connect(sizeFromEdit_, &QLineEdit::textChanged, this, &CFileMaskDialog::OnSizeFrom);
    connect(sizeUptoEdit_, &QLineEdit::textChanged, this, &CFileMaskDialog::OnSizeUpto);
    connect(dateBox_, &QCheckBox::toggled, this, &CFileMaskDialog::OnDateBox);
    connect(dateKind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 1 gives Modified and index 2 gives Created; any other index, including -1 when the
        // box is empty, gives Accessed.
        c_.dateKind = index == 1 ? DateKind::Modified : index == 2 ? DateKind::Created : DateKind::Accessed;
    });
    connect(monthsRadio_, &QRadioButton::clicked, this, &CFileMaskDialog::OnMonthsRadio);
    connect(daysRadio_, &QRadioButton::clicked, this, &CFileMaskDialog::OnDaysRadio);
    connect(betweenRadio_, &QRadioButton::clicked, this, &CFileMaskDialog::OnBetweenRadio);
    connect(monthsEdit_, &QLineEdit::textChanged, this, &CFileMaskDialog::OnMonths);
    connect(daysEdit_, &QLineEdit::textChanged, this, &CFileMaskDialog::OnDays);
    // The spins count on their own, whatever was typed into the edit.
    connect(monthsUp_, &QToolButton::clicked, this, [this] {
        // The cap keeps the int counter from overflowing.
        if (monthsCounter_ < INT32_MAX) ++monthsCounter_;
        monthsEdit_->setText(QString::number(monthsCounter_));
    });
    connect(monthsDown_, &QToolButton::clicked, this, [this] {
        if (monthsCounter_ > 0) --monthsCounter_;
        monthsEdit_->setText(QString::number(monthsCounter_));
    });
    connect(daysUp_, &QToolButton::clicked, this, [this] {
        // Days wrap around: Up from 364 gives 1, and the first Up from the initial 0 also gives 1.
        daysCounter_ = daysCounter_ >= 364 ? 1 : daysCounter_ + 1;
        daysEdit_->setText(QString::number(daysCounter_));
    });
    connect(daysDown_, &QToolButton::clicked, this, [this] {
        // Down from 1, or from the initial 0, wraps to 364.
        daysCounter_ = daysCounter_ <= 1 ? 364 : daysCounter_ - 1;
        daysEdit_->setText(QString::number(daysCounter_));
    });
    // OnPicked writes through the reference into the picker's own date field in c_.
    connect(firstDate_, &QDateEdit::dateChanged, this, [this] { OnPicked(firstDate_, c_.firstDate); });
    connect(secondDate_, &QDateEdit::dateChanged, this, [this] { OnPicked(secondDate_, c_.secondDate); });
}

void CFileMaskDialog::DisableOkUnless(bool keep) {
    // Only ever turns OK off; callers pass whether some other criterion still justifies keeping it
    // on.
    if (!keep) ok_->setEnabled(false);
}

void CFileMaskDialog::OnMaskText(const QString& text) {
    c_.maskText = text.toStdU16String();
    // Emptying the mask turns OK off only when none of size-from, size-upto, months or between is
    // on.
    if (!text.isEmpty())
        ok_->setEnabled(true);
    else
        DisableOkUnless(c_.sizeFromOn || c_.sizeUptoOn || c_.monthsOn || c_.betweenOn);
}

void CFileMaskDialog::OnSizeFrom(const QString& text) {
    // Entering a lone "-" drops the lower bound; clearing the edit emits textChanged with an empty
    // text, so this handler runs again through the empty branch.
    if (text == QStringLiteral("-")) {
        c_.sizeFrom = 0;
        c_.sizeFromOn = false;
        sizeFromEdit_->clear();
    } else if (!text.isEmpty()) {
        // A text that ParseKilobytes rejects stores 0, yet sizeFromOn is still set.
        c_.sizeFrom = ParseKilobytes(text.toStdU16String()).value_or(0);
        c_.sizeFromOn = true;
        ok_->setEnabled(true);
    } else {
        c_.sizeFrom = 0;
        c_.sizeFromOn = false;
        DisableOkUnless(c_.sizeUptoOn || c_.monthsOn || c_.betweenOn);
    }
}

void CFileMaskDialog::OnSizeUpto(const QString& text) {
    // A lone "-" or "0" as the upper size shows the invalid-size message and resets both bounds
    // and both boxes.
    if (text == QStringLiteral("-") || text == QStringLiteral("0")) {
        showMessage_(Text(kIdsInvalidSize));
        c_.sizeFrom = c_.sizeUpto = 0;
        c_.sizeFromOn = c_.sizeUptoOn = false;
        // Unchecking the boxes also fires their toggled connections to the edits' setEnabled.
        for (QCheckBox* box : {sizeFromBox_, sizeUptoBox_}) box->setChecked(false);
        for (QLineEdit* edit : {sizeFromEdit_, sizeUptoEdit_}) {
            // Blocking the edit's signals keeps clear() from re-entering OnSizeFrom or OnSizeUpto
            // during the reset.
            const QSignalBlocker quiet(edit);  // emptying them is part of this reset
            edit->clear();
            edit->setEnabled(false);
        }
    } else if (!text.isEmpty()) {
        c_.sizeUpto = ParseKilobytes(text.toStdU16String()).value_or(0);
        // A parse result of 0 leaves sizeUptoOn as it was; so does an empty text, which reaches no
        // branch at all.
        if (c_.sizeUpto != 0) c_.sizeUptoOn = true;
    }
}

void CFileMaskDialog::SetDateControls(bool enabled) {
    // Covers every date widget except dateBox_ itself, which must stay usable to turn dates back
    // on.
    for (QWidget* w : std::initializer_list<QWidget*>{monthsRadio_, daysRadio_, betweenRadio_, monthsEdit_, daysEdit_,
                                                      monthsUp_, monthsDown_, daysUp_, daysDown_, firstDate_,
                                                      secondDate_, andLabel_, dateKind_})
        w->setEnabled(enabled);
}

void CFileMaskDialog::OnDateBox(bool on) {
    if (!on) {
        SetDateControls(false);  // the criteria stay as they are
        return;
    }
    // Because auto-exclusive is off, each radio's state has to be set explicitly.
    monthsRadio_->setChecked(true);
    daysRadio_->setChecked(false);
    betweenRadio_->setChecked(false);
    // Only the months row is enabled here; the days row and both pickers stay disabled until their
    // radio is clicked.
    for (QWidget* w : std::initializer_list<QWidget*>{monthsRadio_, daysRadio_, betweenRadio_, monthsEdit_, monthsUp_,
                                                      monthsDown_, andLabel_, dateKind_})
        w->setEnabled(true);
    // setCurrentIndex emits nothing when the index is already 0, so c_.dateKind is also set
    // directly on the next line.
    dateKind_->setCurrentIndex(0);
    c_.dateKind = DateKind::Accessed;
}

void CFileMaskDialog::OnMonthsRadio() {
    monthsRadio_->setChecked(true);
    daysRadio_->setChecked(false);
    betweenRadio_->setChecked(false);
    for (QWidget* w : {static_cast<QWidget*>(monthsEdit_), static_cast<QWidget*>(monthsUp_),
                       static_cast<QWidget*>(monthsDown_)})
        w->setEnabled(true);
    // Choosing months disables the other rows but keeps daysOn and betweenOn as they are.
    for (QWidget* w : std::initializer_list<QWidget*>{firstDate_, secondDate_, daysEdit_, daysUp_, daysDown_})
        w->setEnabled(false);
}

void CFileMaskDialog::OnDaysRadio() {
    daysRadio_->setChecked(true);
    monthsRadio_->setChecked(false);
    betweenRadio_->setChecked(false);
    for (QWidget* w : {static_cast<QWidget*>(daysEdit_), static_cast<QWidget*>(daysUp_),
                       static_cast<QWidget*>(daysDown_)})
        w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{firstDate_, secondDate_, monthsEdit_, monthsUp_, monthsDown_})
        w->setEnabled(false);
}

void CFileMaskDialog::OnBetweenRadio() {
    betweenRadio_->setChecked(true);
    monthsRadio_->setChecked(false);
    daysRadio_->setChecked(false);
    firstDate_->setEnabled(true);
    secondDate_->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{monthsEdit_, monthsUp_, monthsDown_, daysEdit_, daysUp_, daysDown_})
        w->setEnabled(false);
    // Only the first choice of Between copies both pickers into c_; later clicks keep the stored
    // dates.
    if (!c_.betweenOn) {
        const QDate first = firstDate_->date(), second = secondDate_->date();
        c_.firstDate = {first.year(), first.month(), first.day()};
        c_.secondDate = {second.year(), second.month(), second.day()};
        c_.betweenOn = true;
    }
}

void CFileMaskDialog::OnMonths(const QString& text) {
    if (!text.isEmpty()) {
        // Typing "7x" stores 7; a number too large for 32 bits stores UINT32_MAX.
        c_.months = Clamp32(LeadingNumber(text));
        c_.monthsOn = true;
        ok_->setEnabled(true);
    } else {
        c_.months = 0;
        c_.monthsOn = false;
        DisableOkUnless(c_.sizeFromOn || c_.sizeUptoOn || c_.betweenOn);
    }
}

void CFileMaskDialog::OnDays(const QString& text) {
    if (!text.isEmpty()) {
        c_.days = Clamp32(LeadingNumber(text));
        c_.daysOn = true;
        // Days replace months: clearing the months edit re-enters OnMonths through its empty
        // branch, which may turn OK off, and the following line turns it back on.
        c_.monthsOn = false;
        monthsEdit_->clear();
        ok_->setEnabled(true);
    } else {
        c_.days = 0;
        c_.daysOn = false;
        DisableOkUnless(c_.sizeFromOn || c_.sizeUptoOn || c_.monthsOn || c_.betweenOn);
    }
}

void CFileMaskDialog::OnPicked(QDateEdit* picker, CalendarDate& stored) {
    const QDate date = picker->date();
    stored = {date.year(), date.month(), date.day()};
    // A picked date other than today turns the between range on; moving a picker back to today
    // does not turn it off.
    if (stored != clock_.Today()) {
        ok_->setEnabled(true);
        c_.betweenOn = true;
    }
    if (c_.betweenOn) {
        // Clearing the edits re-enters OnMonths and OnDays, which may disable OK; OK is re-enabled
        // after the flags are reset.
        monthsEdit_->clear();
        daysEdit_->clear();
        c_.monthsOn = false;
        c_.daysOn = false;
        ok_->setEnabled(true);
    }
}

void CFileMaskDialog::accept() {
    // A nonzero result is the id of the message that explains the refusal.
    if (const uint32_t refusal = RefusalOf(c_); refusal != 0) {
        showMessage_(Text(refusal));
        return;
    }
    QDialog::accept();
}

void CFileMaskDialog::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed here and becomes helpRequested instead of reaching QDialog.
    if (event->key() == Qt::Key_F1) {
        emit helpRequested();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CFileMaskDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    // Shrinking the rect by one pixel keeps the frame's right and bottom lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace tamsire
