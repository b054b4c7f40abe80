// The Configuration window against the simulated instrument: the logo written on Enter and read
// back, the logo button, the 80-character box, and the time button's two queries and its box.

#include "config/config_rules.h"
#include "config/config_set.h"
#include "fixtures/window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QtTest>

using namespace zt7;
using zt7::test::WindowFixture;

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
};

void tst_config_window::logoToSend_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("sent");
    QTest::newRow("plain") << "MY SHOP"
                           << "MY SHOP";
    QTest::newRow("blanks around") << "  MY SHOP  "
                                   << "MY SHOP";
    QTest::newRow("two lines, LF") << " ONE \nTWO"
                                   << "ONE";
    QTest::newRow("two lines, CR") << "ONE\rTWO"
                                   << "ONE";
    QTest::newRow("pasted paragraph") << QStringLiteral("ONE\u2029TWO") << "ONE";
    QTest::newRow("first line empty") << "\nTWO"
                                      << "";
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
    QCOMPARE(w.logo_txt->toPlainText(), shown);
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
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("ZT7 SIGNAL METER"));
}

void tst_config_window::logoWithLinkDown()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    f.link.cmd_text = QStringLiteral("ATTEN?");
    f.link.send_command();
    f.mark();
    f.link.port_connected = false;
    w.logo_txt->setPlainText(QStringLiteral("TYPED"));
    w.Toolbar1->click(QStringLiteral("logo"));
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    QCOMPARE(f.sent(), QStringList());
    // Not the answer of the earlier query.
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("TYPED"));

    // A write the instrument refuses until the link is given up leaves the box alone too.
    f.link.port_connected = true;
    SimOptions o;
    o.errorEvery = 1;
    f.sim.setOptions(o);
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    QCOMPARE(f.sent(), (QStringList{"LOGO TYPED", "LOGO TYPED", "LOGO TYPED"}));
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("TYPED"));
}

void tst_config_window::logoWithErrorRefused()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    w.logo_txt->setPlainText(QStringLiteral("NO ERRORS HERE"));
    f.dialogs.queueMessage(MsgResult::Ok);
    QTest::keyClick(w.logo_txt, Qt::Key_Return);
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Configuration"));
    QCOMPARE(f.dialogs.messages()[0].text,
             QStringLiteral("A logo containing \"ERROR\" cannot be sent: the instrument's answers would read "
                            "as refusals."));
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("NO ERRORS HERE"));
    QVERIFY(f.link.port_connected);
}

void tst_config_window::boxLimit()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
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
    w.logo_txt->paste();
    QCOMPARE(w.logo_txt->toPlainText(), QStringLiteral("0123456789"));
}

void tst_config_window::readBackNotCut()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    // An instrument answer longer than the box's limit is shown whole; the operator may shorten
    // it but not make it longer.
    const QString answer = QString(90, QLatin1Char('Z'));
    w.logo_txt->setPlainText(answer);
    QCOMPARE(w.logo_txt->toPlainText(), answer);
    w.logo_txt->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.logo_txt, QStringLiteral("Q"));
    QCOMPARE(w.logo_txt->toPlainText(), answer);
    QTest::keyClick(w.logo_txt, Qt::Key_Backspace);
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
    QVERIFY2(shown.match(f.dialogs.messages()[0].text).hasMatch(), qPrintable(f.dialogs.messages()[0].text));
    QVERIFY(f.link.port_connected);
}

void tst_config_window::timeWithLinkDown()
{
    WindowFixture f(4);
    QVERIFY2(f.connect(), qPrintable(f.error()));
    config_set &w = f.open<config_set>();
    f.link.port_connected = false;
    f.dialogs.queueMessage(MsgResult::Ok);
    w.show_time();
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Configuration"));
    QCOMPARE(f.dialogs.messages()[0].text,
             QStringLiteral(
                 "Non e' stato letto nulla: lo strumento non ha risposto alle richieste di ora e data."));
}

QTEST_MAIN(tst_config_window)
#include "tst_config_window.moc"
