#pragma once

// The record sets of the plan tables that the Plan Setup and Real Time windows share. The
// application context holds one PlanSets; whichever window opens a plan replaces
// plan_programs and plan_config here, so both windows work on the plan opened last.

#include "db/dbengine.h"

namespace zt7 {

struct PlanSets
{
    RecordSet plan_list;     // all of gruppo
    RecordSet program_table; // all of programmi
    RecordSet config_table;  // all of configurazione, opened at start-up
    RecordSet plan_programs; // programmi of the current plan
    RecordSet plan_config;   // configurazione of the current plan; its first record is the plan's
};

} // namespace zt7
