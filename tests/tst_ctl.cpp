// zt7ctl as a script meets it: the program built without a widget library, its command line,
// each command against the simulated instrument on a pseudo-terminal and over tcp://, an exit
// code for each outcome, progress only on a terminal, messages in Italian with LANG=it_*, the
// meter's lock, and a full disk while a listing is written.

#include "fixtures/ctl_run.h"
#include "fixtures/sim_fixture.h"
#include "link/device_lock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

using namespace zt7;
using namespace zt7::test;

namespace {

// The simulated instrument, in this process, on a pseudo-terminal and on a TCP port at once.
struct Meter
{
    // This must have returned true before port() is called, since both addresses are read from the
    // running server.
    bool start(const SimOptions &options = {}) { return sim.startTcp(options); }
    QString port(const QString &line)
    {
        return line == QLatin1String("tcp") ? QStringLiteral("tcp://127.0.0.1:%1").arg(sim.server().tcpPort())
                                            : QString::fromStdString(sim.server().devicePath());
    }
    // What the instrument received since the last mark.
    QStringList sent() const { return sim.received().mid(mark_); }
    // Nothing is cleared: the mark is a count of what has been received so far. With two commands
    // received it becomes 2, and sent() then starts at the third. Without a call it stays 0, so
    // sent() gives everything since the start.
    void mark() { mark_ = sim.received().size(); }

    SimFixture sim;
    qsizetype mark_ = 0;
};

// The tests lean on these values: the name SAT, the bandwidth 36 that returns as "CHBW 36", and
// program 002 on the analog path, for which MER is refused. The exact spelling of the "monitor"
// entries matters too, because PlanFolder::make() searches for it as text.
const char *kPlanFile = R"({
  "format": "zt7remote-plan",
  "version": 1,
  "name": "SAT",
  "oscillators": [9750, 10600, 10000, 10000],
  "programs": [
    {
      "number": "001", "frequency": "11778", "first_if": false, "oscillator": 0, "digital": 1,
      "symbol_rate": "27500", "channel_bandwidth": 36, "lnb_supply": 2, "tone_22khz": 1,
      "diseqc": 73, "diseqc_2": 73, "logger_position": "01", "logger_active": 1, "monitor": 1,
      "level_min": "20", "level_max": "120", "cn_min": "1", "cn_max": "99",
      "chber_min": "1E-8", "chber_max": "3E-2", "mer_min": "1", "mer_max": "30"
    },
    {
      "number": "002", "frequency": "1450", "first_if": true, "oscillator": 0, "digital": 0,
      "symbol_rate": "27500", "channel_bandwidth": 36, "lnb_supply": 0, "tone_22khz": 0,
      "diseqc": 73, "diseqc_2": 73, "logger_position": "", "logger_active": 0, "monitor": 1,
      "level_min": "20", "level_max": "120", "cn_min": "1", "cn_max": "99",
      "chber_min": "1E-8", "chber_max": "3E-2", "mer_min": "1", "mer_max": "30"
    }
  ]
}
)";

// True when the file opened and took the full length. QFile writes out its buffer when f is
// destroyed at the return, so a program started afterwards finds the bytes in the file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file. A test that would pass
// on empty bytes has to check for them itself, as fullDiskKeepsWholeLines() does before it calls
// startsWith().
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A folder with a database holding the plan SAT, imported with zt7ctl itself.
struct PlanFolder
{
    // unmonitored: the plan's second program left out of the measurements.
    bool make(bool unmonitored = false)
    {
        // A copy, because the text is edited for the unmonitored case. The last "monitor": 1
        // belongs to program 002, and the 12 characters replaced are exactly that entry: 9 for the
        // quoted word, then the colon, the space and the digit. Program 001 keeps its own entry.
        QByteArray file(kPlanFile);
        if (unmonitored)
            file.replace(file.lastIndexOf("\"monitor\": 1"), 12, "\"monitor\": 0");
        // The file stays in the folder after the import. Two rows of outcomes_data() use it again:
        // one imports it a second time, the other offers it as a satellite backup.
        if (!writeFile(dir.filePath(QStringLiteral("sat.json")), file))
            return false;
        // An import that fails makes make() false, so the caller's QVERIFY stops there and does
        // not go on to test an empty folder.
        return runCtl({QStringLiteral("plan"), QStringLiteral("import"), QStringLiteral("sat.json")},
                      options())
                   .exitCode == 0;
    }
    // These options carry just the path of the folder, so the PlanFolder has to outlive the runs
    // that use them: its QTemporaryDir deletes the folder when it is destroyed.
    CtlOptions options() const
    {
        CtlOptions o;
        o.folder = dir.path();
        return o;
    }
    // A new folder for each PlanFolder, removed with its contents at the end of the test function,
    // so no data row sees the database of another.
    QTemporaryDir dir;
};

// The two outputs go into one arg() call on purpose. Qt then fills both places at once, and a "%3"
// that happens to stand in the program's output is not taken for a place to fill.
QString explain(const CtlRun &r)
{
    return QStringLiteral("exit %1\nout: %2\nerr: %3")
        .arg(r.exitCode)
        .arg(QString::fromUtf8(r.out), QString::fromLocal8Bit(r.err));
}

} // namespace

