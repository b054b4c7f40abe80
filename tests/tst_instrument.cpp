// The instrument layer: the text of every command form and what each needs of the transport, the
// tuning ranges the tuning panel and the plan's programs share, the DiSEqC list, the firmware
// level, and the readers of the logger table, the satellite names, the satellite blocks and the
// clock answers, each read from written-out answers and from the simulated instrument's own
// answers over a real line.

#include "fixtures/recording_link_view.h"
#include "fixtures/sim_fixture.h"
#include "instrument/command_rules.h"
#include "instrument/commands.h"
#include "instrument/diseqc_commands.h"
#include "instrument/firmware_rules.h"
#include "instrument/measure_replies.h"
#include "instrument/replies.h"
#include "instrument/tuning_rules.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/tty_line_service.h"

#include <QRegularExpression>
#include <QtTest>

using namespace zt7;
using namespace zt7::test;

namespace {

// A "BERQPSK?" reply as the transport hands it over: four keyed lines, no CR after the last.
const QString ber_reply = QStringLiteral("CHBER :2.0E-05\rPvBER :1.0E-07\rCFO   : -0.3\rMER   :9.5");

// The empty slot block, as the instrument keeps a slot it has nothing in.
const QString kEmptyBlock = QStringLiteral("S113000000000000000000000000000000000000EC\r"
                                           "S113001000000000000000000000000000000000DC\r"
                                           "S113002000000000000000000000000000000000CC\r"
                                           "S10D00302A2A2A2A2A2A2A2A2A2A1E\r"
                                           "S9030000FC");
// The digits of the slot name and the closing byte both change from one header to the next (65,
// 64, 5B). satellite_block looks for the header as a whole line, so a key for another slot has to
// be right in both places.
const QString kHeader0 = QStringLiteral("S00A000041534C2030303065");  // ASL 000
const QString kHeader1 = QStringLiteral("S00A000041534C2030303164");  // ASL 001
const QString kHeader19 = QStringLiteral("S00A000041534C203031395B"); // ASL 019

// Joins each entry as position/program so that a failed comparison prints readable text. Nothing
// is trimmed or sorted: a field kept with its blank, as in "7 /8 ", and the order in which the
// reader returned the entries both remain visible to the tests.
QStringList entryTexts(const QVector<LoggerEntry> &entries)
{
    QStringList out;
    for (const LoggerEntry &e : entries)
        out << e.position + QLatin1Char('/') + e.program;
    return out;
}

// The transport on a real pseudo-terminal to the simulated instrument in this process.
struct Line
{
    // A failed start cannot end the test from in here, because the Qt Test macros only return from
    // the function they stand in. The result is therefore kept in started, and each test checks it
    // before its first ask().
    Line()
    {
        port.setSettings(QStringLiteral("38400,n,8,2"));
        started = sim.start();
        port.setPortNumber(1);
        // The link is declared up by hand instead of through a connection check. A probe sent here
        // would appear in the simulator's log and upset simulatorTakesEveryForm, which expects
        // that log to hold exactly its own commands.
        link.port_connected = true;
    }
    // Runs one exchange and hands back what the link holds as its reply once send_command()
    // returns. Failure is not reported here: a caller that cares looks at port_connected and
    // last_exchange_done() afterwards, or notices that the reply is not what it expected.
    QString ask(const QString &command)
    {
        link.cmd_text = command;
        link.send_command();
        return link.reply_text;
    }

    // The order of these members matters. C++ builds them from top to bottom and destroys them in
    // reverse, so the simulator outlives the port and the link, and the link is gone before the
    // objects it refers to.
    SimFixture sim;
    // Stays false until the constructor has the simulator's own answer, so a Line reports itself
    // usable only after a successful start.
    bool started = false;
    SteadyClock clock;
    TtyLineService port;
    RecordingLinkView view;
    // Takes references to port, clock and view, which is why it is declared after them. It is
    // given the real command_needs, so the exchanges in these tests run under the same time-outs
    // and answer endings that commandNeeds checks on their own.
    Modulo1 link{port, clock, view, command_needs};
};

} // namespace

// Qt Test calls the private slots in the order of declaration. Where a slot has a partner ending
// in _data, the partner fills the table first and the slot then runs once for each row, so the two
// names must be changed together. Three slots have no table: diseqcIndexes,
// simulatorTakesEveryForm and readersOnTheSimulatorsAnswers. The last two need a working
// pseudo-terminal, while the others call plain functions.
class tst_instrument : public QObject
{
    Q_OBJECT
private slots:
    void band_data();
    void band();
    void frequency_data();
    void frequency();
    void oscillator_data();
    void oscillator();
    void entryClamps_data();
    void entryClamps();
    void programFrequency_data();
    void programFrequency();
    void unitIndex_data();
    void unitIndex();
    void levelOffset_data();
    void levelOffset();
    void diseqcIndexes();
    void firmwareLevel_data();
    void firmwareLevel();
    void commandNeeds_data();
    void commandNeeds();

    void commandTexts_data();
    void commandTexts();
    void simulatorTakesEveryForm();

    void loggerTable_data();
    void loggerTable();
    void satelliteNames_data();
    void satelliteNames();
    void satelliteBlock_data();
    void satelliteBlock();
    void clockText_data();
    void clockText();
    void delete_cr_data();
    // This slot carries the same name as the function it tests. Inside the class the plain name
    // finds the slot, so the tests write zt7::delete_cr; the same holds for delete_segno and
    // attenuator_for_level.
    void delete_cr();
    void delete_cr_missing_key_data();
    void delete_cr_missing_key();
    void delete_segno_data();
    void delete_segno();
    void level_readings_data();
    void level_readings();
    void attenuator_for_level_data();
    void attenuator_for_level();
    void cn_readings_data();
    void cn_readings();
    void readersOnTheSimulatorsAnswers();
};

// The receiver works on a first IF of 920 to 2150 MHz, and the band is that range moved by the
// oscillator. From an LO of 7000 upwards the limits are LO + 920 and LO + 2150; below it the band
// is mirrored, LO - 2150 to LO - 920. With 10600 this gives 11520 to 12750, with 5150 it gives
// 3000 to 4230.
void tst_instrument::band_data()
{
    QTest::addColumn<bool>("firstIf");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    // With the first IF chosen the LO must have no influence at all, so the row passes 10600, a
    // value that would move the limits to 11520 and 12750 if it were used.
    QTest::newRow("1IF ignores the LO") << true << 10600.0 << 920.0 << 2150.0;
    QTest::newRow("LO 10600") << false << 10600.0 << 11520.0 << 12750.0;
    QTest::newRow("LO 9750") << false << 9750.0 << 10670.0 << 11900.0;
    QTest::newRow("LO 7000 lies below the signal") << false << 7000.0 << 7920.0 << 9150.0;
    // One MHz below the switch the limits change sides: 6999 - 2150 = 4849 and 6999 - 920 = 6079.
    // Together with the 7000 row this pins the comparison, since treating 7000 as mirrored would
    // give 4850 to 6080 there.
    QTest::newRow("LO 6999 lies above the signal") << false << 6999.0 << 4849.0 << 6079.0;
    QTest::newRow("LO 5150") << false << 5150.0 << 3000.0 << 4230.0;
    // The smallest LO that clamp_oscillator lets through maps the band onto the first IF itself:
    // 3070 - 2150 = 920 and 3070 - 920 = 2150.
    QTest::newRow("LO 3070") << false << 3070.0 << 920.0 << 2150.0;
}

void tst_instrument::band()
{
    QFETCH(bool, firstIf);
    QFETCH(double, lo);
    QFETCH(double, lower);
    QFETCH(double, upper);
    const FrequencyBand b = frequency_band(firstIf, lo);
    // QCOMPARE compares doubles with a small relative tolerance, so limits that come from an
    // addition or subtraction need not match to the last bit.
    QCOMPARE(b.lower, lower);
    QCOMPARE(b.upper, upper);
}

