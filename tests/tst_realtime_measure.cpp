// The Real Time window's measurement pass, page, log file and printout, over the simulated
// instrument (and a scripted port for the reply the simulator never gives).

#include "engine/measure_rules.h"
#include "engine/measurement_page.h"
#include "fixtures/realtime_fixture.h"
#include "fixtures/scripted_rig.h"
#include "kit/twips.h"
#include "realtime/realtime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

using namespace zt7;
using namespace zt7::test;

namespace {

// The blank text a pass leaves in a label it clears but does not read: eight spaces for the analog
// C/N label, six for the BER family. Comparing with an empty string would fail.
const QString eight(8, QLatin1Char(' '));
const QString six(6, QLatin1Char(' '));

// The window on the simulated instrument, opened as the operator opens it, with the link up.
struct SimRig : RealtimeFixture
{
    // Not owned here: it points at the window the fixture's open() hands back by reference. It
    // stays null when connect() fails, so a test must check open() before using it.
    realtime *w = nullptr;

    // Hides the fixture's function of the same name and adds the connection before it. False means
    // that the connection failed or that the link was down once the window had opened.
    bool open()
    {
        if (!connect())
            return false;
        // The qualified name is needed: a plain open() here would call this function again without
        // end.
        w = &RealtimeFixture::open();
        return link.port_connected;
    }
    // Carrier at 1450 MHz on the first IF, LNB supplied: a plain level and a locked QPSK carrier.
    void tuneCarrier(bool digital)
    {
        // Goes one way only: false leaves the window in the mode it is in, so a test that needs
        // both modes does its analog part first.
        if (digital)
            w->digitalmode();
        w->satlnb_state->setListIndex(1);
        w->fsat->setText(QStringLiteral("1450.0"));
    }
    // Takes box indices separated by spaces, so "0 3 4" ticks boxes 0, 3 and 4. It adds ticks and
    // clears none, so earlier ones stay.
    void tick(const QString &analog, const QString &digital)
    {
        // Skipping empty parts matters for an empty list: otherwise "" would split into one empty
        // part, toInt() would give 0 and box 0 would be ticked.
        for (const QString &i : analog.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            w->meas_statea[size_t(i.toInt())]->setValue(1);
        for (const QString &i : digital.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            w->meas_stated[size_t(i.toInt())]->setValue(1);
    }
    // A pass and its row, stamped at a fixed moment.
    void acquire()
    {
        // The clock is set between the pass and the storing, so the stamp is 10:11:12 whatever the
        // waits of the pass do to the clock. Rows acquired one after another therefore carry the
        // same time.
        w->measure();
        clock.setNow(QDateTime(QDate(2024, 2, 1), QTime(10, 11, 12)));
        w->storemeas();
    }
};

// Reads the log as rows. A missing file and an empty one both give an empty list, so a size check
// alone does not tell them apart.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromUtf8(f.readAll());
    // The file is opened without the Text flag, so the CR LF pairs arrive as written and a row
    // ended by a bare LF would not be split off.
    QStringList lines = all.split(QStringLiteral("\r\n"));
    // A file that ends in CR LF leaves an empty last part: "a\r\nb\r\n" splits into a, b and "".
    // Dropping it makes the size the number of rows; a last row without its line end would still
    // count.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Each test builds its own rig, so no window, page or log carries over from one to the next.
// Within a test the steps do build on each other, because ticks, limits and page rows stay in the
// window between passes.
class tst_realtime_measure : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row,
    // so the two names must change together.
    void pass_sends_the_ticked_readings_data();
    void pass_sends_the_ticked_readings();
    void pass_shows_readings_and_alarms();
    void each_alarm_drives_its_own_lamp_data();
    void each_alarm_drives_its_own_lamp();
    void nothing_ticked_or_link_down_sends_nothing_data();
    void nothing_ticked_or_link_down_sends_nothing();
    void missing_reply_key_ends_the_pass();
    void hourglass_through_the_settling_waits();
    void stored_row_status_data();
    void stored_row_status();
    void log_round_trip();
    void unwritable_log_keeps_rows_and_tells_once();
    void full_page_keeps_logging_and_tells_once();
    void whole_log_loads_at_once();
    void page_is_printed();
    void limit_fields_filter_keys_data();
    void limit_fields_filter_keys();
};

// Each row gives the ticks and the exact commands expected, in order. The unit is the index given
// to cmdlev_Click: 0 is dBuV, 1 dBmV and 2 dBm. The tick lists are in the form tick() takes.
void tst_realtime_measure::pass_sends_the_ticked_readings_data()
{
    QTest::addColumn<bool>("digital");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("analog");
    QTest::addColumn<QString>("digitalTicks");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("analog carrier") << false << "1450.0" << 0 << "0"
                                    << "" << QStringList{"MEASURE", "FREQ 1450.0", "ATTEN 6", "LEVANL?"};
    // The noise reading is a second LEVANL? after retuning to 2150.0, and the analog pass ends
    // there. The digital pass below goes back to 1450.0 after its noise reading.
    QTest::newRow("analog carrier, C/N and noise")
        << false << "1450.0" << 0 << "0 1 2"
        << "" << QStringList{"MEASURE",    "FREQ 1450.0", "ATTEN 6",     "LEVANL?", "ATTEN 6",
                             "MARKER 1 0", "LEVCNA?",     "FREQ 2150.0", "LEVANL?"};
    // Channel power first probes with ATTEN? and LEVANL?. The answer decides whether another ATTEN
    // 6 goes out before LEVDCP?, which this row and the next one pin down from both sides.
    QTest::newRow("channel power, plain level: attenuator set")
        << true << "1450.0" << 0 << ""
        << "0" << QStringList{"MEASURE", "FREQ 1450.0", "CHBW 05", "ATTEN 6",
                              "ATTEN?",  "LEVANL?",     "ATTEN 6", "LEVDCP?"};
    // 1950.0 is where the simulated instrument answers an overloaded level, shown as ">130.0" in
    // the alarm test below. With that mark LEVDCP? follows the probe directly.
    QTest::newRow("channel power, marked level: no attenuator step")
        << true << "1950.0" << 0 << ""
        << "0" << QStringList{"MEASURE", "FREQ 1950.0", "CHBW 05", "ATTEN 6", "ATTEN?", "LEVANL?", "LEVDCP?"};
    // The probe is made in dBuV whatever unit is chosen, so UNIT 00 comes before it. UNIT 02 has
    // to come back before LEVDCP?, or the reading would arrive in the wrong unit.
    QTest::newRow("channel power in dBm: dBuV round the attenuator")
        << true << "1450.0" << 2 << ""
        << "0" << QStringList{"MEASURE", "FREQ 1450.0", "CHBW 05", "ATTEN 6", "UNIT 00",
                              "ATTEN?",  "LEVANL?",     "ATTEN 6", "UNIT 02", "LEVDCP?"};
    QTest::newRow("digital C/N and noise, back to the carrier")
        << true << "1450.0" << 0 << ""
        << "1 2" << QStringList{"MEASURE", "FREQ 1450.0", "CHBW 05",    "ATTEN 6", "MARKER 1 1",
                                "LEVCND?", "FREQ 2150.0", "ATTEN 6",    "ATTEN?",  "LEVANL?",
                                "ATTEN 6", "LEVDCP?",     "FREQ 1450.0"};
    // One BERQPSK? serves both ticks. The set-up from the second FREQ to BERQPSK comes before it,
    // and the last MEASURE leaves the BER mode; the next row has neither.
    QTest::newRow("CHBER and MER: BER set-up and closing MEASURE")
        << true << "1450.0" << 0 << ""
        << "3 6"
        << QStringList{"MEASURE", "FREQ 1450.0", "CHBW 05", "FREQ 1450.0", "ATTEN 00", "SYMBRATEQPSK 27500",
                       "BERQPSK", "BERQPSK?",    "MEASURE"};
    QTest::newRow("PvBER alone: the query only")
        << true << "1450.0" << 0 << ""
        << "4" << QStringList{"MEASURE", "FREQ 1450.0", "CHBW 05", "BERQPSK?"};
    // The three opening commands show that the pass did start: with no box ticked at all nothing
    // would be sent, as a later test checks.
    QTest::newRow("RU alone counts as ticked and reads nothing")
        << true << "1450.0" << 0 << ""
        << "7" << QStringList{"MEASURE", "FREQ 1450.0", "CHBW 05"};
}

// The steps before mark() may send commands of their own, so the order is fixed: set everything
// up, mark, then run the one pass whose commands are compared.
void tst_realtime_measure::pass_sends_the_ticked_readings()
{
    QFETCH(bool, digital);
    QFETCH(QString, frequency);
    QFETCH(int, unit);
    QFETCH(QString, analog);
    QFETCH(QString, digitalTicks);
    QFETCH(QStringList, expected);

    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    rig.tuneCarrier(digital);
    // Replaces the 1450.0 that tuneCarrier has just entered, so it must come after that call.
    rig.w->fsat->setText(frequency);
    if (unit != 0)
        rig.w->cmdlev_Click(unit);
    rig.tick(analog, digitalTicks);
    // Commands sent while opening the window or changing the unit must not count, as the
    // comparison covers the whole list.
    rig.mark();

    rig.w->measure();
    QCOMPARE(rig.sent(), expected);
    QVERIFY(rig.link.port_connected);
}

// One window goes through several passes, each starting from the limits, ticks and unit the
// previous one left. Moving a block changes what the later ones see.
void tst_realtime_measure::pass_shows_readings_and_alarms()
{
    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));

