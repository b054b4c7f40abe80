// The Plan Setup window's field rules as tables: program number, logger positions, the plan
// name of a new plan, the strict number reading and the ten store-time limit rules in the three
// units; and the commands a plan transfer sends for one program. The tuning ranges of a
// program's fields (frequency by oscillator, symbol rate, bandwidth, oscillator value) are the
// instrument layer's and are tested with it, in tst_instrument.

#include "plans/plan_transfer.h"
#include "plans/program_rules.h"

#include <QTest>

using namespace zt7;

// QFETCH and addColumn carry values through QVariant, so both types must be declared as metatypes
// before a table can have a column of them. A new struct used as a column needs the same line.
Q_DECLARE_METATYPE(LimitTexts)
Q_DECLARE_METATYPE(ProgramRecord)

class TstProgramRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: it runs the one ending in _data first and then calls the
    // test once per row. A renamed test whose table keeps its old name would find no rows to
    // fetch.
    void programNumber_data();
    void programNumber();
    void nextLoggerPosition_data();
    void nextLoggerPosition();
    void storedLoggerPosition_data();
    void storedLoggerPosition();
    void newPlanName_data();
    void newPlanName();
    void decimalNumber_data();
    void decimalNumber();
    void limitRules_data();
    void limitRules();
    void programCommands_data();
    void programCommands();
};

// The text is read as a number, rounded, held to 0..99 and written with three digits. Text that is
// no number counts as 0, so the field always ends up with a usable program number.
void TstProgramRules::programNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("over 99") << "150"
                             << "099";
    QTest::newRow("negative") << "-3"
                              << "000";
    QTest::newRow("one digit") << "7"
                               << "007";
    // 12.6 goes to 13, not 12, so the value is rounded and not cut at the point.
    QTest::newRow("rounded") << "12.6"
                             << "013";
    QTest::newRow("empty") << ""
                           << "000";
    QTest::newRow("letters") << "ab"
                             << "000";
    QTest::newRow("99") << "99"
                        << "099";
}

void TstProgramRules::programNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(check_prog_num(typed), shown);
}

// The next position is the highest one in use plus one, written with two digits. Gaps are not
// filled: with 01, 02 and 07 the answer is 08, not 03.
void TstProgramRules::nextLoggerPosition_data()
{
    QTest::addColumn<QStringList>("positions");
    QTest::addColumn<QString>("next");
    QTest::newRow("none") << QStringList{} << "01";
    QTest::newRow("empty positions") << QStringList{"", ""} << "01";
    QTest::newRow("01 02 07") << QStringList{"01", "02", "07"} << "08";
    // The highest is found by value, wherever it stands in the list. Compared as text, or taken
    // from the last entry, "3" would win and give 04.
    QTest::newRow("unordered") << QStringList{"12", "", "3"} << "13";
    QTest::newRow("40") << QStringList{"40"} << "41";
    // 41 + 1 = 42 lies past the last position, so the result is empty, although lower positions
    // are free.
    QTest::newRow("41 is the last") << QStringList{"05", "41"} << "";
}

void TstProgramRules::nextLoggerPosition()
{
    QFETCH(QStringList, positions);
    QFETCH(QString, next);
    QCOMPARE(next_logger_position(positions), next);
}

// What the box shows is trimmed and padded to two digits, so that a position chosen as "8" and one
// read back as "08" end up as the same text.
void TstProgramRules::storedLoggerPosition_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("stored");
    QTest::newRow("chosen 8") << "8"
                              << "08";
    // Position 0 becomes "00" and stays distinct from the empty text below, which means no
    // position and must not be padded into one.
    QTest::newRow("chosen 0") << "0"
                              << "00";
    QTest::newRow("chosen 12") << "12"
                               << "12";
    QTest::newRow("two digits") << "05"
                                << "05";
    QTest::newRow("blanks") << " 8 "
                            << "08";
    QTest::newRow("empty") << ""
                           << "";
}