// clamp_frequency reads the text as a number, moves it into the band and writes it in the form the
// instrument takes. In the bands here that end at 2150 or lower the form is four digits and one
// decimal ("0920.0"); in those that begin at 3000 or higher it is five whole digits ("04000").
void tst_instrument::frequency_data()
{
    // A string literal streamed into a row is stored as a QString, so the column type has to be
    // QString for QFETCH to find it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("firstIf");
    QTest::addColumn<double>("lo");
    QTest::addColumn<QString>("shown");
    QTest::newRow("500 takes the lower bound") << "500" << true << 0.0 << "0920.0";
    // Text that is not a number is no error: it reads as 0, and 0 is below 920, so the field ends
    // on the lower bound just as a number that is too small does.
    QTest::newRow("abc reads 0, below the band") << "abc" << true << 0.0 << "0920.0";
    QTest::newRow("2150 is inside") << "2150" << true << 0.0 << "2150.0";
    QTest::newRow("above 1IF takes the upper bound") << "3000" << true << 0.0 << "2150.0";
    // The entry lies inside the band and is still rewritten: 1450.06 is rounded to 1450.1.
    // clamp_program_frequency differs here and leaves the same entry as it was typed.
    QTest::newRow("decimal rounded to one place") << "1450.06" << true << 0.0 << "1450.1";
    QTest::newRow("13000 with LO 10600") << "13000" << false << 10600.0 << "12750";
    QTest::newRow("11000 with LO 10600") << "11000" << false << 10600.0 << "11520";
    // 4000 is inside 3000 to 4230, so only the writing changes: a zero in front makes up the five
    // digits.
    QTest::newRow("4000 with LO 5150") << "4000" << false << 5150.0 << "04000";
    QTest::newRow("1000 with LO 5150") << "1000" << false << 5150.0 << "03000";
    // The form follows the band and not the first IF switch. The switch is off here, but the band
    // is 920 to 2150, and the result still has its decimal.
    QTest::newRow("LO 3070 behaves as 1IF") << "500" << false << 3070.0 << "0920.0";
    QTest::newRow("11778 with LO 9750") << "11778" << false << 9750.0 << "11778";
    QTest::newRow("12000 with LO 9750") << "12000" << false << 9750.0 << "11900";
    // A band that reaches 0 (LO 2150: 0..1230): an entry that is still 0 takes the upper bound.
    QTest::newRow("0 in a band from 0") << "0" << false << 2150.0 << "1230.0";
    // Unreadable text and a typed 0 must end alike. Both read as 0, which is not below a lower
    // bound of 0 and so is not raised; the later test for a value that is still 0 then sends it to
    // 2150 - 920 = 1230.
    QTest::newRow("abc in a band from 0") << "abc" << false << 2150.0 << "1230.0";
    // The bound goes to the format with all its digits: 10670.45 rounds to 10670, where a bound
    // first cut to one decimal (10670.5) would round up to 10671.
    QTest::newRow("bound with two decimals") << "500" << false << 9750.45 << "10670";
}

void tst_instrument::frequency()
{
    QFETCH(QString, typed);
    QFETCH(bool, firstIf);
    QFETCH(double, lo);
    QFETCH(QString, shown);
    // The band comes from frequency_band and is not written into the rows, so a fault in its
    // limits shows up here as well. When both tests fail, begin with band().
    QCOMPARE(clamp_frequency(typed, frequency_band(firstIf, lo)), shown);
}

// clamp_oscillator holds the LO between 3070 and 12000. A value outside is replaced by the bound
// written with five digits, while a value inside comes back as the text that was typed, cut to six
// characters.
void tst_instrument::oscillator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::newRow("2000 below the smallest LO") << "2000"
                                                << "03070";
    QTest::newRow("3069") << "3069"
                          << "03070";
    QTest::newRow("abc") << "abc"
                         << "03070";
    // The bound itself counts as inside, so it is returned as typed with four digits. A result of
    // "03070" would mean that the lower comparison also takes in equality.
    QTest::newRow("3070 kept as typed") << "3070"
                                        << "3070";
    QTest::newRow("9750 kept") << "9750"
                               << "9750";
    QTest::newRow("10600 kept") << "10600"
                                << "10600";
    // First whole number past the upper bound. It makes sure the limit is 12000 itself and not
    // some rounder value above it.
    QTest::newRow("12001") << "12001"
                           << "12000";
    QTest::newRow("13000") << "13000"
                           << "12000";
    QTest::newRow("99999") << "99999"
                           << "12000";
    // The text is cut and not rounded: "9750.55" has seven characters and loses its last one,
    // giving "9750.5".
    QTest::newRow("cut to six characters") << "9750.55"
                                           << "9750.5";
}

void tst_instrument::oscillator()
{
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QCOMPARE(clamp_oscillator(typed), box);
}

// One table serves five clamp functions, and the rule column says which one a row is for. The
// panel's functions write fixed widths, five digits for the rate and two for the bandwidth. The
// program's rate is returned as typed when it is in range, and its bandwidth has one rule for
// Enter and another for leaving the field.
void tst_instrument::entryClamps_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    // The panel's rate runs from 1500 to 45000, and a bound is written with five digits, so the
    // lower one becomes "01500". The program's field shows the same bound as "1500".
    QTest::newRow("rate 1000") << "rate"
                               << "1000"
                               << "01500";
    QTest::newRow("rate 99999") << "rate"
                                << "99999"
                                << "45000";
    QTest::newRow("rate 27500") << "rate"
                                << "27500"
                                << "27500";
    QTest::newRow("rate 2000 five digits") << "rate"
                                           << "2000"
                                           << "02000";
    QTest::newRow("rate abc") << "rate"
                              << "abc"
                              << "01500";
    // The panel's bandwidth runs from 5 to 36, narrower than the 1 to 40 that a program's field
    // accepts. The two limits must not be merged into one.
    QTest::newRow("bandwidth 4") << "bandwidth"
                                 << "4"
                                 << "05";
    QTest::newRow("bandwidth 40") << "bandwidth"
                                  << "40"
                                  << "36";
    QTest::newRow("bandwidth 8") << "bandwidth"
                                 << "8"
                                 << "08";
    // The half goes up. A formatter that rounds halves to the even neighbour would give "08" here,
    // so the rounding has to be done on the number before it is written.
    QTest::newRow("bandwidth 8.5 rounds up") << "bandwidth"
                                             << "8.5"
                                             << "09";
    // An empty box reads as 0 and therefore takes the lower bound. There is no special result for
    // a field left blank.
    QTest::newRow("bandwidth empty") << "bandwidth"
                                     << ""
                                     << "05";
    // A program's fields: the same ranges, their own writing.
    QTest::newRow("program rate 50000") << "program rate"
                                        << "50000"
                                        << "45000";
    QTest::newRow("program rate 100") << "program rate"
                                      << "100"
                                      << "1500";
    QTest::newRow("program rate abc") << "program rate"
                                      << "abc"
                                      << "1500";
    QTest::newRow("program rate empty") << "program rate"
                                        << ""
                                        << "1500";
    QTest::newRow("program rate 27500 kept") << "program rate"
                                             << "27500"
                                             << "27500";
    // Inside the range the text is handed back untouched, decimals included. Reading it as a
    // number and writing it again as a whole one would lose the ".4".
    QTest::newRow("program rate kept as typed") << "program rate"
                                                << "2000.4"
                                                << "2000.4";
    // On Enter a bandwidth outside 1 to 40 moves to the nearer bound: 0 becomes "01" and 41
    // becomes "40".
    QTest::newRow("program bandwidth 0 on Enter") << "program bandwidth enter"
                                                  << "0"
                                                  << "01";
    // On leaving the field a value outside 1 to 40 is not moved to a bound but replaced by 36,
    // whichever side it lies on. 0 and 41 both end as "36".
    QTest::newRow("program bandwidth 0 on leaving") << "program bandwidth leave"
                                                    << "0"
                                                    << "36";
    QTest::newRow("program bandwidth 41 on Enter") << "program bandwidth enter"
                                                   << "41"
                                                   << "40";
    QTest::newRow("program bandwidth 41 on leaving") << "program bandwidth leave"
                                                     << "41"
                                                     << "36";
    QTest::newRow("program bandwidth 5 on Enter") << "program bandwidth enter"
                                                  << "5"
                                                  << "05";
    QTest::newRow("program bandwidth 5 on leaving") << "program bandwidth leave"
                                                    << "5"
                                                    << "05";
    // 40 is still inside when the field is left. Had the upper limit been taken from the
    // replacement value of 36, this entry would have been changed.
    QTest::newRow("program bandwidth 40 on leaving") << "program bandwidth leave"
                                                     << "40"
                                                     << "40";
    QTest::newRow("program bandwidth empty on Enter") << "program bandwidth enter"
                                                      << ""
                                                      << "01";
    QTest::newRow("program bandwidth empty on leaving") << "program bandwidth leave"
                                                        << ""
                                                        << "36";
    QTest::newRow("program bandwidth 7.6 on Enter") << "program bandwidth enter"
                                                    << "7.6"
                                                    << "08";
    QTest::newRow("program bandwidth 7.6 on leaving") << "program bandwidth leave"
                                                      << "7.6"
                                                      << "08";
    QTest::newRow("program bandwidth 12.6 rounded") << "program bandwidth enter"
                                                    << "12.6"
                                                    << "13";
    QTest::newRow("program bandwidth 0.6 on Enter") << "program bandwidth enter"
                                                    << "0.6"
                                                    << "01";
    // The range is tested on the number as typed, before rounding. 0.6 is below 1 and is replaced
    // by "36"; rounded first it would be 1, pass the test and come out as "01".
    QTest::newRow("program bandwidth 0.6 on leaving") << "program bandwidth leave"
                                                      << "0.6"
                                                      << "36";
}

// Picks the clamp function by the name in the row and compares its result once at the end, so a
// failure names the row whichever function was called.
void tst_instrument::entryClamps()
{
    QFETCH(QString, rule);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QString got;
    // The last branch has no test of its own and takes whatever the others did not match. A new
    // rule needs its own branch, and the spelling in the table has to agree with the one here, or
    // the row is measured against the clamp for leaving the field.
    if (rule == QLatin1String("rate"))
        got = clamp_symbol_rate(typed);
    else if (rule == QLatin1String("bandwidth"))
        got = clamp_bandwidth(typed);
    else if (rule == QLatin1String("program rate"))
        got = clamp_program_symbol_rate(typed);
    else if (rule == QLatin1String("program bandwidth enter"))
        got = clamp_program_bandwidth_on_enter(typed);
    else
        got = clamp_program_bandwidth_on_leave(typed);
    QCOMPARE(got, box);
}

