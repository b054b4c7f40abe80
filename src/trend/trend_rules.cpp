/*
 * Holds the logic behind the live chart and the CSV export, with no widget code. On the chart
 * side, the store turns each pass into points per series, using the axis rule to decide which
 * readings count as numbers, and long runs of points are thinned for drawing. On the export side,
 * one separator choice fixes the decimal mark, every cell goes through the same field writer, and
 * the page header decides whether levels need a unit column of their own.
 */
#include "trend/trend_rules.h"

#include "link/formats.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <array>

namespace zt7 {

// A key not named here falls through to the level axis, so a new measurement with another unit
// needs its own case.
TrendAxis trend_axis(const QString &key)
{
    if (key == QLatin1String("chber") || key == QLatin1String("pvber"))
        return TrendAxis::Ber;
    if (key == QLatin1String("cn") || key == QLatin1String("mer"))
        return TrendAxis::Db;
    if (key == QLatin1String("cfo"))
        return TrendAxis::Cfo;
    return TrendAxis::Level;
}

QString trend_series_name(const QString &key)
{
    if (key == QLatin1String("level"))
        return QStringLiteral("LEV");
    if (key == QLatin1String("cn"))
        return QStringLiteral("C/N");
    return key.toUpper();
}

// Returns nothing for a reading that has no place on the axis. Just the first characters are
// tested; the conversion itself is left to text_value.
std::optional<double> trend_value(const QString &shown, TrendAxis axis)
{
    const QString t = shown.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QChar first = t.front();
    const bool numeric = first.isDigit() || first == QLatin1Char('-') || first == QLatin1Char('+') ||
                         (first == QLatin1Char('.') && t.size() > 1 && t[1].isDigit());
    if (!numeric)
        return std::nullopt; // "<20.0", ">1.0E-02", "---", text from a confused reply
    // A sign must lead into a digit or a point: "-3.5" passes, while "---" and a lone "+" stop
    // here.
    if ((first == QLatin1Char('-') || first == QLatin1Char('+')) &&
        (t.size() < 2 || !(t[1].isDigit() || t[1] == QLatin1Char('.'))))
        return std::nullopt;
    const double v = text_value(t);
    // A logarithmic axis has no place for zero or negative values.
    if (axis == TrendAxis::Ber && !(v > 0))
        return std::nullopt;
    return v;
}

double trend_plotted(double value, TrendAxis axis)
{
    // Far beyond any reading of the instrument, and small enough that the axis' margins and its
    // labels stay short, finite numbers.
    constexpr double largest = 1e9;
    constexpr double smallest_ber = 1e-30;
    // The lower bound depends on the axis: a BER of 0 becomes 1e-30, still positive for the log
    // axis, while a level of -5e9 becomes -1e9.
    return std::clamp(value, axis == TrendAxis::Ber ? smallest_ber : -largest, largest);
}

// A series can exist without points, when its readings were all bounds or text, so the number of
// series alone would not answer this.
bool TrendStore::isEmpty() const
{
    return std::all_of(series_.begin(), series_.end(),
                       [](const TrendSeries &s) { return s.points().empty(); });
}

const TrendSeries *TrendStore::find(const QString &key) const
{
    for (const TrendSeries &s : series_)
        if (s.key == key)
            return &s;
    return nullptr;
}

// Appends a series on the first sight of a key, so series stay in order of first appearance.
TrendSeries &TrendStore::seriesOf(const QString &key)
{
    for (TrendSeries &s : series_)
        if (s.key == key)
            return s;
    TrendSeries s;
    s.key = key;
    series_.push_back(std::move(s));
    return series_.back();
}

bool TrendStore::add(const PassRecord &pass)
{
    if (pass.readings.empty())
        return false;
    // Milliseconds, the same unit as window_ms, which is subtracted from x below.
    const double x = double(pass.time.toMSecsSinceEpoch());
    for (const PassReading &r : pass.readings) {
        TrendSeries &s = seriesOf(r.key);
        // Text and alarm state are taken before the number test, so a reading such as "<20.0"
        // still becomes the latest value though it adds no point.
        s.latest = r.shown;
        s.alarm = r.alarm;
        // With the alarm off, min and max keep their old numbers; s.alarm tells whether they
        // apply.
        if (r.alarm) {
            s.min = text_value(r.min);
            s.max = text_value(r.max);
        }
        const std::optional<double> y = trend_value(r.shown, trend_axis(r.key));
        if (!y)
            continue;
        const QPointF p(x, *y);
        s.data_.append(p);
        // Strictly greater, so a tie keeps the earlier time. The maximum is held apart from the
        // points and outlives the one it came from when that is dropped.
        if (!s.maxHold || *y > s.maxHold->y()) {
            s.maxHold = p;
            s.maxShown = r.shown;
        }
        // The oldest points go when they are older than a day before this one or beyond the
        // count; the list is compacted only when half of it is dropped, so each pass costs an
        // append and, now and then, one move of the kept half.
        while (s.head_ < s.data_.size() &&
               (s.data_.size() - s.head_ > max_points || s.data_[s.head_].x() < x - double(window_ms)))
            ++s.head_;
        // The floor of 1024 spares short lists from frequent moves. With 2100 points stored, the
        // move comes once head_ reaches 1051.
        if (s.head_ > 1024 && s.head_ * 2 > s.data_.size()) {
            s.data_.remove(0, s.head_);
            s.head_ = 0;
        }
    }
    return true;
}

// Thins points, which must be in time order, to at most two per time slice: its lowest and its
// highest. Peaks and dips therefore survive, where plain skipping could lose them.
QList<QPointF> decimate(std::span<const QPointF> points, int buckets)
{
    QList<QPointF> out;
    if (buckets < 1 || points.size() <= size_t(2 * buckets)) {
        out.reserve(qsizetype(points.size()));
        for (const QPointF &p : points)
            out.append(p);
        return out;
    }
    out.reserve(2 * buckets);
    const double x0 = points.front().x();
    const double span = std::max(points.back().x() - x0, 1.0);
    size_t i = 0;
    for (int b = 0; b < buckets && i < points.size(); ++b) {
        // A point on a boundary goes to the earlier slice: for x from 0 to 100 in 4 slices, 25
        // belongs to the first. The last slice takes all that remains, so rounding cannot lose the
        // final point.
        const double end = b + 1 == buckets ? points.back().x() : x0 + span * (b + 1) / buckets;
        const size_t first = i;
        size_t lo = i;
        size_t hi = i;
        for (; i < points.size() && (points[i].x() <= end || b + 1 == buckets); ++i) {
            if (points[i].y() < points[lo].y())
                lo = i;
            if (points[i].y() > points[hi].y())
                hi = i;
        }
        if (i == first)
            continue; // nothing measured in this span
        if (lo == hi) {
            out.append(points[lo]);
        } else {
            // The lower index goes first, which keeps the output in time order whether the dip or
            // the peak came first.
            out.append(points[std::min(lo, hi)]);
            out.append(points[std::max(lo, hi)]);
        }
    }
    return out;
}

QChar default_csv_separator(const QLocale &locale)
{
    return locale.decimalPoint() == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(',');
}

// The mark always differs from the separator, so a plain number never needs quotes.
QChar csv_decimal_mark(QChar separator)
{
    return separator == QLatin1Char(';') ? QLatin1Char(',') : QLatin1Char('.');
}

// True only if the whole text is one number. With mark ".", "1.0E-02" passes; "1.0E" fails for
// want of exponent digits, and "." for want of any digit. Either side of the mark may be empty.
bool csv_number(const QString &text, QChar mark)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            ++i;
        return i - from;
    };
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype mantissa = digits();
    if (i < n && text[i] == mark) {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
}

