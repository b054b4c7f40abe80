#pragma once
// What the Configuration window computes without a control: the logo line it sends.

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

} // namespace zt7
