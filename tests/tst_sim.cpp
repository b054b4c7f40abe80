// The simulated instrument: its answers byte for byte as it sends them after the echo, and the
// framing and faults over a real pseudo-terminal opened with plain POSIX calls.

#include "instrument_model.h"
#include "sim_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// An unused satellite slot as a master copy lists it. In the first line the count 13 (hex, 19
// bytes) covers 2 address bytes, 16 data bytes and the checksum. The record at 0030 holds the
// name, ten asterisks (2A). There is no CR after the end record, so the constant compares directly
// with what slotBlock() returns, and its size is 170 characters.
const QByteArray EmptySlotBlock = "S113000000000000000000000000000000000000EC\r"
                                  "S113001000000000000000000000000000000000DC\r"
                                  "S113002000000000000000000000000000000000CC\r"
                                  "S10D00302A2A2A2A2A2A2A2A2A2A1E\r"
                                  "S9030000FC";
// Complete S0 header records, the last two hex digits being the checksum. For slot 1 the bytes 0A
// 00 00 41 53 4C 20 30 30 31 add up to 411; modulo 256 that is 155, and 255 - 155 = 100, hex 64.
const QByteArray Slot1Header = "S00A000041534C2030303164"; // ASL 001
const QByteArray Slot3Header = "S00A000041534C2030303362"; // ASL 003

// Sets the oscillator value, selects it, tunes, switches the LNB supply on and sets the symbol
// rate. The intermediate frequency is 11778 - 9750 = 2028 MHz. Order matters for tests that append
// to the list: a later "LNB 00" or "SYMBRATEQPSK 22000" overrides the value set here.
const QStringList Tune11778 = {"LOCOSC 1 09750", "LOCOSC 1", "FREQ 11778", "LNB 01", "SYMBRATEQPSK 27500"};

// What the instrument sends back after the echo of a command: the answer text and its framing
// ("\r", "OK\r"; "ERROR\r" and the like for what it refuses).
QByteArray answer(InstrumentModel &model, const QByteArray &command)
{
    return QByteArray::fromStdString(model.answer(command.toStdString()));
}

// The lines of what came back, each without its closing CR.
QList<QByteArray> linesOf(const QByteArray &bytes)
{
    // split() leaves an empty last element after a closing CR: "6\rOK\r" gives "6", "OK" and "".
    // Only that element is dropped, so an unfinished last line stays visible and empty lines in
    // the middle are kept.
    QList<QByteArray> lines = bytes.split('\r');
    if (bytes.endsWith('\r'))
        lines.removeLast();
    return lines;
}

// Builds an S-record line from its hex body (count, address, data) with its checksum.
QByteArray withChecksum(const QByteArray &body)
{
    // The body must already be upper-case hex, with a count that includes the checksum byte still
    // to be added; only the checksum is formatted here. It is the ones' complement of the sum's
    // low byte: 13 0000 and sixteen zero bytes add up to 19, and 255 - 19 = 236 gives "EC".
    const QByteArray bytes = QByteArray::fromHex(body);
    int sum = 0;
    // Without the cast, a byte of 80 hex or more would be added as a negative number where char is
    // signed, and the checksum would come out wrong.
    for (const char b : bytes)
        sum += static_cast<unsigned char>(b);
    return "S1" + body + QByteArray::number(255 - sum % 256, 16).rightJustified(2, '0').toUpper();
}