// clamp_program_frequency shares the bands with clamp_frequency but not the writing. A bound is
// put down without padding ("920", not "0920.0"), and an entry inside the band is returned exactly
// as typed.
void tst_instrument::programFrequency_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("firstIf");
    QTest::addColumn<double>("lo");
    QTest::addColumn<QString>("field");
    QTest::newRow("1IF 3000") << "3000" << true << 0.0 << "2150";
    QTest::newRow("1IF 500") << "500" << true << 0.0 << "920";
    // An empty box reads 0, which lies below the band: the low bound, not the high one.
    QTest::newRow("1IF empty") << "" << true << 0.0 << "920";
    QTest::newRow("1IF letters") << "abc" << true << 0.0 << "920";
    QTest::newRow("1IF inside, as typed") << "1450.06" << true << 0.0 << "1450.06";
    // The trailing zero tells a returned text from a rebuilt one: a number read and written again
    // would come back as "1450.5".
    QTest::newRow("1IF inside, trailing zero kept") << "1450.50" << true << 0.0 << "1450.50";
    QTest::newRow("LO 10600, 11000") << "11000" << false << 10600.0 << "11520";
    QTest::newRow("LO 10600, 13000") << "13000" << false << 10600.0 << "12750";
    QTest::newRow("LO 9750, 12000") << "12000" << false << 9750.0 << "11900";
    // 3500 lies inside the mirrored band of 3000 to 4230 and keeps its four digits, where
    // clamp_frequency would add a leading zero.
    QTest::newRow("LO 5150, 3500 stays") << "3500" << false << 5150.0 << "3500";
    QTest::newRow("LO 5150, 2000") << "2000" << false << 5150.0 << "3000";
    // A mirrored band whose low bound is not above 0: an empty box ends on the high bound.
    QTest::newRow("low bound 0: empty takes the high one") << "" << false << 2150.0 << "1230";
    // The mirrored band begins below zero, 2000 - 2150 = -150, and ends at 2000 - 920 = 1080. The
    // 0 of an empty box is inside it and so is not raised by the lower bound; the check for a
    // remaining 0 sends it to 1080.
    QTest::newRow("LO 2000, empty takes the high one") << "" << false << 2000.0 << "1080";
    // 9750.45 + 920 = 10670.45 has seven significant digits. Qt's default of six for writing a
    // double would lose the last one, so the bound must be written with more precision.
    QTest::newRow("bound with decimals") << "500" << false << 9750.45 << "10670.45";
}

void tst_instrument::programFrequency()
{
    QFETCH(QString, typed);
    QFETCH(bool, firstIf);
    QFETCH(double, lo);
    QFETCH(QString, field);
    QCOMPARE(clamp_program_frequency(typed, frequency_band(firstIf, lo)), field);
}

// unit_index passes 0, 1 and 2 through and turns any other index in the table into 0, on the
// negative side too. The result can then go into a UNIT command without a further check.
void tst_instrument::unitIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("unit");
    QTest::newRow("dBuV") << 0 << 0;
    QTest::newRow("dBmV") << 1 << 1;
    QTest::newRow("dBm") << 2 << 2;
    QTest::newRow("3 is no unit") << 3 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void tst_instrument::unitIndex()
{
    QFETCH(int, index);
    QFETCH(int, unit);
    QCOMPARE(unit_index(index), unit);
}

// The offset is the distance in dB between the chosen unit and dBuV. One millivolt is 1000
// microvolts, hence 60 for dBmV; for dBm the table uses the whole number 109.
void tst_instrument::levelOffset_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("offset");
    QTest::newRow("dBuV") << 0 << 0;
    QTest::newRow("dBmV") << 1 << 60;
    QTest::newRow("dBm") << 2 << 109;
    // -1 is what a Qt button group reports when no button is checked. It gets the offset of dBuV,
    // the same unit that unit_index falls back to.
    QTest::newRow("none checked") << -1 << 0;
    QTest::newRow("3") << 3 << 0;
}

void tst_instrument::levelOffset()
{
    QFETCH(int, unit);
    QFETCH(int, offset);
    QCOMPARE(level_offset(unit), offset);
}

// The number in a DISEQC command is the position of the entry in the list. Inserting, removing or
// sorting entries would change what is sent for each later entry, and the fixed positions checked
// here would show it.
void tst_instrument::diseqcIndexes()
{
    const QStringList &texts = diseqc_command_texts();
    // 74 entries mean the positions 0 to 73. "NONE" is expected at 73 below, so it is also the
    // last one.
    QCOMPARE(texts.size(), 74);
    // indexOf counts in Qt's own size type, so the position is narrowed to the int that
    // diseqc_command takes.
    QCOMPARE(diseqc_command(int(texts.indexOf(QStringLiteral("SW2 ON  V")))), QStringLiteral("DISEQC 08"));
    // The positioner block appears twice: two entries with the same text.
    QCOMPARE(diseqc_command(int(texts.indexOf(QStringLiteral("Po 1-V-l LO")))), QStringLiteral("DISEQC 37"));
    // The second copy stands 16 places after the first, at 53 instead of 37. A search by text
    // finds only the first, so code that means the second has to keep the index of the chosen
    // entry and not its text.
    QCOMPARE(diseqc_command(int(texts.lastIndexOf(QStringLiteral("Po 1-V-l LO")))),
             QStringLiteral("DISEQC 53"));
    QCOMPARE(diseqc_command(int(texts.indexOf(QStringLiteral("NONE")))), QStringLiteral("DISEQC 73"));
    // The number has two digits even for the first entry: "00" and not "0".
    QCOMPARE(diseqc_command(0), QStringLiteral("DISEQC 00"));
}

// The level is built from the second, fourth and sixth characters of the answer, put together and
// read as one number. "V3.0.0 ZT7 PLUS" gives 3, 0 and 0, which is 300; whatever follows the sixth
// character plays no part.
void tst_instrument::firmwareLevel_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<double>("level");
    QTest::newRow("3.0.0") << "V3.0.0 ZT7 PLUS" << 300.0;
    QTest::newRow("2.9.9") << "V2.9.9" << 299.0;
    // The characters between the digits are not looked at, so blanks serve as well as the V and
    // the dots.
    QTest::newRow("blanks in between") << " 3 0 0" << 300.0;
    // Only five characters are there. The second and fourth give 12, and the missing sixth adds
    // nothing, so a cut-off answer yields a much smaller level and not an error.
    QTest::newRow("sixth character missing") << "x1x2x" << 12.0;
    // The three characters joined are "3A0". Reading stops at the letter and keeps the 3; a strict
    // conversion of the whole text would give 0 instead.
    QTest::newRow("a letter stops the number") << "V3.A.0" << 3.0;
    // A short answer without digits must be handled without reading past its end. The second
    // character is a letter, so the number is 0.
    QTest::newRow("no number") << "VER" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void tst_instrument::firmwareLevel()
{
    QFETCH(QString, answer);
    QFETCH(double, level);
    QCOMPARE(firmware_level(answer), level);
}

// The rules look for words anywhere in the command, in capitals only, and a later rule replaces an
// earlier one. The start is 15 s; DELETE or DATA makes it 240 s and lets the answer run on while
// it flows; ASL makes it 60 s and takes that permission back; MASTER makes it 120 s and grants it
// again.
void tst_instrument::commandNeeds_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("outlasts"); // may run past its time-out while it flows
    QTest::addColumn<bool>("okAlone");  // the answer closes with "OK" right after its last CR
    QTest::newRow("plain command") << "FREQ 11778" << 15 << false << false;
    QTest::newRow("query") << "ATTEN?" << 15 << false << false;
    QTest::newRow("empty") << "" << 15 << false << false;
    QTest::newRow("DELETE") << "DELETE 00 99" << 240 << true << false;
    QTest::newRow("DATA") << "DATAOUT" << 240 << true << false;
    QTest::newRow("DATA, DEL is not DELETE") << "DATADELALL" << 240 << true << false;
    QTest::newRow("the logger table") << "DATAPROGRAM?" << 240 << true << false;
    // The search does not stop at the command word, so text typed by the user counts too. A logo
    // containing DATA gets the long time-out.
    QTest::newRow("DATA anywhere: a logo") << "LOGO MY DATA" << 240 << true << false;
    QTest::newRow("DELETE then DATA") << "DELETEDATA" << 240 << true << false;
    QTest::newRow("ASL") << "ASLNAME?" << 60 << false << false;
    QTest::newRow("ASL, DEL is not DELETE") << "ASLDEL 3" << 60 << false << false;
    QTest::newRow("DATA and ASL") << "DATAASL" << 60 << false << false;
    // The order of the words in the text is without effect. ASL wins over DATA here just as in
    // "DATAASL", because the rules are applied in a fixed order.
    QTest::newRow("ASL before DATA in the text") << "ASLDATA" << 60 << false << false;
    QTest::newRow("ASL replaces DELETE") << "ASLNAME 03 DELETE" << 60 << false << false;
    QTest::newRow("MASTER") << "MASTERCOPY 6?" << 120 << true << false;
    QTest::newRow("MASTER replaces DELETE") << "MASTERDELETE" << 120 << true << false;
    QTest::newRow("MASTER replaces ASL") << "ASLMASTER" << 120 << true << false;
    // All three words together trace the whole chain: DATA sets 240 s, ASL lowers it to 60 s, and
    // MASTER ends it at 120 s with the permission to outlast.
    QTest::newRow("MASTER replaces DATA and ASL") << "DATA ASL MASTER" << 120 << true << false;
    QTest::newRow("lower case: data") << "data" << 15 << false << false;
    QTest::newRow("lower case: delete, asl, master") << "delete asl master" << 15 << false << false;
    QTest::newRow("mixed case: Data") << "Data" << 15 << false << false;
    // This rule compares the whole text, unlike the word searches above. The reply ends after its
    // last value with no CR, as in ber_reply, so a transport waiting for CR and "OK" would not
    // recognise the end.
    QTest::newRow("BER answer") << "BERQPSK?" << 15 << false << true;
    QTest::newRow("BER start") << "BERQPSK" << 15 << false << false;
    // One blank at the end is enough to make it another command, which is expected to close in the
    // usual way.
    QTest::newRow("BER answer: only the exact text") << "BERQPSK? " << 15 << false << false;
    QTest::newRow("BER answer: not inside another text") << "LOGO BERQPSK?" << 15 << false << false;
    QTest::newRow("BER answer: lower case") << "berqpsk?" << 15 << false << false;
}

