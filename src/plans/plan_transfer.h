#pragma once
// What a plan transfer sends for each program, in order: the program slot, the oscillator and
// frequency, the digital settings, DiSEqC, LNB supply and tone, "STORE", the supply and tone
// switched off again, and the program's logger table entry; and the whole transfer as one
// sequence of exchanges, which the Plan Setup window and the command-line program both run, so
// that both send the same commands and stop at the same place when the link is lost.

#include "plans/program_record.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zt7 {

// The three ways of writing a plan into the instrument.
enum class TransferMode {
    Append = 0,     // "accoda": the instrument's programs and logger table stay
    DisableAll = 1, // "sostituisci": every active logger entry is disabled first
    Replace = 2,    // "nuovo": all programs deleted and the logger table cleared first
};

// The tooltips of the Plan Setup window's three transfer keys, by mode: they head the
// transfer's confirmation, in the window and on the command line.
struct TransferCaption
{
    const char *english;
    const char *italian;
};
inline constexpr TransferCaption transferCaptions[3] = {
    {"Append the new Plan of program", "Aggiunge il nuovo piano di programmi"},
    {"Disable all and append the new Plan of program", "Disabilita i programmi ed aggiunge il nuovo piano"},
    {"Replace with the new Plan of program", "Cancella e rimpiazza con il nuovo piano"},
};

// The oscillator a program uses: loc_osc0 0..3, anything else counts as the first (0).
int program_oscillator(const ProgramRecord &program);

// The text of the plan's oscillator k (0..3) as the Plan Setup window's oscillator list shows
// it, and as the transfer sends it.
QString oscillator_text(const PlanConfig &plan, int k);

// The commands of one program. oscillatorText is the text of the plan's oscillator the program
// uses (the window's oscillator list entry), read by its numeric value; it is not used for a
// first-IF program. Text fields are written by their numeric value. A program with an active
// logger entry but no logger position forms no "DATAPROGRAM" entry.
QStringList program_transfer_commands(const ProgramRecord &program, const QString &oscillatorText);

class Modulo1;

// What a transfer writes: the plan's programs in table order, the channel bandwidth of the
// program shown (sent once before the programs), and the level unit.
struct PlanTransferInput
{
    std::vector<ProgramRecord> programs;
    double chbw = 36;
    int level_unit = 0;
};

// How a transfer ended. A transfer that loses the link stops at once: a plan half written looks,
// in the field, like a plan written.
enum class TransferEnd {
    Done,
    NothingSent,   // the link was down: the first command did not go
    LostPreparing, // lost before the first program: no program was written
    LostAt,        // lost in program `program`: those before it were written
};

struct PlanTransferResult
{
    TransferEnd end = TransferEnd::Done;
    QString program; // LostAt: the program's number, blanks trimmed
    int programsWritten = 0;
    bool tableCut = false; // mode DisableAll: the logger table listed past the instrument's positions
};

// The transfer after the confirmation: "MEASURE"; the preparation of the mode (the logger table
// read and each active entry disabled, or all programs deleted and the table cleared); "CHBW"
// and "UNIT"; then each program's commands. oscillatorFor gives the text of the oscillator a
// program uses (not asked for a first-IF program), just before its commands: the window selects
// the entry of its oscillator list there, as an operator's choice would. afterProgram, when
// given, is called after each program written (written so far, of total).
PlanTransferResult run_plan_transfer(Modulo1 &link, TransferMode mode, const PlanTransferInput &input,
                                     const std::function<QString(const ProgramRecord &)> &oscillatorFor,
                                     const std::function<void(int written, int total)> &afterProgram = {});

// The message key of how a transfer ended (own_messages): empty for Done.
const char *transfer_end_message(TransferEnd end);

} // namespace zt7
