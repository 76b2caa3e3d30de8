/*
 * Draws the item-view check indicator as one of three prebuilt pictures, centred in the
 * indicator's rectangle, and reports a fixed indicator size. Every other element and metric goes
 * to the wrapped style.
 */
#include "MarkBoxStyle.h"

#include <QPainter>
#include <QStyleOption>

#include "BundledIcons.h"

namespace tamsire::views {

MarkBoxStyle::MarkBoxStyle() {
    for (int mark = 0; mark < 3; ++mark) boxes_[mark] = MarkBoxPixmap(mark);
}

void MarkBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    if (element != PE_IndicatorItemViewItemCheck) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // State_On is tested first and picks the black tick; State_NoChange picks the grey tick;
    // anything else gets the empty box.
    const int mark = (option->state & State_On) ? 1 : (option->state & State_NoChange) ? 2 : 0;
    const QPixmap& box = boxes_[mark];
    const QRect& r = option->rect;
    // The offsets are integer halves, so a box larger than the rectangle starts above or left of
    // it.
    painter->drawPixmap(r.x() + (r.width() - box.width()) / 2, r.y() + (r.height() - box.height()) / 2, box);
}

int MarkBoxStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return kMarkBoxWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace tamsire::views