void tst_instrument::commandNeeds()
{
    QFETCH(QString, command);
    QFETCH(int, seconds);
    QFETCH(bool, outlasts);
    QFETCH(bool, okAlone);
    const CommandNeeds needs = command_needs(command);
    QCOMPARE(needs.replyTimeoutS, seconds);
    QCOMPARE(needs.mayOutlastWhileFlowing, outlasts);
    // The table holds a bool because it is easier to read in the rows; here it is turned into the
    // enum value that the transport gets.
    QCOMPARE(needs.answerClose, okAlone ? CommandNeeds::AnswerClose::Ok : CommandNeeds::AnswerClose::CrOk);
}

// ---- command texts

void tst_instrument::commandTexts_data()
{
    // The commands are built while the table is being filled, so the test function has nothing
    // left to do but compare. A builder that crashed would therefore stop the table and not a
    // single row.
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("text");
    // connection check
    QTest::newRow("probe") << cmd::atten_query() << "ATTEN?";
    QTest::newRow("firmware") << cmd::ver_query() << "VER?";
    // measurement
    QTest::newRow("measure") << cmd::measure() << "MEASURE";
    QTest::newRow("attenuator 6") << cmd::atten(6) << "ATTEN 6";
    QTest::newRow("attenuator step 3") << cmd::atten(3) << "ATTEN 3";
    // The step is a number with decimals, like the one attenuator_for_level returns, and is
    // rounded when written. 2.5 gives 3, so a half goes up here as well.
    QTest::newRow("attenuator step rounded") << cmd::atten(2.5) << "ATTEN 3";
    // A form of its own and not atten(0): the ordinary builder writes the step without padding, as
    // "ATTEN 6" shows.
    QTest::newRow("attenuator 00") << cmd::atten_00() << "ATTEN 00";
    QTest::newRow("analog level") << cmd::levanl_query() << "LEVANL?";
    QTest::newRow("analog C/N") << cmd::levcna_query() << "LEVCNA?";
    QTest::newRow("digital C/N") << cmd::levcnd_query() << "LEVCND?";
    QTest::newRow("channel power") << cmd::levdcp_query() << "LEVDCP?";
    QTest::newRow("marker digital") << cmd::marker(true) << "MARKER 1 1";
    QTest::newRow("marker analog") << cmd::marker(false) << "MARKER 1 0";
    QTest::newRow("BER start") << cmd::berqpsk() << "BERQPSK";
    QTest::newRow("BER query") << cmd::berqpsk_query() << "BERQPSK?";
    // tuning
    QTest::newRow("frequency box") << cmd::freq_text(QStringLiteral("0920.0")) << "FREQ 0920.0";
    QTest::newRow("frequency at opening") << cmd::freq_text(QStringLiteral("1000")) << "FREQ 1000";
    QTest::newRow("frequency query") << cmd::freq_query() << "FREQ?";
    // Six characters including the point, so 950 gets a zero in front. It is the same form that
    // clamp_frequency produces for the first IF.
    QTest::newRow("first IF 950") << cmd::freq_first_if(950) << "FREQ 0950.0";
    QTest::newRow("first IF 1234.56") << cmd::freq_first_if(1234.56) << "FREQ 1234.6";
    QTest::newRow("with oscillator 11778") << cmd::freq_with_oscillator(11778) << "FREQ 11778";
    // With an oscillator the frequency is written as five whole digits, without a decimal. 4000 is
    // the case that needs the leading zero.
    QTest::newRow("with oscillator 4000") << cmd::freq_with_oscillator(4000) << "FREQ 04000";
    QTest::newRow("no oscillator, panel") << cmd::locosc_off() << "LOCOSC 00";
    // The panel and the programs switch the oscillator off with different texts, "LOCOSC 00" and
    // "LOCOSC 0". Both are fixed here so that neither is replaced by the other when the code is
    // tidied.
    QTest::newRow("no oscillator, program") << cmd::locosc_select(0) << "LOCOSC 0";
    QTest::newRow("select oscillator 4") << cmd::locosc_select(4) << "LOCOSC 4";
    QTest::newRow("set oscillator 1") << cmd::locosc_set(1, 9750) << "LOCOSC 1 09750";
    QTest::newRow("set oscillator 4") << cmd::locosc_set(4, 10600) << "LOCOSC 4 10600";
    QTest::newRow("oscillator box select") << cmd::locosc01() << "LOCOSC01";
    QTest::newRow("oscillator box set") << cmd::locosc01_set(10600) << "LOCOSC0110600";
    // This form has no blanks, so only the width separates the parts: after "LOCOSC01" come
    // exactly five digits. Without the leading zero of "03070" the value could not be told apart
    // by position.
    QTest::newRow("oscillator box set 3070") << cmd::locosc01_set(3070) << "LOCOSC0103070";
    QTest::newRow("oscillator option select") << cmd::locosc_1a() << "LOCOSC 1 A";
    QTest::newRow("oscillator option set") << cmd::locosc_1a_set(10600) << "LOCOSC 1 A 10600";
    QTest::newRow("oscillator option set 9750") << cmd::locosc_1a_set(9750) << "LOCOSC 1 A 09750";
    QTest::newRow("LNB on") << cmd::lnb(true) << "LNB 01";
    QTest::newRow("LNB off") << cmd::lnb(false) << "LNB 00";
    QTest::newRow("13 V") << cmd::lnvolt(13) << "LNVOLT 13";
    QTest::newRow("18 V") << cmd::lnvolt(18) << "LNVOLT 18";
    QTest::newRow("tone on") << cmd::tone22k(1) << "TONE22K 01";
    QTest::newRow("tone off") << cmd::tone22k(0) << "TONE22K 00";
    // The forms ending in _text send the content of a box as it stands. They rely on the clamp
    // functions having brought it to the right width beforehand; the forms that take a number do
    // the padding themselves.
    QTest::newRow("symbol rate box") << cmd::symbrateqpsk_text(QStringLiteral("01500"))
                                     << "SYMBRATEQPSK 01500";
    QTest::newRow("symbol rate 27500") << cmd::symbrateqpsk(27500) << "SYMBRATEQPSK 27500";
    QTest::newRow("symbol rate 2000") << cmd::symbrateqpsk(2000) << "SYMBRATEQPSK 02000";
    QTest::newRow("symbol rate query") << cmd::symbrateqpsk_query() << "SYMBRATEQPSK?";
    QTest::newRow("bandwidth box") << cmd::chbw_text(QStringLiteral("08")) << "CHBW 08";
    QTest::newRow("bandwidth 36") << cmd::chbw(36) << "CHBW 36";
    QTest::newRow("bandwidth 5") << cmd::chbw(5) << "CHBW 05";
    QTest::newRow("unit dBuV") << cmd::unit(0) << "UNIT 00";
    QTest::newRow("unit dBm") << cmd::unit(2) << "UNIT 02";
    QTest::newRow("unit query") << cmd::unit_query() << "UNIT?";
    // DiSEqC
    QTest::newRow("DiSEqC 5") << diseqc_command(5) << "DISEQC 05";
    QTest::newRow("DiSEqC 73") << diseqc_command(73) << "DISEQC 73";
    // positioner: every button
    const QString unused = QStringLiteral("33");
    // The value 33 is passed where the button needs no position. It would stand out at once if it
    // leaked into the command, and the last argument is likewise without effect for these buttons.
    QTest::newRow("stop motor") << cmd::diseqcmot(0, unused, true) << "DISEQCMOT 00";
    QTest::newRow("start east") << cmd::diseqcmot(1, unused, true) << "DISEQCMOT 01";
    QTest::newRow("start west") << cmd::diseqcmot(2, unused, false) << "DISEQCMOT 02";
    QTest::newRow("disable limits") << cmd::diseqcmot(3, unused, true) << "DISEQCMOT 03";
    QTest::newRow("delete east limit") << cmd::diseqcmot(4, unused, true) << "DISEQCMOT 04";
    QTest::newRow("delete west limit") << cmd::diseqcmot(5, unused, true) << "DISEQCMOT 05";
    // For storing and recalling, the position follows the button number directly, "0612". The two
    // drive commands below separate the position with a blank.
    QTest::newRow("store position 12") << cmd::diseqcmot(6, QStringLiteral("12"), true) << "DISEQCMOT 0612";
    QTest::newRow("store position 01") << cmd::diseqcmot(6, QStringLiteral("01"), false) << "DISEQCMOT 0601";
    QTest::newRow("recall position 99") << cmd::diseqcmot(7, QStringLiteral("99"), true) << "DISEQCMOT 0799";
    // Buttons 8 and 9 are the ones that use the last argument: true adds "01" for the S box and
    // false adds "00" for the T box, after the position.
    QTest::newRow("east to, S box") << cmd::diseqcmot(8, QStringLiteral("05"), true) << "DISEQCMOT 08 05 01";
    QTest::newRow("east to, T box") << cmd::diseqcmot(8, QStringLiteral("07"), false) << "DISEQCMOT 08 07 00";
    QTest::newRow("west to, S box") << cmd::diseqcmot(9, QStringLiteral("01"), true) << "DISEQCMOT 09 01 01";
    QTest::newRow("west to, T box") << cmd::diseqcmot(9, QStringLiteral("12"), false) << "DISEQCMOT 09 12 00";
    QTest::newRow("recalculate") << cmd::diseqcmot(10, unused, true) << "DISEQCMOT 10";
    QTest::newRow("reset motor") << cmd::diseqcmot(11, unused, false) << "DISEQCMOT 11";
    // programs and the logger table
    QTest::newRow("program 7") << cmd::program(7) << "PROGRAM 07";
    QTest::newRow("program 99") << cmd::program(99) << "PROGRAM 99";
    QTest::newRow("store") << cmd::store() << "STORE";
    QTest::newRow("delete all") << cmd::delete_all_programs() << "DELETE 00 99";
    QTest::newRow("logger table query") << cmd::dataprogram_query() << "DATAPROGRAM?";
    QTest::newRow("logger table clear") << cmd::dataprogram_clear() << "DATAPROGRAM *";
    QTest::newRow("logger entry") << cmd::dataprogram(1, 1, 1) << "DATAPROGRAM 01 01 01";
    QTest::newRow("logger entry 12 34") << cmd::dataprogram(12, 34, 1) << "DATAPROGRAM 12 34 01";
    // Takes its two fields as text, the form in which read_logger_table delivers them, and adds
    // the state 00. An entry read from the table can thus be switched off without converting it
    // first.
    QTest::newRow("logger disable") << cmd::dataprogram_disable(QStringLiteral("03"), QStringLiteral("12"))
                                    << "DATAPROGRAM 03 12 00";
    // logger download
    QTest::newRow("device") << cmd::device_0() << "DEVICE 0";
    QTest::newRow("whole log") << cmd::dataout() << "DATAOUT";
    QTest::newRow("last entry") << cmd::datalastout() << "DATALASTOUT";
    QTest::newRow("log now") << cmd::datain() << "DATAIN";
    QTest::newRow("delete log") << cmd::datadelall() << "DATADELALL";
    QTest::newRow("delete last") << cmd::datadellast() << "DATADELLAST";
    // satellite locator
    QTest::newRow("names") << cmd::aslname_query() << "ASLNAME?";
    QTest::newRow("table") << cmd::mastercopy_query() << "MASTERCOPY 6?";
    // Deleting writes the slot without padding, while learning writes it with two digits
    // ("ASLLEARN 03"). A shared helper for the slot number would change one of the two.
    QTest::newRow("delete slot 3") << cmd::asldel(3) << "ASLDEL 3";
    QTest::newRow("delete slot 12") << cmd::asldel(12) << "ASLDEL 12";
    QTest::newRow("learn slot 3") << cmd::asllearn(3) << "ASLLEARN 03";
    QTest::newRow("learn slot 19") << cmd::asllearn(19) << "ASLLEARN 19";
    QTest::newRow("name after learn, untrimmed")
        << cmd::aslname_learned(3, QStringLiteral(" ASTRA ")) << "ASLNAME 03  ASTRA ";
    QTest::newRow("name after save, slot 12")
        << cmd::aslname_saved(12, QStringLiteral("HOTBIRD")) << "ASLNAME 12 HOTBIRD";
    // After a save the slot is written as a plain number, "3". After a learn it is "03", and there
    // the name also keeps the blanks around it, which explains the two blanks in the row above.
    QTest::newRow("name after save, slot 3")
        << cmd::aslname_saved(3, QStringLiteral("HOTBIRD")) << "ASLNAME 3 HOTBIRD";
    // configuration
    QTest::newRow("logo") << cmd::logo(QStringLiteral("ACME TV")) << "LOGO ACME TV";
    QTest::newRow("logo query") << cmd::logo_query() << "LOGO?";
    QTest::newRow("time") << cmd::time_query() << "TIME?";
    QTest::newRow("date") << cmd::date_query() << "DATE?";
}