void TstProgramRules::storedLoggerPosition()
{
    QFETCH(QString, box);
    QFETCH(QString, stored);
    QCOMPARE(stored_logger_position(box), stored);
}

// The order of the steps matters: the answer is cut to ten characters first, then trimmed and put
// in capitals. "ab cdefghijkl" has 13 characters; its first ten are "ab cdefghi".
void TstProgramRules::newPlanName_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name"); // empty: counts as Cancel
    QTest::newRow("cut, trimmed, capitals") << "ab cdefghijkl"
                                            << "AB CDEFGHI";
    // The three leading blanks use up three of the ten places, so seven letters are left. Trimming
    // before the cut would give ABCDEFGHIJ.
    QTest::newRow("leading blanks count") << "   abcdefghijk"
                                          << "ABCDEFG";
    QTest::newRow("blanks only") << "    "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("short") << "sat"
                           << "SAT";
}

void TstProgramRules::newPlanName()
{
    QFETCH(QString, answer);
    QFETCH(QString, name);
    // An empty optional and an optional holding an empty name would both pass the first
    // comparison, because value_or turns the missing name into an empty string. The second
    // comparison tells them apart: no name must mean no value.
    const std::optional<QString> got = new_plan_name(answer);
    QCOMPARE(got.value_or(QString()), name);
    QCOMPARE(got.has_value(), !name.isEmpty());
}

// The whole text has to be one number, with blanks allowed at its ends. A reader that stops at the
// first odd character would take "20 dB" as 20 and "2O" as 2, and both must be refused here.
void TstProgramRules::decimalNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::newRow("whole") << "20" << true;
    QTest::newRow("negative decimal") << "-40.5" << true;
    QTest::newRow("exponent") << "1E-8" << true;
    QTest::newRow("blanks around") << "  11 " << true;
    QTest::newRow("plus") << "+3" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("sign only") << "-" << false;
    QTest::newRow("letter O") << "2O" << false;
    QTest::newRow("unit after") << "20 dB" << false;
    // The decimal sign is the point, so a comma is refused and not taken as 1 or 15.
    QTest::newRow("comma") << "1,5" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("bare exponent") << "1E" << false;
    QTest::newRow("point only") << "." << false;
}

void TstProgramRules::decimalNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QCOMPARE(is_decimal_number(text), number);
}