    // Analog carrier of 62.0 dBuV: an alarm whose max equals the reading trips; a max above passes.
    rig.tuneCarrier(false);
    rig.tick(QStringLiteral("0"), QString());
    rig.w->alarm_statea[0]->setValue(1);
    rig.w->lev_maxa->setText(QStringLiteral("62"));
    // Stale text in a label this pass does not read; it has to be blank afterwards, or an old BER
    // would stand beside a new level.
    rig.w->bercomune->setText(QStringLiteral("old"));
    rig.w->measure();
    QCOMPARE(rig.w->leva->text(), QStringLiteral("62.0"));
    QCOMPARE(rig.w->cnalev->text(), eight); // cleared, not read
    QCOMPARE(rig.w->bercomune->text(), six);
    // Lamps 0 to 3 belong to the digital alarms and 4 and 5 to the analog ones, so analog alarm 0
    // lights lamp 4.
    QCOMPARE(rig.w->alarm_light[4]->colour(), lamp_colour::red);
    QVERIFY(rig.w->alarm_raised);
    // The second pass must also undo the first: 62.0 is below 63, so the lamp goes from red to
    // green and alarm_raised falls back to false.
    rig.w->lev_maxa->setText(QStringLiteral("63"));
    rig.w->measure();
    QCOMPARE(rig.w->alarm_light[4]->colour(), lamp_colour::green);
    QVERIFY(!rig.w->alarm_raised);
    QCOMPARE(rig.w->alarm_light[5]->colour(), lamp_colour::grey); // C/N alarm not ticked