// Nothing is sent here. That these texts are also accepted and arrive unchanged is the business of
// simulatorTakesEveryForm.
void tst_instrument::commandTexts()
{
    QFETCH(QString, built);
    QFETCH(QString, text);
    QCOMPARE(built, text);
}

void tst_instrument::simulatorTakesEveryForm()
{
    // The simulator parses commands with code of its own: a form it refuses would be sent again
    // and then drop the link. Every form goes out once and the link stays up.
    Line line;
    // Stops before the first command if the simulator did not start, and prints its reason;
    // otherwise each exchange would fail and hide the cause.
    QVERIFY2(line.started, qPrintable(line.sim.errorText()));
    // One line carries the whole list, so what a command leaves behind is there for the next.
    // Oscillator 2 is set to 9750 before it is selected, and 11778 then lies in its band of 10670
    // to 11900; the logger is told to take a reading before the log is read out and deleted. Keep
    // such pairs in order when adding forms.
    const QStringList commands = {cmd::atten_query(),
                                  cmd::ver_query(),
                                  cmd::measure(),
                                  cmd::atten(6),
                                  cmd::atten_00(),
                                  cmd::levanl_query(),
                                  cmd::levcna_query(),
                                  cmd::levcnd_query(),
                                  cmd::levdcp_query(),
                                  cmd::marker(true),
                                  cmd::marker(false),
                                  cmd::berqpsk(),
                                  cmd::berqpsk_query(),
                                  cmd::freq_text(QStringLiteral("1000")),
                                  cmd::freq_query(),
                                  cmd::freq_first_if(950),
                                  cmd::locosc_off(),
                                  cmd::locosc_select(0),
                                  cmd::locosc_set(2, 9750),
                                  cmd::locosc_select(2),
                                  cmd::freq_with_oscillator(11778),
                                  cmd::locosc01_set(10600),
                                  cmd::locosc01(),
                                  cmd::locosc_1a_set(10600),
                                  cmd::locosc_1a(),
                                  cmd::lnvolt(18),
                                  cmd::lnb(true),
                                  cmd::lnb(false),
                                  cmd::tone22k(1),
                                  cmd::tone22k(0),
                                  cmd::symbrateqpsk_text(QStringLiteral("01500")),
                                  cmd::symbrateqpsk(27500),
                                  cmd::symbrateqpsk_query(),
                                  cmd::chbw_text(QStringLiteral("08")),
                                  cmd::chbw(36),
                                  cmd::unit(2),
                                  cmd::unit(0),
                                  cmd::unit_query(),
                                  diseqc_command(73),
                                  cmd::diseqcmot(0, {}, true),
                                  cmd::diseqcmot(6, QStringLiteral("12"), true),
                                  cmd::diseqcmot(7, QStringLiteral("12"), true),
                                  cmd::diseqcmot(8, QStringLiteral("05"), true),
                                  cmd::diseqcmot(9, QStringLiteral("05"), false),
                                  cmd::diseqcmot(11, {}, true),
                                  cmd::program(7),
                                  cmd::store(),
                                  cmd::dataprogram_clear(),
                                  cmd::dataprogram(1, 7, 1),
                                  cmd::dataprogram_query(),
                                  cmd::dataprogram_disable(QStringLiteral("01"), QStringLiteral("07")),
                                  cmd::delete_all_programs(),
                                  cmd::device_0(),
                                  cmd::datain(),
                                  cmd::dataout(),
                                  cmd::datalastout(),
                                  cmd::datadellast(),
                                  cmd::datadelall(),
                                  cmd::aslname_query(),
                                  cmd::mastercopy_query(),
                                  cmd::asllearn(3),
                                  cmd::aslname_learned(3, QStringLiteral("NEW SAT")),
                                  cmd::aslname_saved(12, QStringLiteral("OTHER")),
                                  cmd::asldel(3),
                                  cmd::logo(QStringLiteral("ACME TV")),
                                  cmd::logo_query(),
                                  cmd::time_query(),
                                  cmd::date_query()};
    for (const QString &command : commands) {
        line.ask(command);
        // Both conditions are needed: the link may still be up although the last exchange did not
        // finish. The command is printed because a loop has no row name to show which one failed.
        QVERIFY2(line.link.port_connected && line.link.last_exchange_done(), qPrintable(command));
    }
    // The log must equal the list in text, number and order. This catches what the check in the
    // loop cannot: a command that was accepted only when sent again would stand in the log twice.
    QCOMPARE(line.sim.logLines(), commands);
}

