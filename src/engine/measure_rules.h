#pragma once
// The rules of a measurement pass and of the measurement page that need no window: the alarm
// check, the level-limit clamp, the key filter of the limit fields, what a label and a page cell
// show, and the log-file line in both directions. Pure functions. The readers of the instrument's
// answers are in instrument/measure_replies.h.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <array>

namespace zt7 {

// True when a reading trips its alarm: only min < value < max passes, so a reading equal to a
// limit is an alarm.
bool alarm_tripped(double value, double min, double max);

// The offset of the analog level limits for the Unit menu entry that carries the check mark
// (0 dBuV, 1 dBmV, 2 dBm; -1 when none does): 0, -60, -109, and 0 for none.
int level_unit_offset(int checkedEntry);

// Brings the analog level limits into the range the instrument measures in the unit in use
// (offset + 20 to offset + 120) and keeps max above min. A field is rewritten, as a plain number,
// only when a rule changes it.
void clamp_level_limits(QString &minText, QString &maxText, int offset);

// The key filter of an alarm limit field: Backspace (8) and the digits pass, and the field's
// own extra characters (e.g. "-" or "eE-"); every other key, the decimal point included,
// becomes 0 (dropped).
int filter_limit_key(int key, const QString &extraKeys);

// The longest text a result label or a page cell shows. A longer one is cut to this length, its
// last three characters becoming "...": a babbling instrument or a hostile log file must not
// hold the window for seconds at every repaint.
inline constexpr qsizetype cell_limit = 256;

// A text as a result label, a page cell and a log field show it: TAB, CR and LF become blanks
// (a TAB would add a log field, a CR or LF a log line) and the text is cut to cell_limit (one
// less when the cut would part the two halves of a character beyond the first 65,536).
// Readers take their value from the reply before this is applied.
QString cell_text(const QString &text);
// True when cell_text() would change `text`: most cells are stored as they are, without a copy.
bool cell_text_changes(QStringView text);

// The eleven cells of the measurement page and of a log line.
inline constexpr int page_columns = 11;
QStringList page_titles();

// What a pass left in the window, trimmed as the page stores it.
struct PassTexts
{
    QString frequency;    // fsat
    QString oscillator;   // ol_freq
    QString analogLevel;  // leva
    QString channelPower; // dcplev
    QString chber;
    QString pvber;
    QString cfo;
    QString mer;
    QString ru;
};

// One stored row, every cell as cell_text() shows it: date, time and status always; the other columns by
// signal mode (2 analog: frequency, oscillator, carrier level; 3 digital: frequency, oscillator, channel
// power, CHBER, PvBER, CFO, MER, RU; any other mode: none of them).
QStringList measurement_row(int signalMode, const QString &date, const QString &time, const PassTexts &texts,
                            const QString &status);

// The status cell: empty when no alarm is enabled, otherwise "FAIL" or "PASS".
QString row_status(bool anyAlarmEnabled, bool alarmRaised);

// A log-file line: the cells joined by the separator, no separator after the last, CR LF.
QString log_line(const QStringList &cells, const QString &separator);

// The longest line a page row makes in a log file, in bytes, its line end not counted: eleven
// cells of cell_limit characters and the ten TABs between them, each character at most three
// bytes of UTF-8. A longer line was not written from the page: the readers of a log stop there.
inline constexpr qsizetype log_line_bytes = (page_columns * cell_limit + page_columns - 1) * 3;

// The rows of a log file's lines, split at each TAB, each row of exactly eleven cells (missing
// ones empty), each cell cut to cell_limit. A line with more fields than the page has columns
// ends the reading: the rows before it are kept, it and the lines after it are not.
// `complete` tells whether every line was read.
QVector<QStringList> log_rows(const QStringList &lines, bool *complete = nullptr);
// One log line split at each TAB into `fields`, as views into `line` (missing fields empty, no
// cell rule applied). False when the line has more fields than the page has columns.
bool log_fields(QStringView line, std::array<QStringView, page_columns> &fields);

} // namespace zt7