    // Overloaded input: the label keeps the ">" mark; the alarm reads the number behind it.
    rig.w->fsat->setText(QStringLiteral("1950.0"));
    // Beyond the 120 that dBuV allows, so the clamp shows in the field. The alarm then compares
    // 130 with 120 and trips.
    rig.w->lev_maxa->setText(QStringLiteral("130"));
    rig.w->measure();
    QCOMPARE(rig.w->leva->text(), QStringLiteral(">130.0"));
    QCOMPARE(rig.w->lev_maxa->text(), QStringLiteral("120")); // clamped to the dBuV range
    QCOMPARE(rig.w->alarm_light[4]->colour(), lamp_colour::red);

    // In dBmV the pass clamps the analog limits to -40..60 first.
    rig.w->cmdlev_Click(1);
    rig.w->lev_maxa->setText(QStringLiteral("130"));
    rig.w->measure();
    // The minimum of 20 lies inside -40..60 and stands, while the 130 typed as maximum is cut to
    // 60.
    QCOMPARE(rig.w->lev_mina->text(), QStringLiteral("20"));
    QCOMPARE(rig.w->lev_maxa->text(), QStringLiteral("60"));
    // Back to dBuV, so that the digital part below does not run in dBmV.
    rig.w->cmdlev_Click(0);

    // Digital: the four BER values come from one reply, each under its own key.
    rig.w->meas_statea[0]->setValue(0);
    rig.tuneCarrier(true);
    rig.tick(QString(), QStringLiteral("0 3 4 5 6"));
    // Alarm boxes are numbered apart from measurement boxes: alarm 2 watches the channel BER
    // (measurement 3) and alarm 3 the MER (measurement 6).
    rig.w->alarm_stated[2]->setValue(1);
    rig.w->alarm_stated[3]->setValue(1);
    rig.w->mer_maxd->setText(QStringLiteral("5")); // the carrier's MER is above: alarm
    rig.w->measure();
    // The simulated carrier at 1450 MHz, written out as the instrument answers it.
    QCOMPARE(rig.w->bercomune->text(), QStringLiteral("1.0E-04"));
    QCOMPARE(rig.w->pvbercomune->text(), QStringLiteral("1.6E-07"));
    QCOMPARE(rig.w->cfcomune->text(), QStringLiteral("0.0"));
    QCOMPARE(rig.w->mercomune->text(), QStringLiteral("11.5"));
    QCOMPARE(rig.w->alarm_light[2]->colour(), lamp_colour::green);
    QCOMPARE(rig.w->alarm_light[3]->colour(), lamp_colour::red);
    // Channel power was read, but its alarm is not ticked, so its lamp stays grey rather than
    // green.
    QCOMPARE(rig.w->alarm_light[0]->colour(), lamp_colour::grey);
    // A cleared label holds spaces, not an empty string, so the text is trimmed before the check;
    // otherwise a label that was never filled would pass.
    QVERIFY(!rig.w->dcplev->text().trimmed().isEmpty());
    // One tripped alarm is enough: the MER of 11.5 is above its max of 5 although the BER lamp is
    // green.
    QVERIFY(rig.w->alarm_raised);
}

