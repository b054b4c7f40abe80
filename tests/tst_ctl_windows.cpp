// zt7ctl does what the windows do: for the same job the simulated instrument receives the same
// commands from the window and from the command line (the plan transfer in its three modes, the
// logger download and deletes, the satellite slots written and cleared, the clock and the logo),
// on a pseudo-terminal and over tcp://, and the files are the same (the .dwl listing, the
// satellite blocks, the plan file of the Plan Setup window's Export plan...). The desktop
// program and the command line hold the meter with one lock.

#include "asl/asl.h"
#include "config/config_set.h"
#include "engine/measure_rules.h"
#include "engine/measurement_page.h"
#include "fixtures/ctl_run.h"
#include "fixtures/env_guard.h"
#include "fixtures/plan_setup_rig.h"
#include "fixtures/realtime_fixture.h"
#include "frame/port_setting.h"
#include "frame/zt7mdi.h"
#include "instrument/command_rules.h"
#include "jobs/asl_rules.h"
#include "kit/qt_dialogs.h"
#include "lines/linked_lines.h"
#include "link/clock.h"
#include "link/formats.h"
#include "link/port_router.h"
#include "logger/download.h"
#include "plans/plan_file.h"
#include "plansetup/program_set.h"
#include "realtime/realtime.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace zt7;
using namespace zt7::test;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString explain(const CtlRun &r)
{
    return QStringLiteral("exit %1\nerr: %2").arg(r.exitCode).arg(QString::fromLocal8Bit(r.err));
}

// A plan whose values the window's store rules keep as they are, so that the store before a
// transfer changes nothing: two programs on two oscillators and one first-IF program, with
// and without a logger entry.
QVector<ProgramRecord> satPrograms()
{
    ProgramRecord a = startProgram(QStringLiteral("SAT"), QStringLiteral("001"));
    a.frequenza = QStringLiteral("11778");
    a.loc_osc = false;
    a.loc_osc0 = 0;
    a.sat_ad = 1;
    a.satchbw = 30;
    a.lnb_volt = 2;
    a.K22 = 1;
    a.logger_pos = QStringLiteral("01");
    a.logger_state = 1;
    a.lev_max = QStringLiteral("120");
    a.noise_min = QStringLiteral("1");
    a.mer_min = QStringLiteral("1");
    ProgramRecord b = a;
    b.pg_num = QStringLiteral("007");
    b.frequenza = QStringLiteral("12000");
    b.loc_osc0 = 1;
    b.lnb_volt = 1;
    b.K22 = 0;
    b.diseqc_cmd = 5;
    b.logger_pos = QStringLiteral("02");
    ProgramRecord c = a;
    c.pg_num = QStringLiteral("012");
    c.loc_osc = true;
    c.frequenza = QStringLiteral("950");
    c.sat_ad = 0;
    c.lnb_volt = 0;
    c.K22 = 0;
    c.logger_pos = QStringLiteral("");
    c.logger_state = 0;
    return {a, b, c};
}

struct Line
{
    QString name;
    bool tcp;
};

// The simulated instrument for the command line over the network: a second one, started like
// the window's, since the window's fixture has no TCP port.
struct NetworkMeter
{
    // On port 2: port 1 stays the window fixture's instrument.
    bool start(const SimOptions &options = {}) { return sim.startTcp(options, 2); }
    QString port() { return QStringLiteral("tcp://127.0.0.1:%1").arg(sim.server().tcpPort()); }
    SimFixture sim;
};

CtlRun ctl(const QStringList &arguments, int timeoutMs = 120000)
{
    CtlOptions options;
    options.timeoutMs = timeoutMs;
    return runCtl(arguments, options);
}

// The command lines after the command line's probe (ATTEN?, VER?).
QStringList afterProbe(const QStringList &sent)
{
    if (sent.size() < 2 || sent[0] != QLatin1String("ATTEN?") || sent[1] != QLatin1String("VER?"))
        return QStringList{QStringLiteral("no probe first:")} + sent;
    return sent.mid(2);
}

// zt7ctl run with `arguments` and --port last, and what the instrument received from its last
// run: on the window fixture's pseudo-terminal once, or on a network line (port 2) twice, the
// first run bringing the instrument where the window left its own. Every run is in `runs`.
struct CtlOnMeter
{
    QList<CtlRun> runs;
    QStringList sent;
};

CtlOnMeter ctl_on_meter(RealtimeFixture &f, const QStringList &arguments, bool tcp)
{
    CtlOnMeter result;
    if (!tcp) {
        f.mark();
        result.runs << ctl(QStringList(arguments) << QStringLiteral("--port") << f.sim.devicePath());
        result.sent = f.sent();
        return result;
    }
    NetworkMeter meter;
    if (!meter.start())
        return result;
    for (int run = 0; run < 2; ++run) {
        const qsizetype before = meter.sim.received().size();
        result.runs << ctl(QStringList(arguments) << QStringLiteral("--port") << meter.port());
        result.sent = meter.sim.received().mid(before);
    }
    return result;
}

} // namespace