// Each row gives the unit (0 dBuV, 1 dBmV, 2 dBm), the texts in the eight boxes, whether the store
// goes ahead and the texts it then writes. The texts stand in the order level, noise, CHBER, MER,
// minimum before maximum.
void TstProgramRules::limitRules_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<LimitTexts>("boxes");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<LimitTexts>("result");
    // These values already break three rules: 130 is over the level maximum of all three units,
    // and both zeros are below the lowest noise and MER minimum. So even the unchanged row shows
    // 120, 1 and 1 in the result.
    const LimitTexts start{"20", "130", "0", "99", "1E-8", "3E-2", "0", "30"};
    // The helper changes a copy of the start values and returns it, so a row names just the boxes
    // it is about and no change leaks into the next row.
    const auto with = [&](auto change) {
        LimitTexts l = start;
        change(l);
        return l;
    };
    QTest::newRow("dBuV start values")
        << 0 << start << true << LimitTexts{"20", "120", "1", "99", "1E-8", "3E-2", "1", "30"};
    // In dBmV the level is held to -40..60, so -50 becomes -40 and the 130 of the start values
    // becomes 60.
    QTest::newRow("dBmV -50 / 130") << 1 << with([](LimitTexts &l) { l.lev_min = "-50"; }) << true
                                    << LimitTexts{"-40", "60", "1", "99", "1E-8", "3E-2", "1", "30"};
    // A minimum above the range goes to one below the top, 60 - 1 = 59, which leaves room for a
    // maximum above it.
    QTest::newRow("dBmV minimum above range") << 1 << with([](LimitTexts &l) { l.lev_min = "75"; }) << true
                                              << LimitTexts{"59", "60", "1", "99", "1E-8", "3E-2", "1", "30"};
    // The minimum goes up from -100 to -89. The maximum of -95 is then too low and ends one above
    // it, at -88.
    QTest::newRow("dBm minimum below range") << 2 << with([](LimitTexts &l) {
        l.lev_min = "-100";
        l.lev_max = "-95";
    }) << true << LimitTexts{"-89", "-88", "1", "99", "1E-8", "3E-2", "1", "30"};
    QTest::newRow("dBm maximum above range") << 2 << with([](LimitTexts &l) {
        l.lev_min = "-50";
        l.lev_max = "30";
    }) << true << LimitTexts{"-50", "11", "1", "99", "1E-8", "3E-2", "1", "30"};
    // When the maximum is below the minimum, the minimum is kept and the maximum becomes minimum
    // plus one: 80 + 1 = 81.
    QTest::newRow("rule 3 raises the maximum") << 0 << with([](LimitTexts &l) {
        l.lev_min = "80";
        l.lev_max = "50";
    }) << true << LimitTexts{"80", "81", "1", "99", "1E-8", "3E-2", "1", "30"};
    // dBuV: a minimum that is no number reads 0 and rule 1 replaces it before rule 3.
    QTest::newRow("dBuV letters replaced by rule 1")
        << 0 << with([](LimitTexts &l) { l.lev_min = "ab"; }) << true
        << LimitTexts{"20", "120", "1", "99", "1E-8", "3E-2", "1", "30"};
    // dBmV and dBm: 0 lies inside the range, so rule 3 meets the text itself.
    QTest::newRow("dBmV letters refused")
        << 1 << with([](LimitTexts &l) { l.lev_min = "2O"; }) << false << LimitTexts{};
    QTest::newRow("dBm unit text refused")
        << 2 << with([](LimitTexts &l) { l.lev_min = "-50dB"; }) << false << LimitTexts{};
    QTest::newRow("dBmV empty refused")
        << 1 << with([](LimitTexts &l) { l.lev_min = ""; }) << false << LimitTexts{};
    QTest::newRow("noise 45 / 30 over 20") << 0 << with([](LimitTexts &l) { l.noise_min = "45"; }) << true
                                           << LimitTexts{"20", "120", "1", "99", "1E-8", "3E-2", "1", "30"};
    // 40 is the highest minimum that is kept: only a minimum above it becomes 1.
    QTest::newRow("noise 40 kept") << 0 << with([](LimitTexts &l) { l.noise_min = "40"; }) << true
                                   << LimitTexts{"20", "120", "40", "99", "1E-8", "3E-2", "1", "30"};
    // 30 is under the limit of 40 and stays; the maximum of 20 is then raised to 30 + 1 = 31.
    QTest::newRow("noise 30 over 20") << 0 << with([](LimitTexts &l) {
        l.noise_min = "30";
        l.noise_max = "20";
    }) << true << LimitTexts{"20", "120", "30", "31", "1E-8", "3E-2", "1", "30"};
    // The CHBER minimum is capped at 3E-2. It then equals its maximum, and this pair is left as it
    // is.
    QTest::newRow("CHBER 0.05") << 0 << with([](LimitTexts &l) { l.chber_min = "0.05"; }) << true
                                << LimitTexts{"20", "120", "1", "99", "3E-2", "3E-2", "1", "30"};
    // Zero is accepted and keeps its text, while the negative value in the next row falls back to
    // 1E-8.
    QTest::newRow("CHBER 0 stays") << 0 << with([](LimitTexts &l) { l.chber_min = "0"; }) << true
                                   << LimitTexts{"20", "120", "1", "99", "0", "3E-2", "1", "30"};
    QTest::newRow("CHBER negative") << 0 << with([](LimitTexts &l) { l.chber_min = "-1"; }) << true
                                    << LimitTexts{"20", "120", "1", "99", "1E-8", "3E-2", "1", "30"};
    // The minimum of 1E-8 is larger than 1E-9, so the maximum becomes minimum plus one here too:
    // 0.00000001 + 1 = 1.00000001.
    QTest::newRow("CHBER over its maximum")
        << 0 << with([](LimitTexts &l) { l.chber_max = "1E-9"; }) << true
        << LimitTexts{"20", "120", "1", "99", "1E-8", "1.00000001", "1", "30"};
    QTest::newRow("MER 50") << 0 << with([](LimitTexts &l) { l.mer_min = "50"; }) << true
                            << LimitTexts{"20", "120", "1", "99", "1E-8", "3E-2", "1", "30"};
    // 40 is the highest MER minimum that is kept. It lies over the maximum of 30, so the maximum
    // becomes 41.
    QTest::newRow("MER 40 kept, its maximum raised")
        << 0 << with([](LimitTexts &l) { l.mer_min = "40"; }) << true
        << LimitTexts{"20", "120", "1", "99", "1E-8", "3E-2", "40", "41"};
    QTest::newRow("MER 25 over 10") << 0 << with([](LimitTexts &l) {
        l.mer_min = "25";
        l.mer_max = "10";
    }) << true << LimitTexts{"20", "120", "1", "99", "1E-8", "3E-2", "25", "26"};
    QTest::newRow("blanks trimmed") << 0 << with([](LimitTexts &l) {
        l.lev_min = " 30 ";
        l.mer_max = " 30";
    }) << true << LimitTexts{"30", "120", "1", "99", "1E-8", "3E-2", "1", "30"};
}