// Measurement, alarm and lamp have separate numbering: MER is measurement 6, alarm 3 and lamp 3,
// analog C/N is 1, 1 and 5. The limit field is given by name because the window does not exist yet
// when the rows are built.
void tst_realtime_measure::each_alarm_drives_its_own_lamp_data()
{
    QTest::addColumn<bool>("digital");
    QTest::addColumn<int>("measurement"); // meas_statea / meas_stated index
    QTest::addColumn<int>("alarm");       // alarm_statea / alarm_stated index
    QTest::addColumn<QString>("maxField");
    QTest::addColumn<int>("lamp"); // the alarm_light that must turn red

    QTest::newRow("analog level") << false << 0 << 0 << "lev_maxa" << 4;
    QTest::newRow("analog C/N") << false << 1 << 1 << "cn_maxa" << 5;
    QTest::newRow("channel power") << true << 0 << 0 << "lev_maxd" << 0;
    QTest::newRow("digital C/N") << true << 1 << 1 << "cn_maxd" << 1;
    QTest::newRow("channel BER") << true << 3 << 2 << "chber_maxd" << 2;
    QTest::newRow("MER") << true << 6 << 3 << "mer_maxd" << 3;
}

// Ticks one measurement and its alarm, forces that alarm to trip and checks all six lamps, so that
// a swapped index shows up as a wrong lamp turning red.
void tst_realtime_measure::each_alarm_drives_its_own_lamp()
{
    QFETCH(bool, digital);
    QFETCH(int, measurement);
    QFETCH(int, alarm);
    QFETCH(QString, maxField);
    QFETCH(int, lamp);

    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    rig.tuneCarrier(digital);
    // Both groups are cleared first, so the one box ticked below is the only measurement whatever
    // the window opens with. Alarm boxes are not cleared: the grey lamps expected at the end need
    // the others to be off from the start.
    for (CheckBox *box : rig.w->meas_statea)
        box->setValue(0);
    for (CheckBox *box : rig.w->meas_stated)
        box->setValue(0);
    (digital ? rig.w->meas_stated[size_t(measurement)] : rig.w->meas_statea[size_t(measurement)])
        ->setValue(1);
    (digital ? rig.w->alarm_stated[size_t(alarm)] : rig.w->alarm_statea[size_t(alarm)])->setValue(1);
    // A max of 0 (1E-99 for the BER) trips whatever the carrier gives; min stays below it.
    const std::map<QString, TextBox *> maxima{
        {"lev_maxa", rig.w->lev_maxa}, {"cn_maxa", rig.w->cn_maxa},       {"lev_maxd", rig.w->lev_maxd},
        {"cn_maxd", rig.w->cn_maxd},   {"chber_maxd", rig.w->chber_maxd}, {"mer_maxd", rig.w->mer_maxd}};
    // at() throws for a name that is not in the map, so a new data row with a new field needs an
    // entry here too.
    TextBox *max = maxima.at(maxField);
    max->setText(maxField == QLatin1String("chber_maxd") ? QStringLiteral("1E-99") : QStringLiteral("0"));
    // The min must lie below the lowered max: 1E-999 under 1E-99 for the BER, -99 under 0 for the
    // MER.
    if (maxField == QLatin1String("chber_maxd"))
        rig.w->chber_mind->setText(QStringLiteral("1E-999"));
    else if (maxField == QLatin1String("mer_maxd"))
        rig.w->mer_mind->setText(QStringLiteral("-99"));
    rig.w->measure();
    QVERIFY(rig.w->alarm_raised);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(rig.w->alarm_light[size_t(i)]->colour(), i == lamp ? lamp_colour::red : lamp_colour::grey);
}

void tst_realtime_measure::nothing_ticked_or_link_down_sends_nothing_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("linkUp");

    QTest::newRow("nothing ticked") << false << true;
    QTest::newRow("link down") << true << false;
}

