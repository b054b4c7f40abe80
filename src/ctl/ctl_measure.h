#pragma once
// zt7ctl measure: the Real Time window's measurement pass, its settings gathered from the
// command line as the window gathers them from its controls.

#include "ctl/ctl_options.h"

namespace zt7 {
struct PassSettings;
}

namespace zt7::ctl {

class Output;

// The pass settings of the set-up options (--freq, --unit, --chbw, --symbol-rate, --lo,
// --digital/--analog, --measure, --alarm). Success, or UsageError after saying why.
int measure_settings(const Invocation &inv, Output &out, PassSettings &settings);

// Runs `zt7ctl measure`: connects, then the passes, each written as it ends.
int measure_command(const Invocation &inv, Output &out);

} // namespace zt7::ctl
