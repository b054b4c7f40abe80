/*
 * Creates realtime windows and recovers that class from a plain widget pointer.
 */
#include "realtime/realtime_window.h"

#include "realtime/realtime.h"

namespace zt7 {

ChildWindow *new_realtime_window(AppContext &app, QWidget *parent)
{
    return new realtime(app, parent);
}

std::optional<PageSnapshot> realtime_page(QWidget *window)
{
    // A null window casts to null too.
    auto *w = qobject_cast<realtime *>(window);
    if (!w)
        return std::nullopt;
    return w->page_snapshot();
}

} // namespace zt7
