#pragma once
// The Real Time window as the rest of the program sees it: the frame opens it through here, and
// the Tools entries read its measurement page as a snapshot. Its class and its controls stay
// inside src/realtime (realtime.h, which only this folder and the tests include).

#include "engine/page_snapshot.h"

#include <optional>

class QWidget;

namespace zt7 {

struct AppContext;
class ChildWindow;

// A new Real Time window on the program's context.
ChildWindow *new_realtime_window(AppContext &app, QWidget *parent = nullptr);
// The page of `window` when it is a Real Time window (see realtime::page_snapshot); none for any
// other window or none at all.
std::optional<PageSnapshot> realtime_page(QWidget *window);

} // namespace zt7
