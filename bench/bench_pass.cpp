// pass_scripted_port_ms: the cost of one digital measurement pass of the Real Time window (channel power,
// CHBER and MER ticked, fourteen exchanges), with the window shown and painted as each reading comes in, over
// a scripted port on a fake clock: every exchange and every settling wait costs no time, so what is left is
// the program's own work (the commands, the readers, the labels and their repaints).
// pass_sim_jumped_waits_ms: the same pass against the simulator on its pseudo-terminal, the settling waits
// jumped over: the program's work and the exchanges themselves.

#include "fixtures/capturing_printer.h"
#include "fixtures/fake_clock.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/realtime_fixture.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/scripted_port.h"
#include "instrument/command_rules.h"
#include "kit/app_context.h"
#include "link/modulo1.h"
#include "realtime/realtime.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTextStream>

namespace {

// DCPLev, CHBER and MER on the carrier at 1450 MHz, as the operator ticks them.
void tick_digital_pass(zt7::realtime &w)
{
    w.digitalmode();
    w.fsat->setText(QStringLiteral("1450.0"));
    for (zt7::CheckBox *box : w.meas_statea)
        box->setValue(0);
    for (zt7::CheckBox *box : w.meas_stated)
        box->setValue(0);
    for (const int i : {0, 3, 6})
        w.meas_stated[size_t(i)]->setValue(1);
}

// The answers of the instrument to the pass's fourteen commands, in order.
void script_digital_pass(zt7::test::ScriptedPort &port)
{
    for (int i = 0; i < 4; ++i) // MEASURE, FREQ, CHBW, ATTEN 6
        port.answer("OK\r");
    port.answer("3\rOK\r");      // ATTEN?
    port.answer("  62.0\rOK\r"); // LEVANL?
    port.answer("OK\r");         // ATTEN 3
    port.answer(" 58.4\rOK\r");  // LEVDCP?
    for (int i = 0; i < 4; ++i)  // FREQ, ATTEN 00, SYMBRATEQPSK, BERQPSK
        port.answer("OK\r");
    port.answer("CHBER :2.0E-05\rPvBER :1.0E-07\rCFO   :0.3\rMER   :11.5\rOK\r"); // BERQPSK?
    port.answer("OK\r");                                                          // MEASURE
}

} // namespace

void bench_pass(QTextStream &out)
{
    {
        zt7::test::FakeClock clock;
        zt7::test::ScriptedPort port(clock);
        zt7::test::RecordingLinkView view;
        zt7::Modulo1 link(port, clock, view, zt7::command_needs);
        QueuedDialogs dialogs;
        CapturingPrinter printer;
        zt7::AppContext app(link, clock, dialogs, printer);
        app.messages.load_messages();
        zt7::realtime w(app);
        w.Form_Load(); // link down: nothing is sent while the window opens
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) {
            out << "pass_scripted_port_ms=error (the window was not shown)\n";
            return;
        }
        tick_digital_pass(w);
        link.port_connected = true;

        constexpr int passes = 300;
        for (int i = 0; i < passes; ++i)
            script_digital_pass(port);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < passes; ++i)
            w.measure();
        const double ms = timer.nsecsElapsed() / 1e6 / passes;
        if (!link.port_connected || port.pendingReactions() != 0 ||
            w.mercomune->text() != QLatin1String("11.5")) {
            out << "pass_scripted_port_ms=error (the scripted pass did not run through)\n";
            return;
        }
        out << "pass_scripted_port_ms=" << QString::number(ms, 'f', 3) << "\n";
    }
    {
        zt7::test::RealtimeFixture f;
        if (!f.connect()) {
            out << "pass_sim_jumped_waits_ms=error (" << f.error() << ")\n";
            return;
        }
        zt7::realtime &w = f.open();
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) {
            out << "pass_sim_jumped_waits_ms=error (the window was not shown)\n";
            return;
        }
        tick_digital_pass(w);
        w.satlnb_state->setListIndex(1);
        w.measure(); // the first pass opens the device
        constexpr int passes = 100;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < passes; ++i)
            w.measure();
        const double ms = timer.nsecsElapsed() / 1e6 / passes;
        if (!f.link.port_connected || w.mercomune->text().trimmed().isEmpty()) {
            out << "pass_sim_jumped_waits_ms=error (the pass did not run through)\n";
            return;
        }
        out << "pass_sim_jumped_waits_ms=" << QString::number(ms, 'f', 2) << "\n";
    }
}
