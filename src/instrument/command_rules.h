#pragma once
// What each command of the instrument needs of the transport, read from its text: the time its
// answer may take, whether it is a long listing that may run past that while it flows, and how
// its answer closes. Every Modulo1 is built with command_needs as its rule.

#include "link/command_needs.h"

#include <QString>

namespace zt7 {

// Default 15 s. The words below are looked for anywhere in the text, case-sensitively, in this
// order, and a later match replaces an earlier one: "DELETE" 240 s, "DATA" 240 s, "ASL" 60 s,
// "MASTER" 120 s; so "DATAASL" waits 60 s and "MASTERDELETE" 120 s. The 240-s and 120-s commands
// may outlast their time-out while they flow. "BERQPSK?" alone closes its answer with "OK" right
// after the last line's own CR.
CommandNeeds command_needs(const QString &command);

} // namespace zt7
