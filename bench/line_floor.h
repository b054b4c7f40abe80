#pragma once
// The floor of an exchange with the simulated instrument at 38400 baud 8N2, from the line and
// the simulator's model alone, whatever the program does:
//
//   the command and its CR leave one pacing tick (1 ms) apart, so the CR leaves (n - 1) ticks
//   after the first of the n characters; the pause after the CR runs while the echo comes, so
//   it adds nothing;
//   the simulator answers the moment the CR arrives (it models no processing time): the echo
//   (the n characters) and then the answer, each character one character time (11 bits, about
//   0.2865 ms) after the one before;
//   the exchange ends with the answer's last character.
//
// So an exchange costs at least (n - 1) ticks + (n + answer) character times; "FREQ 11778"
// (n = 11, answer "OK" CR) 10 + 14 x 0.2865 = 14.01 ms. A run of exchanges costs the sum, with
// nothing between them: opening and closing the port, the program's own work between two
// exchanges and the wake-ups are what the program adds.

#include <QString>
#include <QStringList>

namespace bench {

constexpr double kTickMs = 1.0;
constexpr double kCharacterMs = 11.0 * 1000.0 / 38400.0;

double exchangeFloorMs(qsizetype sentWithCr, qsizetype answerCharacters);

// The floor of the exchanges lines[from...] of a simulator that received lines (all of them,
// from its start, so that its model is in the state it answered them in). loggerEntries as the
// simulator was started with.
double exchangesFloorMs(const QStringList &lines, qsizetype from, int loggerEntries = 0);

// The answer the simulator's model gives to the last of lines, in that state.
QByteArray modelAnswer(const QStringList &lines, int loggerEntries = 0);

} // namespace bench