// Every value set before the pass differs from what a real pass would leave, so the checks tell
// "left alone" from "done again". Only the lamps and alarm_raised are expected to change.
void tst_realtime_measure::nothing_ticked_or_link_down_sends_nothing()
{
    QFETCH(bool, ticked);
    QFETCH(bool, linkUp);

    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    rig.tuneCarrier(false);
    if (ticked)
        rig.tick(QStringLiteral("0"), QString());
    rig.w->alarm_statea[0]->setValue(1);
    rig.w->leva->setText(QStringLiteral("55.5"));
    // Over the dBuV limit of 120 on purpose: a pass that clamped before checking ticks and link
    // would turn it into 120.
    rig.w->lev_maxa->setText(QStringLiteral("130"));
    // Lamp and flag are set as if an earlier pass had tripped; they must be reset even though this
    // pass sends nothing.
    rig.w->alarm_light[4]->setColour(lamp_colour::red);
    rig.w->alarm_raised = true;
    // Taken down only now, because the rig's open() succeeds only with the link up.
    rig.link.port_connected = linkUp;
    rig.mark();

    rig.acquire();
    QCOMPARE(rig.sent(), QStringList());
    QCOMPARE(rig.w->leva->text(), QStringLiteral("55.5"));    // labels keep their text
    QCOMPARE(rig.w->lev_maxa->text(), QStringLiteral("130")); // no clamp either
    QCOMPARE(rig.w->alarm_light[4]->colour(), lamp_colour::grey);
    QVERIFY(!rig.w->alarm_raised);
    // Two rows are an empty page: the title and the empty last row. The storemeas() in acquire()
    // added nothing.
    QCOMPARE(rig.w->page().pageRows(), 2); // nothing stored
}

// Uses the scripted port, where each command takes the next queued answer, so the number of
// answers has to match the commands of the pass.
void tst_realtime_measure::missing_reply_key_ends_the_pass()
{
    // An instrument whose BER reply lacks the MER line: CHBER, PvBER and CFO show, then the
    // pass stops where MER is read and the link counts as lost.
    ScriptedRig rig(Language::Italian); // in Italian, the context's own default
    realtime w(rig.app);
    w.Form_Load(); // link down: nothing is sent while the window opens
    w.digitalmode();
    w.fsat->setText(QStringLiteral("1450.0"));
    for (int i : {3, 4, 5, 6})
        w.meas_stated[size_t(i)]->setValue(1);

    // Seven commands come before the query: MEASURE, FREQ, CHBW, then FREQ, ATTEN, SYMBRATEQPSK
    // and BERQPSK of the BER set-up. One answer too few or too many would give the query the wrong
    // reply.
    for (int i = 0; i < 7; ++i)
        rig.port.answer("OK\r");
    rig.port.answer("CHBER :2.0E-05\rPvBER :1.0E-07\rCFO   :0.3\rOK\r");
    rig.port.answer("OK\r"); // the closing MEASURE, which must not come
    // Raised last, when all answers are queued, so the first traffic on the port is that of the
    // pass.
    rig.link.port_connected = true;

    w.measure();
    QCOMPARE(w.bercomune->text(), QStringLiteral("2.0E-05"));
    QCOMPARE(w.pvbercomune->text(), QStringLiteral("1.0E-07"));
    QCOMPARE(w.cfcomune->text(), QStringLiteral("0.3"));
    // Cleared at the start of the pass and not filled, as the reply holds no MER line; the three
    // values before it were already shown.
    QCOMPARE(w.mercomune->text(), six);
    // Seven set-up commands and the query make eight. A ninth line would be the closing MEASURE.
    QCOMPARE(rig.port.lines().size(), 8);
    QCOMPARE(rig.port.lines().last(), QByteArray("BERQPSK?"));
    QVERIFY(!rig.link.port_connected);
    QVERIFY(rig.view.caption.endsWith(QStringLiteral("NOT Connected")));
    QCOMPARE(rig.view.captionColour, QColor(255, 0, 0));

    w.storemeas(); // the failed pass stores no row
    QCOMPARE(w.page().pageRows(), 2);
}

// The max goes into the level limit in all rows, and the carrier reads 62.0. Hence 50 fails it
// only where alarm 0 is ticked; -1 ticks none and leaves the status empty.
void tst_realtime_measure::stored_row_status_data()
{
    QTest::addColumn<int>("alarm");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("status");

    QTest::newRow("no alarm ticked") << -1 << "50"
                                     << "";
    QTest::newRow("level inside its limits") << 0 << "130"
                                             << "PASS";
    QTest::newRow("level above max") << 0 << "50"
                                     << "FAIL";
    // The C/N alarm is on but C/N is not read, so nothing can trip it and the row passes. The
    // level of 62.0 is over 50, yet its own alarm is off.
    QTest::newRow("alarm of an unticked measurement") << 1 << "50"
                                                      << "PASS";
}

