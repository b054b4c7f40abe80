// transfer_ratio: a mode-0 transfer of a 100-program plan by the Plan Setup window into the
// simulator at 38400 baud 8N2 wire speed, against its lower bound: every character sent
// followed by one pause tick, and every character received (echo, CR, "OK", CR) taking 11 bits.

#include "fixtures/capturing_printer.h"
#include "fixtures/plan_setup_rig.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/sim_fixture.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/qt_serial_port_service.h"
#include "plans/program_set.h"
#include "shell/app_context.h"
#include "shell/db_schema.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace zt7;
using namespace zt7::test;

void transfer_ratio()
{
    SimFixture sim;
    SimOptions options;
    options.wire = true;
    if (!sim.start(options)) {
        std::fprintf(stderr, "transfer_ratio: %s\n", qPrintable(sim.errorText()));
        return;
    }
    SteadyClock clock;
    QtSerialPortService port;
    port.setSettings(QStringLiteral("38400,n,8,2"));
    port.setPortNumber(1);
    RecordingLinkView view;
    Modulo1 link(port, clock, view);
    link.port_connected = true;
    QueuedDialogs dialogs;
    CapturingPrinter printer;
    AppContext app(link, clock, dialogs, printer);
    QTemporaryDir dir;
    app.app_path = dir.path() + QLatin1Char('/');
    app.language = 0;
    app.messages.load_messages();
    std::unique_ptr<Database> db = Database::open(dir.filePath(QLatin1String(databaseFileName)));
    app.db = db.get();

    // 100 programs, half digital on an oscillator with supply, tone and a logger entry.
    PlanOnFile plan{QStringLiteral("BENCH"), {9750, 10600, 10000, 10000}, {}};
    for (int i = 0; i < 100; ++i) {
        ProgramRecord p = startProgram(plan.name, QString::asprintf("%03d", i));
        if (i % 2 == 0) {
            p.loc_osc = false;
            p.loc_osc0 = 1;
            p.frequenza = QStringLiteral("11778");
            p.sat_ad = 1;
            p.lnb_volt = 2;
            p.K22 = 1;
            p.logger_pos = QString::asprintf("%02d", i / 2 % 41 + 1);
            p.logger_state = 1;
        } else {
            p.frequenza = QStringLiteral("1450");
        }
        plan.programs << p;
    }
    {
        // The rig's helpers need a fixture only for its database and sets.
        Database &d = *db;
        RecordSet gruppo = d.openTable(QStringLiteral("gruppo"));
        for (gruppo.moveFirst(); !gruppo.eof(); gruppo.moveNext())
            gruppo.deleteCurrent();
        RecordSet programmi = d.openTable(QStringLiteral("programmi"));
        for (programmi.moveFirst(); !programmi.eof(); programmi.moveNext())
            programmi.deleteCurrent();
        gruppo.addNew();
        gruppo.setField(QStringLiteral("nome"), plan.name);
        gruppo.update();
        RecordSet config = d.openTable(QStringLiteral("configurazione"));
        config.addNew();
        write_config(config, PlanConfig{plan.name, plan.oscillators});
        config.update();
        for (const ProgramRecord &p : plan.programs) {
            programmi.addNew();
            write_program(programmi, p);
            programmi.update();
        }
        app.plans.plan_list = d.openTable(QStringLiteral("gruppo"));
        app.plans.program_table = d.openTable(QStringLiteral("programmi"));
    }

    program_set w(app);
    w.Form_Load();
    w.markLoaded();
    link.cmd_text = QStringLiteral("ATTEN?");
    for (int i = 0; i < 3; ++i) // first opens of the device cost more than the rest
        link.send_command();
    const qsizetype before = sim.received().size();

    dialogs.queueMessage(MsgResult::Yes);
    using namespace std::chrono;
    const auto start = steady_clock::now();
    w.barracomando->click(QStringLiteral("accoda"));
    const double ms = duration<double, std::milli>(steady_clock::now() - start).count();

    const QStringList sent = sim.received().mid(before);
    if (!link.port_connected || sent.size() < 1000) {
        std::fprintf(stderr, "transfer_ratio: the transfer did not run through (%d commands)\n",
                     int(sent.size()));
        return;
    }
    qsizetype out = 0;
    qsizetype in = 0;
    for (const QString &c : sent) {
        out += c.size() + 1;    // the command and CR
        in += c.size() + 1 + 3; // its echo and CR, then "OK" and CR
    }
    const double boundMs = double(out) * link.characterPauseMs() + double(in) * 11.0 / 38400.0 * 1000.0;
    std::printf("transfer_commands=%d\n", int(sent.size()));
    std::printf("transfer_ms=%.3f\n", ms);
    std::printf("transfer_bound_ms=%.3f\n", boundMs);
    std::printf("transfer_ratio=%.3f\n", ms / boundMs);
    std::fflush(stdout);
}
