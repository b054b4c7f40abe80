#pragma once
// The handlers of zt7ctl's commands, one a row of the command table.

#include "ctl/ctl_options.h"

namespace zt7::ctl {

class Output;

// Runs the command of a parsed command line; the exit code.
int run_command(const Invocation &invocation, Output &out);

// The satellite backup file: every slot's name and block.
inline constexpr char satelliteFileFormat[] = "zt7remote-satellites";
inline constexpr int satelliteFileVersion = 1;

} // namespace zt7::ctl
