#pragma once
// Window layouts are given in twips, 1/1440 inch. On a 96-dpi screen 15 twips make a pixel.

#include <QRect>
#include <QSize>

class QWidget;

namespace zt7 {

int twips(int t);
QRect twipsRect(int left, int top, int width, int height);
QSize twipsSize(int width, int height);
// Places a child widget in its container at a position given in twips.
void placeTwips(QWidget *w, int left, int top, int width, int height);
void resizeTwips(QWidget *w, int width, int height);

} // namespace zt7
