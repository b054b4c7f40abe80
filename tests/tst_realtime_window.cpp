// The Real Time window against the simulated instrument: what it sends when it opens and when it
// becomes active, its tooltips in both languages, and the command sequences of the tuning
// controls, the DiSEqC panel and the positioner, read from the instrument's command log; and
// the keys in the measurement page.

#include "engine/measurement_page.h"
#include "fixtures/realtime_fixture.h"
#include "instrument/diseqc_commands.h"
#include "kit/twips.h"

#include <QtTest>

#include <functional>

using namespace zt7;
using zt7::test::RealtimeFixture;

using Action = std::function<void(realtime &)>;
using Reading = std::function<QString(realtime &)>;
// QTest stores every table cell in a QVariant, so these std::function types must be known
// metatypes before addColumn and QFETCH can carry them from a row to its test.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Reading)

namespace {

// The key goes straight to the box as a press and release. Return is what makes the window take
// over a typed value; setText alone sends nothing.
void pressEnter(QWidget *box)
{
    QTest::keyClick(box, Qt::Key_Return);
}

// setText replaces the whole content, so the result doesn't depend on what the box held before.
// Out-of-range values can be put in this way and are corrected only when Return arrives.
void typeAndEnter(TextBox *box, const QString &text)
{
    box->setText(text);
    pressEnter(box);
}

// Changes controls the way the window's own loading does: no tuning command goes out.
void silently(realtime &w, const Action &change)
{
    // The flag ends as false whatever it was before, so calls can't be nested: the inner one would
    // end the loading state for the rest of the outer change.
    w.loading_controls = true;
    change(w);
    w.loading_controls = false;
}

// The window marks the active box of a positioner drive by text colour, so tests read the palette
// to see which one is in use.
QColor textColour(const QWidget *w)
{
    return w->palette().color(QPalette::Text);
}

// Returns the texts of all the checked actions instead of the first one, so a comparison with a
// one-item list also fails when two units are checked or none is.
QStringList checkedUnits(const realtime &w)
{
    QStringList units;
    for (QAction *a : w.cmdlev)
        if (a->isChecked())
            units << a->text();
    return units;
}

// sendEvent delivers the event before it returns, so the caller can check the new layout on the
// next line. The real pointer isn't moved and no button is held.
void moveOver(QWidget *w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// Entering is an event of its own, separate from a move. The test uses it for a control inside a
// frame, where the pointer arrives over the child and not over the frame itself.
void enter(QWidget *w)
{
    QEnterEvent entering(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(w, &entering);
}

} // namespace

// Each test builds its own fixture and window, and the _data slots only fill tables, so no
// instrument state passes from one row to the next. A row's actions and readings are stored as
// functions because the window they work on doesn't exist yet when the table is filled.
class tst_realtime_window : public QObject
{
    Q_OBJECT
private slots:
    void opening();
    void openingWithLinkDown();
    void tooltips_data();
    void tooltips();
    void tuning_data();
    void tuning();
    void diseqcPanel();
    void positioner_data();
    void positioner();
    void gridKeys_data();
    void gridKeys();
};

// Checks the exact start-up sequence, then the state it leaves in the controls, then a second
// activation. The instrument is prepared first with values that differ from the window's own, so a
// read-back that was skipped shows up as a wrong unit or symbol rate.
void tst_realtime_window::opening()
{
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    // The instrument was left in dBm with another symbol rate: the window must take both over.
    f.link.cmd_text = QStringLiteral("UNIT 02");
    // send_command sends whatever cmd_text holds, so the text must be set before each call.
    f.link.send_command();
    f.link.cmd_text = QStringLiteral("SYMBRATEQPSK 22000");
    f.link.send_command();
    // Everything sent up to here is left out of f.sent(), so the two preparing commands don't
    // appear in the expected list.
    f.mark();

    realtime &w = f.open();
    // The whole list is compared, so order and repeats count. The queries SYMBRATEQPSK? and UNIT?
    // bring in the prepared values, and the closing ATTEN 6 is the same command that Form_Activate
    // sends alone further down.
    const QStringList expected{"MEASURE", "ATTEN 6",   "TONE22K 00", "SYMBRATEQPSK?",
                               "UNIT?",   "LOCOSC 00", "FREQ 1000",  "ATTEN 6"};
    QCOMPARE(f.sent(), expected);

    // UNIT 02 was set above, so the answer 2 must end up both as the checked dBm action and in the
    // application's level_unit.
    QCOMPARE(checkedUnits(w), QStringList{"dBm"});
    QCOMPARE(f.app.level_unit, 2);
    QCOMPARE(w.srqpsk_txt->text(), QStringLiteral("22000"));
    QCOMPARE(w.satlnb_state->listIndex(), 0);
    QCOMPARE(w.k22_state->currentText(), QStringLiteral("OFF"));
    QCOMPARE(w.time_delay->count(), 15);
    QCOMPARE(w.time_delay->currentText(), QStringLiteral("5 sec"));
    QCOMPARE(w.diseqc_cmd->count(), DiseqcCommandCount);
    // No DiSEqC command is preselected: choosing an entry sends it, and the start-up sequence
    // above contains none.
    QCOMPARE(w.diseqc_cmd->listIndex(), -1);
    QCOMPARE(w.field_sep, QStringLiteral("\t"));
    QCOMPARE(w.barracomandi->tooltip(1), QStringLiteral("Open file"));
    QVERIFY(!w.loading_controls);
    QCOMPARE(w.acq_mode, 1);
    // The timers get their one-second interval when the window opens but must not run yet.
    for (const WindowTimer *t : {w.Timer1, w.Timer2, w.Timer3}) {
        QCOMPARE(t->interval(), 1000);
        QVERIFY(!t->isActive());
    }
    // Both positioner drives use their S box: red, the T boxes green.
    QCOMPARE(textColour(w.starteast_s), QColor(255, 0, 0));
    QCOMPARE(textColour(w.startwest_s), QColor(255, 0, 0));
    QCOMPARE(textColour(w.starteast_t), QColor(0, 255, 0));
    QVERIFY(!w.east_mode_t && !w.west_mode_t);
    QVERIFY(!w.analogresults->isHidden());
    QVERIFY(w.digitalresults->isHidden());
    QVERIFY(w.satdigmea->isHidden());

    // Coming back to the window with the digital options shown: only the attenuator is sent,
    // the analog results come back, the digital options stay.
    w.digitalmode();
    // digitalmode sends commands of its own, so the mark comes after it and leaves only those of
    // the activation to compare.
    QCOMPARE(w.signal_mode, 3);
    f.mark();
    w.Form_Activate();
    QCOMPARE(f.sent(), QStringList{"ATTEN 6"});
    QCOMPARE(w.signal_mode, 2);
    QVERIFY(!w.analogresults->isHidden());
    QVERIFY(w.digitalresults->isHidden());
    QVERIFY(!w.satdigmea->isHidden());
}

// With the port down the window must still open completely, send nothing and fall back to its own
// values: dBuV and symbol rate 27500.
void tst_realtime_window::openingWithLinkDown()
{
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    f.link.port_connected = false;
    // An answer left over from an earlier query must not be taken for the window's read-backs.
    f.link.reply_text = QStringLiteral("2");
    // Starting from 1 makes the result telling: 0 can come only from the window setting the unit
    // itself. Keeping the old value would give 1, and reading the leftover answer would give 2,
    // which is dBm.
    f.app.level_unit = 1;

    realtime &w = f.open();
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(checkedUnits(w), QStringList{"dBuV"});
    QCOMPARE(f.app.level_unit, 0);
    QCOMPARE(w.srqpsk_txt->text(), QStringLiteral("27500"));

    // The oscillator choice asks the instrument for its frequency: no answer, the box keeps it.
    w.locopt[1]->select();
    // The box still holds the opening frequency with its decimal, 1000.0. When the instrument
    // answers, as in the tuning rows, the same box shows 1000. The oscillator box is enabled in
    // either case, since that doesn't depend on an answer.
    QCOMPARE(w.fsat->text(), QStringLiteral("1000.0"));
    QVERIFY(w.ol_freq->isEnabled());
    QCOMPARE(f.sent(), QStringList());
}

// The readings are declared as Reading and not as auto, because a row accepts a value only if its
// type is exactly that of the column; a bare lambda would have its own type.
void tst_realtime_window::tooltips_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<Reading>("tooltip");
    QTest::addColumn<QString>("expected");

    const Reading button1 = [](realtime &w) { return w.barracomandi->tooltip(1); };
    const Reading button4 = [](realtime &w) { return w.barracomandi->tooltip(4); };
    const Reading button7 = [](realtime &w) { return w.barracomandi->tooltip(7); };
    const Reading button24 = [](realtime &w) { return w.barracomandi->tooltip(24); };
    const Reading option1IF = [](realtime &w) { return w.locopt[0]->toolTip(); };
    const Reading mer = [](realtime &w) { return w.meas_stated[6]->toolTip(); };
    const Reading planName = [](realtime &w) { return w.grp_name->toolTip(); };
    const Reading start = [](realtime &w) { return w.cmdstart->toolTip(); };
    const Reading page = [](realtime &w) { return w.measgrid->toolTip(); };
    const Reading cnMin = [](realtime &w) { return w.cn_mina->toolTip(); };

    QTest::newRow("en button 1") << Language::English << button1 << "Open file";
    QTest::newRow("en button 7") << Language::English << button7 << "Move to Next Plan";
    QTest::newRow("en 1IF") << Language::English << option1IF << "1IF No Local Oscillator";
    // An empty text is the expected result here. The same control does get a tooltip in Italian,
    // so the two MER rows together show that the languages are filled independently.
    QTest::newRow("en MER has none") << Language::English << mer << "";
    QTest::newRow("en analog CN min") << Language::English << cnMin << "Minimuml alarm NOISE level";
    QTest::newRow("en page") << Language::English << page << "Measurement page";
    // Some texts are the same in both languages. Rows such as this one make sure that the Italian
    // pass neither clears nor changes them.
    QTest::newRow("it button 1 stays") << Language::Italian << button1 << "Open file";
    QTest::newRow("it button 4") << Language::Italian << button4 << "Elemento singolo";
    QTest::newRow("it button 7") << Language::Italian << button7 << "Seleziona il piano sucessivo";
    QTest::newRow("it button 24") << Language::Italian << button24 << "Stampa misure";
    QTest::newRow("it 1IF") << Language::Italian << option1IF << QStringLiteral("1°IF No oscillatore locale");
    QTest::newRow("it MER") << Language::Italian << mer << "Abilita misura MER";
    QTest::newRow("it plan name keeps English")
        << Language::Italian << planName << "Gropu name recall from database";
    QTest::newRow("it start keeps English") << Language::Italian << start << "Start Timing Acquisition";
    QTest::newRow("it page") << Language::Italian << page << "Elenco misure";
}

void tst_realtime_window::tooltips()
{
    QFETCH(Language, language);
    QFETCH(Reading, tooltip);
    QFETCH(QString, expected);
    RealtimeFixture f(language); // the link stays down: tooltips need no instrument
    realtime &w = f.open();
    QCOMPARE(tooltip(w), expected);
}

// Each row has a set-up, whose commands aren't counted, and an act, whose commands must match
// exactly. The last two columns read something from the window afterwards; rows with nothing to
// read use a reading that returns an empty string.
void tst_realtime_window::tuning_data()
{
    QTest::addColumn<Action>("setup");
    QTest::addColumn<Action>("act");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<Reading>("shown");
    QTest::addColumn<QString>("text");

    const Action none = [](realtime &) {};
    const Reading nothing = [](realtime &) { return QString(); };
    const Reading frequency = [](realtime &w) { return w.fsat->text(); };
    const Action loOscillator = [](realtime &w) { w.locopt[1]->select(); };

    // The voltage goes out before the supply is switched on, so the order of the two commands
    // matters. Switching off needs only LNB 00, with no voltage.
    QTest::newRow("LNB 13V") << none << Action([](realtime &w) { w.satlnb_state->setListIndex(1); })
                             << QStringList{"LNVOLT 13", "LNB 01"} << nothing << QString();
    QTest::newRow("LNB 18V") << none << Action([](realtime &w) { w.satlnb_state->setListIndex(2); })
                             << QStringList{"LNVOLT 18", "LNB 01"} << nothing << QString();
    QTest::newRow("LNB OFF") << none << Action([](realtime &w) { w.satlnb_state->setListIndex(0); })
                             << QStringList{"LNB 00"} << nothing << QString();
    // This list starts with ON, so index 0 switches the tone on, while index 0 of the LNB list
    // means OFF.
    QTest::newRow("22 kHz ON") << none << Action([](realtime &w) { w.k22_state->setListIndex(0); })
                               << QStringList{"TONE22K 01"} << nothing << QString();
    QTest::newRow("22 kHz ON while loading")
        << none << Action([](realtime &w) { silently(w, [](realtime &w) { w.k22_state->setListIndex(0); }); })
        << QStringList() << nothing << QString();
    // While loading only the frequency is asked for, and the box shows the instrument's answer.
    QTest::newRow("1IF while loading")
        << loOscillator
        << Action([](realtime &w) { silently(w, [](realtime &w) { w.locopt[0]->select(); }); })
        << QStringList{"FREQ?"} << frequency << "1000";
    // The window opens on 1IF, so the set-up first picks the oscillator to make this a real
    // change. Selecting 1IF must then disable the oscillator box again.
    QTest::newRow("1IF") << loOscillator << Action([](realtime &w) { w.locopt[0]->select(); })
                         << QStringList{"LOCOSC 00", "FREQ?"} << Reading([](realtime &w) {
                                return w.ol_freq->isEnabled() ? "enabled" : "disabled";
                            })
                         << "disabled";
    // The final FREQ? fills the frequency box. The simulated instrument still has the 1000 it was
    // given when the window opened, so that is what the box shows.
    QTest::newRow("local oscillator")
        << none << Action([](realtime &w) { w.locopt[1]->select(); })
        << QStringList{"LOCOSC 1 A 10600", "LOCOSC 1 A", "FREQ?"} << frequency << "1000";
    // The oscillator value 2000 is raised to 3070 and padded to five digits, which gives LOCOSC01
    // followed by 03070. The frequency is then checked as well: 500 was put in without Enter, so
    // nothing had corrected it yet, and it becomes 0920.0 and is sent in the same step.
    QTest::newRow("oscillator 2000") << Action([=](realtime &w) {
        loOscillator(w);
        w.fsat->setText(QStringLiteral("500"));
    }) << Action([](realtime &w) { typeAndEnter(w.ol_freq, QStringLiteral("2000")); })
                                     << QStringList{"LOCOSC0103070", "LOCOSC01", "FREQ 0920.0"}
                                     << Reading([](realtime &w) {
                                            return w.ol_freq->text() + ' ' + w.fsat->text();
                                        })
                                     << "03070 0920.0";
    // With the oscillator in use the frequency is capped at 12750, so 13000 comes down to that
    // value in both the command and the box.
    QTest::newRow("13000 with LO 10600")
        << loOscillator << Action([](realtime &w) { typeAndEnter(w.fsat, QStringLiteral("13000")); })
        << QStringList{"FREQ 12750"} << frequency << "12750";
    // A frequency below the range is raised to the lower limit, 920, and written with four digits
    // and one decimal, hence the leading zero in 0920.0.
    QTest::newRow("500 with 1IF") << none
                                  << Action([](realtime &w) { typeAndEnter(w.fsat, QStringLiteral("500")); })
                                  << QStringList{"FREQ 0920.0"} << frequency << "0920.0";
    // The key is added after the 100 that is already there, giving 1005. The text changes but no
    // command goes out, because only Enter takes a value over.
    QTest::newRow("other keys send nothing")
        << Action([](realtime &w) { w.fsat->setText(QStringLiteral("100")); })
        << Action([](realtime &w) { QTest::keyClick(w.fsat, Qt::Key_5); }) << QStringList() << frequency
        << "1005";
    // 1000 is below the lower limit, so 1500 is used, padded to five digits. The box shows the
    // same padded text that was sent.
    QTest::newRow("symbol rate 1000")
        << none << Action([](realtime &w) { typeAndEnter(w.srqpsk_txt, QStringLiteral("1000")); })
        << QStringList{"SYMBRATEQPSK 01500"} << Reading([](realtime &w) { return w.srqpsk_txt->text(); })
        << "01500";
    // 40 is above the upper limit and becomes 36.
    QTest::newRow("bandwidth 40") << none
                                  << Action([](realtime &w) { typeAndEnter(w.chbws, QStringLiteral("40")); })
                                  << QStringList{"CHBW 36"}
                                  << Reading([](realtime &w) { return w.chbws->text(); }) << "36";
    // The units are joined with a comma, so a second unit left checked would show up in the text.
    // The number after them is the application's level_unit, which must follow the menu.
    QTest::newRow("unit dBm") << none << Action([](realtime &w) { w.cmdlev[2]->trigger(); })
                              << QStringList{"UNIT 02"} << Reading([](realtime &w) {
                                     return checkedUnits(w).join(',') + ' ' +
                                            QString::number(w.app().level_unit);
                                 })
                              << "dBm 2";
    // The typed 0 is replaced by 12750, the same number that caps the tuned frequency in the row
    // for 13000. The noise frequency is only kept in its box.
    QTest::newRow("noise frequency sends nothing")
        << loOscillator << Action([](realtime &w) { typeAndEnter(w.noise_freq, QStringLiteral("0")); })
        << QStringList() << Reading([](realtime &w) { return w.noise_freq->text(); }) << "12750";
    // The tone goes off twice: once by the set-up itself, once through the 22 kHz list, which is
    // not being loaded now.
    QTest::newRow("digital mode") << none << Action([](realtime &w) { w.digitalmode(); })
                                  << QStringList{"TONE22K 00", "TONE22K 00", "SYMBRATEQPSK?"}
                                  << Reading([](realtime &w) {
                                         // The suffix appears only if rucomune is enabled, so the
                                         // plain 3 checks two things at once: the mode number and
                                         // that this control is disabled.
                                         return QString::number(w.signal_mode) +
                                                (w.rucomune->isEnabled() ? " RU" : "");
                                     })
                                  << "3";
    // Muting is done in the set-up, before the mark. Digital mode then runs its full course but
    // nothing reaches the log.
    QTest::newRow("digital mode muted")
        << Action([](realtime &w) { w.app().link.mute_commands = true; })
        << Action([](realtime &w) { w.digitalmode(); }) << QStringList() << nothing << QString();

    const QStringList &texts = diseqc_command_texts();
    // The index is captured by value because the action runs long after pick has returned.
    const auto pick = [](int index) {
        return Action([index](realtime &w) { w.diseqc_cmd->setListIndex(index); });
    };
    // Entries are looked up by text, so the two spaces before the V must match the list exactly;
    // indexOf gives -1 for a text it doesn't find.
    QTest::newRow("DiSEqC SW2 ON  V")
        << none << pick(int(texts.indexOf("SW2 ON  V"))) << QStringList{"DISEQC 08"} << nothing << QString();
    // This text occurs twice in the list, with a different command for each place: the first sends
    // 37 and the last 53. The command must therefore be chosen by index, since a search by text
    // would always end at the first one.
    QTest::newRow("DiSEqC first Po 1-V-l LO") << none << pick(int(texts.indexOf("Po 1-V-l LO")))
                                              << QStringList{"DISEQC 37"} << nothing << QString();
    QTest::newRow("DiSEqC second Po 1-V-l LO") << none << pick(int(texts.lastIndexOf("Po 1-V-l LO")))
                                               << QStringList{"DISEQC 53"} << nothing << QString();
    // Choosing the entry that is already selected must send its command again, so the list can't
    // react only to a change of index.
    QTest::newRow("DiSEqC NONE twice") << none << Action([](realtime &w) {
        w.diseqc_cmd->setListIndex(DiseqcNone);
        w.diseqc_cmd->setListIndex(DiseqcNone);
    }) << QStringList{"DISEQC 73", "DISEQC 73"}
                                       << nothing << QString();
}

void tst_realtime_window::tuning()
{
    QFETCH(Action, setup);
    QFETCH(Action, act);
    QFETCH(QStringList, commands);
    QFETCH(Reading, shown);
    QFETCH(QString, text);

    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    realtime &w = f.open();
    setup(w);
    // The mark separates set-up from act. Moving it up would add the set-up's commands to those
    // compared, for example the three that selecting the oscillator sends.
    f.mark();
    act(w);
    QCOMPARE(f.sent(), commands);
    QCOMPARE(shown(w), text);
    QVERIFY(f.link.port_connected); // the instrument took every command
}

// Walks the panel through its three layouts: closed, 1.1 and 1.2. The steps build on each other,
// because which panel reopens depends on the protocol chosen before.
void tst_realtime_window::diseqcPanel()
{
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    realtime &w = f.open();
    f.mark();
    using L = realtime::DiseqcLayout;

    // "1.2" opens the positioner panel at once; "1.1" replaces it with the command list.
    w.dsqopt[1]->select();
    QCOMPARE(w.diseqc_layout(), L::Protocol12);
    // The sizes are given in the window's design units and converted with its own scale, so the
    // comparison holds at any screen resolution.
    QCOMPARE(w.diseqc->size(), layout_scale_of(&w).size(3680, 4150));
    QCOMPARE(w.sat_opt->size(), layout_scale_of(&w).size(5775, 5500));
    QVERIFY(!w.dsq12opt->isHidden() && w.dsq11opt->isHidden());

    w.dsqopt[0]->select();
    QCOMPARE(w.diseqc_layout(), L::Protocol11);
    QCOMPARE(w.diseqc->size(), layout_scale_of(&w).size(3680, 975));
    // For 1.1 the satellite frame keeps the height of the closed layout, 3015, and only gets
    // wider, from 4215 to 5775. The 1.2 panel needs more height as well, 5500.
    QCOMPARE(w.sat_opt->size(), layout_scale_of(&w).size(5775, 3015));
    QVERIFY(w.dsq12opt->isHidden() && !w.dsq11opt->isHidden());

    // The pointer over the rest of the satellite frame closes the panel, over the DiSEqC frame
    // it opens the chosen protocol's panel again.
    moveOver(w.sat_opt);
    QCOMPARE(w.diseqc_layout(), L::Closed);
    QCOMPARE(w.diseqc->size(), layout_scale_of(&w).size(1395, 735));
    QCOMPARE(w.sat_opt->size(), layout_scale_of(&w).size(4215, 3015));
    QVERIFY(w.dsq12opt->isHidden() && w.dsq11opt->isHidden());
    // Option 1.1 was the last one selected, so that is the panel that returns, not the 1.2 panel
    // shown at the start.
    moveOver(w.diseqc);
    QCOMPARE(w.diseqc_layout(), L::Protocol11);
    // Entering one of the satellite frame's own controls closes it too; moving inside the
    // DiSEqC frame keeps it open.
    enter(w.dsqopt[0]);
    QCOMPARE(w.diseqc_layout(), L::Protocol11);
    enter(w.fsat);
    QCOMPARE(w.diseqc_layout(), L::Closed);

    // The protocol choice exists only in the window.
    QCOMPARE(f.sent(), QStringList());
}

// These rows have no separate set-up: the act fills the boxes and then clicks, so the expected
// list also proves that typing into a box or clicking it sends nothing.
void tst_realtime_window::positioner_data()
{
    QTest::addColumn<Action>("act");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<Reading>("shown");
    QTest::addColumn<QString>("text");

    // The button's index is also the two-digit number after DISEQCMOT: button 6 sends 06, button
    // 10 sends 10.
    const auto button = [](int i) {
        return [i](realtime &w) { QTest::mouseClick(w.dsqmtr[i], Qt::LeftButton); };
    };
    // For buttons that take no value from a box: the command is the bare number and there is
    // nothing to read back. The row name is built from the index, so each button must be listed
    // only once to keep names distinct.
    const auto plain = [&](int i, const char *command) {
        QTest::addRow("button %d", i) << Action(button(i)) << QStringList{command}
                                      << Reading([](realtime &) { return QString(); }) << QString();
    };

    // Position 0 is raised to 1 and padded, so the command is 06 followed directly by 01. The
    // corrected value is also written back to the box.
    QTest::newRow("store 0") << Action([=](realtime &w) {
        w.storesat->setText("0");
        button(6)(w);
    }) << QStringList{"DISEQCMOT 0601"}
                             << Reading([](realtime &w) { return w.storesat->text(); }) << "01";
    QTest::newRow("recall 150") << Action([=](realtime &w) {
        w.recallsat->setText("150");
        button(7)(w);
    }) << QStringList{"DISEQCMOT 0799"}
                                << Reading([](realtime &w) { return w.recallsat->text(); }) << "99";
    // The S box is neither corrected nor used while the T box is the active one.
    QTest::newRow("east T 7") << Action([=](realtime &w) {
        QTest::mouseClick(w.starteast_t, Qt::LeftButton);
        w.starteast_t->setText("7");
        w.starteast_s->setText("abc");
        button(8)(w);
    }) << QStringList{"DISEQCMOT 08 07 00"}
                              << Reading([](realtime &w) {
                                     return w.starteast_t->text() + ' ' + w.starteast_s->text();
                                 })
                              << "07 abc";
    // Without a click the S box is active. The first 01 is its amount and the second one marks S.
    QTest::newRow("east S") << Action(button(8)) << QStringList{"DISEQCMOT 08 01 01"}
                            << Reading([](realtime &w) { return w.starteast_s->text(); }) << "01";
    // West has its own flag and colours, separate from those of east. The active box turns red and
    // the other green, and the reading checks both colours together with the flag.
    QTest::newRow("west T 12") << Action([=](realtime &w) {
        QTest::mouseClick(w.startwest_t, Qt::LeftButton);
        w.startwest_t->setText("12");
        button(9)(w);
    }) << QStringList{"DISEQCMOT 09 12 00"}
                               << Reading([](realtime &w) {
                                      return w.west_mode_t &&
                                                     textColour(w.startwest_t) == QColor(255, 0, 0) &&
                                                     textColour(w.startwest_s) == QColor(0, 255, 0)
                                                 ? "T active"
                                                 : "S active";
                                  })
                               << "T active";
    // Going back to S must switch the source of the amount too: the command carries 01 from the S
    // box, although the T box still holds 12.
    QTest::newRow("west T then S") << Action([=](realtime &w) {
        QTest::mouseClick(w.startwest_t, Qt::LeftButton);
        w.startwest_t->setText("12");
        QTest::mouseClick(w.startwest_s, Qt::LeftButton);
        button(9)(w);
    }) << QStringList{"DISEQCMOT 09 01 01"}
                                   << Reading([](realtime &w) {
                                          return textColour(w.startwest_s) == QColor(255, 0, 0) ? "S red"
                                                                                                : "S not red";
                                      })
                                   << "S red";
    // Enter rounds 4.6 to 5 and pads it, but doesn't start the drive; only the button does that.
    // The T box is corrected here although S is the active one.
    QTest::newRow("Enter in a drive box")
        << Action([](realtime &w) { typeAndEnter(w.startwest_t, "4.6"); }) << QStringList()
        << Reading([](realtime &w) { return w.startwest_t->text(); }) << "05";
    plain(0, "DISEQCMOT 00");
    plain(3, "DISEQCMOT 03");
    plain(10, "DISEQCMOT 10");
    plain(11, "DISEQCMOT 11");
}

void tst_realtime_window::positioner()
{
    QFETCH(Action, act);
    QFETCH(QStringList, commands);
    QFETCH(Reading, shown);
    QFETCH(QString, text);

    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    realtime &w = f.open();
    // Selecting the protocol comes before the mark, so the list compared holds only what the row's
    // own act sent.
    w.dsqopt[1]->select(); // the positioner panel, as the operator opens it
    f.mark();
    act(w);
    QCOMPARE(f.sent(), commands);
    QCOMPARE(shown(w), text);
    QVERIFY(f.link.port_connected);
}

// Keys and modifiers are stored as plain int, the column's type, and converted back in the test.
// Tab and Shift+Tab must leave the grid so that the keyboard can reach the other controls; the
// arrow keys move inside it.
void tst_realtime_window::gridKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<QPoint>("cell"); // (column, row) the grid's current cell moves to

