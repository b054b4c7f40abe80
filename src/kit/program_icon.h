#pragma once
// The program's icon, in the sizes of the desktop's icon theme, drawn at build time from
// packaging/zt7remote.svg and built into the program: its windows carry it, where Qt would
// otherwise show its own emblem on every child window.

#include <QIcon>

namespace zt7 {

// The same icon at every call (read at the first).
QIcon program_icon();

} // namespace zt7
