#pragma once
// What the trend and the exports compute without a window: which value of a reading goes on a
// chart and on which axis, the points kept for the last 24 hours, the points a chart of a few
// hundred pixels needs, and the CSV text of the measurement page. Pure functions and a plain store.

#include "core/pass_notifier.h"

#include <QList>
#include <QLocale>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <span>
#include <vector>

namespace zt7 {

// The value axes of the chart: one per unit group.
enum class TrendAxis {
    Level, // carrier level, channel power: the level unit
    Db,    // C/N, MER
    Ber,   // CHBER, PvBER: logarithmic
    Cfo,   // carrier frequency offset
};

// The axis of a reading's key ("level", "dcp", "cn", "mer", "chber", "pvber", "cfo").
TrendAxis trend_axis(const QString &key);
// The series name shown in the legend: "LEV", "DCP", "C/N", "MER", "CHBER", "PVBER", "CFO".
QString trend_series_name(const QString &key);

// The value of a reading's text that may go on its axis, or none: an empty text, a text that is
// not a number, a "<" / ">" reading (a bound, not a value) and, on the logarithmic BER axis, a
// value that is not above 0 stay off the chart rather than being drawn at a made-up place.
std::optional<double> trend_value(const QString &shown, TrendAxis axis);

// A value as the chart draws it on its axis: within the finite range the axis can be fitted to
// (a thousand million either way, and on the logarithmic BER axis above 1E-30). A reading
// beyond a double ("1e999", read as the largest double) would make the axis' range infinite,
// and the chart would keep its old one; it is drawn at the edge instead, and its text stays as
// it was read for the readout.
double trend_plotted(double value, TrendAxis axis);

// One series of the trend: its points (x: ms since the epoch, y: the value), oldest first.
struct TrendSeries
{
    QString key;
    QString latest;                 // the latest reading as shown (also one left off the chart)
    std::optional<QPointF> maxHold; // the highest point since the last clear
    QString maxShown;               // its text as shown
    bool alarm = false;             // the latest pass checked it against limits
    double min = 0;
    double max = 0;

    // The points kept, oldest first.
    std::span<const QPointF> points() const
    {
        return {data_.constData() + head_, size_t(data_.size() - head_)};
    }

private:
    friend class TrendStore;
    QList<QPointF> data_; // points before head_ are dropped and wait to be compacted away
    qsizetype head_ = 0;
};

// The points of every series fed from passes, the last 24 hours of them and at most 86,400 per
// series (a timed run at one pass a second for a day). Adding a pass costs a few appends: the
// dropped oldest points are compacted away in batches, not one by one.
class TrendStore
{
public:
    static constexpr qint64 window_ms = 24LL * 3600 * 1000;
    static constexpr qsizetype max_points = 86400;

    // One point per ticked reading that has a chart value; every reading updates its series'
    // latest text and limits. Returns true when anything changed.
    bool add(const PassRecord &pass);
    void clear() { series_.clear(); }
    bool isEmpty() const;

    const std::vector<TrendSeries> &series() const { return series_; }
    const TrendSeries *find(const QString &key) const;

private:
    TrendSeries &seriesOf(const QString &key);
    std::vector<TrendSeries> series_;
};

// At most 2 * buckets points that draw like `points` on a chart that wide: for each of `buckets`
// equal spans of x, its lowest and its highest point in x order, so no peak is lost. Fewer points
// than that come back as they are.
QList<QPointF> decimate(std::span<const QPointF> points, int buckets);

// The separator a spreadsheet of this locale splits CSV columns at: ";" where the decimal mark
// is a comma (a comma would split every decimal value), "," elsewhere.
QChar default_csv_separator(const QLocale &locale);
// The decimal mark of a CSV with this separator: "," with ";" (the locales that split at ";"
// read "58,7" as a number and "58.7" as a text), "." with ",".
QChar csv_decimal_mark(QChar separator);
// Whether a text is a number as a spreadsheet reads one, with `mark` as its decimal mark:
// [sign] digits [mark [digits]] or [sign] mark digits, then [E [sign] digits].
bool csv_number(const QString &text, QChar mark);
// One CSV field (RFC 4180), for a file split at `separator`:
// - a number, or a bound reading such as "<1.0E-08", is written with the file's decimal mark;
// - a text a spreadsheet would take for a formula (it begins with "=", "+", "-", "@", TAB or
//   CR) gets a leading apostrophe, so that it is shown, never evaluated; a number such as the
//   negative CFO "-0.3" ("-0,3" with decimal commas) stays a number;
// - quoted when it holds the separator, a quote, CR or LF, with each quote doubled.
QString csv_field(const QString &text, QChar separator);

// The name of a level unit: "dBuV", "dBmV", "dBm" (0, 1, 2); empty for any other index.
QString level_unit_name(int unit);
// The page's date ("dd/mm/yy", the year in this century) and time ("hh:mm:ss") as one ISO 8601
// date and time, "2024-05-14 10:00:00", which spreadsheets read as a date; empty when either
// is not one.
QString iso_date_time(const QString &date, const QString &time);

// A stored row of the measurement page: its eleven cells and the level unit its LEV cell was
// measured in (0 dBuV, 1 dBmV, 2 dBm; -1 when not known, as for a row read from a log).
struct CsvRow
{
    QStringList cells;
    int levelUnit = -1;
};

// The page's column of the level (LEV), and the title of the column the exports put beside it.
constexpr int page_level_column = 4;
inline constexpr char level_unit_title[] = "LEV UNIT";

// The page's eleven titles as the exports head their columns: each with its unit ("FR [MHz]",
// "MER [dB]", the level's "LEV [dBuV]" when every level on the page was measured in that unit).
// A page whose levels were measured in more than one unit, or partly in none known, has a plain
// "LEV", and levelUnitColumn asks for a "LEV UNIT" column beside it naming each row's unit (as
// level_unit_cell() writes it). A row without a level does not count.
struct PageHeader
{
    QStringList titles;
    bool levelUnitColumn = false;
};
PageHeader page_header(const QStringList &titles, const QVector<CsvRow> &rows);
// A row's cell in the "LEV UNIT" column: the name of its level's unit; empty without a level.
QString level_unit_cell(const CsvRow &row);

// The CSV text of the measurement page: the header row and the rows, CRLF after each record,
// as RFC 4180 writes it. The columns are the page's eleven, headed as page_header() heads them,
// with an ISO 8601 date and time ("DATETIME") beside its date and time and the "LEV UNIT"
// column when the page asks for one. Cells as csv_field() writes them.
QString page_csv(const QStringList &titles, const QVector<CsvRow> &rows, QChar separator);

} // namespace zt7
