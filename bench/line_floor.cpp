/*
 * Prices exchanges without timing anything, by replaying the received command lines through a
 * fresh instrument model and counting the characters of its answers.
 */
#include "line_floor.h"

#include "instrument_model.h"

namespace bench {

double exchangeFloorMs(qsizetype sentWithCr, qsizetype answerCharacters)
{
    return double(sentWithCr - 1) * kTickMs + double(sentWithCr + answerCharacters) * kCharacterMs;
}

double exchangesFloorMs(const QStringList &lines, qsizetype from, int loggerEntries)
{
    InstrumentModel model(false, loggerEntries);
    double floor = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue; // the lone CR of a line reset is no exchange of its own
        const std::string answer = model.answer(lines[i].toStdString());
        // The + 1 is the CR, which the stored line lacks: "FREQ 11778" has 10 characters and
        // counts as 11.
        if (i >= from)
            floor += exchangeFloorMs(lines[i].size() + 1, qsizetype(answer.size()));
    }
    return floor;
}

QByteArray modelAnswer(const QStringList &lines, int loggerEntries)
{
    InstrumentModel model(false, loggerEntries);
    std::string answer;
    // Each answer overwrites the one before, so the last non-empty line decides; with none the
    // result is empty.
    for (const QString &line : lines)
        if (!line.isEmpty())
            answer = model.answer(line.toStdString());
    return QByteArray::fromStdString(answer);
}

} // namespace bench