class tst_ctl_windows : public QObject
{
    Q_OBJECT
private slots:
    void transferLikeThePlanSetupWindow_data();
    void transferLikeThePlanSetupWindow();
    void loggerLikeTheDownloadWindow_data();
    void loggerLikeTheDownloadWindow();
    void satellitesLikeTheSatelliteWindow_data();
    void satellitesLikeTheSatelliteWindow();
    void clockAndLogoLikeTheConfigurationWindow();
    void tuneLikeTheRealTimeWindow_data();
    void tuneLikeTheRealTimeWindow();
    void planProgramLikeTheRealTimeWindow_data();
    void planProgramLikeTheRealTimeWindow();
    void measureLikeTheRealTimeWindow_data();
    void measureLikeTheRealTimeWindow();
    void measureRefusesAQuantityOfTheOtherPath_data();
    void measureRefusesAQuantityOfTheOtherPath();
    void interruptedMeasureLeavesAWholeFile_data();
    void interruptedMeasureLeavesAWholeFile();
    void planSetupMenuExportsAndImports();
    void oneLockForTheDesktopAndTheCommandLine();
};

void tst_ctl_windows::transferLikeThePlanSetupWindow_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("tcp");
    for (const bool tcp : {false, true}) {
        const char *line = tcp ? "tcp" : "pty";
        QTest::addRow("accoda, %s", line) << "accoda" << 0 << tcp;
        QTest::addRow("sostituisci, %s", line) << "sostituisci" << 1 << tcp;
        QTest::addRow("nuovo, %s", line) << "nuovo" << 2 << tcp;
    }
}

void tst_ctl_windows::transferLikeThePlanSetupWindow()
{
    QFETCH(QString, key);
    QFETCH(int, mode);
    QFETCH(bool, tcp);
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    PlanSetupRig::replacePlans(f, {{QStringLiteral("SAT"), {9750, 10600, 10000, 10000}, satPrograms()}});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    // A transfer leaves the instrument as a second transfer finds it: the window's second run
    // and the command line's run start from the same state.
    for (int run = 0; run < 2; ++run) {
        f.dialogs.queueMessage(MsgResult::Yes);
        f.mark();
        w.barracomando_ButtonClick(key);
    }
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
    const QStringList window = f.sent();
    QVERIFY(window.contains(QStringLiteral("LOCOSC 2 10600")));
    QCOMPARE(window.first(), QStringLiteral("MEASURE"));
    rig.close();

    const QString database = f.dir.filePath(QLatin1String(databaseFileName));
    const QStringList arguments{"plan",  "transfer",   "SAT",   "--mode", QString::number(mode),
                                "--yes", "--database", database};
    const CtlOnMeter cli = ctl_on_meter(f, arguments, tcp);
    QCOMPARE(cli.runs.size(), tcp ? 2 : 1);
    for (const CtlRun &r : cli.runs)
        QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    QCOMPARE(afterProbe(cli.sent), window);
}

void tst_ctl_windows::loggerLikeTheDownloadWindow_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("pseudo-terminal") << false;
    QTest::newRow("tcp://") << true;
}

void tst_ctl_windows::loggerLikeTheDownloadWindow()
{
    QFETCH(bool, tcp);
    RealtimeFixture f;
    SimOptions options;
    options.loggerEntries = 12;
    QVERIFY2(f.connect(options), qPrintable(f.error()));
    NetworkMeter meter;
    QVERIFY(meter.start(options));
    const auto cliRun = [&](const QStringList &arguments) {
        const QString port = tcp ? meter.port() : f.sim.devicePath();
        SimFixture &sim = tcp ? meter.sim : f.sim;
        const qsizetype before = sim.received().size();
        const CtlRun r = ctl(QStringList(arguments) << QStringLiteral("--port") << port);
        return std::make_pair(r, afterProbe(sim.received().mid(before)));
    };

    // The window opened and its button pressed, then its listing saved as a .dwl.
    for (const bool last : {false, true}) {
        download w(f.app);
        w.Form_Load();
        w.markLoaded();
        f.mark();
        w.Form_Activate();
        if (last)
            w.cmddownloadlast_Click();
        else
            w.cmddownload_Click();
        const QStringList window = f.sent();
        const QString saved = f.dir.filePath(QStringLiteral("window.dwl"));
        f.dialogs.queueFile(saved);
        w.cmdsave_Click();
        QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));

        const QString file = f.dir.filePath(QStringLiteral("cli.dwl"));
        QStringList arguments{"logger", "download", file};
        if (last)
            arguments << QStringLiteral("--last");
        const auto [r, cli] = cliRun(arguments);
        QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
        QCOMPARE(cli, window);
        QCOMPARE(window, (QStringList{"DEVICE 0", last ? "DATALASTOUT" : "DATAOUT"}));
        const QByteArray bytes = readFile(file);
        QVERIFY(bytes.count("\r\n") > (last ? 1 : 12));
        QCOMPARE(bytes, readFile(saved));
    }

    // The deletes: the window's buttons and the command line's commands.
    for (const bool all : {false, true}) {
        download w(f.app);
        w.Form_Load();
        w.markLoaded();
        f.mark();
        w.Form_Activate();
        if (all)
            w.cmdclearall_Click();
        else
            w.cmdclearlast_Click();
        const QStringList window = f.sent();
        QStringList arguments{"logger", all ? "delete-all" : "delete-last"};
        if (all)
            arguments << QStringLiteral("--yes");
        const auto [r, cli] = cliRun(arguments);
        QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
        QCOMPARE(cli, window);
        QCOMPARE(window, (QStringList{"DEVICE 0", all ? "DATADELALL" : "DATADELLAST"}));
    }
}

