/*
 * Paints a centred circle in the stored colour, repainting when that changes.
 */
#include "kit/lamp.h"

#include <QPainter>

namespace zt7 {

Lamp::Lamp(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(10, 10);
}

void Lamp::setColour(const QColor &c)
{
    if (c == colour_)
        return;
    colour_ = c;
    update();
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour_);
    // Leaves the outline room inside the widget: 16 by 16 gives d = 14, offset 1.
    const int d = qMin(width(), height()) - 2;
    p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
}

} // namespace zt7