// ---- readers

void tst_instrument::loggerTable_data()
{
    // An answer is cut into lines at CR and each line is read by fixed columns: two characters for
    // the position, a blank, two for the program, a blank, then the state. Only entries whose
    // state reads as 1 are returned.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<bool>("restIgnored");
    QTest::newRow("one active, one not") << "03 12 01\r04 15 00" << QStringList{"03/12"} << false;
    // The LF left at the start of the second line must not shift the columns; if it did, "05/20"
    // would not be found.
    QTest::newRow("CR LF line ends") << "03 12 01\r\n05 20 01\r\n" << QStringList{"03/12", "05/20"} << false;
    // LF does not end a line. The whole answer is one entry with the state 00, and the active
    // entry after the LF is not seen.
    QTest::newRow("LF alone joins the lines") << "03 12 00\n05 20 01" << QStringList{} << false;
    QTest::newRow("empty") << "" << QStringList{} << false;
    QTest::newRow("short line") << "03 12" << QStringList{} << false;
    QTest::newRow("state of one character") << "07 08 1" << QStringList{"07/08"} << false;
    QTest::newRow("state not a number") << "07 08 xx" << QStringList{} << false;
    // The columns decide, not the blanks: characters 1 and 2 are "7 ", 4 and 5 are "8 ", and the
    // state starts at the seventh. A reader that split at blanks would return "7/8".
    QTest::newRow("fields as they stand") << "7  8  01" << QStringList{"7 /8 "} << false;
    QTest::newRow("empty lines between") << "\r\r01 02 01\r" << QStringList{"01/02"} << false;
    QTest::newRow("refused query") << "0" << QStringList{} << false;

    // The table has 42 positions: entries past the 42nd are not read. Empty lines are no entries.
    QString full;
    QStringList all;
    // Builds positions 00 to 41, each followed by an empty line. If empty lines counted as
    // entries, the limit would be reached after 21 real ones and the comparison would fail.
    for (int i = 0; i < 42; ++i) {
        const QString position = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        full += position + QStringLiteral(" 10 01\r\r");
        all << position + QStringLiteral("/10");
    }
    QTest::newRow("42 entries, empty lines among them") << full + "\r\r" << all << false;
    // The surplus entry is reported even though it is inactive. rest_ignored means that something
    // was left unread, not that an active program was lost.
    QTest::newRow("a 43rd entry, inactive") << full + "42 11 00" << all << true;
    QTest::newRow("a 43rd entry, active") << full + "42 11 01\r" << all << true;
    // 41 inactive entries and the active "41 10 01" make 42, so the limit counts entries read and
    // not entries returned. The last one is the 43rd: it is active but only sets rest_ignored.
    QTest::newRow("inactive entries count")
        << QString("00 10 00\r").repeated(41) + "41 10 01\r42 10 01" << QStringList{"41/10"} << true;
}

void tst_instrument::loggerTable()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, active);
    QFETCH(bool, restIgnored);
    // The answer is read once and both results are checked, so the list of entries and the mark
    // for the rest belong to the same pass.
    const LoggerTable table = read_logger_table(answer);
    QCOMPARE(entryTexts(table.active), active);
    QCOMPARE(table.rest_ignored, restIgnored);
}

// satellite_names takes one name per CR-ended line, from after the first TAB, and stops at the
// twentieth. Blanks in front go before the cut to ten characters and blanks at the end go after
// it: "  HOTBIRD13EAST" gives "HOTBIRD13E", and "ASTRA 19E EAST" is cut to "ASTRA 19E " and then
// trimmed.
void tst_instrument::satelliteNames_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("names");
    QString twenty;
    QStringList twentyNames;
    // Twenty lines as the instrument numbers its slots. The nineteenth has a name of two
    // characters, so a reader that counted on equal line lengths would go wrong on the twentieth,
    // and the last line has no CR after it.
    for (int slot = 0; slot < 20; ++slot) {
        twenty += QStringLiteral("%1\t%2%3")
                      .arg(slot, 2, 10, QLatin1Char('0'))
                      .arg(slot == 18 ? QStringLiteral("AB") : QStringLiteral("**********"))
                      .arg(slot < 19 ? QStringLiteral("\r") : QString());
    }
    QTest::newRow("20 lines, a short 19th name")
        << twenty << QStringList{"**********", "**********", "**********", "**********", "**********",
                                 "**********", "**********", "**********", "**********", "**********",
                                 "**********", "**********", "**********", "**********", "**********",
                                 "**********", "**********", "**********", "AB",         "**********"};
    QTest::newRow("blanks trimmed") << "00\t  ASTRA 19E  \r01\tHOTBIRD13E"
                                    << QStringList{"ASTRA 19E", "HOTBIRD13E"};
    QTest::newRow("empty") << "" << QStringList{};
    // A line without TAB still takes its place in the list. If it were dropped, the names after it
    // would move up and belong to the wrong slots.
    QTest::newRow("a line without TAB taken whole")
        << "00\tASTRA\r  THOR  \r02\tX" << QStringList{"ASTRA", "THOR", "X"};
    QTest::newRow("only the first TAB") << "00\tA\tB" << QStringList{"A\tB"};
    // The LF after the last CR leaves a remainder with no name in it. It must not become a third,
    // empty entry.
    QTest::newRow("CR LF line ends") << "00\tASTRA\r\n01\tTHOR\r\n" << QStringList{"ASTRA", "THOR"};
    // More than 20 lines: the 20th name is the rest of the answer.
    QString longer;
    // Both %1 are filled by a single arg(), so slot 3 becomes "3", TAB, "S3" and CR. These
    // nineteen lines come before the one whose name takes in the rest.
    for (int slot = 0; slot < 19; ++slot)
        longer += QStringLiteral("%1\tS%1\r").arg(slot);
    longer += QStringLiteral("19\tLAST\rEXTRA\r");
    QStringList longerNames;
    for (int slot = 0; slot < 19; ++slot)
        longerNames << QStringLiteral("S%1").arg(slot);
    // Four letters, the CR and five letters are exactly ten characters, so the cut to ten leaves
    // the text whole, and the CR at its end is gone.
    longerNames << QStringLiteral("LAST\rEXTRA");
    QTest::newRow("the 20th runs to the end") << longer << longerNames;
    // No slot's name is longer than the instrument keeps, however long the line or the answer.
    QTest::newRow("names cut to ten, then trimmed")
        << "00\t  HOTBIRD13EAST\r01\tASTRA 19E EAST\r02\t" + QString(100000, u'X')
        << QStringList{"HOTBIRD13E", "ASTRA 19E", "XXXXXXXXXX"};
    // The answer goes on for thousands of lines after the twentieth name, yet that name is still
    // ten characters. The first nineteen are taken from the shorter case because they must not
    // change with the length.
    QTest::newRow("the 20th of a 100,000-line answer")
        << longer.repeated(5000) << longerNames.mid(0, 19) + QStringList{"LAST\rEXTRA"};
}

void tst_instrument::satelliteNames()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, names);
    QCOMPARE(satellite_names(answer), names);
}

// satellite_block returns the lines between a slot's header and its end record, the end record
// included and the CR after it left out. It reports nothing when the header is missing, or when
// the next header or the end of the answer comes before an end record.
void tst_instrument::satelliteBlock_data()
{
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("block");
    const QString shortBlock = QStringLiteral("S10D00302A2A2A2A2A2A2A2A2A2A1E\rS9030000FC");
    // Two slots whose blocks differ in length, with no CR after the last line. Fixed offsets would
    // work for the first slot only.
    const QString master = kHeader0 + "\r" + kEmptyBlock + "\r" + kHeader1 + "\r" + shortBlock;
    QTest::newRow("first slot") << master << kHeader0 << true << kEmptyBlock;
    QTest::newRow("second slot, shorter than the first") << master << kHeader1 << true << shortBlock;
    // The header is well formed but not in the table. The result has to be empty rather than a
    // neighbouring slot's block.
    QTest::newRow("a slot that is not there") << master << kHeader19 << false << QString();
    QTest::newRow("empty answer") << QString() << kHeader0 << false << QString();
    QTest::newRow("header without end record")
        << kHeader0 + "\rS10D00302A2A2A2A2A2A2A2A2A2A1E" << kHeader0 << false << QString();
    QTest::newRow("never the next slot's end record")
        << kHeader0 + "\rS10D00302A2A2A2A2A2A2A2A2A2A1E\r" + kHeader1 + "\r" + shortBlock << kHeader0 << false
        << QString();
    // The end record here stands before the header and does not count, because the search goes
    // forward from the header line only.
    QTest::newRow("header as the last line")
        << kEmptyBlock + "\r" + kHeader1 << kHeader1 << false << QString();
    // The header's text is there, but behind another character. A plain text search would accept
    // it and return the block that follows.
    QTest::newRow("header only as a whole line")
        << "X" + kHeader1 + "\r" + shortBlock << kHeader1 << false << QString();
    // The LF after the header belongs to the line end and is not part of the block, while the line
    // ends between the records come back unchanged. The one after the end record is left out.
    QTest::newRow("CR LF line ends kept inside")
        << kHeader1 + "\r\nS10D00302A2A2A2A2A2A2A2A2A2A1E\r\nS9030000FC\r\n"
        << kHeader1 << true << "S10D00302A2A2A2A2A2A2A2A2A2A1E\r\nS9030000FC";
    QTest::newRow("no header asked") << master << QString() << false << QString();
}