void tst_ctl_windows::satellitesLikeTheSatelliteWindow_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("pseudo-terminal") << false;
    QTest::newRow("tcp://") << true;
}

// Slot 1 cleared and its satellite written back, by the window (after keeping the satellite in
// the PC) and by a restore of a backup with slot 1 empty, then of one with slot 1 as it was.
void tst_ctl_windows::satellitesLikeTheSatelliteWindow()
{
    QFETCH(bool, tcp);
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    NetworkMeter meter;
    QVERIFY(meter.start());
    SimFixture &cliSim = tcp ? meter.sim : f.sim;
    const QString port = tcp ? meter.port() : f.sim.devicePath();

    asl w(f.app);
    f.mark();
    w.Form_Load();
    w.markLoaded();
    w.Form_Activate();
    const QStringList opening = f.sent();
    QCOMPARE(opening, (QStringList{"ASLNAME?", "MASTERCOPY 6?"}));
    QVERIFY(w.listastr->count() == 20);
    const QString name = w.listastr->item(1)->text();
    QVERIFY(name != QLatin1String(asl_empty_name));
    QVERIFY(w.listastr->item(0)->text() != QLatin1String(asl_empty_name));
    // "Add in PC", then "Delete from ZT7", then "Save in ZT7": the first empty slot is slot 1.
    w.listastr->setCurrentRow(1);
    w.cmdaddindb_Click();
    QCOMPARE(w.listadb->count(), 1);
    f.mark();
    w.listastr->setCurrentRow(1);
    w.cmddelstr_Click();
    const QStringList windowClear = f.sent();
    QCOMPARE(w.listastr->item(1)->text(), QLatin1String(asl_empty_name));
    f.mark();
    w.listadb->setCurrentRow(0);
    w.cmdsave_Click();
    const QStringList windowWrite = f.sent();
    QCOMPARE(w.listastr->item(1)->text(), name);
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
    QVERIFY(windowClear.first() == QLatin1String("ASLDEL 1"));
    QVERIFY(windowWrite.contains(QStringLiteral("ASLNAME 1 ") + name));
    f.app.asl_set.moveFirst();
    const QString keptBlock = f.app.asl_set.field(QStringLiteral("dati")).toString();

    // The backup holds each slot's block as the window keeps it in the PC.
    const QString backup = f.dir.filePath(QStringLiteral("backup.json"));
    qsizetype before = cliSim.received().size();
    CtlRun r =
        ctl({QStringLiteral("satellites"), QStringLiteral("backup"), backup, QStringLiteral("--port"), port});
    QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    QCOMPARE(afterProbe(cliSim.received().mid(before)), opening);
    QJsonObject file = QJsonDocument::fromJson(readFile(backup)).object();
    QJsonArray all = file[QStringLiteral("slots")].toArray();
    QCOMPARE(all[1].toObject()[QStringLiteral("name")].toString(), name);
    QCOMPARE(all[1].toObject()[QStringLiteral("data")].toString(), keptBlock);

    // The same two jobs from backups.
    const auto restore = [&](const QJsonObject &slot) {
        QJsonObject one = file;
        one[QStringLiteral("slots")] = QJsonArray{slot};
        const QString path = f.dir.filePath(QStringLiteral("one.json"));
        if (!writeFile(path, QJsonDocument(one).toJson()))
            return QStringList{QStringLiteral("not written")};
        const qsizetype at = cliSim.received().size();
        const CtlRun run = ctl({QStringLiteral("satellites"), QStringLiteral("restore"), path,
                                QStringLiteral("--yes"), QStringLiteral("--port"), port},
                               300000);
        if (run.exitCode != 0)
            return QStringList{explain(run)};
        return afterProbe(cliSim.received().mid(at));
    };
    QJsonObject cleared = all[1].toObject();
    cleared[QStringLiteral("name")] = QLatin1String(asl_empty_name);
    QCOMPARE(restore(cleared), opening + windowClear);
    QCOMPARE(restore(all[1].toObject()), opening + windowWrite);
}

