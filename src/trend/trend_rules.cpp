#include "trend/trend_rules.h"

#include "link/formats.h"

#include <algorithm>

namespace zt7 {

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
    if ((first == QLatin1Char('-') || first == QLatin1Char('+')) &&
        (t.size() < 2 || !(t[1].isDigit() || t[1] == QLatin1Char('.'))))
        return std::nullopt;
    const double v = text_value(t);
    if (axis == TrendAxis::Ber && !(v > 0))
        return std::nullopt;
    return v;
}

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
    const double x = double(pass.time.toMSecsSinceEpoch());
    for (const PassReading &r : pass.readings) {
        TrendSeries &s = seriesOf(r.key);
        s.latest = r.shown;
        s.alarm = r.alarm;
        if (r.alarm) {
            s.min = text_value(r.min);
            s.max = text_value(r.max);
        }
        const std::optional<double> y = trend_value(r.shown, trend_axis(r.key));
        if (!y)
            continue;
        const QPointF p(x, *y);
        s.data_.append(p);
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
        if (s.head_ > 1024 && s.head_ * 2 > s.data_.size()) {
            s.data_.remove(0, s.head_);
            s.head_ = 0;
        }
    }
    return true;
}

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

QString csv_field(const QString &text, QChar separator)
{
    const bool quote = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quote)
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString csv_text(const QStringList &header, const QVector<QStringList> &rows, QChar separator)
{
    QString out;
    const auto record = [&](const QStringList &cells) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out += separator;
            out += csv_field(cells[c], separator);
        }
        out += QLatin1String("\r\n");
    };
    record(header);
    for (const QStringList &row : rows)
        record(row);
    return out;
}

} // namespace zt7