// The program's end of the line: the pty slave, opened raw.
int openLine(const std::string &path)
{
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, so hanging it up
    // cannot raise SIGHUP here. With O_NONBLOCK a read() that finds nothing returns instead of
    // blocking the test.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    // Raw mode matters for the byte-exact comparisons: the usual terminal settings would turn CR
    // into LF on input, hold bytes back until a line is complete, and echo the simulator's answers
    // back to it.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

void writeLine(int fd, const QByteArray &bytes)
{
    // A short write counts as a failure too. QCOMPARE leaves the function it stands in with a
    // plain return, which is why this helper returns void.
    QCOMPARE(::write(fd, bytes.constData(), bytes.size()), bytes.size());
}

// Reads until `count` bytes have come or `ms` have passed.
QByteArray readBytes(int fd, qsizetype count, int ms)
{
    // `count` is the amount that ends the wait, not a limit: one read() takes up to 4096 bytes, so
    // the result can be longer than asked for. Surplus bytes therefore show up in the caller's
    // comparison.
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < count && timer.elapsed() < ms) {
        pollfd p{fd, POLLIN, 0};
        // A timeout and an interrupted poll() both lead back to the loop condition, which decides
        // by the elapsed time whether to go on.
        if (::poll(&p, 1, static_cast<int>(ms - timer.elapsed())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of file or a read error, as after a hang-up: whatever came before it is still
        // returned.
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

// Reads until "OK" + CR has come, as a reply ends.
QByteArray readReply(int fd, int ms)
{
    // Asking readBytes() for one byte makes it return as soon as anything has arrived. The search
    // runs over the whole collected text, so an "OK" and its CR arriving in separate reads are
    // still found. On a timeout the partial text is returned and the caller's checks have to
    // notice.
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (!got.contains("OK\r") && timer.elapsed() < ms)
        got += readBytes(fd, 1, static_cast<int>(ms - timer.elapsed()));
    return got;
}

// A server together with the program's end of its line. The test macros return from the middle of
// a test when a check fails, so the cleanup sits in the destructor.
struct RunningSim
{
    SimServer server;
    // Stays -1 until start() has opened the device; the destructor closes only a descriptor that
    // was really opened.
    int fd = -1;
    // Returns false both when the server does not start and when its device cannot be opened. In
    // the second case the server is already running and is stopped by the destructor.
    bool start(const SimOptions &options)
    {
        std::string error;
        if (!server.start(options, &error)) {
            qWarning("%s", error.c_str());
            return false;
        }
        fd = openLine(server.devicePath());
        return fd >= 0;
    }
    // The program's end is closed before the server stops. stop() is also reached after a failed
    // start and a second time after hangUp(), so it has to bear both.
    ~RunningSim()
    {
        if (fd >= 0)
            ::close(fd);
        server.stop();
    }
};

} // namespace

// Qt Test runs the private slots in the order of declaration and calls each `_data` slot to fill
// the table for the test of the same name. The tests down to satelliteTable() call InstrumentModel
// directly, with neither echo nor timing.
class TestSim : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void commandForms_data();
    void commandForms();
    void programSlots();
    void loggerListing();
    void bigLoggerListing();
    void satelliteTable();

    // From here on the tests go through SimServer and a pseudo-terminal, so echo, faults, log and
    // pace come into play.
    void exchange_data();
    void exchange();
    void silenceAndBack();
    void logFile();
    void hangUp();
    void satelliteBlock_data();
    void satelliteBlock();
    void timing_data();
    void timing();
};

// Each row gives commands to run first, then one query and its exact answer. Padding is part of
// the answer: LEVCND? returns " 12.3" but LEVCNA? returns "   12.3".
void TestSim::answers_data()
{
    QTest::addColumn<bool>("oldModel");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("expected");

    const QStringList none;
    QTest::newRow("probe") << false << none << QByteArray("ATTEN?") << QByteArray("6\rOK\r");
    QTest::newRow("attenuator set") << false << QStringList{"ATTEN 3"} << QByteArray("ATTEN?")
                                    << QByteArray("3\rOK\r");
    QTest::newRow("firmware") << false << none << QByteArray("VER?") << QByteArray("V3.0.0 ZT7 PLUS\rOK\r");
    QTest::newRow("old firmware") << true << none << QByteArray("VER?") << QByteArray("V3.0.0 ZT7\rOK\r");
    QTest::newRow("level on carrier")
        << false << Tune11778 << QByteArray("LEVANL?") << QByteArray("  67.4\rOK\r");
    // The same level as in the row before in another unit: 67.4 dBuV less 109 is -41.6 dBm.
    QTest::newRow("level in dBm") << false << Tune11778 + QStringList{"UNIT 02"} << QByteArray("LEVANL?")
                                  << QByteArray("  -41.6\rOK\r");
    QTest::newRow("channel power") << false << Tune11778 + QStringList{"CHBW 36"} << QByteArray("LEVDCP?")
                                   << QByteArray("  67.3\rOK\r");
    // The second LNB command wins, so the carrier is gone and the level reads as below the range.
    QTest::newRow("LNB supply off") << false << Tune11778 + QStringList{"LNB 00"} << QByteArray("LEVANL?")
                                    << QByteArray(" <20.0\rOK\r");
    // 12640 - 9750 = 2890 MHz, too high to be received, so the answer is the below-range one
    // although the supply is on. The setup also uses the LOCOSC forms written without spaces.
    QTest::newRow("IF above the tuner")
        << false << QStringList{"LOCOSC0109750", "LOCOSC01", "FREQ 12640", "LNB 01"} << QByteArray("LEVANL?")
        << QByteArray(" <20.0\rOK\r");
    // Here the difference is taken the other way round: 5150 - 3958 = 1192 MHz, and a level is
    // still measured.
    QTest::newRow("oscillator above the signal")
        << false << QStringList{"LOCOSC 3 05150", "LOCOSC 3", "FREQ 03958", "LNB 01"} << QByteArray("LEVANL?")
        << QByteArray("  54.0\rOK\r");
    // The intermediate frequency, 11300 - 9750 = 1550 MHz, can be received but holds no carrier:
    // the answer is a plain low level without the "<" of a reading below the range.
    QTest::newRow("between carriers")
        << false << QStringList{"LOCOSC 1 A 09750", "LOCOSC 1 A", "FREQ 11300", "LNB 01"}
        << QByteArray("LEVANL?") << QByteArray("  32.0\rOK\r");
    QTest::newRow("overload on first IF") << false << QStringList{"LOCOSC 00", "FREQ 1950.0", "LNB 01"}
                                          << QByteArray("LEVANL?") << QByteArray(" >130.0\rOK\r");
    // The limit moves with the unit: 130 dBuV less 60 is 70 dBmV.
    QTest::newRow("overload in dBmV") << false << QStringList{"LOCOSC 0", "FREQ 1950.0", "LNB 01", "UNIT 01"}
                                      << QByteArray("LEVANL?") << QByteArray(" >70.0\rOK\r");
    QTest::newRow("digital C/N") << false << Tune11778 << QByteArray("LEVCND?") << QByteArray(" 12.3\rOK\r");
    QTest::newRow("analog C/N") << false << Tune11778 << QByteArray("LEVCNA?") << QByteArray("   12.3\rOK\r");
    QTest::newRow("BER locked") << false << Tune11778 << QByteArray("BERQPSK?")
                                << QByteArray("CHBER :2.2E-05\rPvBER :1.2E-08\rCFO   :-0.3\r"
                                              "MER   :12.8\rOK\r");
    QTest::newRow("BER without lock") << false << none << QByteArray("BERQPSK?")
                                      << QByteArray("CHBER :1.0E-01\rPvBER :1.0E-01\r"
                                                    "CFO   :0.0\rMER   :0.0\rOK\r");
    // Tuning and supply are right, but 22000 does not match the carrier that locks at 27500, so
    // the answer is the same as with no signal at all.
    QTest::newRow("BER at a wrong symbol rate")
        << false << Tune11778 + QStringList{"SYMBRATEQPSK 22000"} << QByteArray("BERQPSK?")
        << QByteArray("CHBER :1.0E-01\rPvBER :1.0E-01\rCFO   :0.0\rMER   :0.0\rOK\r");
    // The text comes back as it was sent, leading zero and decimal included. UNIT below differs:
    // "02" is answered as "2".
    QTest::newRow("frequency as sent")
        << false << QStringList{"FREQ 0950.0"} << QByteArray("FREQ?") << QByteArray("0950.0\rOK\r");
    QTest::newRow("symbol rate") << false << QStringList{"SYMBRATEQPSK 01500"} << QByteArray("SYMBRATEQPSK?")
                                 << QByteArray("01500\rOK\r");
    QTest::newRow("unit") << false << QStringList{"UNIT 02"} << QByteArray("UNIT?") << QByteArray("2\rOK\r");
    // Entered as 03 then 01 but listed as 01 then 03: the table comes in program order, not in
    // order of entry.
    QTest::newRow("logger table") << false << QStringList{"DATAPROGRAM 03 12 01", "DATAPROGRAM 01 05 00"}
                                  << QByteArray("DATAPROGRAM?") << QByteArray("01 05 00\r03 12 01\rOK\r");
    // An empty table still sends one empty line before the OK.
    QTest::newRow("logger table disabled and cleared")
        << false << QStringList{"DATAPROGRAM 03 12 01", "DATAPROGRAM 03 12 00", "DATAPROGRAM *"}
        << QByteArray("DATAPROGRAM?") << QByteArray("\rOK\r");
    QTest::newRow("logo") << false << QStringList{"LOGO MY SHOP"} << QByteArray("LOGO?")
                          << QByteArray("MY SHOP\rOK\r");
    // A known word whose query is not accepted gets a text line and then a normal OK, unlike a
    // refused command, which gets ERROR alone.
    QTest::newRow("query form unknown")
        << false << none << QByteArray("LNB?") << QByteArray("Invalid Parameter(s)\rOK\r");
    QTest::newRow("query with argument")
        << false << none << QByteArray("UNIT 1?") << QByteArray("Invalid Parameter(s)\rOK\r");
    QTest::newRow("other master table")
        << false << none << QByteArray("MASTERCOPY 5?") << QByteArray("Invalid Parameter(s)\rOK\r");
}

// Every row gets a fresh model, so settings cannot leak from one row into the next. Each setup
// command must itself be accepted; otherwise the query would be checked against a state the row
// did not intend.
void TestSim::answers()
{
    QFETCH(bool, oldModel);
    QFETCH(QStringList, setup);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, expected);

    InstrumentModel model(oldModel);
    for (const QString &command : setup)
        QCOMPARE(answer(model, command.toLatin1()), QByteArray("OK\r"));
    QCOMPARE(answer(model, query), expected);
}

// Three groups by the answer they get: accepted, known word with wrong arguments, and unknown
// word. The command text doubles as the row's name.
void TestSim::commandForms_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray ok = "OK\r";
    const QByteArray refused = "ERROR\r";
    const QByteArray unknown = "COMMAND ERROR\r";
    // Every argument form the program writes is taken.
    for (const char *form : {"ATTEN 6",
                             "ATTEN 00",
                             "ASLDEL 3",
                             "ASLLEARN 03",
                             "ASLNAME 03 ASTRA",
                             "ASLNAME 12 A B",
                             "BERQPSK",
                             "CHBW 08",
                             "DATADELALL",
                             "DATADELLAST",
                             "DATAIN",
                             "DATAPROGRAM 01 01 01",
                             "DATAPROGRAM *",
                             "DELETE 00 99",
                             "DEVICE 0",
                             "DISEQC 73",
                             "DISEQCMOT 00",
                             "DISEQCMOT 11",
                             "DISEQCMOT 0612",
                             "DISEQCMOT 08 05 01",
                             "DISEQCMOT 09 05 00",
                             "FREQ 1450.0",
                             "FREQ 11778",
                             "FREQ 1000",
                             "LNB 01",
                             "LNVOLT 18",
                             "LOCOSC 00",
                             "LOCOSC 0",
                             "LOCOSC 4 10600",
                             "LOCOSC 1 A 10600",
                             "LOCOSC 1 A",
                             "LOCOSC0110600",
                             "LOCOSC01",
                             "LOGO",
                             "MARKER 1 0",
                             "MARKER 1 1",
                             "MEASURE",
                             "PROGRAM 07",
                             "STORE",
                             "SYMBRATEQPSK 27500",
                             "TONE22K 01",
                             "UNIT 02"})
        QTest::newRow(form) << QByteArray(form) << ok;
    // Many of these are near misses of accepted forms: "DISEQCMOT 06" lacks what "DISEQCMOT 0612"
    // has, "CHBW  36" has one space too many, "DELETE 50 10" runs backwards. VER and LEVANL exist
    // only as queries and are refused without the question mark.
    for (const char *form : {"ATTEN",
                             "ATTEN 10",
                             "ASLDEL 20",
                             "ASLNAME 03",
                             "ASLNAME 20 X",
                             "CHBW  36",
                             "DATAPROGRAM 42 01 01",
                             "DATAPROGRAM 01 01 02",
                             "DELETE 50 10",
                             "DISEQC 74",
                             "DISEQCMOT 06",
                             "DISEQCMOT 08 05",
                             "FREQ 11.7.8",
                             "FREQ",
                             "LNVOLT 14",
                             "LOCOSC 5",
                             "LOCOSC 0 09750",
                             "LOGO_X",
                             "MARKER 2 1",
                             "MEASURE 1",
                             "PROGRAM 100",
                             "SYMBRATEQPSK 500",
                             "UNIT 03",
                             "VER",
                             "LEVANL",
                             "MASTERCOPY 6"})
        QTest::newRow(form) << QByteArray(form) << refused;
    // Words are matched exactly: lower case, a trailing letter or a leading space makes them
    // unknown. The empty command is answered here because the model is called directly; over the
    // line a lone CR gets no answer, as exchange() checks.
    for (const char *form : {"HELLO", "datain", "DATAINX", "DISEQCX 01", "", " ATTEN?"})
        QTest::newRow(form) << QByteArray(form) << unknown;
}