// The class has no fields: a test builds the meter and the folder it needs as locals, so the tests
// do not depend on their order. Qt runs a slot once for each row of the slot with the same name
// and "_data". The simulated instrument lives in this process and zt7ctl in a child process, so
// what passes between them crosses a real line.
class tst_ctl : public QObject
{
    Q_OBJECT
private slots:
    void linksNoWidgetLibrary();
    void versionAndHelp();
    void bashCompletionKnowsEveryCommandAndOption();
    void usageErrors_data();
    void usageErrors();
    void probe_data();
    void probe();
    void outcomes_data();
    void outcomes();
    void transferStopsWhereTheLinkIsLost();
    void transferSendsTheUnitGiven_data();
    void transferSendsTheUnitGiven();
    void downloadProgressOnlyOnATerminal_data();
    void downloadProgressOnlyOnATerminal();
    void satellitesBackupAndRestore_data();
    void satellitesBackupAndRestore();
    void clockAndLogo();
    void italianWithLang_data();
    void italianWithLang();
    void lockHeldWhileItRunsAndFreedAtTheEnd();
    void lockKeyedByTheDeviceItself();
    void fullDiskKeepsWholeLines();
};

// The readelf listing holds the libraries that the program itself names as needed; those that they
// bring in in turn are not listed.
void tst_ctl::linksNoWidgetLibrary()
{
    QProcess p;
    p.start(QStringLiteral("readelf"), {QStringLiteral("-d"), ctlPath()});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString dynamic = QString::fromLocal8Bit(p.readAllStandardOutput());
    // This comes before the absence checks because they would pass on an empty listing too.
    // Finding the Qt core library shows that the dynamic section was really read.
    QVERIFY2(dynamic.contains(QLatin1String("libQt6Core")), qPrintable(dynamic));
    for (const char *library : {"libQt6Widgets", "libQt6PrintSupport", "libQt6Charts", "libQt6OpenGL"})
        QVERIFY2(!dynamic.contains(QLatin1String(library)), library);
}

