#pragma once
// Text in a fixed-pitch font, one character to a cell, as the listing box and the printout draw the
// instrument's lines: its columns stand under each other only when every character takes one cell.

#include <QString>

class QFontMetricsF;
class QPainter;
class QPointF;

namespace zt7 {

// The width of one character cell of a fixed-pitch font.
qreal fixed_pitch_cell(const QFontMetricsF &metrics);

// Draws text with the painter's font from a point on its baseline, one cell a character. A sign
// that stands for a control character ("␊" for an LF) is drawn as the sign shows it, its letters
// small within one cell, when the font has no picture of its own for it (most fixed-pitch fonts
// have none, and a font's stand-in box would hide which character it is).
void draw_fixed_pitch(QPainter &painter, const QPointF &baseline, const QString &text);

} // namespace zt7
