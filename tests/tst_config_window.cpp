// The Configuration window against the simulated instrument: the logo written on Enter and read
// back, the logo button, the 80-character box, and the time button's two queries and its box.

#include "config/config_set.h"
#include "core/own_messages.h"
#include "fixtures/scripted_rig.h"
#include "fixtures/window_fixture.h"
#include "instrument/command_rules.h"
#include "jobs/config_rules.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QtTest>

using namespace zt7;
using zt7::test::WindowFixture;

namespace {

// The window on a scripted instrument, for answers the simulator never gives: a fixed clock,
// answers of megabytes.
struct ScriptedConfig : test::ScriptedRig
{
    // The link is marked connected by hand because nothing here runs a connect step. This comes
    // before the window is built, so whatever the window does while opening already finds the link
    // up.
    ScriptedConfig()
    {
        link.port_connected = true;
        window = std::make_unique<config_set>(app);
        test::openLikeTheFrame(*window);
        window->show();
    }

    // Held in the derived struct, so it is destroyed before the base rig whose link and
    // application object it works on. Moving it into longer-lived storage would break that order.
    std::unique_ptr<config_set> window;
};

} // namespace

// Every test that needs a window builds its own fixture on the stack, so no logo, clock or sent
// command carries over from one test to the next. A slot ending in _data supplies the rows for the
// slot of the same name, which then runs once per row.
class tst_config_window : public QObject
{
    Q_OBJECT
private slots:
    void logoToSend_data();
    void logoToSend();
    void opening();
    void enterWritesAndReadsBack_data();
    void enterWritesAndReadsBack();
    void enterIsTaken();
    void logoButton();
    void logoWithLinkDown();
    void logoWithErrorRefused();
    void boxLimit();
    void readBackNotCut();
    void timeButton();
    void timeWithLinkDown();
    void clockMessageText();
    void logoTheLineCannotCarry_data();
    void logoTheLineCannotCarry();
    void latin1Logo();
    void hugeAnswers_data();
    void hugeAnswers();
};

void tst_config_window::logoToSend_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("sent");
    QTest::newRow("plain") << "MY SHOP"
                           << "MY SHOP";
    QTest::newRow("blanks around") << "  MY SHOP  "
                                   << "MY SHOP";
    // The text is cut at the first line break and the blanks around what remains are removed: "
    // ONE \nTWO" gives " ONE " and then "ONE".
    QTest::newRow("two lines, LF") << " ONE \nTWO"
                                   << "ONE";
    QTest::newRow("two lines, CR") << "ONE\rTWO"
                                   << "ONE";
    QTest::newRow("pasted paragraph") << QStringLiteral("ONE\u2029TWO") << "ONE";
    // An empty first line gives an empty logo; the function does not look further down for a line
    // with text.
    QTest::newRow("first line empty") << "\nTWO"
                                      << "";
    // Only blanks are stripped. Trimming all white space, as QString::trimmed() does, would lose
    // this tab and fail the row.
    QTest::newRow("tab kept") << "\tA"
                              << "\tA";
}

void tst_config_window::logoToSend()
{
    QFETCH(QString, box);
    QFETCH(QString, sent);
    QCOMPARE(logo_to_send(box), sent);
}

void tst_config_window::opening()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    // Opening the window sends nothing, so the tests below can compare the whole list of sent
    // commands without first discarding any made by the opening.
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(w.windowTitle(), QStringLiteral("Configuration"));
    QCOMPARE(w.Label1->text(), QStringLiteral("Logo:"));
    QCOMPARE(w.logo_txt->toPlainText(), QString());
    QCOMPARE(w.logo_txt->toolTip(), QStringLiteral("Instrument Logo"));
    QCOMPARE(w.Toolbar1->tooltip(1), QStringLiteral("Instrument Logo"));
    QCOMPARE(w.Toolbar1->tooltip(2), QStringLiteral("Instrument Time e Date"));
    QCOMPARE(w.cmdmenu->title(), QStringLiteral("&Menu"));
    QCOMPARE(w.cmdexit->text(), QStringLiteral("&Exit"));
}

void tst_config_window::enterWritesAndReadsBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("trimmed") << "  ROOF SHOP  "
                             << "LOGO ROOF SHOP"
                             << "ROOF SHOP";
    QTest::newRow("first line only") << "ROOF\nSECOND"
                                     << "LOGO ROOF"
                                     << "ROOF";
    // The limit counts the logo alone: 80 characters go out as a command of 85, because "LOGO "
    // adds five.
    QTest::newRow("80 characters") << QString(80, QLatin1Char('A')) << "LOGO " + QString(80, QLatin1Char('A'))
                                   << QString(80, QLatin1Char('A'));
}