void tst_instrument::satelliteBlock()
{
    QFETCH(QString, master);
    QFETCH(QString, header);
    QFETCH(bool, found);
    QFETCH(QString, block);
    const std::optional<QString> got = satellite_block(master, header);
    QCOMPARE(got.has_value(), found);
    // Reading an empty optional is undefined behaviour. The comparison above ends the test when
    // the two disagree, so at this point found also means that got holds a block.
    if (found)
        QCOMPARE(*got, block);
}

// The third and sixth characters, where the separators stand, become blanks, and the rest is
// passed on with its length unchanged. Time and date thus share one function despite their
// different separators.
void tst_instrument::clockText_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("time") << "12:34:56"
                          << "12 34 56";
    QTest::newRow("date") << "18/12/24"
                          << "18 12 24";
    // There is no sixth character here. The second replacement must be skipped and must not
    // lengthen the text, and the two-character and empty rows check the same for the first.
    QTest::newRow("five characters") << "12:34"
                                     << "12 34";
    QTest::newRow("two characters") << "12"
                                    << "12";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("longer answer") << "12:34:56 PM"
                                   << "12 34 56 PM";
}

void tst_instrument::clockText()
{
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    QCOMPARE(clock_text(answer), shown);
}

// delete_cr finds the key in the reply and returns what stands between it and the next CR, or the
// end of the reply if no CR follows. The value is not trimmed.
void tst_instrument::delete_cr_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("expected");

    QTest::newRow("CHBER") << "CHBER :" << ber_reply << "2.0E-05";
    QTest::newRow("PvBER") << "PvBER :" << ber_reply << "1.0E-07";
    QTest::newRow("CFO keeps its blank") << "CFO   :" << ber_reply << " -0.3";
    // The last line of the reply has no CR, so a search for one finds nothing and the value must
    // run to the end.
    QTest::newRow("MER, no CR after it") << "MER   :" << ber_reply << "9.5";
    QTest::newRow("blanks are not trimmed") << "CHBER :"
                                            << "CHBER : 2.0E-05 \rX"
                                            << " 2.0E-05 ";
    // The search for the CR has to begin behind the key. From the start of the reply it would stop
    // at the second character, far in front of the value.
    QTest::newRow("CR before the key is ignored") << "MER   :"
                                                  << "x\ry\rMER   :12.0\r"
                                                  << "12.0";
    // A key with no value is a valid, empty result. Only a missing key is treated as a failure,
    // which is the subject of the next table.
    QTest::newRow("nothing after the key") << "MER   :"
                                           << "MER   :\r"
                                           << "";
}

void tst_instrument::delete_cr()
{
    QFETCH(QString, key);
    QFETCH(QString, reply);
    QFETCH(QString, expected);
    QCOMPARE(zt7::delete_cr(key, reply), expected);
}

// Without its key a reply has no value to return, and delete_cr throws PassFailure instead of
// giving an empty text. Callers can therefore tell a missing line from an empty one.
void tst_instrument::delete_cr_missing_key_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reply");

    QTest::newRow("key absent") << "MER   :"
                                << "CHBER :2.0E-05\rPvBER :1.0E-07\rCFO   :0.3";
    // The blanks in front of the colon belong to the key. "MER :" does not match "MER   :", so
    // keys have to be written with the reply's padding.
    QTest::newRow("one blank too few") << "MER :" << ber_reply;
    QTest::newRow("case differs") << "chber :" << ber_reply;
    QTest::newRow("empty reply (link lost)") << "CHBER :"
                                             << "";
}

void tst_instrument::delete_cr_missing_key()
{
    QFETCH(QString, key);
    QFETCH(QString, reply);
    // Passes only if PassFailure or a type derived from it is thrown. Returning normally fails the
    // row, and so does an exception of another kind.
    QVERIFY_THROWS_EXCEPTION(PassFailure, zt7::delete_cr(key, reply));
}

// delete_segno takes off a leading "<" or ">" and reads what is left as a number. The mark is lost
// in this way, so whether the reading was in range has to be asked of level_in_range. Text without
// a number gives 0.
void tst_instrument::delete_segno_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("below range") << "<20.0" << 20.0;
    QTest::newRow("above range") << ">130.0" << 130.0;
    QTest::newRow("plain with blank") << " 52.3" << 52.3;
    QTest::newRow("negative dBm") << "-45.5" << -45.5;
    // The mark and the sign stand side by side, and only the mark may go; losing both would turn
    // -89 into 89.
    QTest::newRow("marked negative") << "<-89.0" << -89.0;
    QTest::newRow("no number") << "abc" << 0.0;
}

void tst_instrument::delete_segno()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(zt7::delete_segno(text), expected);
}

// Each row sends one answer through four readers. level_reading drops the first character and
// trims the rest; level_in_range is false for a "<" or ">" mark and for an answer without a value;
// analog_noise_reading trims the whole answer; the alarm reads the number from the shown text.
void tst_instrument::level_readings_data()
{
    QTest::addColumn<QString>("reply");     // the answer to "LEVANL?" or "LEVDCP?"
    QTest::addColumn<QString>("shown");     // level_reading
    QTest::addColumn<bool>("inRange");      // level_in_range
    QTest::addColumn<QString>("noise");     // analog_noise_reading
    QTest::addColumn<double>("alarmValue"); // what the level alarm reads of the shown text

    QTest::newRow("plain level") << "  62.0"
                                 << "62.0" << true << "62.0" << 62.0;
    QTest::newRow("negative dBm") << "  -45.5"
                                  << "-45.5" << true << "-45.5" << -45.5;
    // The blank in front is the character that gets dropped, so the mark stays visible to the
    // user. The alarm still gets 130 from it.
    QTest::newRow("above the range") << " >130.0"
                                     << ">130.0" << false << ">130.0" << 130.0;
    QTest::newRow("below the range, dBm") << " <-89.0"
                                          << "<-89.0" << false << "<-89.0" << -89.0;
    // The first character is the instrument's, whatever it holds: the label never shows it,
    // while the noise label shows the whole answer.
    QTest::newRow("odd leading character") << "X 52.3"
                                           << "52.3" << true << "X 52.3" << 52.3;
    QTest::newRow("trailing blanks") << "  52.3  "
                                     << "52.3" << true << "52.3" << 52.3;
    // Here the mark itself is the first character and disappears from the shown text. The answer
    // is out of range all the same, so level_in_range must look at the answer and not at what is
    // shown.
    QTest::newRow("mark without leading blank") << ">130.0"
                                                << "130.0" << false << ">130.0" << 130.0;
    QTest::newRow("leading blank only") << " "
                                        << "" << false << "" << 0.0;
    // No answer gives empty texts and is not in range, but the alarm value is 0. Only
    // level_in_range separates this from a real level of 0.
    QTest::newRow("empty (no answer)") << ""
                                       << "" << false << "" << 0.0;
}

void tst_instrument::level_readings()
{
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    QFETCH(bool, inRange);
    QFETCH(QString, noise);
    QFETCH(double, alarmValue);
    QCOMPARE(level_reading(reply), shown);
    QCOMPARE(level_in_range(reply), inRange);
    QCOMPARE(analog_noise_reading(reply), noise);
    // Chains the two functions in the order the alarm uses them, since the dropped first character
    // could change the number: read whole, "X 52.3" does not begin with one.
    QCOMPARE(zt7::delete_segno(level_reading(reply)), alarmValue);
}

// The rows fit a top of 60 dBuV plus 10 for each attenuator step. At step 3 the top is 90: a level
// of 90.0 keeps the step and 90.1 asks for 4. The level must be in dBuV for these limits to hold.
void tst_instrument::attenuator_for_level_data()
{
    QTest::addColumn<QString>("atten"); // the answer to "ATTEN?"
    QTest::addColumn<QString>("reply"); // the answer to "LEVANL?", in dBuV
    QTest::addColumn<double>("step");   // -1: none, the attenuator stays

    QTest::newRow("level below the step's top") << "3"
                                                << "  62.0" << 3.0;
    QTest::newRow("level at the step's top: no change") << "3"
                                                        << "  90.0" << 3.0;
    QTest::newRow("level past the step's top: one more") << "3"
                                                         << "  90.1" << 4.0;
    QTest::newRow("step 0, level past 60") << "0"
                                           << "  60.5" << 1.0;
    // An unreadable step counts as 0, whose top is 60. The level of 70 is above it, so the result
    // is 1.
    QTest::newRow("no step read counts as 0") << ""
                                              << "  70.0" << 1.0;
    QTest::newRow("step with blanks") << " 6 "
                                      << "  100.0" << 6.0;
    // A marked level is only a limit and not a measured value, so no step is derived from it and
    // the attenuator is left as it is.
    QTest::newRow("above the range: stays") << "6"
                                            << " >130.0" << -1.0;
    QTest::newRow("below the range: stays") << "0"
                                            << " <20.0" << -1.0;
    QTest::newRow("no answer: stays") << "3"
                                      << "" << -1.0;
}

