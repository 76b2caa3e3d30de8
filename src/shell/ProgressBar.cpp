/*
 * Shows a status-bar caption and progress bar, showing the bar only between Begin and End. StepIt
 * and SetText only record the new position or caption and mark the pane dirty. Sync copies that
 * state to the widgets, so frequent steps cost nothing until the next Sync.
 */
#include "ProgressBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <limits>

#include "QtText.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {
constexpr uint32_t kIdleTextId = 57345;  // "For Help, press F1"
}

CProgressBar::CProgressBar(QWidget* parent) : QWidget(parent), label_(new QLabel(this)), bar_(new QProgressBar(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(8);
    layout->addWidget(label_);
    layout->addWidget(bar_, 1);
    bar_->setTextVisible(false);
    bar_->setMaximumHeight(14);
    bar_->hide();
    label_->setText(Q(LoadString(kIdleTextId)));
    setFixedWidth(265);
}

void CProgressBar::Begin(uint32_t maximum, const QString& caption) {
    active_ = true;
    maximum_ = maximum;
    position_ = 0;
    caption_ = caption;
    // QProgressBar takes int ranges; entry counts fit, but keep it safe.
    bar_->setRange(0, int(std::min<uint32_t>(maximum, std::numeric_limits<int>::max())));
    bar_->setValue(0);
    bar_->show();
    label_->setText(caption_);
    dirty_ = false;
}

void CProgressBar::SetText(const QString& caption) {
    caption_ = caption;
    dirty_ = true;
}

void CProgressBar::StepIt() {
    if (!active_) return;
    // The position wraps instead of stopping: with maximum 3 the steps go 1, 2, 3, 0.
    position_ = position_ >= maximum_ ? 0 : position_ + 1;
    dirty_ = true;
}

// Does nothing unless active and changed; the label is reset only when its text differs.
void CProgressBar::Sync() {
    if (!active_ || !dirty_) return;
    dirty_ = false;
    if (label_->text() != caption_) label_->setText(caption_);
    bar_->setValue(int(std::min<uint32_t>(position_, uint32_t(bar_->maximum()))));
}

void CProgressBar::End() {
    active_ = false;
    dirty_ = false;
    bar_->hide();
    label_->setText(Q(LoadString(kIdleTextId)));
}

QString CProgressBar::ShownText() const { return label_->text(); }

}  // namespace tamsire