void tst_realtime_measure::stored_row_status()
{
    QFETCH(int, alarm);
    QFETCH(QString, max);
    QFETCH(QString, status);

    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    rig.tuneCarrier(false);
    // The spaces round the frequency are there to be dropped: the stored row must hold "1450.0".
    rig.w->fsat->setText(QStringLiteral(" 1450.0 "));
    rig.tick(QStringLiteral("0"), QString());
    if (alarm >= 0)
        rig.w->alarm_statea[size_t(alarm)]->setValue(1);
    rig.w->lev_maxa->setText(max);
    rig.acquire();

    const MeasurementPage &page = rig.w->page();
    // Title, the stored row and the empty last row, so the first stored row has index 1.
    QCOMPARE(page.pageRows(), 3);
    QCOMPARE(page.rowTexts(1),
             QStringList({"01/02/24", "10:11:12", "1450.0", "10600", "62.0", "", "", "", "", "", status}));
    QCOMPARE(page.rowTexts(2), QStringList(11)); // the empty last row
    // The row keeps the alarms it was judged by: the level alarm as its box and fields stood
    // after the pass (its max clamped into the dBuV range).
    QVERIFY(page.judgedBy(1));
    // The limits are looked up by quantity, not by the index of the alarm box.
    const AlarmLimits level = page.judgedBy(1)->at(size_t(index_of(Quantity::CarrierLevel)));
    QCOMPARE(level.enabled, alarm == 0);
    QCOMPARE(level.max, rig.w->lev_maxa->text());
    QCOMPARE(level.max, max == QLatin1String("130") ? QStringLiteral("120") : max);

    // The stored time is readable whole: its column is at least 750 twips and never narrower
    // than the time needs in the window's font.
    const int timeWidth = rig.w->measgrid->columnWidth(1);
    QVERIFY(timeWidth >= layout_scale_of(rig.w).across(750));
    // A cell draws its text inside a margin of the focus frame's width plus one on each side.
    const QTableView *grid = rig.w->measgrid;
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    QVERIFY2(timeWidth >= grid->fontMetrics().horizontalAdvance(page.rowTexts(1).at(1)) + 2 * margin,
             qPrintable(QString::number(timeWidth)));
}

void tst_realtime_measure::hourglass_through_the_settling_waits()
{
    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    rig.tuneCarrier(false);
    rig.tick(QStringLiteral("0"), QString());
    // The analog level waits a second for the attenuator to settle; the pointer must say busy
    // then too, not only while characters go over the line.
    QList<bool> busyInWaits;
    // Called at each sleep of the rig's clock, it notes whether the pointer was busy. Waits under
    // 100 ms are left out, so only the settling wait is recorded.
    rig.clock.onSleep = [&](double ms) {
        if (ms >= 100)
            busyInWaits << rig.view.busy;
    };
    // Drops the pointer changes made while the window opened; the exact comparison at the end
    // would otherwise include them.
    rig.view.clearRecords();
    rig.acquire();
    // The callback holds a reference to the local list, which is destroyed before the rig, so it
    // must not outlive this use.
    rig.clock.onSleep = nullptr;

    QCOMPARE(busyInWaits, QList<bool>{true});
    QVERIFY(!rig.view.busy); // and back to normal after the pass
    // One hourglass for the whole pass: on once at its start, off once at its end.
    QCOMPARE(rig.view.pointerChanges, (QList<bool>{true, false}));
}

