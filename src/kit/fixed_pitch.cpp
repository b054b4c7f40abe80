/*
 * Draws a line of text at a fixed pitch, split into runs at the signs listed in a small table.
 * Ordinary runs go to the painter whole; a listed sign is drawn from the font when it has the
 * glyph, otherwise as two small letters inside one cell. The position advances by counted cells,
 * not by the width of the run drawn, so columns after a sign stay in line.
 */
#include "kit/fixed_pitch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QRectF>

namespace zt7 {

namespace {

// The signs drawn in place of a control character, with the letters each carries.
struct Picture
{
    char16_t sign;
    const char *letters;
};
constexpr Picture pictures[] = {
    {0x240A, "LF"}, // ␊
};

const char *lettersOf(QChar c)
{
    for (const Picture &p : pictures)
        if (c.unicode() == p.sign)
            return p.letters;
    return nullptr;
}

// The sign's two letters small in its cell, the first high on the left, the second low on the
// right, as the sign itself is drawn.
void drawLetters(QPainter &painter, const QRectF &cell, const char *letters)
{
    QFont small = painter.font();
    // pointSizeF() is -1 for a font sized in pixels, so such a font is scaled by its pixel size
    // instead, kept at 1 or more.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.55);
    else
        small.setPixelSize(qMax(1, qRound(small.pixelSize() * 0.55)));
    painter.save();
    painter.setFont(small);
    const QFontMetricsF m(small, painter.device());
    const QString first = QString::fromLatin1(letters, 1);
    const QString second = QString::fromLatin1(letters + 1);
    painter.drawText(QPointF(cell.left(), cell.top() + m.ascent()), first);
    painter.drawText(QPointF(cell.right() - m.horizontalAdvance(second), cell.bottom() - m.descent()),
                     second);
    painter.restore();
}

} // namespace

qreal fixed_pitch_cell(const QFontMetricsF &metrics)
{
    return metrics.horizontalAdvance(QLatin1Char('M'));
}

void draw_fixed_pitch(QPainter &painter, const QPointF &baseline, const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && !lettersOf(text.at(first)))
        ++first;
    if (first == text.size()) {
        painter.drawText(baseline, text);
        return;
    }
    const QFontMetricsF m(painter.font(), painter.device());
    const qreal cell = fixed_pitch_cell(m);
    const qreal y = baseline.y();
    qreal x = baseline.x();
    qsizetype from = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const char *letters = lettersOf(text.at(i));
        if (!letters)
            continue;
        // Draws the ordinary text waiting before the sign: for "ab␊cd", i is 2 and from is 0, so
        // "ab" goes out and x moves two cells; the sign takes the third and from becomes 3.
        if (i > from) {
            painter.drawText(QPointF(x, y), text.mid(from, i - from));
            x += double(i - from) * cell;
        }
        if (m.inFontUcs4(text.at(i).unicode()))
            painter.drawText(QPointF(x, y), QString(text.at(i)));
        else
            drawLetters(painter, QRectF(x, y - m.ascent(), cell, m.ascent() + m.descent()), letters);
        x += cell;
        from = i + 1;
    }
    if (from < text.size())
        painter.drawText(QPointF(x, y), text.mid(from));
}

} // namespace zt7