void tst_ctl::versionAndHelp()
{
    const CtlRun version = runCtl({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(QRegularExpression(QStringLiteral("^zt7ctl [0-9.]+\n$"))
                .match(QString::fromUtf8(version.out))
                .hasMatch());
    QVERIFY(version.err.isEmpty());

    const CtlRun help = runCtl({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // The 17 commands, written as the help lists them. A new command goes in here, and the count
    // at the end of bashCompletionKnowsEveryCommandAndOption() changes with it.
    const QStringList commands{"probe",
                               "plan list",
                               "plan show",
                               "plan transfer",
                               "plan export",
                               "plan import",
                               "logger download",
                               "logger delete-last",
                               "logger delete-all",
                               "satellites list",
                               "satellites backup",
                               "satellites restore",
                               "tune",
                               "measure",
                               "clock",
                               "logo",
                               "db copy"};
    for (const QString &c : commands) {
        // The line break, the two spaces of indent and the space after the name tie the match to
        // the start of a line of the command list, so a name found in the middle of a description
        // does not count.
        QVERIFY2(help.out.contains("\n  " + c.toUtf8() + ' '), qPrintable(c));
        // Each command's own help, also without its arguments.
        const CtlRun own = runCtl(c.split(u' ') << QStringLiteral("--help"));
        QVERIFY2(own.exitCode == 0, qPrintable(explain(own)));
        QVERIFY2(own.out.startsWith("usage: zt7ctl " + c.toUtf8()), own.out.constData());
    }
    // The clock's commands are our own choice, and its help says so.
    QVERIFY(runCtl({QStringLiteral("clock"), QStringLiteral("--help")}).out.contains("Our own choice"));
}

// The program's own help is the reference: the options and commands are picked out of its text and
// then looked for in the completion script, so the two cannot drift apart unnoticed.
void tst_ctl::bashCompletionKnowsEveryCommandAndOption()
{
    const QString path = QStringLiteral(ZT7_SOURCE_DIR "/packaging/zt7ctl.bash-completion");
    QProcess bash;
    // With -n bash parses the script and runs none of it, so a syntax error shows as a nonzero
    // exit code without any completion being registered.
    bash.start(QStringLiteral("bash"), {QStringLiteral("-n"), path});
    QVERIFY(bash.waitForFinished(30000));
    QCOMPARE(bash.exitCode(), 0);
    const QString completion = QString::fromUtf8(readFile(path));
    const QString help = QString::fromUtf8(runCtl({QStringLiteral("--help")}).out);
    // The part in front refuses a word character or a hyphen just before the two hyphens, so the
    // middle of a longer run is not taken for an option. From "--unit=dBm" the match is "--unit",
    // as it ends at the equals sign.
    const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z-]*"));
    int options = 0;
    for (const QRegularExpressionMatch &m : option.globalMatch(help)) {
        QVERIFY2(completion.contains(m.captured()), qPrintable(m.captured()));
        ++options;
    }
    // The loop counts mentions, not different options. The floor is there for the case of a help
    // text that comes back empty or changes its form: the loop would then run zero times and check
    // nothing.
    QVERIFY(options >= 13);
    // Each command as "WORD SUBWORD)" in the option table of the completion, and its words offered.
    const QRegularExpression command(QStringLiteral("^  ([a-z]+)( [a-z-]+)? "),
                                     QRegularExpression::MultilineOption);
    // The search is confined to the text between "Commands:" and the next blank line, so indented
    // lines elsewhere in the help are not counted. From "  plan list " the captures are "plan" and
    // " list", and the script has to hold "plan list" in quotes with a closing bracket after it.
    int commands = 0;
    for (const QRegularExpressionMatch &m : command.globalMatch(
             help.section(QStringLiteral("Commands:"), 1).section(QStringLiteral("\n\n"), 0, 0))) {
        QVERIFY2(completion.contains(m.captured(1)), qPrintable(m.captured(1)));
        // The second capture stays empty for a command of one word, where the name is followed by
        // several spaces or by capitals. There is no pair to look for then, and the first word
        // alone has been checked.
        if (!m.captured(2).isEmpty())
            QVERIFY2(completion.contains(QStringLiteral("\"") + m.captured(1) + m.captured(2) +
                                         QStringLiteral("\")")),
                     qPrintable(m.captured(0)));
        ++commands;
    }
    // An exact count, unlike that of the options: a command added to the help but to no test fails
    // here.
    QCOMPARE(commands, 17);
}

// The second column is a piece of the message expected on standard error, not the whole of it. The
// plain literals fit a QString column because QTestData stores them as QString.
void tst_ctl::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("nothing") << QStringList{} << "no command given";
    QTest::newRow("unknown command") << QStringList{"plan", "burn"} << "unknown command: plan burn";
    QTest::newRow("half a command") << QStringList{"logger"} << "incomplete command: logger";
    QTest::newRow("unknown option") << QStringList{"plan", "list", "--colour"} << "unknown option: --colour";
    QTest::newRow("an option of another command")
        << QStringList{"plan", "list", "--mode", "1"} << "the command \"plan list\" takes no option --mode";
    QTest::newRow("a value missing") << QStringList{"probe", "--port"} << "the option --port needs a value";
    QTest::newRow("an argument missing") << QStringList{"plan", "export", "SAT"} << "missing argument";
    QTest::newRow("an argument too many") << QStringList{"plan", "show", "A", "B"} << "too many arguments: B";
    QTest::newRow("no port") << QStringList{"clock"} << "the command \"clock\" needs --port DEVICE";
    // /dev/null fills the required --port, so that the refusal comes from the option under test
    // and not from a missing port. The rows below do the same.
    QTest::newRow("mode 3") << QStringList{"plan", "transfer", "SAT", "--port", "/dev/null", "--mode", "3"}
                            << "The option --mode takes 0, 1, 2, not \"3\".";
    QTest::newRow("no mode") << QStringList{"plan", "transfer", "SAT", "--port", "/dev/null"}
                             << "The option --mode takes 0, 1, 2";
    QTest::newRow("a unit unknown") << QStringList{"plan",   "transfer", "SAT",    "--port", "/dev/null",
                                                   "--mode", "0",        "--unit", "dBW"}
                                    << "The option --unit takes dBuV, dBmV, dBm, not \"dBW\".";
    QTest::newRow("port 11") << QStringList{"probe", "--port", "11"} << "There is no port 11";
    // The set-up options of tune and measure, refused before the meter and the database.
    QTest::newRow("a quantity of the other path")
        << QStringList{"measure", "--port", "/dev/null", "--analog", "--measure", "CarrierLev,MER"}
        << "MER is not read on the analog path";
    QTest::newRow("a tone that is neither ON nor OFF")
        << QStringList{"tune", "--port", "/dev/null", "--tone", "22"}
        << "The option --tone takes ON, OFF, not \"22\".";
    QTest::newRow("an LNB supply the list has not")
        << QStringList{"measure", "--port", "/dev/null", "--lnb", "24V"}
        << "The option --lnb takes OFF, 13V, 18V, not \"24V\".";
    // kPlanFile is imported with entry 73 and this row has 74 refused, so between them the two
    // hold the upper edge of the list.
    QTest::newRow("a DiSEqC entry past the list")
        << QStringList{"tune", "--port", "/dev/null", "--diseqc", "74"}
        << "The option --diseqc takes an entry";
    // A text that stands twice in the list cannot choose one entry, so it is refused instead of
    // being settled by the first match.
    QTest::newRow("a DiSEqC text the list holds twice")
        << QStringList{"tune", "--port", "/dev/null", "--diseqc", "Po 1-V-l LO"}
        << "The option --diseqc takes";
    QTest::newRow("a frequency that is no number")
        << QStringList{"tune", "--port", "/dev/null", "--freq", "abc"}
        << "The option --freq takes a frequency";
    QTest::newRow("both paths") << QStringList{"tune", "--port", "/dev/null", "--digital", "--analog"}
                                << "The option --analog takes one path";
    QTest::newRow("a plan without a program")
        << QStringList{"tune", "--port", "/dev/null", "--plan", "SAT"} << "--plan and --program go together.";
    // 100 is the first number past the range 0-99 that the message gives.
    QTest::newRow("a program number past 99")
        << QStringList{"measure", "--port", "/dev/null", "--plan", "SAT", "--program", "100"}
        << "The option --program takes a program number, 0-99, not \"100\".";
    // The plan's program already settles the tuning, so a tone beside it would contradict the
    // record. The refusal comes although the tone itself is a valid one.
    QTest::newRow("a tuning option beside a plan")
        << QStringList{"tune", "--port", "/dev/null", "--plan", "SAT", "--program", "1", "--tone", "ON"}
        << "--tone does not go with --plan";
    QTest::newRow("a tuning option on another command")
        << QStringList{"clock", "--port", "/dev/null", "--lnb", "13V"}
        << "the command \"clock\" takes no option --lnb";
}

// No meter and no database are set up, since these command lines have to be refused by their text
// alone. Standard output must stay empty, so that a script reading it never takes an error message
// for data.
void tst_ctl::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    const CtlRun r = runCtl(arguments);
    QVERIFY2(r.exitCode == 2, qPrintable(explain(r)));
    QVERIFY2(QString::fromLocal8Bit(r.err).contains(said), qPrintable(explain(r)));
    QVERIFY(r.out.isEmpty());
}

void tst_ctl::probe_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("pseudo-terminal") << "pty";
    QTest::newRow("tcp://") << "tcp";
}

