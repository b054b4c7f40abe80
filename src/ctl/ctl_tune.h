#pragma once
// zt7ctl tune, and the set-up measure sends before its passes: what the Real Time window's
// tuning controls send for each option given, or a plan's program loaded as the window loads
// one. The commands are the engine's (engine/tuning.h), the ones the window's handlers send.

#include "plans/program_record.h"

#include <QString>

#include <optional>

namespace zt7 {
class Modulo1;
struct PassSettings;
struct PlanFile;
} // namespace zt7

namespace zt7::ctl {

class Output;
struct Invocation;

// The set-up options, read and checked before anything is sent.
struct TuneSetup
{
    std::optional<bool> digital;          // --digital / --analog: the toolbar's QPSK or analog key
    std::optional<int> unit;              // --unit: the Unit menu's entry
    std::optional<QString> oscillator;    // --lo: the oscillator option, with the LO in its box
    std::optional<QString> frequency;     // --freq: Enter in the frequency box
    std::optional<int> lnb;               // --lnb: the LNB list's entry (0 OFF, 1 13V, 2 18V)
    std::optional<int> tone;              // --tone: the 22 kHz list's entry (0 ON, 1 OFF)
    std::optional<int> diseqc;            // --diseqc: the DiSEqC command list's entry
    std::optional<QString> symbolRate;    // --symbol-rate: Enter in the symbol-rate box
    std::optional<QString> bandwidth;     // --chbw: Enter in the bandwidth box
    std::optional<ProgramRecord> program; // --plan --program: the program loaded
    QString plan;                         // its plan's name as kept
    PlanConfig config;                    // its plan's oscillators
};

// Reads the set-up options; plan is the plan --plan names, read already. With plan nullptr the
// options are only checked (before the plan is looked for) and no program is taken. Success,
// or the exit code after saying why (UsageError, NotFound, NotPossible).
int tune_setup_of(const Invocation &inv, Output &out, const PlanFile *plan, TuneSetup &setup);

// The path the set-up leaves the window on: the program's, the mode key's, else `otherwise`.
bool setup_path(const TuneSetup &setup, bool otherwise);

// Sends the set-up in the window's order (the program loaded; the mode key; the Unit menu; the
// oscillator option; Enter in the frequency box; the LNB, 22 kHz and DiSEqC lists; Enter in the
// symbol-rate and bandwidth boxes) and keeps in settings what the window's controls hold after
// it, read-backs included.
void send_tune_setup(Modulo1 &link, const TuneSetup &setup, PassSettings &settings);

// Runs `zt7ctl tune`.
int tune_command(const Invocation &inv, Output &out, const PlanFile *plan);

} // namespace zt7::ctl