QString csv_field(const QString &text, QChar separator)
{
    const QChar mark = csv_decimal_mark(separator);
    QString out = text;
    if (mark != QLatin1Char('.')) {
        // A reading the instrument gave as a bound ("<20.0", ">1.0E-02") keeps its mark in
        // front of a number written as the file writes numbers.
        const qsizetype from = out.startsWith(QLatin1Char('<')) || out.startsWith(QLatin1Char('>')) ? 1 : 0;
        // Only a proven number is changed, so it has at most one point to replace; dates and free
        // text keep theirs. With ";" as separator, "<20.0" becomes "<20,0".
        if (csv_number(out.mid(from), QLatin1Char('.')))
            out.replace(QLatin1Char('.'), mark);
    }
    // Spreadsheets evaluate a field that begins with one of these, quoted or not.
    static const QString formula_marks = QStringLiteral("=+-@\t\r");
    // Tested with the file's own mark, after the replacement: "-3,5" is a number and stays bare,
    // while "-abc" becomes "'-abc".
    if (!out.isEmpty() && formula_marks.contains(out.front()) && !csv_number(out, mark))
        out.prepend(QLatin1Char('\''));
    const bool quote = out.contains(separator) || out.contains(QLatin1Char('"')) ||
                       out.contains(QLatin1Char('\r')) || out.contains(QLatin1Char('\n'));
    if (!quote)
        return out;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too.
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString level_unit_name(int unit)
{
    switch (unit) {
    case 0:
        return QStringLiteral("dBuV");
    case 1:
        return QStringLiteral("dBmV");
    case 2:
        return QStringLiteral("dBm");
    }
    return {};
}

// Gives an empty string when either part is malformed, so the extra cell stays blank while the
// original date and time remain beside it.
QString iso_date_time(const QString &date, const QString &time)
{
    // Read strictly as the page writes them: two digits each, "/" and ":" between.
    const auto parts = [](const QString &text, QChar between, int out[3]) {
        if (text.size() != 8 || text[2] != between || text[5] != between)
            return false;
        for (int k = 0; k < 3; ++k) {
            const char16_t a = text[3 * k].unicode();
            const char16_t b = text[3 * k + 1].unicode();
            if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
                return false;
            out[k] = (a - u'0') * 10 + (b - u'0');
        }
        return true;
    };
    int d[3];
    int t[3];
    if (!parts(date, QLatin1Char('/'), d) || !parts(time, QLatin1Char(':'), t))
        return {};
    // The page's order is day, month, two-digit year: "14/05/24" gives 2024-05-14. The validity
    // test then refuses dates such as 31/02/24.
    const QDate day(2000 + d[2], d[1], d[0]);
    const QTime clock(t[0], t[1], t[2]);
    if (!day.isValid() || !clock.isValid())
        return {};
    // A blank, not "T", between date and time (as RFC 3339 writes ISO 8601): gnumeric takes
    // "2024-05-14T10:00:00" for a text; it and LibreOffice Calc read the blank form as a date.
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           clock.toString(QStringLiteral("HH:mm:ss"));
}

// If all levels on the page share one unit, it goes into the title, as in "LEV [dBuV]". With mixed
// units the title stays bare and levelUnitColumn asks for a column naming the unit row by row.
PageHeader page_header(const QStringList &titles, const QVector<CsvRow> &rows)
{
    // The page's columns: 0 DATE, 1 TIME, 2 FR, 3 OSC, 4 LEV, 5 BER, 6 PVBER, 7 CFO, 8 MER,
    // 9 RU (noise margin), 10 STATUS.
    const std::array<const char *, 11> units = {nullptr, nullptr, "MHz", "MHz", nullptr, nullptr,
                                                nullptr, "MHz",   "dB",  "dB",  nullptr};
    // The units of the levels on the page: a row without a level does not count.
    QList<int> levelUnits;
    for (const CsvRow &row : rows) {
        if (!row.cells.value(page_level_column).isEmpty() && !levelUnits.contains(row.levelUnit))
            levelUnits.append(row.levelUnit);
    }
    PageHeader header;
    header.levelUnitColumn = levelUnits.size() > 1;
    const QString pageUnit = levelUnits.size() == 1 ? level_unit_name(levelUnits.front()) : QString();
    for (int c = 0; c < int(units.size()); ++c) {
        // A missing title reads as empty, so the header has 11 columns whatever the list's length.
        QString title = titles.value(c);
        const QString unit = c == page_level_column ? pageUnit : QString::fromLatin1(units[size_t(c)]);
        if (!unit.isEmpty())
            title += QStringLiteral(" [") + unit + QLatin1Char(']');
        header.titles << title;
    }
    return header;
}

// Blank for a row without a level, matching the header's rule that such a row has no unit.
QString level_unit_cell(const CsvRow &row)
{
    return row.cells.value(page_level_column).isEmpty() ? QString() : level_unit_name(row.levelUnit);
}

QString page_csv(const QStringList &titles, const QVector<CsvRow> &rows, QChar separator)
{
    const PageHeader head = page_header(titles, rows);
    QString out;
    const auto record = [&](const QStringList &cells) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out += separator;
            out += csv_field(cells[c], separator);
        }
        out += QLatin1String("\r\n");
    };
    QStringList header;
    // The extra columns go in after the same indexes here and in the row loop below; a change to
    // one must be made in both, or cells shift under the wrong titles.
    for (int c = 0; c < int(head.titles.size()); ++c) {
        header << head.titles[c];
        if (c == 1)
            header << QStringLiteral("DATETIME");
        if (c == page_level_column && head.levelUnitColumn)
            header << QLatin1String(level_unit_title);
    }
    record(header);
    for (const CsvRow &row : rows) {
        QStringList cells;
        for (int c = 0; c < int(head.titles.size()); ++c) {
            cells << row.cells.value(c);
            if (c == 1)
                cells << iso_date_time(row.cells.value(0), row.cells.value(1));
            if (c == page_level_column && head.levelUnitColumn)
                cells << level_unit_cell(row);
        }
        record(cells);
    }
    return out;
}

} // namespace zt7