void tst_config_window::enterWritesAndReadsBack()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    w.logo_txt->setPlainText(typed);
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    QCOMPARE(f.sent(), (QStringList{sent, "LOGO?"}));
    // The box ends up with the read-back, not the typed text: "  ROOF SHOP  " loses its blanks
    // here because the instrument was sent, and returned, the trimmed form.
    QCOMPARE(w.logo_txt->toPlainText(), shown);
    // The simulator's own state is checked as well, since the box could look right even if the
    // write had never been stored.
    QCOMPARE(QString::fromStdString(f.sim.server().model().logo()), shown);
}

void tst_config_window::enterIsTaken()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    w.logo_txt->setFocus();
    QTest::keyClicks(w.logo_txt, QStringLiteral("SHOP"));
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    // Checked before the second Enter, because a Return that reached the text editor as an
    // ordinary key would show here as an added line break.
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("SHOP"));
    // A second Enter sends the same logo again, never an empty one left by a line break.
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    QCOMPARE(f.sent(), (QStringList{"LOGO SHOP", "LOGO?", "LOGO SHOP", "LOGO?"}));
    QCOMPARE(QString::fromStdString(f.sim.server().model().logo()), QStringLiteral("SHOP"));
}

void tst_config_window::logoButton()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    w.Toolbar1->click(QStringLiteral("logo"));
    QCOMPARE(f.sent(), QStringList{"LOGO?"});
    // This is the logo the simulator holds when nothing has been written. logoTheLineCannotCarry
    // relies on the same text to show that a refused logo changed nothing.
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("ZT7 SIGNAL METER"));
}

void tst_config_window::logoWithLinkDown()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    // An ordinary query first, so that the link has already handled an answer. A handler that read
    // the last reply without checking that its own query went out would put that old answer in the
    // box.
    f.link.cmd_text = QStringLiteral("ATTEN?");
    f.link.send_command();
    // From here on sent() leaves out the ATTEN? above, which is why the list can be expected empty
    // further down.
    f.mark();
    f.link.port_connected = false;
    w.logo_txt->setPlainText(QStringLiteral("TYPED"));
    w.Toolbar1->click(QStringLiteral("logo"));
    // Both ways of reaching the instrument, the button and Enter, are tried while the link is
    // down, and neither may send anything or touch the box.
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    QCOMPARE(f.sent(), QStringList());
    // Not the answer of the earlier query.
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("TYPED"));

    // A write the instrument refuses until the link is given up leaves the box alone too.
    f.link.port_connected = true;
    SimOptions o;
    // With an error on every command the write can never succeed, so the same line goes out three
    // times before the link gives up.
    o.errorEvery = 1;
    f.sim.setOptions(o);
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    // No LOGO? follows the three attempts: the read-back depends on the write having been
    // accepted, and without it the typed text stays.
    QCOMPARE(f.sent(), (QStringList{"LOGO TYPED", "LOGO TYPED", "LOGO TYPED"}));
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("TYPED"));
}

void tst_config_window::logoWithErrorRefused()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    // The word is found inside a longer one: "ERRORS" contains "ERROR", so this logo is refused
    // too.
    w.logo_txt->setPlainText(QStringLiteral("NO ERRORS HERE"));
    // The reply to the message box is queued before the key press, because the box is raised while
    // the key is being handled.
    f.dialogs.queueMessage(MsgResult::Ok);
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Configuration"));
    QCOMPARE(f.dialogs.messages()[0].text,
             QStringLiteral("A logo containing \"ERROR\" cannot be sent: the instrument's answers would read "
                            "as refusals."));
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("NO ERRORS HERE"));
    // The refusal is decided before anything reaches the link, so the connection is not given up
    // over it.
    QVERIFY(f.link.port_connected);
}

void tst_config_window::boxLimit()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    // 79 letters leave room for one more: B becomes the 80th character, while C and D are dropped.
    QTest::keyClicks(w.logo_txt, QString(79, QLatin1Char('A')) + QStringLiteral("BCD"));
    QCOMPARE(w.logo_txt->toPlainText(), QString(79, QLatin1Char('A')) + QLatin1Char('B'));
    // Pasting: only what fits goes in.
    w.logo_txt->setPlainText(QString(75, QLatin1Char('A')));
    w.logo_txt->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("0123456789"));
    w.logo_txt->paste();
    QCOMPARE(w.logo_txt->toPlainText(), QString(75, QLatin1Char('A')) + QStringLiteral("01234"));
    // A paste over a selection may take the selection's room.
    w.logo_txt->selectAll();
    // The clipboard still holds all ten digits. The 75 letters and 5 digits in the box are
    // selected, so replacing them frees all 80 places and the paste goes in whole.
    w.logo_txt->paste();
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("0123456789"));
}