void tst_ctl::probe()
{
    QFETCH(QString, line);
    Meter meter;
    QVERIFY2(meter.start(), qPrintable(meter.sim.errorText()));
    const CtlRun r = runCtl({QStringLiteral("probe"), QStringLiteral("--port"), meter.port(line)});
    QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    QCOMPARE(QString::fromUtf8(r.out),
             QStringLiteral("V3.0.0 ZT7 PLUS\nfirmware level 300 on %1\n").arg(meter.port(line)));
    // No mark is needed before this first run: the simulator is new and the mark is still 0. The
    // comparison is exact, so one more question to the instrument, or the two in another order,
    // fails.
    QCOMPARE(meter.sent(), (QStringList{"ATTEN?", "VER?"}));

    // Without this the list after the second run would hold four commands, the two of the first
    // run included.
    meter.mark();
    const CtlRun json = runCtl(
        {QStringLiteral("probe"), QStringLiteral("--json"), QStringLiteral("--port"), meter.port(line)});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(o[QStringLiteral("firmware")].toString(), QStringLiteral("V3.0.0 ZT7 PLUS"));
    QCOMPARE(o[QStringLiteral("level")].toInt(), 300);
    QCOMPARE(o[QStringLiteral("satellite_locator")].toBool(), true);
    QCOMPARE(meter.sent(), (QStringList{"ATTEN?", "VER?"}));
}

// The texts @pty, @tcp and @pid are placeholders: the rows are built before the test function
// starts its meter, so the addresses are not known yet. Exit codes here: 2 for arguments, 3 for
// the link, 4 for a held meter, 5 for the database, 6 for refused content, 8 for a missing plan or
// program, 9 for something that does not apply, 10 for a missing confirmation. Code 7 is left to
// fullDiskKeepsWholeLines().
void tst_ctl::outcomes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("no such device") << "" << QStringList{"probe", "--port", "/nonexistent/ttyZT7"} << 3
                                    << "The port /nonexistent/ttyZT7 could not be opened";
    QTest::newRow("nobody at the address")
        << "" << QStringList{"probe", "--port", "tcp://127.0.0.1:1"} << 3 << "cannot be reached";
    QTest::newRow("a silent instrument")
        << "silent" << QStringList{"probe", "--port", "@pty"} << 3 << "No instrument answered on";
    // The holder is this test process, which takes the lock before zt7ctl starts, so @pid becomes
    // the test's own process id.
    QTest::newRow("held by another program") << "locked" << QStringList{"probe", "--port", "@pty"} << 4
                                             << "is in use by another program (process @pid)";
    QTest::newRow("held, over the network") << "locked-tcp" << QStringList{"probe", "--port", "@tcp"} << 4
                                            << "is in use by another program (process @pid)";
    QTest::newRow("no satellite locator") << "old" << QStringList{"satellites", "list", "--port", "@pty"} << 9
                                          << "has no satellite locator: nothing was sent";
    QTest::newRow("no database") << "" << QStringList{"plan", "list"} << 5 << "There is no database";
    QTest::newRow("a file that is no database")
        << "garbage-db" << QStringList{"plan", "list"} << 5 << "QEVZT7_03.db";
    QTest::newRow("no such plan") << "plans" << QStringList{"plan", "show", "NOPE"} << 8
                                  << "There is no plan NOPE.";
    QTest::newRow("no such plan to transfer")
        << "plans" << QStringList{"plan", "transfer", "NOPE", "--mode", "0", "--yes", "--port", "@pty"} << 8
        << "There is no plan NOPE.";
    QTest::newRow("no such program") << "plans" << QStringList{"tune", "--plan", "SAT", "--program",
                                                               "5",    "--port", "@pty"}
                                     << 8 << "The plan SAT has no program 5.";
    QTest::newRow("a program left out of the measurements")
        << "unmonitored" << QStringList{"measure", "--plan", "SAT", "--program", "2", "--port", "@pty"} << 9
        << "The program 002 of the plan SAT is not measured";
    QTest::newRow("no such plan to measure")
        << "plans" << QStringList{"measure", "--plan", "NOPE", "--program", "1", "--port", "@pty"} << 8
        << "There is no plan NOPE.";
    // That program 002 is analog can be known only from the plan, yet the code is 2 as for a wrong
    // command line, because the quantity asked for is what does not fit. Compare the unmonitored
    // program, which gives 9.
    QTest::newRow("a quantity of the program's other path")
        << "plans"
        << QStringList{"measure", "--plan", "SAT", "--program", "2", "--measure", "MER", "--port", "@pty"}
        << 2 << "MER is not read on the analog path";
    // make() has imported this same file already, so SAT is there when the row imports it again
    // without --replace.
    QTest::newRow("a plan that exists") << "plans" << QStringList{"plan", "import", "sat.json"} << 6
                                        << "A plan named SAT exists already: give --replace";
    QTest::newRow("not confirmed") << "plans"
                                   << QStringList{"plan", "transfer", "SAT", "--mode", "2", "--port", "@pty"}
                                   << 10 << "Not confirmed: give --yes";
    QTest::newRow("delete-all not confirmed")
        << "" << QStringList{"logger", "delete-all", "--port", "@pty"} << 10 << "Not confirmed";
    QTest::newRow("a logo with ERROR") << "" << QStringList{"logo", "NO ERROR", "--port", "@pty"} << 6
                                       << "A logo containing \"ERROR\" cannot be sent";
    // Ü is in Latin-1 and the euro sign, U+20AC, is not. The message is expected to name the euro
    // sign.
    QTest::newRow("a logo the line cannot carry")
        << "" << QStringList{"logo", "MÜNCHEN €", "--port", "@pty"} << 6 << "U+20AC";
    // The file is valid JSON but holds a plan, so it has to be refused for what it contains and
    // not for failing to parse.
    QTest::newRow("a backup that is none")
        << "plans" << QStringList{"satellites", "restore", "sat.json", "--port", "@pty"} << 6
        << "is not a satellite backup";
}