void TstProgramRules::limitRules()
{
    QFETCH(int, unit);
    QFETCH(LimitTexts, boxes);
    QFETCH(bool, stored);
    QFETCH(LimitTexts, result);
    const std::optional<LimitTexts> got = apply_limit_rules(boxes, unit);
    // This comes before the field checks because got may be dereferenced only when it holds a
    // value. The fields are compared one by one so that a failure names the box concerned.
    QCOMPARE(got.has_value(), stored);
    if (got) {
        QCOMPARE(got->lev_min, result.lev_min);
        QCOMPARE(got->lev_max, result.lev_max);
        QCOMPARE(got->noise_min, result.noise_min);
        QCOMPARE(got->noise_max, result.noise_max);
        QCOMPARE(got->chber_min, result.chber_min);
        QCOMPARE(got->chber_max, result.chber_max);
        QCOMPARE(got->mer_min, result.mer_min);
        QCOMPARE(got->mer_max, result.mer_max);
    }
}

// The expected lists fix the order as well as the texts: program, oscillator, frequency, the
// settings, then STORE. Commands that switch the supply or tone off again, and the logger entry,
// come after STORE.
void TstProgramRules::programCommands_data()
{
    QTest::addColumn<ProgramRecord>("program");
    QTest::addColumn<QString>("oscillator");
    QTest::addColumn<QStringList>("commands");

    ProgramRecord digital;
    digital.pg_num = "001";
    digital.loc_osc = false;
    // The record counts oscillators from 0 and the commands from 1, so index 0 gives "LOCOSC 1".
    // The value is sent first, padded to five digits, and then the oscillator is selected.
    digital.loc_osc0 = 0;
    digital.frequenza = "11778";
    digital.sat_ad = 1;
    digital.qpsk_symbolrate = "27500";
    digital.diseqc_cmd = 73;
    digital.lnb_volt = 2;
    digital.K22 = 1;
    digital.logger_pos = "01";
    digital.logger_state = 1;
    // Supply and tone are both on while the program is stored, so both are switched off after
    // STORE. Supply value 2 gives 18 V.
    QTest::newRow("digital on oscillator 1")
        << digital << "9750" << QStringList{"PROGRAM 01", "LOCOSC 1 09750",      "LOCOSC 1",  "FREQ 11778",
                                            "MARKER 1 1", "SYMBRATEQPSK 27500",  "DISEQC 73", "LNB 01",
                                            "LNVOLT 18",  "TONE22K 01",          "STORE",     "LNB 00",
                                            "TONE22K 00", "DATAPROGRAM 01 01 01"};

    ProgramRecord analog;
    analog.pg_num = "002";
    // With this flag set no oscillator is used: "LOCOSC 0" is sent, the oscillator text passed in
    // is ignored and the frequency is written as a first IF with one decimal.
    analog.loc_osc = true;
    analog.frequenza = "1450";
    analog.diseqc_cmd = 73;
    // No symbol rate is sent for this program. The supply is off, so there is no LNVOLT and
    // nothing to switch off after STORE.
    QTest::newRow("first IF, supply and tone off")
        << analog << "10000" << QStringList{"PROGRAM 02", "LOCOSC 0", "FREQ 1450.0", "MARKER 1 0",
                                            "DISEQC 73",  "LNB 00",   "TONE22K 00",  "STORE"};

    ProgramRecord fourth = analog;
    fourth.pg_num = "042";
    fourth.loc_osc = false;
    fourth.loc_osc0 = 3;
    fourth.frequenza = "11000";
    fourth.lnb_volt = 1;
    fourth.diseqc_cmd = 8;
    // Supply value 1 gives 13 V. The tone was never on, so only the supply is switched off after
    // STORE, and DiSEqC command 8 is padded to "08".
    QTest::newRow("fourth oscillator, 13 V")
        << fourth << "10600"
        << QStringList{"PROGRAM 42", "LOCOSC 4 10600", "LOCOSC 4",   "FREQ 11000", "MARKER 1 0", "DISEQC 08",
                       "LNB 01",     "LNVOLT 13",      "TONE22K 00", "STORE",      "LNB 00"};

    ProgramRecord odd = fourth;
    odd.loc_osc0 = 7; // outside 0..3: the first oscillator
    odd.lnb_volt = 0;
    QTest::newRow("oscillator index out of range")
        << odd << "9750"
        << QStringList{"PROGRAM 42", "LOCOSC 1 09750", "LOCOSC 1",   "FREQ 11000", "MARKER 1 0",
                       "DISEQC 08",  "LNB 00",         "TONE22K 00", "STORE"};

    ProgramRecord noPosition = analog;
    noPosition.logger_state = 1;
    noPosition.logger_pos = "";
    // An active logger state is not enough: without a position no DATAPROGRAM is sent.
    QTest::newRow("active entry without position")
        << noPosition << "10000" << QStringList{"PROGRAM 02", "LOCOSC 0", "FREQ 1450.0", "MARKER 1 0",
                                                "DISEQC 73",  "LNB 00",   "TONE22K 00",  "STORE"};

    ProgramRecord inactive = analog;
    inactive.logger_state = 0;
    inactive.logger_pos = "05";
    inactive.frequenza = "950";
    // The reverse case: a position with an inactive state sends no DATAPROGRAM either. 950 is
    // padded to four digits before the decimal, "0950.0".
    QTest::newRow("inactive entry, 950 MHz")
        << inactive << "10000" << QStringList{"PROGRAM 02", "LOCOSC 0", "FREQ 0950.0", "MARKER 1 0",
                                              "DISEQC 73",  "LNB 00",   "TONE22K 00",  "STORE"};
}

void TstProgramRules::programCommands()
{
    QFETCH(ProgramRecord, program);
    QFETCH(QString, oscillator);
    QFETCH(QStringList, commands);
    // The lists are compared whole, so a missing, extra or misplaced command fails the row.
    QCOMPARE(program_transfer_commands(program, oscillator), commands);
}

// These rules need no widgets, so the guiless main with its plain core application is enough. The
// moc file below is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstProgramRules)
#include "tst_program_rules.moc"