void TestSim::commandForms()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, expected);
    // The model is new for each form, so STORE, DATADELLAST and the like have to be accepted even
    // when nothing was tuned or logged before.
    InstrumentModel model;
    QCOMPARE(QByteArray::fromStdString(model.answer(command.toStdString())), expected);
}

void TestSim::programSlots()
{
    // A plan of two programs as the plan transfer writes it.
    InstrumentModel model;
    // PROGRAM chooses the slot and STORE writes the current settings into it. The "LNB 00" and
    // "TONE22K 00" after the first STORE change only the live state; the checks below rely on slot
    // 1 keeping supply and tone on.
    for (const char *command : {"MEASURE",
                                "CHBW 36",
                                "UNIT 00",
                                "PROGRAM 01",
                                "LOCOSC 1 09750",
                                "LOCOSC 1",
                                "FREQ 11778",
                                "MARKER 1 1",
                                "SYMBRATEQPSK 27500",
                                "DISEQC 73",
                                "LNB 01",
                                "LNVOLT 18",
                                "TONE22K 01",
                                "STORE",
                                "LNB 00",
                                "TONE22K 00",
                                "DATAPROGRAM 01 01 01",
                                "PROGRAM 02",
                                "LOCOSC 0",
                                "FREQ 1450.0",
                                "MARKER 1 0",
                                "DISEQC 73",
                                "LNB 00",
                                "TONE22K 00",
                                "STORE"})
        QCOMPARE(QByteArray::fromStdString(model.answer(command)), QByteArray("OK\r"));

    // Both slots are examined before anything is deleted. After the deletions the test asks
    // storedProgram() again instead of using these references.
    const auto &first = model.storedProgram(1);
    QVERIFY(first.has_value());
    QCOMPARE(first->frequencyText, std::string("11778"));
    QCOMPARE(first->localOscillatorMHz(), 9750);
    QVERIFY(first->lnbSupply);
    QCOMPARE(first->lnbVolts, 18);
    QVERIFY(first->tone22k);
    QVERIFY(first->digitalMarker);
    const auto &second = model.storedProgram(2);
    QVERIFY(second.has_value());
    QCOMPARE(second->frequencyText, std::string("1450.0"));
    // "LOCOSC 0" selects no oscillator, so slot 2 reports 0 although oscillator 1 still holds 9750
    // from the first program.
    QCOMPARE(second->localOscillatorMHz(), 0);
    QVERIFY(!second->lnbSupply);
    QVERIFY(!model.storedProgram(0).has_value());
    QCOMPARE(answer(model, "DATAPROGRAM?"), QByteArray("01 01 01\rOK\r"));

    // DELETE takes a range of slots, first and last. 02 to 99 must spare slot 1, which the second
    // call, starting at 00, then removes.
    model.answer("DELETE 02 99");
    QVERIFY(model.storedProgram(1).has_value());
    QVERIFY(!model.storedProgram(2).has_value());
    model.answer("DELETE 00 99");
    QVERIFY(!model.storedProgram(1).has_value());
}

