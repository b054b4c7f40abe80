#pragma once
// Readers of the instrument's answers that the windows take apart: the data-logger table, the
// satellite locator's name list and its S-record table, the clock answers. Pure functions over
// the bare answer the transport delivers; a short, empty or malformed answer gives what can be
// read from it (possibly nothing), never a failure.
//
// A line of an answer ends at CR, or at CR followed by LF; an LF alone is part of the line.

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace zt7 {

// One active entry of the data-logger table, its fields as they stand in the line.
struct LoggerEntry
{
    QString position; // characters 1-2
    QString program;  // characters 4-5
    bool operator==(const LoggerEntry &) const = default;
};

// The instrument's data-logger table has this many positions: no listing of it holds more
// entries.
inline constexpr int logger_table_positions = 42;

// What is read of the answer to "DATAPROGRAM?".
struct LoggerTable
{
    QVector<LoggerEntry> active; // the active entries among those read, in listing order
    bool rest_ignored = false;   // the listing went on past its 42nd entry; the rest was not read
};

// The answer to "DATAPROGRAM?", one entry a line: each carries the table position in characters
// 1-2, the program in 4-5 and the state in 7-8; a line whose state does not read as a number
// other than 0 (also a shorter line) is no active entry. An empty line is no entry. At most
// logger_table_positions entries are read, so that a listing that never ends (a broken or
// hostile line) costs no more than a full table.
LoggerTable read_logger_table(const QString &answer);

// The instrument keeps at most this many characters of a satellite name.
inline constexpr int satellite_name_length = 10;

// The satellite names of the answer to "ASLNAME?", one per slot in slot order: each line holds
// the slot, a TAB and the name; the name is what follows the line's first TAB (the whole line
// when it has none), blanks trimmed. The 20th name runs from its TAB to the end of the answer
// (line ends at the very end dropped). Each name is cut to satellite_name_length characters
// (and trimmed again), so a babbling answer gives short names however long it is. An empty
// answer gives no names; an answer of fewer lines gives the names there are; never more than 20.
QStringList satellite_names(const QString &answer);

// A slot's own block in the answer to "MASTERCOPY 6?": the lines after the line that equals the
// slot's header line, up to and including the first end record "S9030000FC" after it, as they
// stand (line ends between them kept). No block (nullopt) when the header line is not there, or
// when its end record is missing: another header line, or the end of the answer, before it.
std::optional<QString> satellite_block(const QString &master, const QString &header);

// The end record that closes every satellite block.
inline constexpr char satellite_end_record[] = "S9030000FC";

// An answer to "TIME?" or "DATE?" as it is shown: its 3rd and 6th characters, where it has them,
// replaced by blanks (12:34:56 -> 12 34 56, 18/12/24 -> 18 12 24).
QString clock_text(const QString &answer);

} // namespace zt7
