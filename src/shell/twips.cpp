#include "shell/twips.h"

#include <QWidget>

namespace zt7 {

// The layouts were drawn for a 96-dpi screen; Qt scales logical pixels on high-dpi screens itself.
// Half a pixel rounds away from zero on both sides, so a control placed left of its container
// (a negative Left, the usual way to park one out of sight) stays there.
int twips(int t)
{
    return t >= 0 ? (t * 96 + 720) / 1440 : -((-t * 96 + 720) / 1440);
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

QSize twipsSize(int width, int height)
{
    return QSize(twips(width), twips(height));
}

void placeTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twipsRect(left, top, width, height));
}

void resizeTwips(QWidget *w, int width, int height)
{
    w->resize(twipsSize(width, height));
}

} // namespace zt7