void TestSim::loggerListing()
{
    InstrumentModel model;
    // Runs a command on the model captured by reference, so each call sees the logger as the
    // commands before it left it.
    const auto lines = [&](const QByteArray &command) { return linesOf(answer(model, command)); };
    QCOMPARE(lines("DATAOUT").size(), 2); // header, closing OK

    // Two DATAIN make two entries: one on the carrier in dBuV, one in dBm with the supply off.
    // Each entry keeps the unit and level of its own moment.
    for (const QString &command :
         Tune11778 + QStringList{"PROGRAM 05", "DATAIN", "UNIT 02", "LNB 00", "DATAIN"})
        model.answer(command.toStdString());
    // Header, two entries and OK. Program "05" is listed with three digits, and the second level
    // is the below-range limit converted: 20.0 - 109 = -89.0 dBm.
    const QList<QByteArray> all = lines("DATAOUT");
    QCOMPARE(all.size(), 4);
    QCOMPARE(all.last(), QByteArray("OK"));
    QVERIFY(all[1].contains(" 005 ") && all[1].contains("11778") && all[1].contains("67.4") &&
            all[1].contains("dBuV"));
    QVERIFY(all[2].contains("<-89.0") && all[2].contains("dBm"));
    const QList<QByteArray> last = lines("DATALASTOUT");
    QCOMPARE(last.size(), 3);
    QCOMPARE(last[1], all[2]);

    // Only the newest entry goes; the older one must still be listed unchanged. With the logger
    // empty, both listings shrink to header and OK.
    model.answer("DATADELLAST");
    QCOMPARE(lines("DATAOUT").mid(1, 1), all.mid(1, 1));
    QCOMPARE(lines("DATAOUT").size(), 3);
    model.answer("DATADELALL");
    QCOMPARE(lines("DATAOUT").size(), 2);
    QCOMPARE(lines("DATALASTOUT").size(), 2);
}