// datamenagment() is a switch: with a log open it closes it, otherwise it asks for a file. The
// calls here therefore alternate, and one more or less would turn the meaning of all later ones
// round.
void tst_realtime_measure::log_round_trip()
{
    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("run.log"));
    rig.tuneCarrier(true);
    rig.tick(QString(), QStringLiteral("0 4"));

    QCOMPARE(rig.w->barracomandi->tooltip(1), QStringLiteral("Open file"));
    QVERIFY(rig.w->file_name->isHidden());
    rig.dialogs.queueFile(log); // a new name: nothing to load, the first row creates the file
    rig.w->datamenagment();
    QVERIFY(rig.w->log_open);
    QCOMPARE(rig.dialogs.questions().last().filter, QStringLiteral("(*.log)|*.log"));
    QCOMPARE(rig.w->barracomandi->tooltip(1), QStringLiteral("Close file"));
    QVERIFY(!rig.w->file_name->isHidden());
    QCOMPARE(rig.w->file_name->text(), log);

    rig.acquire();
    rig.acquire();
    QStringList lines = fileLines(log);
    QCOMPARE(lines.size(), 2);
    // The line is the page row's eleven texts joined by TABs, empty cells included, so splitting
    // it gives back the same list.
    QCOMPARE(lines[0].split(QLatin1Char('\t')), rig.w->page().rowTexts(1));
    QCOMPARE(lines[0].split(QLatin1Char('\t')).at(9), QString()); // RU
    QVERIFY(!lines[0].split(QLatin1Char('\t')).at(6).isEmpty());  // PvBER

    // Closing the log only stops the writing; the page keeps its rows.
    rig.w->datamenagment();
    QVERIFY(!rig.w->log_open);
    QCOMPARE(rig.w->barracomandi->tooltip(1), QStringLiteral("Open file"));
    QVERIFY(rig.w->file_name->isHidden());
    QCOMPARE(rig.w->page().pageRows(), 4);
    rig.acquire();
    // The row acquired after closing went to the page only: the file still has two lines.
    QCOMPARE(fileLines(log).size(), 2);

    // Reopening it puts its rows on the page, and new rows go on after them.
    rig.w->clear_page();
    // Ticked only now, so the new row gets a status while the loaded ones keep the empty status
    // they were written with.
    rig.w->alarm_stated[0]->setValue(1);
    rig.dialogs.queueFile(log);
    rig.w->datamenagment();
    QCOMPARE(rig.w->page().pageRows(), 4);
    QCOMPARE(rig.w->page().rowTexts(2), lines[1].split(QLatin1Char('\t')));
    rig.acquire();
    QCOMPARE(rig.w->page().pageRows(), 5);
    QCOMPARE(rig.w->page().text(3, 10), QStringLiteral("PASS"));
    lines = fileLines(log);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[2].split(QLatin1Char('\t')), rig.w->page().rowTexts(3));

    // A cancelled dialog changes nothing.
    rig.w->datamenagment(); // close
    // The log has just been closed, so the next call asks for a file and gets the cancel. The page
    // keeps its title, three rows and the empty row.
    rig.dialogs.queueFileCancel();
    rig.w->datamenagment();
    QVERIFY(!rig.w->log_open);
    QCOMPARE(rig.w->page().pageRows(), 5);
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
}

void tst_realtime_measure::unwritable_log_keeps_rows_and_tells_once()
{
    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    QTemporaryDir dir;
    rig.tuneCarrier(false);
    rig.tick(QStringLiteral("0"), QString());
    // The folder does not exist, yet choosing the name raises no message: the file is first
    // written when a row is stored, and the failure shows then.
    rig.dialogs.queueFile(dir.filePath(QStringLiteral("no/such/folder/run.log")));
    rig.w->datamenagment();
    // Read before the first failed write, to compare with after the log is opened again.
    const QColor normal = rig.w->file_name->palette().color(QPalette::WindowText);

    // One answer for two failing rows: a second message box would have no answer queued and would
    // show up in the check at the end.
    rig.dialogs.queueMessage(MsgResult::Ok);
    rig.acquire();
    rig.acquire();
    QCOMPARE(rig.w->page().pageRows(), 4); // both rows stay on the page
    QCOMPARE(rig.w->file_name->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(rig.dialogs.messages().size(), 1);
    QCOMPARE(rig.dialogs.messages()[0].text, QStringLiteral("Filename Error."));
    QCOMPARE(rig.dialogs.messages()[0].title, QStringLiteral("Error"));

    // Opening the log again (here a writable one) brings the name back and re-arms the box.
    rig.w->datamenagment();
    const QString good = dir.filePath(QStringLiteral("run.log"));
    rig.dialogs.queueFile(good);
    rig.w->datamenagment();
    rig.acquire();
    QCOMPARE(rig.w->file_name->palette().color(QPalette::WindowText), normal);
    // Only the row acquired after reopening is in the file; the two that could not be written stay
    // on the page and are not added later.
    QCOMPARE(fileLines(good).size(), 1);
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
}

void tst_realtime_measure::full_page_keeps_logging_and_tells_once()
{
    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("run.log"));
    rig.tuneCarrier(false);
    rig.tick(QStringLiteral("0"), QString());
    rig.dialogs.queueFile(log);
    rig.w->datamenagment();
    // Four rows in all leave room for two measurements, so of the four acquired below the last two
    // reach the log but not the page.
    rig.w->page().setMaxRows(4); // title, two rows, the empty row

    rig.dialogs.queueMessage(MsgResult::Ok);
    for (int i = 0; i < 4; ++i)
        rig.acquire();
    QCOMPARE(rig.w->page().pageRows(), 4);
    // The last row stays empty even when the page is full; a measurement must not take its place.
    QCOMPARE(rig.w->page().rowTexts(3), QStringList(11));
    QCOMPARE(fileLines(log).size(), 4);
    QCOMPARE(rig.dialogs.messages().size(), 1);
    QVERIFY(rig.dialogs.messages()[0].text.contains(QStringLiteral("full")));

    // Cleared, the page takes rows again.
    rig.w->clear_page();
    rig.acquire();
    QCOMPARE(rig.w->page().pageRows(), 3);
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
}

