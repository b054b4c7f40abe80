#pragma once
// What the trend and the exports compute without a window: which value of a reading goes on a
// chart and on which axis, the points kept for the last 24 hours, the points a chart of a few
// hundred pixels needs, and the CSV text of the measurement page. Pure functions and a plain store.

#include "shell/pass_notifier.h"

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
// One CSV field (RFC 4180): quoted when it holds the separator, a quote, CR or LF, with each
// quote doubled; otherwise as it is.
QString csv_field(const QString &text, QChar separator);
// The header row and the rows, CRLF after each record, as RFC 4180 writes it.
QString csv_text(const QStringList &header, const QVector<QStringList> &rows, QChar separator);

} // namespace zt7
