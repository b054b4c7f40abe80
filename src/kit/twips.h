#pragma once
// Window layouts are given in twips, 1/1440 inch, as they were drawn: for a 96-dpi screen, where
// 15 twips make a pixel, and for the layouts' own font (below). A window shown in another font
// scales every place and size of its layout by how much that font's average character differs
// from the layouts' own, separately across and down, as dialog units do: the proportions stay
// as drawn and each caption keeps the room its drawing gave it.

#include <QRect>
#include <QSize>

class QFont;
class QWidget;

namespace zt7 {

// The layouts' own font: an 8-point MS Sans Serif-like face on a 96-dpi screen. Its average
// character is 6 pixels wide (the width of "A" to "Z" and "a" to "z" over 52) and 13 high (ascent
// plus descent), the base units of a dialog in that font.
inline constexpr double layoutFontCharWidth = 6.0;
inline constexpr double layoutFontCharHeight = 13.0;

// How much larger than the layouts' own font a window's font is, across (x) and down (y), and the
// twips of the layout converted to pixels at that scale. Half a pixel rounds away from zero, so a
// control placed left of its container (a negative Left, the usual way to park one out of sight)
// stays there.
struct LayoutScale
{
    double x = 1.0;
    double y = 1.0;

    int across(int twips) const;
    int down(int twips) const;
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;
};

// The scale of a font: its average character measured as the layouts' own font is.
LayoutScale layout_scale_for(const QFont &font);
// The window sets its scale from its font before it builds its controls; set again, every control
// placed so far and the window's own size take their places at the new scale.
void set_layout_scale(QWidget *window, const LayoutScale &scale);
// The scale the controls of a container are laid out at: that of the window the container belongs
// to; 1 outside any window that set one.
LayoutScale layout_scale_of(const QWidget *container);
// A window's client area in twips: its size, and the smallest it may be made, at its scale.
void set_layout_size(QWidget *window, int width, int height);

// The proportions of two faces are never quite the same: a caption that fits its drawn width in
// the layouts' own font may need a few pixels more in the window's, though its average character
// scaled. Then the whole layout of the window the container belongs to is widened just enough
// for the caption to fit its width in twips, never a single control over its neighbour. Outside
// a scaled window nothing changes.
void widen_layout_for(const QWidget *container, int widthTwips, int pixelsNeeded);

// Twips as pixels at the layouts' own font.
int twips(int t);
QRect twips_rect(int left, int top, int width, int height);
QSize twips_size(int width, int height);
// Places or sizes a child widget in its container, in twips at the container's scale; the
// control keeps its place in twips, so it moves with its window's scale.
void place_twips(QWidget *w, int left, int top, int width, int height);
void resize_twips(QWidget *w, int width, int height);

} // namespace zt7