void TestSim::bigLoggerListing()
{
    // The program reads a listing up to the first "OK" + CR: no entry may end like that.
    InstrumentModel model(false, 32767);
    const QList<QByteArray> all = linesOf(answer(model, "DATAOUT"));
    QCOMPARE(all.size(), 32767 + 2);
    QVERIFY(all[32767].startsWith("32767 "));
}

// The block that follows a slot's header line in a master copy: its lines up to its end record.
QByteArray slotBlock(const QByteArray &master, int slot)
{
    const QList<QByteArray> lines = master.split('\r');
    // The header's data is "ASL nnn"; the line carries it as hex after "S00A0000".
    const QByteArray name = "ASL " + QByteArray::number(slot).rightJustified(3, '0');
    // Only the start of the header is compared, since its checksum follows the name. The block is
    // returned with CRs between its lines and none at the end. A missing header or end record
    // gives an empty array, which fails the callers' size checks.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith("S00A0000" + name.toHex().toUpper()))
            continue;
        QList<QByteArray> block;
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            block << lines[j];
            if (lines[j] == "S9030000FC")
                return block.join('\r');
        }
    }
    return {};
}

void TestSim::satelliteTable()
{
    InstrumentModel model;
    const QList<QByteArray> names = linesOf(answer(model, "ASLNAME?"));
    QCOMPARE(names.size(), 20 + 1);
    QCOMPARE(names.last(), QByteArray("OK"));
    QCOMPARE(names[0], QByteArray("00\tASTRA 19E"));
    // The 19th name shorter than the 20th.
    QCOMPARE(names[18], QByteArray("18\tAMOS 4W"));
    QCOMPARE(names[19], QByteArray("19\tEUTELSAT7A"));
    QCOMPARE(std::count_if(names.begin(), names.end(),
                           [](const QByteArray &n) { return n.endsWith("**********"); }),
             10);

    QByteArray master = answer(model, "MASTERCOPY 6?");
    QVERIFY(master.endsWith("\rOK\r"));
    QList<QByteArray> lines = master.split('\r');
    QCOMPARE(lines[6], Slot1Header);
    // Blocks in three shapes: 16-byte lines (170 characters), 8-byte lines (203), a 32-byte and
    // a 16-byte line (159); every empty slot in the usual shape.
    const QList<int> lengths = {170, 203, 159, 170, 170, 170, 170, 170, 170, 170,
                                170, 170, 170, 170, 170, 170, 170, 170, 159, 203};
    // The shapes differ only in how the same 48 bytes before the name are cut. Six 8-byte lines of
    // 26 characters, the name line of 30, the end record of 10 and seven CRs make 203; with 32 and
    // 16 bytes it is 74 + 42 + 30 + 10 + 3 = 159.
    for (int slot = 0; slot < 20; ++slot) {
        const QByteArray block = slotBlock(master, slot);
        QCOMPARE(block.size(), lengths[slot]);
        if (names[slot].endsWith("**********"))
            QCOMPARE(block, EmptySlotBlock);
    }
    // The slot begins with the frequency in kHz as four bytes, highest first: 00A396E8 hex is
    // 10721000.
    QVERIFY(slotBlock(master, 19).startsWith("S10B000000A396E8")); // 10721000 kHz in an 8-byte line
    QVERIFY(slotBlock(master, 18).contains("\rS10D0030414D4F5320345720202087\r")); // AMOS 4W

    // Renaming in both argument forms, deleting and learning.
    QCOMPARE(answer(model, "ASLNAME 12 NEW SAT"), QByteArray("OK\r"));
    // Spaces before the name are dropped and the rest is cut to ten characters, so "TOOLONGNAM" is
    // what remains.
    QCOMPARE(answer(model, "ASLNAME 03   TOOLONGNAME1"), QByteArray("OK\r"));
    QCOMPARE(answer(model, "ASLDEL 0"), QByteArray("OK\r"));
    for (const QString &command : Tune11778)
        model.answer(command.toStdString());
    // Learning takes the frequency from the live tuning, so the Tune11778 commands have to run
    // before it.
    QCOMPARE(answer(model, "ASLLEARN 19"), QByteArray("OK\r"));
    const QList<QByteArray> renamed = linesOf(answer(model, "ASLNAME?"));
    QCOMPARE(renamed[12], QByteArray("12\tNEW SAT"));
    QCOMPARE(renamed[3], QByteArray("03\tTOOLONGNAM"));
    QCOMPARE(renamed[0], QByteArray("00\t**********"));
    master = answer(model, "MASTERCOPY 6?");
    QCOMPARE(slotBlock(master, 0), EmptySlotBlock);
    // A learn keeps the slot's shape and its name.
    const QByteArray learned = slotBlock(master, 19);
    QCOMPARE(learned.size(), 203);
    QVERIFY(learned.startsWith("S10B000000B3B7D0")); // 11778000 kHz at 0000
    QCOMPARE(renamed[19], QByteArray("19\tEUTELSAT7A"));
}