// The setup word decides what is prepared before the run, and an empty one means a normal meter
// and a folder without a database. The checks after the run depend on it too, so a new setup word
// needs a look at both ends of this function.
void tst_ctl::outcomes()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    Meter meter;
    SimOptions options;
    options.silent = setup == QLatin1String("silent");
    options.oldModel = setup == QLatin1String("old");
    QVERIFY2(meter.start(options), qPrintable(meter.sim.errorText()));
    PlanFolder folder;
    if (setup == QLatin1String("plans") || setup == QLatin1String("unmonitored"))
        QVERIFY(folder.make(setup == QLatin1String("unmonitored")));
    // 4096 letters x are not an SQLite file, as the header is wrong. The same bytes are compared
    // again after the run.
    if (setup == QLatin1String("garbage-db"))
        QVERIFY(writeFile(folder.dir.filePath(QStringLiteral("QEVZT7_03.db")), QByteArray(4096, 'x')));
    // Declared outside the condition so that it lives past the run below: the child has to find
    // the meter held the whole time.
    DeviceLock lock;
    if (setup.startsWith(QLatin1String("locked")))
        QCOMPARE(lock.take(meter.port(setup.endsWith(QLatin1String("tcp")) ? "tcp" : "pty")),
                 DeviceLock::Result::Taken);
    // The loop goes by reference, since the placeholders are replaced in the list that is handed
    // to runCtl().
    for (QString &a : arguments) {
        if (a == QLatin1String("@pty"))
            a = meter.port(QStringLiteral("pty"));
        else if (a == QLatin1String("@tcp"))
            a = meter.port(QStringLiteral("tcp"));
    }
    said.replace(QLatin1String("@pid"), QString::number(QCoreApplication::applicationPid()));
    meter.mark();
    const CtlRun r = runCtl(arguments, folder.options());
    QVERIFY2(r.exitCode == exitCode, qPrintable(explain(r)));
    QVERIFY2(QString::fromLocal8Bit(r.err).contains(said), qPrintable(explain(r)));
    // Refused before the meter: nothing reached it (the silent one received the probe, the one
    // without a locator the probe that told it).
    if (setup != QLatin1String("silent") && setup != QLatin1String("old"))
        QVERIFY2(meter.sent().isEmpty(), qPrintable(meter.sent().join(u';')));
    // The two questions of the probe and nothing after them: the program learns the model from the
    // answers and stops before it asks for a satellite.
    if (setup == QLatin1String("old"))
        QCOMPARE(meter.sent(), (QStringList{"ATTEN?", "VER?"}));
    // A refused database file is left as it was, and no database is made where there was none.
    if (setup == QLatin1String("garbage-db"))
        QCOMPARE(readFile(folder.dir.filePath(QStringLiteral("QEVZT7_03.db"))), QByteArray(4096, 'x'));
    if (setup.isEmpty())
        QVERIFY(!QFile::exists(folder.dir.filePath(QStringLiteral("QEVZT7_03.db"))));
}

void tst_ctl::transferStopsWhereTheLinkIsLost()
{
    Meter meter;
    SimOptions options;
    // ATTEN?, VER?, MEASURE, CHBW, UNIT, then the first program's PROGRAM 01, LOCOSC, LOCOSC, FREQ ...
    options.hangupAfter = 8;
    // Counting through that order, five commands come before the programs, and the sixth to the
    // eighth belong to program 001. The cut therefore falls inside that program, which is the one
    // the message must name.
    QVERIFY(meter.start(options));
    PlanFolder folder;
    QVERIFY(folder.make());
    const CtlRun r = runCtl({QStringLiteral("plan"), QStringLiteral("transfer"), QStringLiteral("SAT"),
                             QStringLiteral("--mode"), QStringLiteral("0"), QStringLiteral("--yes"),
                             QStringLiteral("--port"), meter.port(QStringLiteral("pty"))},
                            folder.options());
    QVERIFY2(r.exitCode == 3, qPrintable(explain(r)));
    QVERIFY2(r.err.contains("The link to the instrument was lost while program 001 was being written"),
             qPrintable(explain(r)));
    // The sentence that reports success must not appear beside the error, or a user would read a
    // half-written plan as done.
    QVERIFY(!r.err.contains("written into the instrument"));
}

// The default row adds no argument and expects 00. The last row writes the option with an equals
// sign, so both ways of giving a value are covered.
void tst_ctl::transferSendsTheUnitGiven_data()
{
    QTest::addColumn<QStringList>("unit");
    QTest::addColumn<QString>("sent");
    QTest::newRow("the default") << QStringList{} << "UNIT 00";
    QTest::newRow("dBmV") << QStringList{"--unit", "dBmV"} << "UNIT 01";
    QTest::newRow("dBm") << QStringList{"--unit=dBm"} << "UNIT 02";
}

// The level unit after CHBW, with the channel bandwidth of the plan's first program, then the
// programs: the order the window sends them in.
void tst_ctl::transferSendsTheUnitGiven()
{
    QFETCH(QStringList, unit);
    QFETCH(QString, sent);
    Meter meter;
    QVERIFY(meter.start());
    PlanFolder folder;
    QVERIFY(folder.make());
    meter.mark();
    const CtlRun r = runCtl(QStringList{"plan", "transfer", "SAT", "--mode", "0", "--yes", "--port",
                                        meter.port(QStringLiteral("tcp"))} +
                                unit,
                            folder.options());
    QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    // Only the first six commands are compared. Ending at PROGRAM 01 is enough to show that the
    // unit goes out before any program, and the settings inside the programs are left out.
    QCOMPARE(meter.sent().mid(0, 6),
             (QStringList{"ATTEN?", "VER?", "MEASURE", "CHBW 36", sent, "PROGRAM 01"}));
}

