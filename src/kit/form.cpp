/*
 * Works through the parent widget, if any; repaint() paints immediately, without waiting for the
 * event loop.
 */
#include "kit/form.h"

namespace zt7 {

void Form::showNow()
{
    if (QWidget *frame = parentWidget())
        frame->show();
    show();
    if (QWidget *frame = parentWidget())
        frame->repaint();
    repaint();
}

void Form::closeForm()
{
    if (QWidget *frame = parentWidget())
        frame->close();
    else
        close();
}

} // namespace zt7