// `fault` names the one SimOptions switch that exchange() turns on; an empty text means a healthy
// line. The expected bytes include the echo, which the model's own answers do not have.
void TestSim::exchange_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("query") << "" << QByteArray("ATTEN?\r") << QByteArray("ATTEN?\r6\rOK\r");
    QTest::newRow("command then query")
        << "" << QByteArray("ATTEN 3\rATTEN?\r") << QByteArray("ATTEN 3\rOK\rATTEN?\r3\rOK\r");
    QTest::newRow("refused") << "" << QByteArray("UNIT 07\r") << QByteArray("UNIT 07\rERROR\r");
    QTest::newRow("unknown word") << "" << QByteArray("HELLO\r") << QByteArray("HELLO\rCOMMAND ERROR\r");
    QTest::newRow("invalid query") << "" << QByteArray("UNIT 1?\r")
                                   << QByteArray("UNIT 1?\rInvalid Parameter(s)\rOK\r");
    // Empty lines are neither echoed nor answered, and a LF after the CR does not become part of
    // the next command.
    QTest::newRow("lone CR and LF") << "" << QByteArray("\r\nATTEN?\r\n") << QByteArray("ATTEN?\r6\rOK\r");
    QTest::newRow("BER keys") << "" << QByteArray("BERQPSK?\r")
                              << QByteArray("BERQPSK?\rCHBER :1.0E-01\rPvBER :1.0E-01\r"
                                            "CFO   :0.0\rMER   :0.0\rOK\r");
    QTest::newRow("silent") << "silent" << QByteArray("ATTEN?\r") << QByteArray();
    QTest::newRow("no echo") << "noEcho" << QByteArray("ATTEN?\r") << QByteArray("6\rOK\r");
    // The literal is split because a hex escape takes as many hex digits as follow: the A of ATTEN
    // would otherwise be read as part of \x01.
    QTest::newRow("garbage") << "garbage" << QByteArray("ATTEN?\r")
                             << QByteArray("\x7F\x1F\x01"
                                           "ATTEN?\r6\rOK\r");
    // The echo still comes, but the value is missing along with the OK.
    QTest::newRow("no OK") << "noOk" << QByteArray("ATTEN?\r") << QByteArray("ATTEN?\r");
    // The second and fourth commands fail. The refused "ATTEN 4" must not take effect, which the
    // third command shows by still reading 3.
    QTest::newRow("error every 2nd") << "errorEvery" << QByteArray("ATTEN 3\rATTEN 4\rATTEN?\rATTEN?\r")
                                     << QByteArray("ATTEN 3\rOK\rATTEN 4\rERROR\r"
                                                   "ATTEN?\r3\rOK\rATTEN?\rERROR\r");
}

