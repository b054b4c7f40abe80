/*
 * Converts layout measures from twips to pixels and lets a window be laid out again at another
 * scale. The scale and the drawn size are kept as dynamic properties of the window, the drawn
 * place as one of each placed control, so a new scale is worked out from the twips and rounding
 * errors do not add up. A control takes its scale from the nearest ancestor that has one.
 */
#include "kit/twips.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zt7 {

namespace {

// A window's scale, as the point (x, y).
constexpr char scaleProperty[] = "zt7_layout_scale";
// A window's client area in twips, as a size.
constexpr char sizeProperty[] = "zt7_layout_size";
// A control's place in twips, as a rectangle.
constexpr char placeProperty[] = "zt7_layout_place";

// For example, 100 twips at scale 1.5 make 10 pixels, and -15 twips make -1.5, rounded to -2.
int pixels(int t, double scale)
{
    // std::lround takes half away from zero; at scale 1 no twips value lies on a half pixel.
    return static_cast<int>(std::lround(t * scale / 15.0));
}

// The window whose scale a container's controls follow, or nullptr.
QWidget *scaledWindowOf(const QWidget *container)
{
    for (const QWidget *w = container; w; w = w->parentWidget())
        if (w->property(scaleProperty).isValid())
            return const_cast<QWidget *>(w);
    return nullptr;
}

void applySize(QWidget *window, const LayoutScale &scale)
{
    const QVariant size = window->property(sizeProperty);
    // No drawn size has been set yet; set_layout_size() applies the scale when it is.
    if (!size.isValid())
        return;
    const QSize s = size.toSize();
    const QSize pixels = scale.size(s.width(), s.height());
    window->setMinimumSize(pixels);
    window->resize(pixels);
}

void applyPlace(QWidget *w, const LayoutScale &scale)
{
    const QRect r = w->property(placeProperty).toRect();
    w->setGeometry(scale.rect(r.left(), r.top(), r.width(), r.height()));
}

} // namespace

int LayoutScale::across(int twips) const
{
    return pixels(twips, x);
}

int LayoutScale::down(int twips) const
{
    return pixels(twips, y);
}

QRect LayoutScale::rect(int left, int top, int width, int height) const
{
    // Position and extent are rounded separately, so the right edge may differ by a pixel from the
    // rounded sum: at scale 1, left 20 and width 20 give 1 + 1, while 40 twips give 3.
    return QRect(across(left), down(top), across(width), down(height));
}

QSize LayoutScale::size(int width, int height) const
{
    return QSize(across(width), down(height));
}

LayoutScale layout_scale_for(const QFont &font)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(alphabet) / alphabet.size();
    // An average width of 7.5 pixels gives x = 1.25, a height of 13 gives y = 1.
    return {width / layoutFontCharWidth, metrics.height() / layoutFontCharHeight};
}

void set_layout_scale(QWidget *window, const LayoutScale &scale)
{
    // Must be stored before the loop, which recognises the window's own controls by this property.
    window->setProperty(scaleProperty, QPointF(scale.x, scale.y));
    const QList<QWidget *> placed = window->findChildren<QWidget *>();
    // findChildren() also returns the controls of scaled windows nested in this one; those follow
    // their own window's scale and are left alone.
    for (QWidget *w : placed)
        if (w->property(placeProperty).isValid() && scaledWindowOf(w->parentWidget()) == window)
            applyPlace(w, scale);
    applySize(window, scale);
}

LayoutScale layout_scale_of(const QWidget *container)
{
    if (const QWidget *window = scaledWindowOf(container)) {
        const QPointF s = window->property(scaleProperty).toPointF();
        return {s.x(), s.y()};
    }
    return {};
}

void set_layout_size(QWidget *window, int width, int height)
{
    window->setProperty(sizeProperty, QSize(width, height));
    applySize(window, layout_scale_of(window));
}

void widen_layout_for(const QWidget *container, int widthTwips, int pixelsNeeded)
{
    QWidget *window = scaledWindowOf(container);
    if (!window || widthTwips <= 0)
        return;
    LayoutScale scale = layout_scale_of(window);
    if (scale.across(widthTwips) >= pixelsNeeded)
        return;
    // Inverts the conversion in pixels(): 1500 twips that need 104 pixels give 104 * 15 / 1500 =
    // 1.04. The scale across only ever grows here; the one down is unchanged.
    scale.x = std::max(scale.x, pixelsNeeded * 15.0 / widthTwips);
    set_layout_scale(window, scale);
}

int twips(int t)
{
    return LayoutScale{}.across(t);
}

QRect twips_rect(int left, int top, int width, int height)
{
    return LayoutScale{}.rect(left, top, width, height);
}

QSize twips_size(int width, int height)
{
    return LayoutScale{}.size(width, height);
}

void place_twips(QWidget *w, int left, int top, int width, int height)
{
    w->setProperty(placeProperty, QRect(left, top, width, height));
    // The parent's scale counts, even if w has a scale of its own.
    applyPlace(w, layout_scale_of(w->parentWidget()));
}

void resize_twips(QWidget *w, int width, int height)
{
    const QVariant place = w->property(placeProperty);
    if (!place.isValid()) {
        // Without a stored place the size is set just once, and later changes of scale pass this
        // control by.
        w->resize(layout_scale_of(w->parentWidget()).size(width, height));
        return;
    }
    const QRect r = place.toRect();
    place_twips(w, r.left(), r.top(), width, height);
}

} // namespace zt7
