#pragma once
// The line trace: every command, echo, reply and outcome of the transport with its time, for a
// technician chasing a meter that misbehaves in the field. Off unless switched on:
//     QT_LOGGING_RULES="zt7.link.debug=true" ./zt7remote

#include <QByteArrayView>
#include <QLoggingCategory>
#include <QStringView>

namespace zt7 {

Q_DECLARE_LOGGING_CATEGORY(lcLink)

// Line text as the trace shows it: CR as \r, LF as \n, TAB as \t, other control and non-ASCII
// characters as \xNN; cut after `limit` characters with the full length noted, so a listing of
// megabytes stays one readable line.
QString trace_text(QStringView text, qsizetype limit = 160);
// The same for the bytes the line brought, one byte a character.
QString trace_text(QByteArrayView bytes, qsizetype limit = 160);

} // namespace zt7