    // From the cell in the second row, second column of a page of two rows and the empty one.
    QTest::newRow("Tab leaves") << int(Qt::Key_Tab) << int(Qt::NoModifier) << true << QPoint();
    // Qt reports Shift+Tab as the separate key Backtab with Shift held, so sending Key_Tab with
    // Shift would not be the same event.
    QTest::newRow("Shift+Tab leaves") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << true << QPoint();
    QTest::newRow("Right") << int(Qt::Key_Right) << int(Qt::NoModifier) << false << QPoint(2, 1);
    QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << false << QPoint(0, 1);
    // The start is column 1, row 1, so Down leads to row 2, the empty row after the two filled
    // ones. The current cell may stand there.
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << false << QPoint(1, 2);
    QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << false << QPoint(1, 0);
}

void tst_realtime_window::gridKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, leaves);
    QFETCH(QPoint, cell);

    RealtimeFixture f;
    // The link isn't connected: filling the page and moving in it need no instrument.
    realtime &w = f.open();
    QVERIFY(w.page().appendRow({"01/02/24", "10:11:12", "1450.0"}));
    QVERIFY(w.page().appendRow({"01/02/24", "10:11:17", "1450.0"}));
    w.show();
    w.activateWindow();
    // Focus exists only in an active window. Without this wait focusWidget could still be null and
    // the key checks would mean nothing.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTableView *grid = w.measgrid;
    grid->setFocus(Qt::TabFocusReason);
    // index takes row before column, while the expected points are (column, row). Starting at (1,
    // 1) leaves a neighbour on all four sides, so each arrow key has somewhere to go.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QCOMPARE(QApplication::focusWidget(), grid);

    QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    if (leaves) {
        // The focus must be outside the grid and everything in it, since moving to a child such as
        // a cell editor wouldn't count as leaving. It must also stay within the window.
        QVERIFY2(focus != grid && !grid->isAncestorOf(focus), focus->metaObject()->className());
        QVERIFY(w.isAncestorOf(focus));
        return;
    }
    QCOMPARE(focus, grid);
    // The focus check alone isn't enough: the grid could keep the focus and ignore the key, so the
    // new current cell is compared as well.
    QCOMPARE(QPoint(grid->currentIndex().column(), grid->currentIndex().row()), cell);
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(tst_realtime_window)
#include "tst_realtime_window.moc"