void tst_config_window::readBackNotCut()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    // Text set from code longer than the box's limit is kept whole; the operator may shorten it
    // but not make it longer.
    const QString answer = QString(90, QLatin1Char('Z'));
    w.logo_txt->setPlainText(answer);
    QCOMPARE(w.logo_txt->toPlainText(), answer);
    w.logo_txt->moveCursor(QTextCursor::End);
    // At 90 characters the box is already past its limit of 80, so a typed letter is refused
    // without cutting what is there.
    QTest::keyClicks(w.logo_txt, QStringLiteral("Q"));
    QCOMPARE(w.logo_txt->toPlainText(), answer);
    QTest::keyClick(w.logo_txt, Qt::Key_Backspace);
    // One deletion takes 90 to 89, still above the limit: shortening is accepted step by step and
    // does not force the text down to 80.
    QCOMPARE(w.logo_txt->toPlainText().size(), 89);
}

void tst_config_window::timeButton()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    f.dialogs.queueMessage(MsgResult::Ok);
    w.Toolbar1->click(QStringLiteral("time"));
    QCOMPARE(f.sent(), (QStringList{"TIME?", "DATE?"}));
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Configuration"));
    // The simulated instrument tells the host's time: hh mm ss and dd mm yy, blanks in place of
    // the 3rd and 6th characters.
    const QRegularExpression shown(QStringLiteral("^Instrument time: \\d\\d \\d\\d \\d\\d\\n"
                                                  "Instrument date: \\d\\d \\d\\d \\d\\d$"));
    // The simulator's clock moves on, so only the shape of the text can be matched here.
    // clockMessageText checks the exact characters with a scripted clock.
    QVERIFY2(shown.match(f.dialogs.messages()[0].text).hasMatch(), qPrintable(f.dialogs.messages()[0].text));
    QVERIFY(f.link.port_connected);
}

void tst_config_window::timeWithLinkDown()
{
    WindowFixture f(Language::Italian);
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    f.link.port_connected = false;
    f.dialogs.queueMessage(MsgResult::Ok);
    // The handler is called directly instead of through the button. With the link down it still
    // has to tell the operator that nothing was read, and not return in silence.
    w.show_time();
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(f.dialogs.messages().size(), 1);
    // The title stays in English although the fixture runs in Italian; only the message text below
    // is translated.
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Configuration"));
    QCOMPARE(f.dialogs.messages()[0].text,
             QStringLiteral(
                 "Non e' stato letto nulla: lo strumento non ha risposto alle richieste di ora e data."));
}

void tst_config_window::clockMessageText()
{
    // Time first, then date, each with its 3rd and 6th characters blanked.
    ScriptedConfig rig;
    // Scripted answers are used up in order, so the first serves TIME? and the second DATE?. Each
    // is the value and a carriage return, then OK and another one.
    rig.port.answer("12:34:56\rOK\r");
    rig.port.answer("18/12/24\rOK\r");
    rig.dialogs.queueMessage(MsgResult::Ok);
    rig.window->Toolbar1->click(QStringLiteral("time"));
    QCOMPARE(rig.port.lines(), (QList<QByteArray>{"TIME?", "DATE?"}));
    QCOMPARE(rig.dialogs.messages().size(), 1);
    QCOMPARE(rig.dialogs.messages()[0].text,
             QStringLiteral("Instrument time: 12 34 56\nInstrument date: 18 12 24"));
}

void tst_config_window::logoTheLineCannotCarry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    QTest::newRow("euro sign") << QStringLiteral("A\u20acB") << QStringLiteral("\"\u20ac\" (U+20AC)");
    // QString stores this character as two UTF-16 units. The message must join them and name
    // U+1F600, not one of the halves.
    QTest::newRow("emoji") << QStringLiteral("SHOP \U0001F600") << QStringLiteral("\"\U0001F600\" (U+1F600)");
    // The first two letters fit in Latin-1 and are passed over; the dash is the first character
    // that does not fit, so it is the one named.
    QTest::newRow("Latin-1 letters, then a dash")
        << QStringLiteral("\u00d1\u00e9 \u2014 SHOP") << QStringLiteral("\"\u2014\" (U+2014)");
}

void tst_config_window::logoTheLineCannotCarry()
{
    QFETCH(QString, typed);
    QFETCH(QString, named);
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    // The link's last reply is kept for comparison: a refused logo must leave it as it was, as
    // well as sending nothing.
    const QString held = f.link.reply_text;
    w.logo_txt->setPlainText(typed);
    f.dialogs.queueMessage(MsgResult::Ok);
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    QCOMPARE(f.sent(), QStringList());
    QVERIFY(f.link.port_connected);
    QCOMPARE(f.link.reply_text, held);
    QCOMPARE(w.logo_txt->toPlainText(), typed);
    QCOMPARE(QString::fromStdString(f.sim.server().model().logo()), QStringLiteral("ZT7 SIGNAL METER"));
    QCOMPARE(f.dialogs.messages().size(), 1);
    QVERIFY2(f.dialogs.messages()[0].text.contains(named), qPrintable(f.dialogs.messages()[0].text));
    // The exact text is built from the same message table the program uses, so rewording the
    // message there does not break this test, while the check above still requires the character
    // to be named.
    QCOMPARE(f.dialogs.messages()[0].text, own_message("text_not_carried", Language::English).arg(named));
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Configuration"));
    QCOMPARE(f.dialogs.messages()[0].icon, MsgIcon::Exclamation);
}

