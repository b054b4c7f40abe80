#pragma once
// What every window shares: the working folder, the transport, the clock, the dialogs and the
// printer, the database with its open record sets, the language, the level unit and the kept
// settings.

#include "core/language.h"
#include "core/messages.h"
#include "core/pass_notifier.h"
#include "db/dbengine.h"
#include "db/plan_sets.h"

#include <QString>

#include <functional>

class QSettings;

namespace zt7 {

class Modulo1;
class Clock;
class Dialogs;
class Printer;

struct AppContext
{
    AppContext(Modulo1 &l, Clock &c, Dialogs &d, Printer &p) : link(l), clock(c), dialogs(d), printer(p) {}

    QString app_path; // the working folder at start-up, always ending with "/"
    Modulo1 &link;
    Clock &clock;
    Dialogs &dialogs;
    Printer &printer;
    Database *db = nullptr;
    PlanSets plans;    // plan list, program table, and the plan opened last by either window
    RecordSet asl_set; // the satellite table
    Language language = Language::Italian;
    int level_unit = 0; // 0 dBuV, 1 dBmV, 2 dBm
    Messages messages;
    // Set by the Real Time window while it is open: true while a plan run or a timed run over a
    // plan is under way on the shared plan sets, which another window must then not move.
    std::function<bool()> plan_run_active;
    PassNotifier passes; // told after every stored measurement pass
    // The settings kept from one run to the next (the report's header block); null when the
    // program runs without them.
    QSettings *settings = nullptr;

    QString message(MessageRow row) const { return messages.text(language, row); }
};

} // namespace zt7