void TestSim::exchange()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, expected);

    SimOptions options;
    options.silent = fault == "silent";
    options.noEcho = fault == "noEcho";
    options.garbage = fault == "garbage";
    options.noOk = fault == "noOk";
    options.errorEvery = fault == "errorEvery" ? 2 : 0;
    RunningSim sim;
    QVERIFY(sim.start(options));
    writeLine(sim.fd, sent);
    // With "silent" nothing is expected and this read returns at once; the quiet period checked on
    // the next line is then the real test.
    QCOMPARE(readBytes(sim.fd, expected.size(), 2000), expected);
    QCOMPARE(readBytes(sim.fd, 1, 150), QByteArray()); // and nothing after it
}

void TestSim::silenceAndBack()
{
    RunningSim sim;
    QVERIFY(sim.start({}));
    SimOptions silent;
    silent.silent = true;
    sim.server.setOptions(silent);
    writeLine(sim.fd, "ATTEN 2\rATTEN?\r");
    // Besides proving the silence, the 300 ms give the server time to take in both commands before
    // received() is read.
    QCOMPARE(readBytes(sim.fd, 1, 300), QByteArray());
    QCOMPARE(sim.server.received(), (std::vector<std::string>{"ATTEN 2", "ATTEN?"}));

    sim.server.setOptions({});
    writeLine(sim.fd, "ATTEN?\r");
    const QByteArray expected = "ATTEN?\r6\rOK\r"; // what came in silence had no effect
    QCOMPARE(readBytes(sim.fd, expected.size(), 2000), expected);
}

void TestSim::logFile()
{
    // Declared before the simulator and so destroyed after it: the server has stopped by the time
    // the directory with its log is removed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimOptions options;
    options.logPath = dir.filePath("sim.log").toStdString();
    RunningSim sim;
    QVERIFY(sim.start(options));
    // The leading lone CR gets no answer but is still recorded, as an empty line in the log and an
    // empty string in received(). Waiting for the last OK below makes sure both commands were
    // handled before the log is opened.
    writeLine(sim.fd, "\rATTEN?\rLOGO HI THERE\r");
    const QByteArray expected = "ATTEN?\r6\rOK\rLOGO HI THERE\rOK\r";
    QCOMPARE(readBytes(sim.fd, expected.size(), 2000), expected);

    // Read while the simulator still runs: every line is there at once.
    QFile log(QString::fromStdString(options.logPath));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("\nATTEN?\nLOGO HI THERE\n"));
    QCOMPARE(sim.server.received(), (std::vector<std::string>{"", "ATTEN?", "LOGO HI THERE"}));
}

void TestSim::hangUp()
{
    SimOptions options;
    // The first command is answered in full: 7 bytes of echo and 5 of answer. The second gets its
    // echo and then the line is cut.
    options.hangupAfter = 2;
    RunningSim sim;
    QVERIFY(sim.start(options));
    writeLine(sim.fd, "ATTEN?\r");
    QCOMPARE(readBytes(sim.fd, 12, 2000), QByteArray("ATTEN?\r6\rOK\r"));
    writeLine(sim.fd, "ATTEN?\r");
    QCOMPARE(readBytes(sim.fd, 7, 2000), QByteArray("ATTEN?\r"));

    // The line is gone: the program's side sees a hang-up, reads end.
    pollfd p{sim.fd, POLLIN, 0};
    // poll() reports POLLHUP even though only POLLIN was asked for. A read after the hang-up may
    // give end of file or EIO, and both are accepted.
    QCOMPARE(::poll(&p, 1, 2000), 1);
    QVERIFY(p.revents & POLLHUP);
    char c;
    const ssize_t n = ::read(sim.fd, &c, 1);
    QVERIFY(n == 0 || (n < 0 && errno == EIO));

    QElapsedTimer timer;
    timer.start();
    // Stopping must stay quick when the line is already gone. The destructor of RunningSim calls
    // stop() once more afterwards.
    sim.server.stop();
    QVERIFY(timer.elapsed() < 500);
}

void TestSim::satelliteBlock_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("name");

    // The count 0D hex is 13: two address bytes, ten name bytes and the checksum. The name is
    // padded with spaces to the full ten.
    const QByteArray nameLine = withChecksum("0D0030" + QByteArray("TESTSAT   ").toHex().toUpper());
    const QByteArray good = Slot3Header + '\r' + withChecksum("130000" + QByteArray(32, '0')) + '\r' +
                            withChecksum("130010" + QByteArray(32, '0')) + '\r' +
                            withChecksum("130020" + QByteArray(32, '0')) + '\r' + nameLine + "\rS9030000FC\r";
    QTest::newRow("stored") << good << QByteArray("OK\r") << QByteArray("03\tTESTSAT");
    QByteArray badSum = good;
    // Overwrites the last checksum digit of the name line. The right checksum is 3A, so the line
    // now ends in 30. As in the other refused rows, slot 3 must keep its old name.
    badSum[good.indexOf(nameLine) + nameLine.size() - 1] = '0';
    QTest::newRow("bad checksum") << badSum << QByteArray("ERROR\r") << QByteArray("03\tEUTELSAT5W");
    QByteArray noSlot = good;
    noSlot.replace(Slot3Header, "S00A000041534C2030323554"); // ASL 025
    QTest::newRow("no such slot") << noSlot << QByteArray("ERROR\r") << QByteArray("03\tEUTELSAT5W");
    QByteArray outside = good;
    // Ten bytes from 0031 reach 003A, one past the name's last byte at 0039. The checksum is
    // recomputed, so the address is the only thing wrong with the line.
    outside.replace(nameLine, withChecksum("0D0031" + QByteArray("TESTSAT   ").toHex().toUpper()));
    QTest::newRow("outside the slot") << outside << QByteArray("ERROR\r") << QByteArray("03\tEUTELSAT5W");
}

