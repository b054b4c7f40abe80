#pragma once
// zt7ctl measure: the Real Time window's measurement pass, its settings gathered from the
// command line as the window gathers them from its controls.

#include "ctl/ctl_options.h"

namespace zt7 {
struct PassSettings;
struct PlanFile;
} // namespace zt7

namespace zt7::ctl {

class Output;
struct TuneSetup;

// The pass settings of --measure and --alarm, on the path the set-up leaves (setup_path, the
// digital one when none is given); an alarm named without limits takes the program's, or
// without a plan those the window's limit boxes start with. Success, or UsageError after
// saying why.
int measure_settings(const Invocation &inv, Output &out, const TuneSetup &setup, PassSettings &settings);

// Runs `zt7ctl measure`: connects, sends the set-up as `zt7ctl tune` does, then the passes,
// each written as it ends. plan: the plan of --plan, read already (nullptr without it).
int measure_command(const Invocation &inv, Output &out, const PlanFile *plan);

} // namespace zt7::ctl
