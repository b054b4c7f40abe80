#pragma once
// What the Configuration window computes without a control: the logo line it sends, and the
// answers it shows, bounded for the box that shows them.

#include <QString>

namespace zt7 {

// The first line of the logo box: everything before its first line break (a CR, an LF or the
// paragraph break a pasted line leaves in the box); the whole text when it has none.
QString logo_first_line(const QString &text);

// The logo as sent: the first line with blanks trimmed on both sides (tabs and other characters
// are the operator's and stay).
QString logo_to_send(const QString &boxText);

// Whether the instrument can be given this logo. Every answer of the transport that holds
// "ERROR" counts as a refusal, so a logo holding it would make each later logo query fail.
bool logo_sendable(const QString &logo);

// An answer to "TIME?" or "DATE?" cut to this many characters before it is shown: a clock reads
// "12:34:56", and more than this is no clock but a babbling line.
inline constexpr qsizetype clock_shown_limit = 32;

// An answer to "TIME?" or "DATE?" as the message shows it: as clock_text() shows it, and a longer
// answer than clock_shown_limit cut to that length, its last three characters becoming "...".
QString clock_shown(const QString &answer);

} // namespace zt7