void tst_ctl_windows::clockAndLogoLikeTheConfigurationWindow()
{
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set w(f.app);
    w.Form_Load();
    w.markLoaded();
    w.Form_Activate();

    f.mark();
    f.dialogs.queueMessage(MsgResult::Ok);
    w.Toolbar1_ButtonClick(QStringLiteral("time"));
    const QStringList windowClock = f.sent();
    f.mark();
    CtlRun r = ctl({QStringLiteral("clock"), QStringLiteral("--port"), f.sim.devicePath()});
    QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    QCOMPARE(afterProbe(f.sent()), windowClock);
    // The window's box and the command line's output hold the same words.
    QCOMPARE(QString::fromUtf8(r.out).section(u':', 0, 0),
             f.dialogs.messages().last().text.section(u':', 0, 0));

    for (const QString &typed : {QStringLiteral("  MY SHOP  "), QStringLiteral("first\rsecond")}) {
        f.mark();
        w.logo_txt->setPlainText(typed);
        int enter = 13;
        w.logo_txt_KeyPress(enter);
        const QStringList windowLogo = f.sent();
        f.mark();
        r = ctl({QStringLiteral("logo"), typed, QStringLiteral("--port"), f.sim.devicePath()});
        QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
        QCOMPARE(afterProbe(f.sent()), windowLogo);
        QCOMPARE(QString::fromUtf8(r.out), w.logo_txt->toPlainText() + QLatin1Char('\n'));
    }
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

void tst_ctl_windows::tuneLikeTheRealTimeWindow_data()
{
    QTest::addColumn<bool>("digital");
    QTest::addColumn<bool>("tcp");
    QTest::newRow("digital, pty") << true << false;
    QTest::newRow("digital, tcp") << true << true;
    QTest::newRow("analog, pty") << false << false;
}

// Every tuning option against the window's controls, the operator acting on them in the order
// the command line sends them: the same commands, the QPSK key's read-backs included.
void tst_ctl_windows::tuneLikeTheRealTimeWindow()
{
    QFETCH(bool, digital);
    QFETCH(bool, tcp);
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    realtime &w = f.open();
    int enter = 13;
    const auto tune = [&] {
        if (digital) {
            w.barracomandi_ButtonClick(QStringLiteral("qpsk"));
            w.cmdlev[1]->trigger();
            w.ol_freq->setText(QStringLiteral("9750"));
            w.locopt[1]->select();
            w.fsat->setText(QStringLiteral("11000"));
            w.fsat_KeyPress(enter);
            w.satlnb_state->setListIndex(2);
            w.k22_state->setListIndex(0);
            w.diseqc_cmd->setListIndex(8);
            w.srqpsk_txt->setText(QStringLiteral("1000"));
            w.srqpsk_txt_KeyPress(enter);
            w.chbws->setText(QStringLiteral("8"));
            w.chbws_KeyPress(enter);
        } else {
            w.barracomandi_ButtonClick(QStringLiteral("analogico"));
            w.fsat->setText(QStringLiteral("1450"));
            w.fsat_KeyPress(enter);
            w.satlnb_state->setListIndex(1);
            w.k22_state->setListIndex(1);
            w.diseqc_cmd->setListIndex(37); // the first "Po 1-V-l LO"
        }
    };
    // As in every comparison here, the window's second run is the one compared: the command
    // line's run starts where a run left the instrument.
    tune();
    f.mark();
    tune();
    const QStringList window = f.sent();
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
    if (digital) {
        // The QPSK key: the tone off, and once more as the 22 kHz list shows "OFF" (its own
        // Click), then the symbol rate read back; the oscillator option reads the frequency back.
        QCOMPARE(window.mid(0, 3), (QStringList{"TONE22K 00", "TONE22K 00", "SYMBRATEQPSK?"}));
        QVERIFY(window.contains(QStringLiteral("LOCOSC 1 A 09750")));
        QVERIFY(window.contains(QStringLiteral("FREQ?")));
        QCOMPARE(window.mid(window.size() - 6), (QStringList{"LNVOLT 18", "LNB 01", "TONE22K 01", "DISEQC 08",
                                                             "SYMBRATEQPSK 01500", "CHBW 08"}));
    } else {
        QCOMPARE(window, (QStringList{"FREQ 1450.0", "LNVOLT 13", "LNB 01", "TONE22K 00", "DISEQC 37"}));
    }

    // The options given in another order: the command line keeps the window's.
    const QStringList arguments =
        digital ? QStringList{"tune",      "--chbw", "8",    "--symbol-rate", "1000", "--diseqc",
                              "SW2 ON  V", "--tone", "ON",   "--lnb",         "18V",  "--freq",
                              "11000",     "--lo",   "9750", "--unit",        "dBmV", "--digital"}
                : QStringList{"tune",  "--diseqc", "37",     "--tone", "off",
                              "--lnb", "13V",      "--freq", "1450",   "--analog"};
    const CtlOnMeter cli = ctl_on_meter(f, arguments, tcp);
    QCOMPARE(cli.runs.size(), tcp ? 2 : 1);
    for (const CtlRun &r : cli.runs)
        QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    QCOMPARE(afterProbe(cli.sent), window);
}

void tst_ctl_windows::planProgramLikeTheRealTimeWindow_data()
{
    QTest::addColumn<int>("first"); // the program of satPrograms() put first in the plan
    QTest::addColumn<bool>("tcp");
    QTest::newRow("digital, on an oscillator, pty") << 0 << false;
    QTest::newRow("digital, on an oscillator, tcp") << 0 << true;
    QTest::newRow("analog, first IF, pty") << 2 << false;
}

// A plan's program loaded by the window's "group" key (the plan's first program) and then
// measured with its level alarm on, against tune and measure --plan: the same commands, and the
// alarm judged on the program's limits as the window's limit boxes hold them.
void tst_ctl_windows::planProgramLikeTheRealTimeWindow()
{
    QFETCH(int, first);
    QFETCH(bool, tcp);
    QVector<ProgramRecord> programs = satPrograms();
    std::swap(programs[0], programs[first]);
    // Limits the window's boxes do not start with: a level alarm that trips on the program's.
    programs[0].lev_min = QStringLiteral("100");
    programs[0].lev_max = QStringLiteral("110");
    const ProgramRecord &program = programs[0];
    const bool digital = program.sat_ad == 1;
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    PlanSetupRig::replacePlans(f, {{QStringLiteral("SAT"), {9750, 10600, 10000, 10000}, programs}});
    realtime &w = f.open();
    if (digital) {
        w.meas_stated[0]->setValue(1);
        w.alarm_stated[0]->setValue(1);
    } else {
        w.meas_statea[0]->setValue(1);
        w.alarm_statea[0]->setValue(1);
    }
    w.barracomandi_ButtonClick(QStringLiteral("group"));
    w.measure();
    f.mark();
    w.barracomandi_ButtonClick(QStringLiteral("group"));
    const QStringList windowLoad = f.sent();
    QCOMPARE(w.prog_num->text(), program.pg_num);
    QCOMPARE(w.fsat->text(), program.frequenza);
    QCOMPARE((digital ? w.lev_maxd : w.lev_maxa)->text(), QStringLiteral("110"));
    // Neither the LNB supply nor the tone list nor the oscillator: the frequency query of the
    // oscillator option, and on a digital program the QPSK set-up's own commands.
    QCOMPARE(windowLoad,
             (digital ? QStringList{"FREQ?", "TONE22K 00", "SYMBRATEQPSK?"} : QStringList{"FREQ?"}));
    f.mark();
    w.measure();
    const QStringList windowPass = f.sent();
    QVERIFY(w.alarm_raised);
    QVERIFY2(windowPass.contains(QStringLiteral("FREQ ") + (digital ? "11778" : "0950.0")),
             qPrintable(windowPass.join(u';')));

    const QString database = f.dir.filePath(QLatin1String(databaseFileName));
    const QString number = QString::number(text_value(program.pg_num));
    const QStringList tuneArguments{"tune", "--plan", "sat", "--program", number, "--database", database};
    const QStringList measureArguments{"measure",
                                       "--plan",
                                       "SAT",
                                       "--program",
                                       number,
                                       "--measure",
                                       digital ? "DCPLev" : "CarrierLev",
                                       "--alarm",
                                       digital ? "DCPLev" : "CarrierLev",
                                       "--database",
                                       database,
                                       "--output",
                                       f.dir.filePath(QStringLiteral("plan.log"))};
    NetworkMeter meter;
    if (tcp)
        QVERIFY(meter.start());
    SimFixture &sim = tcp ? meter.sim : f.sim;
    const QString port = tcp ? meter.port() : f.sim.devicePath();
    const auto run = [&](const QStringList &arguments, int expected) {
        const qsizetype before = sim.received().size();
        const CtlRun r = ctl(QStringList(arguments) << "--port" << port);
        if (r.exitCode != expected)
            return QStringList{explain(r)};
        return afterProbe(sim.received().mid(before));
    };
    if (tcp) // the network meter brought where the window's fixture's is
        QCOMPARE(run(measureArguments, 1).size(), (windowLoad + windowPass).size());
    QCOMPARE(run(tuneArguments, 0), windowLoad);
    QCOMPARE(run(measureArguments, 1), windowLoad + windowPass);
    QVERIFY(readFile(f.dir.filePath(QStringLiteral("plan.log"))).contains("\tFAIL\r\n"));
}

void tst_ctl_windows::measureLikeTheRealTimeWindow_data()
{
    QTest::addColumn<bool>("digital");
    QTest::addColumn<QString>("quantities");
    QTest::addColumn<QString>("alarm"); // "" none, "start" the boxes' limits, else MIN:MAX of the level's
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("exitCode");
    for (const bool tcp : {false, true}) {
        const char *line = tcp ? "tcp" : "pty";
        QTest::addRow("digital, no alarm, %s", line) << true << "DCPLev,CHBER,MER"
                                                     << "" << tcp << 0;
        QTest::addRow("digital, alarm passed, %s", line) << true << "DCPLev,CHBER,MER"
                                                         << "0:130" << tcp << 0;
        QTest::addRow("digital, the limits the window starts with, %s", line) << true << "DCPLev,MER"
                                                                              << "start" << tcp << 0;
        QTest::addRow("digital, alarm tripped, %s", line) << true << "DCPLev,CNDigital,NoiseLev,PVBER,CFO"
                                                          << "120:130" << tcp << 1;
        QTest::addRow("analog, alarm tripped, %s", line) << false << "CarrierLev,CNAnalog,NoiseLev"
                                                         << "120:130" << tcp << 1;
    }
}

// The same pass from the window and from the command line: the same commands, and the command
// line's log holds the window's row and loads into the window as it is.
void tst_ctl_windows::measureLikeTheRealTimeWindow()
{
    QFETCH(bool, digital);
    QFETCH(QString, quantities);
    QFETCH(QString, alarm);
    QFETCH(bool, tcp);
    QFETCH(int, exitCode);
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    realtime &w = f.open();
    // The set-up the command line sends first: the mode key, Enter in the frequency box, and
    // with the window's starting limits the LNB supply that brings the carrier in.
    const bool supply = alarm == QLatin1String("start");
    const auto setUp = [&] {
        w.barracomandi_ButtonClick(digital ? QStringLiteral("qpsk") : QStringLiteral("analogico"));
        w.fsat->setText(QStringLiteral("1450"));
        int enter = 13;
        w.fsat_KeyPress(enter);
        if (supply)
            w.satlnb_state->setListIndex(1);
    };
    const QStringList names = quantities.split(QLatin1Char(','));
    const QStringList analogNames{"CarrierLev", "CNAnalog", "NoiseLev"};
    const QStringList digitalNames{"DCPLev", "CNDigital", "NoiseLev", "CHBER", "PVBER", "CFO", "MER", "RU"};
    for (const QString &n : names) {
        if (digital)
            w.meas_stated[size_t(digitalNames.indexOf(n))]->setValue(1);
        else
            w.meas_statea[size_t(analogNames.indexOf(n))]->setValue(1);
    }
    QStringList arguments{"measure",   "--freq",   "1450",
                          "--measure", quantities, digital ? "--digital" : "--analog"};
    if (alarm == QLatin1String("start")) {
        // The alarm named alone: the limits the window's boxes start with.
        w.alarm_stated[0]->setValue(1);
        w.alarm_stated[3]->setValue(1);
        arguments << QStringLiteral("--alarm") << QStringLiteral("DCPLev,MER") << QStringLiteral("--lnb")
                  << QStringLiteral("13V");
    } else if (!alarm.isEmpty()) {
        const QStringList limits = alarm.split(QLatin1Char(':'));
        if (digital) {
            w.alarm_stated[0]->setValue(1);
            w.lev_mind->setText(limits[0]);
            w.lev_maxd->setText(limits[1]);
        } else {
            w.alarm_statea[0]->setValue(1);
            w.lev_mina->setText(limits[0]);
            w.lev_maxa->setText(limits[1]);
        }
        arguments << QStringLiteral("--alarm") << (digital ? "DCPLev=" : "CarrierLev=") + alarm;
    }
    // The window's second set-up and pass are the ones to compare: the first start where the
    // window's opening left the instrument, the command line's where the window's pass left it.
    setUp();
    w.measure();
    f.mark();
    setUp();
    w.measure();
    const QStringList window = f.sent();
    w.storemeas();
    const MeasurementPage &page = w.page();
    const QStringList windowRow = page.rowTexts(page.pageRows() - 2);
    QVERIFY(window.contains(QStringLiteral("FREQ 1450.0")));

    const QString log = f.dir.filePath(QStringLiteral("cli.log"));
    arguments << QStringLiteral("--output") << log;
    // On a network line the first run brings the instrument where the window's first pass left
    // its own.
    const CtlOnMeter cli = ctl_on_meter(f, arguments, tcp);
    QCOMPARE(cli.runs.size(), tcp ? 2 : 1);
    for (const CtlRun &r : cli.runs)
        QVERIFY2(r.exitCode == exitCode, qPrintable(explain(r)));
    QCOMPARE(afterProbe(cli.sent), window);

    const QStringList lines =
        QString::fromUtf8(readFile(log)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    const QVector<QStringList> rows = log_rows(lines);
    QCOMPARE(rows.size(), 1);
    // Date and time apart, the row is the window's.
    QCOMPARE(rows[0].mid(2), windowRow.mid(2));
    QCOMPARE(rows[0].last(), alarm.isEmpty() ? QString()
                             : exitCode      ? QStringLiteral("FAIL")
                                             : QStringLiteral("PASS"));
    w.load_log_file(log);
    QCOMPARE(page.rowTexts(1), rows[0]);

    // CSV: the page's titles and the same row; JSON Lines: every value read, C/N and noise too.
    const QString csv = f.dir.filePath(QStringLiteral("cli.csv"));
    const QString jsonl = f.dir.filePath(QStringLiteral("cli.jsonl"));
    const QString port = tcp ? QString() : f.sim.devicePath();
    if (!tcp) {
        arguments.removeLast(); // --output and the log
        arguments.removeLast();
        QCOMPARE(ctl(QStringList(arguments) << "--output" << csv << "--port" << port).exitCode, exitCode);
        QCOMPARE(ctl(QStringList(arguments) << "--output" << jsonl << "--port" << port).exitCode, exitCode);
        const QStringList csvLines =
            QString::fromUtf8(readFile(csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(csvLines.size(), 2);
        QCOMPARE(csvLines[0], page_titles().join(QLatin1Char(',')));
        QCOMPARE(csvLines[1].split(QLatin1Char(',')).mid(2), windowRow.mid(2));
        const QList<QByteArray> jsonLines = readFile(jsonl).split('\n');
        QCOMPARE(jsonLines.size(), 2); // one line and its end
        const QJsonObject o = QJsonDocument::fromJson(jsonLines[0]).object();
        QStringList read = names;
        read.sort(); // a JSON object's keys come sorted
        QCOMPARE(o.value("values").toObject().keys(), read);
        QCOMPARE(o.value("unit").toString(), QStringLiteral("dBuV"));
        QCOMPARE(o.value("status").toString(), windowRow.last());
        QVERIFY(QDateTime::fromString(o.value("time").toString(), Qt::ISODate).isValid());
    }
}

void tst_ctl_windows::measureRefusesAQuantityOfTheOtherPath_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("MER on the analog path") << QStringList{"--analog", "--measure", "CarrierLev,MER"};
    QTest::newRow("CarrierLev on the digital path") << QStringList{"--measure", "CarrierLev"};
    QTest::newRow("an alarm of the other path")
        << QStringList{"--measure", "DCPLev", "--alarm", "CNAnalog=1:2"};
    QTest::newRow("an alarm of a quantity without one")
        << QStringList{"--measure", "DCPLev", "--alarm", "CFO=1:2"};
    QTest::newRow("an alarm with one limit") << QStringList{"--measure", "DCPLev", "--alarm", "DCPLev=20"};
    QTest::newRow("an unknown format") << QStringList{"--measure", "DCPLev", "--format", "xml"};
}

// A usage error sends nothing: not even the probe.
void tst_ctl_windows::measureRefusesAQuantityOfTheOtherPath()
{
    QFETCH(QStringList, arguments);
    NetworkMeter meter;
    QVERIFY(meter.start());
    const CtlRun r = ctl(QStringList{"measure", "--port", meter.port()} + arguments);
    QVERIFY2(r.exitCode == 2, qPrintable(explain(r)));
    QVERIFY(!r.err.isEmpty());
    QCOMPARE(meter.sim.received(), QStringList());
}

void tst_ctl_windows::interruptedMeasureLeavesAWholeFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("log") << "log";
    QTest::newRow("jsonl") << "jsonl";
}

// Ctrl-C during a timed run: the pass under way ends, its row is written, and the program ends
// as a finished run does, every line of its file whole.
void tst_ctl_windows::interruptedMeasureLeavesAWholeFile()
{
    QFETCH(QString, format);
    NetworkMeter meter;
    QVERIFY(meter.start());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("run.") + format);
    QProcess p;
    p.start(ctlPath(), {"measure", "--port", meter.port(), "--measure", "DCPLev,MER", "--count", "0",
                        "--every", "0", "--output", file});
    QVERIFY(p.waitForStarted());
    // Interrupted during the third pass: two rows are on disk and the next pass is under way.
    const QByteArray end = format == QLatin1String("jsonl") ? "\n" : "\r\n";
    const int header = format == QLatin1String("csv") ? 1 : 0;
    QTRY_VERIFY_WITH_TIMEOUT(readFile(file).count(end) >= 2 + header, 60000);
    const qsizetype sent = meter.sim.received().size();
    QTRY_VERIFY_WITH_TIMEOUT(meter.sim.received().size() > sent + 2, 10000);
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QByteArray bytes = readFile(file);
    QVERIFY(bytes.endsWith(end));
    const QList<QByteArray> lines = bytes.left(bytes.size() - end.size()).split(end == "\n" ? '\n' : '\r');
    QVERIFY(lines.size() >= 3 + header);
    for (QByteArray line : lines.mid(header)) {
        if (line.startsWith('\n'))
            line.remove(0, 1); // the LF of the CR LF before it
        if (format == QLatin1String("jsonl"))
            QVERIFY2(QJsonDocument::fromJson(line).object().contains("values"), line.constData());
        else
            QVERIFY2(line.count(format == QLatin1String("csv") ? ',' : '\t') == 10, line.constData());
    }
    // The pass under way when Ctrl-C came was finished: the instrument heard its closing MEASURE.
    QCOMPARE(meter.sim.received().last(), QStringLiteral("MEASURE"));
}

void tst_ctl_windows::planSetupMenuExportsAndImports()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {{QStringLiteral("SAT"), {9750, 10600, 10000, 10000}, satPrograms()}});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    // Our entries come after the window's own.
    const QList<QAction *> entries = w.menu.cmdmenu->actions();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0], w.menu.cmdmeaunit->menuAction());
    QCOMPARE(entries[1], w.menu.cmdexit);
    QCOMPARE(entries[2]->text(), QStringLiteral("Export plan..."));
    QCOMPARE(entries[3]->text(), QStringLiteral("Import plan..."));

    // Export: the same file as the command line's.
    const QString exported = f.dir.filePath(QStringLiteral("sat"));
    f.dialogs.queueFile(exported);
    entries[2]->trigger();
    const QByteArray windowFile = readFile(exported + QStringLiteral(".json"));
    QVERIFY(!windowFile.isEmpty());
    const QString database = f.dir.filePath(QLatin1String(databaseFileName));
    CtlRun r = ctl({QStringLiteral("plan"), QStringLiteral("export"), QStringLiteral("SAT"),
                    QStringLiteral("-"), QStringLiteral("--database"), database});
    QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    QCOMPARE(windowFile, r.out);
    // The real dialog the filter makes: plan files, a save dialog that asks before overwriting.
    const QString filter = f.dialogs.questions().last().filter;
    QCOMPARE(f.dialogs.questions().last().kind, QueuedDialogs::Kind::SaveFile);
    const std::unique_ptr<QFileDialog> save = make_file_dialog(FileDialogKind::Save, filter, exported);
    QCOMPARE(save->nameFilters(), QStringList{QStringLiteral("(*.json)")});
    QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(!save->testOption(QFileDialog::DontConfirmOverwrite));

    // Import of a new plan: written as the file holds it and shown.
    PlanFile other = *read_plan_file(windowFile).plan;
    other.name = QStringLiteral("OTHER");
    other.programs.pop_back();
    other.programs[0].lev_max = QStringLiteral("130"); // the store rules would make it 120
    for (ProgramRecord &p : other.programs)
        p.nome = other.name;
    other.config.nome = other.name;
    const QString otherFile = f.dir.filePath(QStringLiteral("other.json"));
    QVERIFY(writeFile(otherFile, plan_file_bytes(other)));
    f.dialogs.queueFile(otherFile);
    entries[3]->trigger();
    QCOMPARE(f.dialogs.questions().last().kind, QueuedDialogs::Kind::OpenFile);
    const std::unique_ptr<QFileDialog> open =
        make_file_dialog(FileDialogKind::Open, f.dialogs.questions().last().filter, otherFile);
    QCOMPARE(open->nameFilters(), QStringList{QStringLiteral("(*.json)")});
    QCOMPARE(open->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(w.grp_name->text(), QStringLiteral("OTHER"));
    QCOMPARE(w.opened_plan(), QStringLiteral("OTHER"));
    QCOMPARE(*load_plan(*f.db, QStringLiteral("OTHER")), other);
    QCOMPARE(w.lev_maxtxt->text(), QStringLiteral("130"));

    // A plan of that name exists: asked, and replaced only on OK.
    PlanFile changed = other;
    changed.config.loc_osc[3] = 11000;
    QVERIFY(writeFile(otherFile, plan_file_bytes(changed)));
    f.dialogs.queueFile(otherFile);
    f.dialogs.queueMessage(MsgResult::Cancel);
    entries[3]->trigger();
    QCOMPARE(*load_plan(*f.db, QStringLiteral("OTHER")), other);
    QVERIFY(f.dialogs.messages().last().text.contains(QLatin1String("A plan named OTHER exists already")));
    f.dialogs.queueFile(otherFile);
    f.dialogs.queueMessage(MsgResult::Ok);
    entries[3]->trigger();
    QCOMPARE(*load_plan(*f.db, QStringLiteral("OTHER")), changed);

    // A bad file: refused whole, the box names its line and field.
    QByteArray bad = plan_file_bytes(changed);
    bad.replace("\"diseqc\": 73", "\"diseqc\": 99");
    QVERIFY(writeFile(otherFile, bad));
    f.dialogs.queueFile(otherFile);
    f.dialogs.queueMessage(MsgResult::Ok);
    entries[3]->trigger();
    QVERIFY2(f.dialogs.messages().last().text.contains(QLatin1String("line 17, field programs[0].diseqc")),
             qPrintable(f.dialogs.messages().last().text));
    QCOMPARE(*load_plan(*f.db, QStringLiteral("OTHER")), changed);
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

// The desktop program as main() puts it together, on the real port router, choosing port 1 in
// the real port window; the simulated instrument behind $ZT7_COM1.
void tst_ctl_windows::oneLockForTheDesktopAndTheCommandLine()
{
    QTemporaryDir folder;
    const QString oldFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    SimFixture sim;
    EnvGuard nothingOnPort10("ZT7_COM10", "/nonexistent/ttyZT7");
    SimOptions options;
    options.delayMs = 200;
    QVERIFY(sim.start(options));
    SteadyClock clock;
    PortRouter router{linked_lines()};
    ZT7MDI frame;
    Modulo1 link(router, clock, frame, command_needs);
    QueuedDialogs dialogs;
    CapturingPrinter printer;
    AppContext ctx(link, clock, dialogs, printer);
    QVERIFY(frame.MDIForm_Load(ctx, router));
    {
        port_setting window(link, router, frame, frame);
        window.Form_Load();
        const auto choose = [&window](int n) {
            window.porta->setCurrentIndex(n - 1);
            window.porta_Click();
        };

        // The desktop holds the meter from its port choice: the command line is refused and told
        // the desktop's process id, by number and by device.
        choose(1);
        QCOMPARE(frame.port_state->text(), QStringLiteral("RS232 ComPort 1 Connected"));
        const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
        for (const QString &port : {QStringLiteral("1"), sim.devicePath()}) {
            const qsizetype before = sim.received().size();
            const CtlRun r = ctl({QStringLiteral("probe"), QStringLiteral("--port"), port});
            QVERIFY2(r.exitCode == 4, qPrintable(explain(r)));
            QVERIFY2(r.err.contains("(process " + pid + ")"), r.err.constData());
            QCOMPARE(sim.received().size(), before);
        }

        // Another port chosen: the meter is free.
        choose(10);
        CtlRun r = ctl({QStringLiteral("probe"), QStringLiteral("--port"), QStringLiteral("1")});
        QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));

        // The command line holds it: the desktop's port choice says who, sends nothing, and the
        // strip stays NOT Connected.
        QProcess running;
        running.start(ctlPath(), {QStringLiteral("clock"), QStringLiteral("--port"), QStringLiteral("1")});
        QVERIFY(running.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(DeviceLock::lockFilePath(sim.devicePath())), 5000);
        dialogs.queueMessage(MsgResult::Ok);
        const qsizetype before = sim.received().size();
        choose(1);
        QCOMPARE(frame.port_state->text(), QStringLiteral("RS232 ComPort 1 NOT Connected"));
        QCOMPARE(frame.portStateColour(), QColor(255, 0, 0));
        QVERIFY(!link.port_connected);
        const QString told = dialogs.messages().last().text;
        QVERIFY2(told.contains(QStringLiteral("(process %1)").arg(running.processId())), qPrintable(told));
        QVERIFY(running.waitForFinished(30000));
        QCOMPARE(running.exitCode(), 0);
        // Only the command line's own exchanges reached the meter meanwhile: what came after the
        // refused choice is the end of the command line's sequence.
        const QStringList cliSequence{"ATTEN?", "VER?", "TIME?", "DATE?"};
        const QStringList meanwhile = sim.received().mid(before);
        QVERIFY2(!meanwhile.isEmpty() && cliSequence.mid(cliSequence.size() - meanwhile.size()) == meanwhile,
                 qPrintable(meanwhile.join(u';')));

        // Once it ended, the port choice connects.
        choose(1);
        QCOMPARE(frame.port_state->text(), QStringLiteral("RS232 ComPort 1 Connected"));
        QVERIFY2(!dialogs.unexpected(), qPrintable(dialogs.unexpectedText()));
    }
    frame.unloadAll();
    QDir::setCurrent(oldFolder);
}

QTEST_MAIN(tst_ctl_windows)
#include "tst_ctl_windows.moc"
