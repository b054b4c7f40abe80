#pragma once
// What a plan transfer sends for each program, in order: the program slot, the oscillator and
// frequency, the digital settings, DiSEqC, LNB supply and tone, "STORE", the supply and tone
// switched off again, and the program's logger table entry. Pure: the Plan Setup window sends
// these one exchange at a time and stops when the link is lost.

#include "plans/program_record.h"

#include <QString>
#include <QStringList>

namespace zt7 {

// The three ways of writing a plan into the instrument.
enum class TransferMode {
    Append = 0,     // "accoda": the instrument's programs and logger table stay
    DisableAll = 1, // "sostituisci": every active logger entry is disabled first
    Replace = 2,    // "nuovo": all programs deleted and the logger table cleared first
};

// The oscillator a program uses: loc_osc0 0..3, anything else counts as the first (0).
int program_oscillator(const ProgramRecord &program);

// The commands of one program. oscillatorText is the text of the plan's oscillator the program
// uses (the window's oscillator list entry), read by its numeric value; it is not used for a
// first-IF program. Text fields are written by their numeric value. A program with an active
// logger entry but no logger position forms no "DATAPROGRAM" entry.
QStringList program_transfer_commands(const ProgramRecord &program, const QString &oscillatorText);

} // namespace zt7