// Progress needs two things at once, a terminal on standard error and no --quiet. The rows take
// one of them away in turn, and both kinds of line are used.
void tst_ctl::downloadProgressOnlyOnATerminal_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("pty, stderr a terminal") << "pty" << true << false;
    QTest::newRow("tcp, stderr a terminal") << "tcp" << true << false;
    QTest::newRow("pty, stderr a pipe") << "pty" << false << false;
    QTest::newRow("tcp, --quiet on a terminal") << "tcp" << true << true;
}

void tst_ctl::downloadProgressOnlyOnATerminal()
{
    QFETCH(QString, line);
    QFETCH(bool, terminal);
    QFETCH(bool, quiet);
    Meter meter;
    SimOptions options;
    options.loggerEntries = 200;
    options.wire = true; // a listing that takes its time, as a real one does
    QVERIFY(meter.start(options));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.dwl"));
    CtlOptions run;
    run.stderrOnTerminal = terminal;
    QStringList arguments{"logger", "download", file, "--port", meter.port(line)};
    if (quiet)
        arguments << QStringLiteral("--quiet");
    meter.mark();
    const CtlRun r = runCtl(arguments, run);
    QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    QCOMPARE(meter.sent(), (QStringList{"ATTEN?", "VER?", "DEVICE 0", "DATAOUT"}));
    const QByteArray listing = readFile(file);
    QVERIFY(listing.size() > 8000);
    // The blank line that closes the listing has to reach the file as well. Its presence shows
    // that the download did not stop early.
    QVERIFY(listing.endsWith("\r\n\r\n"));
    // Comparing two truth values checks both directions: the count must be there in the first two
    // rows and must be absent in the other two.
    QCOMPARE(r.err.contains("bytes received"), terminal && !quiet);
    if (terminal && !quiet) {
        // The count grows as the listing flows.
        const QRegularExpression count(QStringLiteral("\r([0-9]+) bytes received, ([0-9]+) bytes/s"));
        QList<qint64> counts;
        for (const QRegularExpressionMatch &m : count.globalMatch(QString::fromLocal8Bit(r.err)))
            counts << m.captured(1).toLongLong();
        // A single count could be the final total printed once. Two with the last above the first
        // show that it was updated on the way.
        QVERIFY2(counts.size() >= 2, r.err.constData());
        QVERIFY(counts.last() > counts.first());
    }
    // The closing message depends on --quiet alone, so it also appears when standard error is a
    // pipe, unlike the running count.
    QCOMPARE(r.err.contains("bytes written to"), !quiet);
}

void tst_ctl::satellitesBackupAndRestore_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("pseudo-terminal") << "pty";
    QTest::newRow("tcp://") << "tcp";
}

// The state of the instrument is judged by a new backup after each restore, not by the file that
// was sent. The first backup is kept untouched, as it serves both for comparison and for the way
// back at the end.
void tst_ctl::satellitesBackupAndRestore()
{
    QFETCH(QString, line);
    Meter meter;
    QVERIFY(meter.start());
    QTemporaryDir dir;
    const QString before = dir.filePath(QStringLiteral("before.json"));
    const QString after = dir.filePath(QStringLiteral("after.json"));
    const QString port = meter.port(line);
    CtlRun r = runCtl(
        {QStringLiteral("satellites"), QStringLiteral("backup"), before, QStringLiteral("--port"), port});
    QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    const QJsonArray original =
        QJsonDocument::fromJson(readFile(before)).object()[QStringLiteral("slots")].toArray();
    QCOMPARE(original.size(), 20);
    // Slot 1 moved into the place of slot 0 and slot 1 emptied, in the file: the restore makes
    // the instrument so.
    QJsonObject file = QJsonDocument::fromJson(readFile(before)).object();
    // Qt's JSON values are copies: changing one or zero does not touch the array, and changing the
    // array does not touch the file object. Hence the assignments back, slots first and then the
    // whole array.
    QJsonArray changed = file[QStringLiteral("slots")].toArray();
    QJsonObject one = changed[1].toObject();
    QJsonObject zero = changed[0].toObject();
    // Only the name and the data move. Whatever else the entry of slot 0 holds stays its own, so
    // it still describes slot 0.
    zero[QStringLiteral("name")] = one[QStringLiteral("name")];
    zero[QStringLiteral("data")] = one[QStringLiteral("data")];
    // Ten asterisks as the name stand for an empty slot. The data of slot 1 is left in the file as
    // it was, and the restore is expected to answer with ASLDEL 1 all the same.
    one[QStringLiteral("name")] = QStringLiteral("**********");
    changed[0] = zero;
    changed[1] = one;
    file[QStringLiteral("slots")] = changed;
    const QString edited = dir.filePath(QStringLiteral("edited.json"));
    QVERIFY(writeFile(edited, QJsonDocument(file).toJson()));

    meter.mark();
    // The default time limit may be too short for a restore. At 50 ms a character, 300000 ms leave
    // room for 6000 characters.
    CtlOptions slow;
    slow.timeoutMs = 300000; // a block goes at one character in 50 ms
    r = runCtl({QStringLiteral("satellites"), QStringLiteral("restore"), edited, QStringLiteral("--yes"),
                QStringLiteral("--port"), port},
               slow);
    QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    const QStringList sent = meter.sent();
    QVERIFY(sent.contains(QStringLiteral("ASLNAME 0 ") +
                          original[1].toObject()[QStringLiteral("name")].toString()));
    QVERIFY(sent.contains(QStringLiteral("ASLDEL 1")));

    r = runCtl(
        {QStringLiteral("satellites"), QStringLiteral("backup"), after, QStringLiteral("--port"), port});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray now =
        QJsonDocument::fromJson(readFile(after)).object()[QStringLiteral("slots")].toArray();
    // Name and data are compared one by one because the rest of the entry may differ between slot
    // 0 and slot 1. Slots 2 to 19 were not edited and are compared whole.
    QCOMPARE(now[0].toObject()[QStringLiteral("name")], original[1].toObject()[QStringLiteral("name")]);
    QCOMPARE(now[0].toObject()[QStringLiteral("data")], original[1].toObject()[QStringLiteral("data")]);
    QCOMPARE(now[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("**********"));
    for (int slot = 2; slot < 20; ++slot)
        QCOMPARE(now[slot], original[slot]);

    // Restoring the first backup gives the first table back.
    r = runCtl({QStringLiteral("satellites"), QStringLiteral("restore"), before, QStringLiteral("--yes"),
                QStringLiteral("--port"), port},
               slow);
    QCOMPARE(r.exitCode, 0);
    r = runCtl(
        {QStringLiteral("satellites"), QStringLiteral("backup"), after, QStringLiteral("--port"), port});
    // The arrays are compared whole, slot 1 included. It had been deleted in the instrument, so it
    // passes only if the restore wrote its data again.
    QCOMPARE(QJsonDocument::fromJson(readFile(after)).object()[QStringLiteral("slots")].toArray(), original);
}

void tst_ctl::clockAndLogo()
{
    Meter meter;
    QVERIFY(meter.start());
    const QString port = meter.port(QStringLiteral("tcp"));
    meter.mark();
    CtlRun r = runCtl({QStringLiteral("clock"), QStringLiteral("--port"), port});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Instrument time: [0-9]{2} [0-9]{2} [0-9]{2}\nInstrument date: "
                                          "[0-9]{2} [0-9]{2} [0-9]{2}\n$"))
            .match(QString::fromUtf8(r.out))
            .hasMatch(),
        r.out.constData());
    // The clock command without arguments only asks. A command that sets the time would show up in
    // this exact list.
    QCOMPARE(meter.sent(), (QStringList{"ATTEN?", "VER?", "TIME?", "DATE?"}));

    meter.mark();
    r = runCtl({QStringLiteral("logo"), QStringLiteral("  MY SHOP  \nsecond line"), QStringLiteral("--json"),
                QStringLiteral("--port"), port});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(r.out).object()[QStringLiteral("logo")].toString(),
             QStringLiteral("MY SHOP"));
    // Of the text given, the spaces around it and the second line are gone before it is sent.
    // LOGO? then asks the instrument for what it holds.
    QCOMPARE(meter.sent(), (QStringList{"ATTEN?", "VER?", "LOGO MY SHOP", "LOGO?"}));

    // 81 characters are more than a logo may have. The code is 6, as for the other logos that
    // outcomes() has refused for their content.
    r = runCtl({QStringLiteral("logo"), QString(81, u'x'), QStringLiteral("--port"), port});
    QCOMPARE(r.exitCode, 6);
}

