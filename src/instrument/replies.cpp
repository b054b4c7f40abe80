#include "instrument/replies.h"

#include "link/formats.h"

namespace zt7 {

namespace {

constexpr int SatelliteSlots = 20;

struct Line
{
    qsizetype start = 0; // first character
    qsizetype end = 0;   // one past the last character, before the line end
    qsizetype next = 0;  // where the following line starts
};

// The line starting at `from`: it ends at CR or at CR LF, or at the end of the text.
Line line_at(const QString &text, qsizetype from)
{
    Line line{from, text.size(), text.size()};
    const qsizetype cr = text.indexOf(u'\r', from);
    if (cr >= 0) {
        line.end = cr;
        line.next = cr + 1;
        if (line.next < text.size() && text[line.next] == u'\n')
            ++line.next;
    }
    return line;
}

// The name part of a satellite list line: after its first TAB, or the whole line, blanks
// trimmed and no longer than a slot's name. Only that much is copied out of the line, however
// long the line is.
QString name_of(QStringView line)
{
    const qsizetype tab = line.indexOf(u'\t');
    QStringView name = tab >= 0 ? line.mid(tab + 1) : line;
    while (!name.isEmpty() && name.front() == u' ')
        name = name.mid(1);
    name = name.left(satellite_name_length);
    while (!name.isEmpty() && name.back() == u' ')
        name.chop(1);
    return name.toString();
}

} // namespace

LoggerTable read_logger_table(const QString &answer)
{
    LoggerTable table;
    int read = 0;
    qsizetype at = 0;
    while (at < answer.size()) {
        const Line line = line_at(answer, at);
        at = line.next;
        if (line.end == line.start)
            continue;
        if (read == logger_table_positions) {
            table.rest_ignored = true;
            break;
        }
        ++read;
        const QStringView text = QStringView(answer).mid(line.start, line.end - line.start);
        if (text_value(text.mid(6, 2).toString()) != 0)
            table.active.append({text.mid(0, 2).toString(), text.mid(3, 2).toString()});
    }
    return table;
}

QStringList satellite_names(const QString &answer)
{
    QStringList names;
    qsizetype at = 0;
    while (at < answer.size() && names.size() < SatelliteSlots - 1) {
        const Line line = line_at(answer, at);
        names << name_of(QStringView(answer).mid(line.start, line.end - line.start));
        at = line.next;
    }
    if (at < answer.size()) {
        // The last slot: everything that is left, without the line end the answer may close on.
        qsizetype end = answer.size();
        while (end > at && (answer[end - 1] == u'\r' || answer[end - 1] == u'\n'))
            --end;
        names << name_of(QStringView(answer).mid(at, end - at));
    }
    return names;
}

std::optional<QString> satellite_block(const QString &master, const QString &header)
{
    if (header.isEmpty())
        return std::nullopt;
    qsizetype at = 0;
    std::optional<qsizetype> blockStart;
    while (at < master.size()) {
        const Line line = line_at(master, at);
        const QStringView text = QStringView(master).mid(line.start, line.end - line.start);
        if (!blockStart) {
            if (text == header)
                blockStart = line.next;
        } else if (text == QLatin1String(satellite_end_record)) {
            return master.mid(*blockStart, line.end - *blockStart);
        } else if (text.startsWith(QLatin1String("S0"))) {
            return std::nullopt; // the next slot's header: this block has no end record of its own
        }
        at = line.next;
    }
    return std::nullopt;
}

QString clock_text(const QString &answer)
{
    QString text = answer;
    for (const qsizetype i : {2, 5}) {
        if (i < text.size())
            text[i] = u' ';
    }
    return text;
}

} // namespace zt7
