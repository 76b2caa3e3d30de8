#pragma once
// A style for the tree and the list that draws an entry's mark with the
// program's own check-box pictures instead of the platform's check box.

#include <QPixmap>
#include <QProxyStyle>

namespace tamsire::views {

class MarkBoxStyle : public QProxyStyle {
public:
    MarkBoxStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    QPixmap boxes_[3];  // empty box, black tick, grey tick
};

}  // namespace tamsire::views