// On POSIX systems LC_ALL outranks LANG, and the last two rows set them against each other in both
// directions. The it_CH row also shows that the language counts and not the country.
void tst_ctl::italianWithLang_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("said");
    QTest::newRow("LANG=it_IT") << ""
                                << "it_IT.UTF-8"
                                << "Non esiste il piano NOPE.";
    QTest::newRow("LANG=en_GB") << ""
                                << "en_GB.UTF-8"
                                << "There is no plan NOPE.";
    QTest::newRow("LC_ALL=C before LANG=it_IT") << "C"
                                                << "it_IT.UTF-8"
                                                << "There is no plan NOPE.";
    QTest::newRow("LC_ALL=it_CH") << "it_CH.UTF-8"
                                  << "C"
                                  << "Non esiste il piano NOPE.";
}

void tst_ctl::italianWithLang()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lang);
    QFETCH(QString, said);
    PlanFolder folder;
    QVERIFY(folder.make());
    CtlOptions options = folder.options();
    options.env.insert(QStringLiteral("LC_ALL"), lcAll);
    // LC_MESSAGES ranks between LC_ALL and LANG. If the machine running the test had set it, it
    // would override the LANG of the row; an empty value counts as not set.
    options.env.insert(QStringLiteral("LC_MESSAGES"), QString());
    options.env.insert(QStringLiteral("LANG"), lang);
    const CtlRun r =
        runCtl({QStringLiteral("plan"), QStringLiteral("show"), QStringLiteral("NOPE")}, options);
    QCOMPARE(r.exitCode, 8);
    // The whole of standard error is compared, prefix and line end included, so an extra line in
    // either language fails.
    QCOMPARE(QString::fromUtf8(r.err), QStringLiteral("zt7ctl: ") + said + QLatin1Char('\n'));
}

void tst_ctl::lockHeldWhileItRunsAndFreedAtTheEnd()
{
    Meter meter;
    SimOptions options;
    options.delayMs = 300; // each answer waits: the program holds the meter for a while
    QVERIFY(meter.start(options));
    const QString port = meter.port(QStringLiteral("pty"));
    // Started directly and not through runCtl(), because the test has to act while the program is
    // still running.
    QProcess running;
    running.start(ctlPath(), {QStringLiteral("clock"), QStringLiteral("--port"), port});
    QVERIFY(running.waitForStarted());
    // Held from its probe: a second program is refused, told the holder's process id.
    const QString lockFile = DeviceLock::lockFilePath(port);
    // A started process has not necessarily taken the lock yet. The lock file is the sign that it
    // has, and without this wait the second program could get in first.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockFile), 5000);
    const CtlRun second = runCtl({QStringLiteral("probe"), QStringLiteral("--port"), port});
    QCOMPARE(second.exitCode, 4);
    QVERIFY2(second.err.contains("(process " + QByteArray::number(running.processId()) + ")"),
             second.err.constData());
    // The lock class is asked from this process as well: it must refuse and name the same holder
    // that the command line reported.
    DeviceLock mine;
    QCOMPARE(mine.take(port), DeviceLock::Result::HeldByOther);
    QCOMPARE(mine.holderPid(), running.processId());
    QVERIFY(running.waitForFinished(30000));
    QCOMPARE(running.exitCode(), 0);
    // Freed when it ended.
    QCOMPARE(mine.take(port), DeviceLock::Result::Taken);
    // Given back so that the next program can take the meter; otherwise it would be refused by
    // this test's own hold.
    mine.release();

    // A lock left by a program that died is no hold.
    QProcess killed;
    killed.start(ctlPath(), {QStringLiteral("clock"), QStringLiteral("--port"), port});
    QVERIFY(killed.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockFile), 5000);
    // On Unix this is SIGKILL, which leaves the program no chance to tidy up after itself.
    killed.kill();
    QVERIFY(killed.waitForFinished());
    // The file is still there and the take after it succeeds, so the presence of the file alone
    // does not mean that the meter is held.
    QVERIFY(QFile::exists(lockFile));
    QCOMPARE(mine.take(port), DeviceLock::Result::Taken);
}

