#include "engine/measure_rules.h"

#include "instrument/tuning_rules.h"
#include "link/formats.h"

namespace zt7 {

bool alarm_tripped(double value, double min, double max)
{
    return value <= min || value >= max;
}

int level_unit_offset(int checkedEntry)
{
    // The Real Time window counts its limits down from the dBuV range by the unit's offset.
    return -level_offset(checkedEntry);
}

void clamp_level_limits(QString &minText, QString &maxText, int offset)
{
    const double low = offset + 20;
    const double high = offset + 120;
    if (text_value(minText) < low)
        minText = plain_number(low);
    if (text_value(minText) > high)
        minText = plain_number(high);
    if (text_value(minText) > text_value(maxText))
        maxText = plain_number(text_value(minText) + 1);
    if (text_value(maxText) > high)
        maxText = plain_number(high);
}

int filter_limit_key(int key, const QString &extraKeys)
{
    if (key == 8 || (key >= '0' && key <= '9'))
        return key;
    if (key > 0 && key < 0x10000 && extraKeys.contains(QChar(char16_t(key))))
        return key;
    return 0;
}

QString cell_text(const QString &text)
{
    QString out = text.size() > cell_limit ? text.left(cell_limit - 3) + QStringLiteral("...") : text;
    for (QChar &c : out) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return out;
}

QStringList page_titles()
{
    return {QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("FR"),    QStringLiteral("OSC"),
            QStringLiteral("LEV"),  QStringLiteral("BER"),  QStringLiteral("PVBER"), QStringLiteral("CFO"),
            QStringLiteral("MER"),  QStringLiteral("RU"),   QStringLiteral("STATUS")};
}

QStringList measurement_row(int signalMode, const QString &date, const QString &time, const PassTexts &texts,
                            const QString &status)
{
    QStringList row(page_columns);
    row[0] = date;
    row[1] = time;
    row[10] = status;
    if (signalMode == 2 || signalMode == 3) {
        row[2] = trim_spaces(texts.frequency);
        row[3] = trim_spaces(texts.oscillator);
    }
    if (signalMode == 2) {
        row[4] = trim_spaces(texts.analogLevel);
    } else if (signalMode == 3) {
        row[4] = trim_spaces(texts.channelPower);
        row[5] = trim_spaces(texts.chber);
        row[6] = trim_spaces(texts.pvber);
        row[7] = trim_spaces(texts.cfo);
        row[8] = trim_spaces(texts.mer);
        row[9] = trim_spaces(texts.ru);
    }
    for (QString &cell : row)
        cell = cell_text(cell);
    return row;
}

QString row_status(bool anyAlarmEnabled, bool alarmRaised)
{
    if (!anyAlarmEnabled)
        return QString();
    return alarmRaised ? QStringLiteral("FAIL") : QStringLiteral("PASS");
}

QString log_line(const QStringList &cells, const QString &separator)
{
    return cells.join(separator) + QStringLiteral("\r\n");
}

QVector<QStringList> log_rows(const QStringList &lines, bool *complete)
{
    QVector<QStringList> rows;
    rows.reserve(lines.size());
    for (const QString &line : lines) {
        QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() > page_columns) {
            if (complete)
                *complete = false;
            return rows;
        }
        while (cells.size() < page_columns)
            cells.append(QString());
        for (QString &cell : cells)
            cell = cell_text(cell);
        rows.append(cells);
    }
    if (complete)
        *complete = true;
    return rows;
}

} // namespace zt7