void tst_realtime_measure::whole_log_loads_at_once()
{
    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("big.log"));
    {
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray line =
            "01/02/24\t10:11:12\t11778.3\t10600\t61.5\t2.0E-05\t1.0E-07\t0.3\t12.8\t\tPASS\r\n";
        // Two less than the maximum, for the title and the empty last row. The page is then
        // exactly full, and no message about rows left out may appear: none is queued here.
        for (int i = 0; i < MeasurementPage::MaxRows - 2; ++i)
            f.write(line);
    }
    rig.dialogs.queueFile(log);
    QElapsedTimer timer;
    timer.start();
    rig.w->datamenagment();
    const qint64 ms = timer.elapsed();
    QCOMPARE(rig.w->page().pageRows(), MeasurementPage::MaxRows);
    // Row 0 is the title and MaxRows - 1 the empty row, so this is the last row loaded.
    QCOMPARE(rig.w->page().text(MeasurementPage::MaxRows - 2, 2), QStringLiteral("11778.3"));
    // Measured in real time, so a slow or busy machine counts against the limit.
    QVERIFY2(ms < 2000, qPrintable(QStringLiteral("loading took %1 ms").arg(ms)));
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
}

void tst_realtime_measure::page_is_printed()
{
    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    rig.tuneCarrier(false);
    rig.tick(QStringLiteral("0"), QString());
    rig.acquire();

    // The print has two blank lines, the title and then the page's rows, the empty one included.
    // Each cell has a TAB before it, so the empty row prints as eleven TABs.
    rig.w->createdoc();
    QCOMPARE(rig.printer.jobs().size(), 1);
    QCOMPARE(
        rig.printer.jobs()[0],
        QStringList({"", "", "\tDATE\tTIME\tFR\tOSC\tLEV\tBER\tPVBER\tCFO\tMER\tRU\tSTATUS",
                     "\t01/02/24\t10:11:12\t1450.0\t10600\t62.0\t\t\t\t\t\t", "\t\t\t\t\t\t\t\t\t\t\t"}));

    // The failed job's own text must reach the operator unchanged in the one message box.
    rig.printer.failNextJob(QStringLiteral("No printer was chosen."));
    rig.dialogs.queueMessage(MsgResult::Ok);
    rig.w->createdoc();
    QCOMPARE(rig.dialogs.messages().size(), 1);
    QCOMPARE(rig.dialogs.messages()[0].text, QStringLiteral("No printer was chosen."));
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
}

// The filter works key by key: a refused character is dropped and the rest stays, so "1e2" in a
// C/N limit becomes "12". Which keys pass depends on the field: lev_mina takes a minus, lev_maxa
// does not.
void tst_realtime_measure::limit_fields_filter_keys_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("point dropped from a BER limit") << "chber_maxd"
                                                    << "1.5"
                                                    << "15";
    QTest::newRow("exponent on a BER limit") << "chber_mind"
                                             << "1E-8x"
                                             << "1E-8";
    QTest::newRow("minus on the analog level min") << "lev_mina"
                                                   << "-40"
                                                   << "-40";
    QTest::newRow("no minus on the analog level max") << "lev_maxa"
                                                      << "-40"
                                                      << "40";
    QTest::newRow("minus on the MER max") << "mer_maxd"
                                          << "-3"
                                          << "-3";
    QTest::newRow("no letters on C/N") << "cn_mind"
                                       << "1e2"
                                       << "12";
}

void tst_realtime_measure::limit_fields_filter_keys()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    SimRig rig;
    QVERIFY2(rig.open(), qPrintable(rig.error()));
    const std::map<QString, TextBox *> fields{
        {"chber_maxd", rig.w->chber_maxd}, {"chber_mind", rig.w->chber_mind}, {"lev_mina", rig.w->lev_mina},
        {"lev_maxa", rig.w->lev_maxa},     {"mer_maxd", rig.w->mer_maxd},     {"cn_mind", rig.w->cn_mind}};
    TextBox *box = fields.at(field);
    // A disabled field would take no keys, so it is enabled here whatever state the window opened
    // it in.
    box->setEnabled(true);
    box->clear();
    // Typed key by key, because setText() would bypass the key filter that is tested here.
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), shown);
}

// The test class is declared in this source file, so its moc output has to be included below,
// after the class.
QTEST_MAIN(tst_realtime_measure)
#include "tst_realtime_measure.moc"