void TestSim::satelliteBlock()
{
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, name);

    RunningSim sim;
    QVERIFY(sim.start({}));
    writeLine(sim.fd, block);
    // The whole block gets a single answer, not one per line.
    QCOMPARE(readBytes(sim.fd, expected.size(), 2000), expected); // no echo of the block lines
    QCOMPARE(readBytes(sim.fd, 1, 150), QByteArray());

    writeLine(sim.fd, "ASLNAME?\r");
    const QList<QByteArray> names = linesOf(readReply(sim.fd, 2000));
    QCOMPARE(names.value(0), QByteArray("ASLNAME?")); // the echo, then one line per slot
    // value() gives an empty array when the index is out of range, so a listing cut short fails
    // the comparison instead of crashing the test.
    QCOMPARE(names.value(1 + 3), name);

    writeLine(sim.fd, "MASTERCOPY 6?\r");
    const QByteArray master = readReply(sim.fd, 2000);
    const qsizetype at = master.indexOf(Slot3Header);
    QVERIFY(at >= 0);
    // Skips the header and its CR and takes 170 characters, the length of a block in the shape
    // sent here. The comparison below works both ways: an accepted block must be stored exactly as
    // sent, and a refused one must not appear in slot 3.
    const QByteArray stored = master.mid(at + Slot3Header.size() + 1, EmptySlotBlock.size());
    const QByteArray sentBlock = block.mid(block.indexOf('\r') + 1, EmptySlotBlock.size());
    QCOMPARE(stored == sentBlock, expected == "OK\r");
}

// Each row uses one kind of slowness alone, so the times measured in timing() can be put down to
// it.
void TestSim::timing_data()
{
    QTest::addColumn<bool>("wire");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("wire pace") << true << 0;
    QTest::newRow("slow answer") << false << 400;
}

void TestSim::timing()
{
    QFETCH(bool, wire);
    QFETCH(int, delayMs);
    SimOptions options;
    options.wire = wire;
    options.delayMs = delayMs;
    RunningSim sim;
    QVERIFY(sim.start(options));

    // A separate model supplies the expected text, so the test holds no copy of the satellite
    // names.
    InstrumentModel reference;
    const QByteArray echo = "ASLNAME?\r";
    const QByteArray expected = echo + QByteArray::fromStdString(reference.answer("ASLNAME?"));
    QElapsedTimer timer;
    timer.start();
    writeLine(sim.fd, echo);
    const QByteArray first = readBytes(sim.fd, echo.size(), 2000);
    const qint64 echoMs = timer.elapsed();
    // The first read may already have picked up part of the answer, so the amount still missing is
    // counted from what really came.
    const QByteArray rest = readBytes(sim.fd, expected.size() - first.size(), 5000);
    const qint64 totalUs = timer.nsecsElapsed() / 1000;
    QCOMPARE(first + rest, expected);
    // Only a lower bound is checked, since a busy machine can make the transfer longer but not
    // shorter. It allows 5 percent: 100 characters must take at least 100 * 286 * 95 / 100 = 27170
    // us.
    if (wire) {
        // 11 bits a character at 38400 baud.
        QVERIFY2(totalUs >= expected.size() * 286 * 95 / 100, qPrintable(QString::number(totalUs)));
        // Each character leaves at its deadline: the thread that serves the line may not be
        // woken up to 50 us late as an ordinary thread is, or every answer ends that much late.
        QStringList slacks;
        // The server's thread is not known by its id here, so all threads of this process are
        // looked at, and one with a slack of at most 1000 ns is enough. The values found are
        // collected for the failure message.
        bool precise = false;
        for (const QString &task :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile slack(QStringLiteral("/proc/%1/timerslack_ns").arg(task)); // every thread has its own
            if (!slack.open(QIODevice::ReadOnly))
                continue;
            const QByteArray ns = slack.readAll().trimmed();
            slacks << QString::fromLatin1(ns);
            precise = precise || ns.toLongLong() <= 1000;
        }
        QVERIFY2(precise, qPrintable(slacks.join(u' ')));
    } else {
        // The delay lies between echo and answer: with 400 ms the echo must be there in under 200
        // ms, while the whole exchange takes at least 400000 us.
        QVERIFY(echoMs < delayMs / 2);
        QVERIFY(totalUs >= delayMs * 1000);
    }
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
