#pragma once
// The program's icon, in the sizes of the desktop's icon theme, drawn at build time from
// packaging/zt7remote.svg and built into the program: its windows carry it, where Qt would
// otherwise show its own emblem on every child window.

#include <QIcon>
#include <QImage>

#include <vector>

namespace zt7 {

// The same icon at every call (read at the first).
QIcon program_icon();
// Its images, decoded: safe on any thread once the application object exists, so that the
// start can read them on a thread of its own while the main window is built.
const std::vector<QImage> &program_icon_images();

} // namespace zt7
