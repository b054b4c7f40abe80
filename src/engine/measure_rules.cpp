/*
 * Judges readings against alarm limits and shapes text for the page and its log. measurement_row()
 * passes its cells through cell_text(), so that log_line() can join them without escaping and
 * log_fields() can split them again at each TAB. log_rows() applies the cell rule once more, since
 * a file's fields may break it. No function keeps state between calls.
 */
#include "engine/measure_rules.h"

#include "instrument/tuning_rules.h"
#include "link/formats.h"

namespace zt7 {

bool alarm_tripped(double value, double min, double max)
{
    // With min equal to or above max, every number trips: at 50 and 50, 49 meets the first test
    // and 51 the second.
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
    // Compared with min as already clamped, so max follows it: min 50 and max 30 give 51.
    if (text_value(minText) > text_value(maxText))
        maxText = plain_number(text_value(minText) + 1);
    // Capped last, since min + 1 can pass the top: at offset 0, min 120 and max 100 give 121, then
    // 120.
    if (text_value(maxText) > high)
        maxText = plain_number(high);
}

int filter_limit_key(int key, const QString &extraKeys)
{
    if (key == 8 || (key >= '0' && key <= '9'))
        return key;
    // The upper bound keeps the cast from wrapping: 0x1002D would otherwise pass as "-" (0x2D).
    if (key > 0 && key < 0x10000 && extraKeys.contains(QChar(char16_t(key))))
        return key;
    return 0;
}

QString cell_text(const QString &text)
{
    QString out = text;
    if (text.size() > cell_limit) {
        // Never between the two halves of a character beyond the first 65,536 (an emoji): half
        // of one is no character, and shows as none.
        qsizetype keep = cell_limit - 3;
        if (text.at(keep - 1).isHighSurrogate())
            --keep;
        // 253 characters and three dots make 256, or 252 and 255 after the step back.
        out = text.left(keep) + QStringLiteral("...");
    }
    for (QChar &c : out) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return out;
}

bool cell_text_changes(QStringView text)
{
    // Must test for exactly what cell_text() changes: MeasurementPage::storeCell() calls itself
    // with the result of cell_text() and ends only when this returns false.
    if (text.size() > cell_limit)
        return true;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    }
    return false;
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
    // Eleven empty cells from the start, so the columns a mode does not fill stay empty.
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

bool log_fields(QStringView line, std::array<QStringView, page_columns> &fields)
{
    // log_rows() reuses one array, so a short line would otherwise keep fields of the line before.
    fields.fill(QStringView());
    qsizetype from = 0;
    for (int f = 0;; ++f) {
        // Ten TABs fill the eleven fields; an eleventh TAB brings f here even when nothing follows
        // it.
        if (f == page_columns)
            return false;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
        if (tab < 0) {
            fields[size_t(f)] = line.mid(from);
            return true;
        }
        fields[size_t(f)] = line.mid(from, tab - from);
        from = tab + 1;
    }
}

QVector<QStringList> log_rows(const QStringList &lines, bool *complete)
{
    QVector<QStringList> rows;
    rows.reserve(lines.size());
    std::array<QStringView, page_columns> fields;
    for (const QString &line : lines) {
        if (!log_fields(line, fields)) {
            if (complete)
                *complete = false;
            return rows;
        }
        QStringList cells;
        cells.reserve(page_columns);
        // The fields are views into `line`; toString() gives the row its own text.
        for (const QStringView field : fields)
            cells.append(cell_text_changes(field) ? cell_text(field.toString()) : field.toString());
        rows.append(cells);
    }
    if (complete)
        *complete = true;
    return rows;
}

} // namespace zt7