void tst_config_window::latin1Logo()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    w.logo_txt->setPlainText(QStringLiteral("\u00d1\u00e9\u00b0\u00fc"));
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    // One byte each in the instrument, read back as the same letters.
    QCOMPARE(QByteArray::fromStdString(f.sim.server().model().logo()), QByteArray("\xd1\xe9\xb0\xfc"));
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("\u00d1\u00e9\u00b0\u00fc"));
    QVERIFY(f.link.port_connected);
    QCOMPARE(f.dialogs.messages().size(), 0);
}

void tst_config_window::hugeAnswers_data()
{
    QTest::addColumn<QString>("button"); // "time", "logo", or "enter" for a logo written
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<QString>("shown"); // the message, or the logo box
    const QByteArray ones(1024 * 1024, '1');
    QByteArray letters;
    while (letters.size() < 1024 * 1024)
        letters += "ABCDEFGHIJ";
    const QString tenLetters = QStringLiteral("ABCDEFGHIJ");
    // The long value is cut to 29 characters plus three dots: "11 11 " is six, with the 3rd and
    // 6th blanked, and 23 more ones follow. The short date beside it is shown whole.
    QTest::newRow("TIME? of 1 MB") << "time" << QList<QByteArray>{ones, "18/12/24"}
                                   << "Instrument time: 11 11 " + QString(23, u'1') +
                                          "...\nInstrument date: 18 12 24";
    QTest::newRow("DATE? of 1 MB") << "time" << QList<QByteArray>{"12:34:56", ones}
                                   << "Instrument time: 12 34 56\nInstrument date: 11 11 " +
                                          QString(23, u'1') + "...";
    // The read-back is limited to 80 characters, here eight times the ten letters. The box keeps
    // longer text set from code, as readBackNotCut shows, so it is not the box's typing limit that
    // cuts it.
    QTest::newRow("LOGO? of 1 MB") << "logo" << QList<QByteArray>{letters} << tenLetters.repeated(8);
    // Enter sends two commands, so two answers are needed: an empty one, just the OK, for the
    // write, and the long one for LOGO?.
    QTest::newRow("LOGO? of 1 MB after a write")
        << "enter" << QList<QByteArray>{"", letters} << tenLetters.repeated(8);
    // Line breaks count towards the 80 characters: 26 times "AB\n" makes 78, and the last "AB"
    // fills the remaining two.
    QTest::newRow("LOGO? of 1 MB in lines")
        << "logo" << QList<QByteArray>{QByteArray("AB\n").repeated(350000)}
        << QStringLiteral("AB\n").repeated(26) + "AB";
}

void tst_config_window::hugeAnswers()
{
    QFETCH(QString, button);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QString, shown);
    ScriptedConfig rig;
    for (const QByteArray &a : answers)
        rig.port.answer(a + "\rOK\r");
    // Queued for every row, but only the time rows are checked for a message.
    rig.dialogs.queueMessage(MsgResult::Ok);
    // Gives the "enter" row a logo to write, and leaves text in the box that differs from the
    // expected result in every logo row.
    rig.window->logo_txt->setPlainText(QStringLiteral("MY SHOP"));
    QElapsedTimer timer;
    timer.start();
    if (button == QLatin1String("enter"))
        QTest::keyClick(rig.window->logo_txt, Qt::Key_Return);
    else
        rig.window->Toolbar1->click(button);
    // repaint() paints at once, so the cost of laying out and drawing a long text falls inside the
    // measured time.
    rig.window->repaint(); // as the event loop paints it once the handler has returned
    const qint64 ms = timer.elapsed();
    QVERIFY(rig.link.port_connected);
    // Every scripted answer must have been used, which shows that the second query of a pair was
    // also sent after a huge first answer.
    QCOMPARE(rig.port.pendingReactions(), 0);
    if (button == QLatin1String("time")) {
        QCOMPARE(rig.dialogs.messages().size(), 1);
        QCOMPARE(rig.dialogs.messages()[0].text, shown);
    } else {
        QCOMPARE(rig.window->logo_txt->toPlainText(), shown);
    }
    QVERIFY2(ms < 5000, qPrintable(QStringLiteral("the window was held %1 ms").arg(ms)));
}

// The class is declared in this source and not in a header, so its moc output has to be included
// after it.
QTEST_MAIN(tst_config_window)
#include "tst_config_window.moc"