// A stable name (a link such as /dev/serial/by-id/...) and the device it names are one meter;
// a device that is not there is nobody's.
void tst_ctl::lockKeyedByTheDeviceItself()
{
    Meter meter;
    QVERIFY(meter.start());
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("usb-ZT7_meter-if00"));
    QVERIFY(QFile::link(meter.port(QStringLiteral("pty")), link));
    DeviceLock held;
    // Taken under the link's name, while the probe below uses the device's own path and must still
    // be refused. heldDevice() gives back the name that was used, not the path it leads to.
    QCOMPARE(held.take(link), DeviceLock::Result::Taken);
    QCOMPARE(held.heldDevice(), link);
    CtlRun r = runCtl({QStringLiteral("probe"), QStringLiteral("--port"), meter.port(QStringLiteral("pty"))});
    QVERIFY2(r.exitCode == 4, qPrintable(explain(r)));
    QCOMPARE(DeviceLock::lockFilePath(link), DeviceLock::lockFilePath(meter.port(QStringLiteral("pty"))));
    // Another device chosen: the first is free.
    QCOMPARE(held.take(meter.port(QStringLiteral("tcp"))), DeviceLock::Result::Taken);
    // One DeviceLock holds one device at a time, so taking the TCP address gave up the
    // pseudo-terminal. The probe through the link now gets in, and the one over TCP is refused.
    r = runCtl({QStringLiteral("probe"), QStringLiteral("--port"), link});
    QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
    r = runCtl({QStringLiteral("probe"), QStringLiteral("--port"), meter.port(QStringLiteral("tcp"))});
    QCOMPARE(r.exitCode, 4);

    const QString absent = dir.filePath(QStringLiteral("ttyGone"));
    // Taken does not mean here that a lock exists: for a device that is not there nothing is held
    // and no lock file is made, as the next two checks show. The hold on the TCP address is gone
    // as well.
    QCOMPARE(held.take(absent), DeviceLock::Result::Taken);
    QVERIFY(held.heldDevice().isEmpty());
    QVERIFY(!QFile::exists(DeviceLock::lockFilePath(absent)));
}

void tst_ctl::fullDiskKeepsWholeLines()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    QTemporaryDir dir;
    const QByteArray mountPoint = dir.path().toLocal8Bit();
    // Mounting can be refused even to root, for example inside a container, so this skips the test
    // instead of failing it.
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=16k") != 0)
        QSKIP("a small tmpfs could not be mounted here");
    // Locals are destroyed in reverse order, so this unmounts before dir removes its folder; a
    // folder that is still a mount point cannot be removed. It also runs when a check below
    // returns early.
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { ::umount(at.constData()); }
    } unmount{mountPoint};

    Meter meter;
    SimOptions options;
    options.loggerEntries = 2000;
    QVERIFY(meter.start(options));
    const QString port = meter.port(QStringLiteral("pty"));
    // The complete listing goes to an ordinary folder, since the 16 KiB of the small file system
    // could not hold it.
    QTemporaryDir elsewhere;
    const QString whole = elsewhere.filePath(QStringLiteral("whole.dwl"));
    CtlRun r =
        runCtl({QStringLiteral("logger"), QStringLiteral("download"), whole, QStringLiteral("--port"), port});
    QCOMPARE(r.exitCode, 0);
    const QByteArray listing = readFile(whole);
    // 64 KiB is four times the size of the small file system, so the second download is certain to
    // run out of room.
    QVERIFY(listing.size() > 64 * 1024);

    // The same listing is downloaded again, this time onto the small file system. The comparison
    // below relies on the simulator sending the same bytes both times.
    const QString cut = dir.filePath(QStringLiteral("cut.dwl"));
    r = runCtl({QStringLiteral("logger"), QStringLiteral("download"), cut, QStringLiteral("--port"), port});
    QVERIFY2(r.exitCode == 7, qPrintable(explain(r)));
    QVERIFY2(r.err.contains("could not be written whole"), r.err.constData());
    const QByteArray kept = readFile(cut);
    // What stays is the listing's start, to the end of a whole line.
    QVERIFY(!kept.isEmpty());
    // Together these checks pin the result down: shorter than the whole, ended at a line break,
    // and identical to the listing up to there. The message must give the size that really stayed,
    // not the number of bytes received.
    QVERIFY(kept.size() < listing.size());
    QVERIFY(kept.endsWith("\r\n"));
    QVERIFY(listing.startsWith(kept));
    QVERIFY2(r.err.contains(QByteArray::number(kept.size()) + " bytes"), r.err.constData());
}

// This main creates a QCoreApplication and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(tst_ctl)
#include "tst_ctl.moc"