void tst_instrument::attenuator_for_level()
{
    QFETCH(QString, atten);
    QFETCH(QString, reply);
    QFETCH(double, step);
    const std::optional<double> got = zt7::attenuator_for_level(atten, reply);
    // Steps are not negative, so -1 in the table can stand for no result. An expected 0 still
    // means that a step was returned.
    QCOMPARE(got.has_value(), step >= 0);
    if (got)
        QCOMPARE(*got, step);
}

// The two answers are cut differently. The analog one loses its first three characters and keeps
// other blanks; the digital one is shown trimmed and complete, while its value is read from the
// second character onwards.
void tst_instrument::cn_readings_data()
{
    QTest::addColumn<QString>("command"); // "LEVCNA?" or "LEVCND?"
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");

    QTest::newRow("analog C/N") << "LEVCNA?"
                                << "   11.5"
                                << "11.5" << 11.5;
    QTest::newRow("analog C/N keeps its blanks") << "LEVCNA?"
                                                 << "    9.0 "
                                                 << " 9.0 " << 9.0;
    // Digits in the first three places show that they are dropped by position: "12345.6" leaves
    // "45.6". Trimming alone would keep them.
    QTest::newRow("analog C/N: three characters dropped") << "LEVCNA?"
                                                          << "12345.6"
                                                          << "45.6" << 45.6;
    QTest::newRow("analog C/N: no answer") << "LEVCNA?"
                                           << ""
                                           << "" << 0.0;
    QTest::newRow("digital C/N") << "LEVCND?"
                                 << " 11.5"
                                 << "11.5" << 11.5;
    QTest::newRow("digital C/N trimmed") << "LEVCND?"
                                         << "  9.0  "
                                         << "9.0" << 9.0;
    // Text and number differ on purpose: the leading 7 is shown, but the value comes from " 9.0".
    // Reading the number from the shown text would give 7.
    QTest::newRow("digital C/N: leading character not read") << "LEVCND?"
                                                             << "7 9.0"
                                                             << "7 9.0" << 9.0;
    QTest::newRow("digital C/N: no answer") << "LEVCND?"
                                            << ""
                                            << "" << 0.0;
}

void tst_instrument::cn_readings()
{
    QFETCH(QString, command);
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    QFETCH(double, value);
    // The two commands have separate pairs of readers. Text and value are checked on the same
    // reply, so a change to one cut that is not made in the other is noticed.
    if (command == QLatin1String("LEVCNA?")) {
        QCOMPARE(analog_cn_reading(reply), shown);
        QCOMPARE(analog_cn_value(reply), value);
    } else {
        QCOMPARE(digital_cn_reading(reply), shown);
        QCOMPARE(digital_cn_value(reply), value);
    }
}

// Checks the readers against answers that come over the line from the simulator instead of from
// strings in the tables. The steps share one simulator, so what an earlier step stored is still
// there later on.
void tst_instrument::readersOnTheSimulatorsAnswers()
{
    Line line;
    QVERIFY2(line.started, qPrintable(line.sim.errorText()));

    // The logger table, filled with the commands the plan transfer sends.
    line.ask(cmd::dataprogram_clear());
    line.ask(cmd::dataprogram(3, 12, 1));
    // Sent with state 0, this entry has to be missing from the result below. It shows that the
    // reader goes by the state and not merely by the presence of a line.
    line.ask(cmd::dataprogram(4, 15, 0));
    line.ask(cmd::dataprogram(1, 1, 1));
    // The entry for position 1 was sent last but comes first, because the table is answered in
    // order of position. The extra parentheses around the list are for the preprocessor, which
    // would otherwise take the comma inside the braces as a further macro argument.
    QCOMPARE(entryTexts(read_logger_table(line.ask(cmd::dataprogram_query())).active),
             (QStringList{"01/01", "03/12"}));
    // Every one of the instrument's positions in use: all of them are read.
    QStringList all;
    // Overwrites the positions used above and fills the others. The program is 50 more than the
    // position, so the two numbers in an entry differ and a reader that swapped them would be
    // caught.
    for (int position = 0; position < logger_table_positions; ++position) {
        line.ask(cmd::dataprogram(position, 50 + position, 1));
        all << QStringLiteral("%1/%2").arg(position, 2, 10, QLatin1Char('0')).arg(50 + position);
    }
    const LoggerTable full = read_logger_table(line.ask(cmd::dataprogram_query()));
    QCOMPARE(entryTexts(full.active), all);
    // A table that is exactly full leaves nothing unread. Together with the rows for a 43rd entry
    // this fixes the limit from both sides.
    QVERIFY(!full.rest_ignored);

    // The satellite names: the preloaded satellites, empty slots, and the last two named.
    QStringList names = {"ASTRA 19E",  "HOTBIRD13E", "ASTRA 28E", "EUTELSAT5W",
                         "HISPASAT30", "TURKSAT42E", "THOR 1W",   "ASTRA 23E"};
    // Eight preloaded names are filled up to 18 with the mark of an empty slot; the two added
    // afterwards make 20, so they stand in slots 18 and 19.
    while (names.size() < 18)
        names << QStringLiteral("**********");
    names << QStringLiteral("AMOS 4W") << QStringLiteral("EUTELSAT7A");
    QCOMPARE(satellite_names(line.ask(cmd::aslname_query())), names);

    // Each slot's block from the table: an empty slot holds the empty block; a named one ends
    // with its name line (HOTBIRD13E in hex) and the end record.
    const QString master = line.ask(cmd::mastercopy_query());
    // Slot 10 is one of the empty slots in the list above. The expected block is wrapped in an
    // optional so that a slot that was not found fails the comparison instead of being read.
    QCOMPARE(satellite_block(master, QStringLiteral("S00A000041534C2030313064")), // ASL 010
             std::optional<QString>(kEmptyBlock));
    const std::optional<QString> hotbird = satellite_block(master, kHeader1);
    QVERIFY(hotbird.has_value());
    // Seven CRs separate eight lines, because the CR after the last line is not returned. The
    // empty block has only five lines.
    QCOMPARE(hotbird->count(u'\r'), 7); // kept in 8-byte lines
    QVERIFY(hotbird->endsWith(QLatin1String("\rS10D0030484F54424952443133450D\rS9030000FC")));
    // Two named slots must not give the same block, which would happen if the header were ignored
    // and the first block returned each time.
    QVERIFY(satellite_block(master, kHeader0) != hotbird);

    // A deleted slot reads back empty.
    line.ask(cmd::asldel(1));
    // value(1) returns an empty text if the list is too short, where an index would stop the
    // program. The comparison then fails in the ordinary way.
    QCOMPARE(satellite_names(line.ask(cmd::aslname_query())).value(1), QStringLiteral("**********"));
    // The table is asked for again because master still holds the answer from before the deletion.
    QCOMPARE(satellite_block(line.ask(cmd::mastercopy_query()), kHeader1),
             std::optional<QString>(kEmptyBlock));

    // A level, the C/N answers and the attenuator they decide, as the simulator answers them on
    // a carrier of the first IF with the LNB supplied.
    line.ask(cmd::lnvolt(13));
    line.ask(cmd::lnb(true));
    // 1450.0 lies inside the first IF of 920 to 2150 and is written in the form for that band, so
    // no oscillator has to be set for it.
    line.ask(cmd::freq_text(QStringLiteral("1450.0")));
    // The answer is kept so that the following checks, and the attenuator decision, all work on
    // one and the same measurement.
    const QString level = line.ask(cmd::levanl_query());
    QVERIFY2(level_in_range(level), qPrintable(level));
    QVERIFY(zt7::delete_segno(level_reading(level)) > 20);
    // Only the presence of a step is checked. Which step it is depends on the level the simulator
    // gives, and the limits themselves are covered by the table for attenuator_for_level.
    QVERIFY(zt7::attenuator_for_level(line.ask(cmd::atten_query()), level).has_value());
    QVERIFY(analog_cn_value(line.ask(cmd::levcna_query())) > 0);
    QVERIFY(digital_cn_value(line.ask(cmd::levcnd_query())) > 0);
    line.ask(cmd::freq_text(QStringLiteral("1950.0"))); // overloaded input: out of range
    const QString overload = line.ask(cmd::levanl_query());
    QVERIFY2(!level_in_range(overload), qPrintable(overload));
    // The mark is still in the shown text, which means that the simulator puts a character in
    // front of it as level_reading expects. Without that character the ">" would be cut off.
    QVERIFY(level_reading(overload).startsWith(QLatin1Char('>')));
    // The step is given as fixed text, so the missing result can only come from the marked level
    // and not from the step in use.
    QVERIFY(!zt7::attenuator_for_level(QStringLiteral("6"), overload));

    // The clock: the separators become blanks.
    const QRegularExpression clock(QStringLiteral("^\\d\\d \\d\\d \\d\\d$"));
    QVERIFY(clock.match(clock_text(line.ask(cmd::time_query()))).hasMatch());
    QVERIFY(clock.match(clock_text(line.ask(cmd::date_query()))).hasMatch());
    // ask() does not report a lost link by itself, so this last check confirms that the exchanges
    // above left the connection up.
    QVERIFY(line.link.port_connected);
}

// Runs the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in a source file and not in a header, which is why the generated moc code has to be
// included here, after the class.
QTEST_GUILESS_MAIN(tst_instrument)
#include "tst_instrument.moc"
