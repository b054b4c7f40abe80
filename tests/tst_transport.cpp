// The command transport against a scripted instrument on a fake clock: framing, retries,
// time-outs, pacing and what the main window shows meanwhile.

#include "fixtures/scripted_rig.h"
#include "link/line_trace.h"
#include "link/link_scopes.h"
#include "link/modulo1.h"
#include "link/port_caption.h"

#include <QLoggingCategory>
#include <QTest>

#include <algorithm>

using namespace zt7;
using namespace zt7::test;

namespace {

// The transport on the scripted port, the link up.
struct Rig : ScriptedLine
{
    Rig() { link.port_connected = true; }
    explicit Rig(CommandRule rule) : ScriptedLine(rule) { link.port_connected = true; }
    double elapsed() const { return clock.seconds() - start; }

    const double start = clock.seconds();
};

const QColor kRed(255, 0, 0);

// Rules other than the instrument's, to see that the transport waits and reads as its rule says.
CommandNeeds sevenSeconds(const QString &)
{
    return {7, false, CommandNeeds::AnswerClose::CrOk};
}
CommandNeeds sevenSecondsWhileFlowing(const QString &)
{
    return {7, true, CommandNeeds::AnswerClose::CrOk};
}
CommandNeeds closedByOkAlone(const QString &)
{
    return {15, false, CommandNeeds::AnswerClose::Ok};
}

} // namespace

class tst_transport : public QObject
{
    Q_OBJECT
private slots:
    void returnsAtOnceWhenLinkUnusable_data();
    void returnsAtOnceWhenLinkUnusable();
    void latin1TextGoesOutAsItself();
    void processReply_data();
    void processReply();

    void transportTakesItsRule_data();
    void transportTakesItsRule();

    void answeredQuery();
    void refusalIsSentAgain_data();
    void refusalIsSentAgain();
    void threeRefusalsLoseTheLink();
    void mixedFailuresShareTheAttemptCount();
    void silentInstrumentLosesTheLinkAfterThreeEchoWaits();
    void missingOkLosesTheLinkWithoutRetry_data();
    void missingOkLosesTheLinkWithoutRetry();
    void replyStillFlowingOutlastsItsTimeout();
    void longListingIsReadAtLineSpeed();
    void listingKeptAsBytes();
    void silenceAfterPartOfAReplyEndsIt();
    void charactersArePacedAgainstDeadlines();
    void vanishedLineEndsWithoutBusyLooping();

    void hostileInstrument_data();
    void hostileInstrument();

    void outcomes_data();
    void outcomes();
    void trickledListingTellsTheOperator_data();
    void trickledListingTellsTheOperator();
    void floodStopsAt64MB();
    void stalledCharacterStillGetsItsPause();
    void portCaption_data();
    void portCaption();
    void muteScopeRestores();
    void busyScopeHoldsTheHourglassForAJob();
    void traceIsSilentByDefault();
    void traceShowsEachStep();

    void sendRawPacesAndStopsAtTheFirstCR();
    void sendRawGivesUpAfterAMinute();

    void waitSeconds_data();
    void waitSeconds();
    void progressWrapsAtTheMaximum();
};

void tst_transport::returnsAtOnceWhenLinkUnusable_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("command");
    const QString atten = QStringLiteral("ATTEN?");
    QTest::newRow("link down") << false << false << false << atten;
    QTest::newRow("muted") << true << true << false << atten;
    QTest::newRow("raw, link down") << false << false << true << atten;
    QTest::newRow("raw, muted") << true << true << true << atten;
    // Written as Latin-1 the euro sign would leave as "?", and the echo would never be the
    // command: nothing goes out, the link stays up.
    QTest::newRow("a character the line cannot carry")
        << true << false << false << QStringLiteral("LOGO A\u20acB");
    QTest::newRow("raw, a character the line cannot carry")
        << true << false << true << QStringLiteral("S00A\u20ac\rS9030000FC");
    QTest::newRow("half a surrogate pair") << true << false << false << QStringLiteral("ASLNAME 3 A\xd83d");
}

void tst_transport::returnsAtOnceWhenLinkUnusable()
{
    QFETCH(bool, connected);
    QFETCH(bool, muted);
    QFETCH(bool, raw);
    QFETCH(QString, command);
    Rig rig;
    rig.port.answer(" 6\rOK\r");
    rig.link.port_connected = connected;
    rig.link.mute_commands = muted;
    rig.link.reply_text = QStringLiteral("previous");
    rig.view.value = 37;
    rig.link.cmd_text = command;

    const ExchangeOutcome outcome = raw ? rig.link.send_raw() : rig.link.send_command();

    QCOMPARE(int(outcome), int(ExchangeOutcome::NotSent));
    QVERIFY(rig.port.events().isEmpty());
    QCOMPARE(rig.link.reply_text, QStringLiteral("previous"));
    QVERIFY(rig.view.progressVisible);
    QCOMPARE(rig.view.value, 0);
    QVERIFY(rig.view.pointerChanges.isEmpty());
    QVERIFY(rig.view.captions.isEmpty());
    QCOMPARE(rig.link.port_connected, connected);
    QVERIFY(!rig.link.last_exchange_done());
}

void tst_transport::latin1TextGoesOutAsItself()
{
    // Every character up to U+00FF is one byte on the line, and the echo of those bytes is the
    // command again.
    Rig rig;
    rig.port.answer("OK\r");
    rig.port.answerRaw("OK\r");
    rig.link.cmd_text = QStringLiteral("LOGO \u00d1\u00e9\u00b0\u00fc\u00ff");
    QCOMPARE(int(rig.link.send_command()), int(ExchangeOutcome::Answered));
    rig.link.cmd_text = QStringLiteral("S0\u00e9");
    QCOMPARE(int(rig.link.send_raw()), int(ExchangeOutcome::Answered));
    QCOMPARE(rig.port.lines(), (QList<QByteArray>{"LOGO \xd1\xe9\xb0\xfc\xff", "S0\xe9"}));
    QVERIFY(rig.link.port_connected);
}

void tst_transport::processReply_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("okAlone"); // the answer closes with "OK" right after its last CR
    QTest::addColumn<QString>("reply");
    QTest::newRow("query") << "ATTEN?"
                           << "ATTEN?\r 6\rOK\r" << false << " 6";
    QTest::newRow("multi-line query")
        << "ASLNAME?"
        << "ASLNAME?\r01\tASTRA\r02\tHOTBIRD\rOK\r" << false << "01\tASTRA\r02\tHOTBIRD";
    QTest::newRow("BERQPSK? keeps its last line's CR until the end")
        << "BERQPSK?"
        << "BERQPSK?\rCHBER :2.0E-05\rMER   :12.8\rOK\r" << true << "CHBER :2.0E-05\rMER   :12.8";
    QTest::newRow("BERQPSK? without trailing CR") << "BERQPSK?"
                                                  << "BERQPSK?\rX1OK\r" << true << "X1";
    QTest::newRow("the same without the rule loses a character") << "BERQPSK?"
                                                                 << "BERQPSK?\rX1OK\r" << false << "X";
    QTest::newRow("OK alone after LF keeps the LF") << "ATTEN?"
                                                    << "ATTEN?\r 6\r\nOK\r" << true << " 6\r\n";
    QTest::newRow("CR and OK after LF") << "ATTEN?"
                                        << "ATTEN?\r 6\r\nOK\r" << false << " 6";
    QTest::newRow("OK alone does not touch a command") << "BERQPSK"
                                                       << "BERQPSK\rOK\r" << true << "OK";
    QTest::newRow("invalid parameter") << "FREQ?"
                                       << "FREQ?\rInvalid Parameter(s)\rOK\r" << false << "0";
    QTest::newRow("invalid parameter anywhere") << "UNIT?"
                                                << "junkInvalid Parameter(s)" << false << "0";
    QTest::newRow("invalid parameter to a command is not a query")
        << "UNIT 09"
        << "UNIT 09\rInvalid Parameter(s)\r" << false << "Invalid Parameter(s)";
    QTest::newRow("command") << "FREQ 11778"
                             << "FREQ 11778\rOK\r" << false << "OK";
    QTest::newRow("query answered OK alone") << "ATTEN?"
                                             << "OK\r" << false << "";
    QTest::newRow("command answered OK alone is left as it is") << "MEASURE"
                                                                << "OK\r" << false << "OK";
    QTest::newRow("shorter than the echo") << "FREQ 11778"
                                           << "FREQ" << false << "FREQ";
    QTest::newRow("query shorter than OK") << "ATTEN?"
                                           << "K" << false << "K";
    QTest::newRow("empty") << "ATTEN?"
                           << "" << false << "";
}

void tst_transport::processReply()
{
    QFETCH(QString, command);
    QFETCH(QString, raw);
    QFETCH(bool, okAlone);
    QFETCH(QString, reply);
    const auto close = okAlone ? CommandNeeds::AnswerClose::Ok : CommandNeeds::AnswerClose::CrOk;
    QCOMPARE(Modulo1::processReply(command, raw, close), reply);
}

// The transport reads no command's words: how long it waits, whether a listing may run past that
// while it flows, and how it strips the answer all come from the rule it was built with.
void tst_transport::transportTakesItsRule_data()
{
    QTest::addColumn<CommandRule>("rule");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("answer"); // after the echo
    QTest::addColumn<double>("perCharMs");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<double>("earliest"); // fake seconds the exchange takes
    QTest::addColumn<double>("latest");

    // About 8.6 s at line speed (0.286 ms a character): longer than a 7-s time-out.
    const QByteArray listing = QByteArray(30000, '6') + "\rOK\r";
    const CommandRule instrument = command_needs;
    QTest::newRow("the instrument's rule: 15 s for a setting")
        << instrument << "FREQ 11778" << QByteArray() << 0.0 << false << "" << 15.0 << 15.1;
    QTest::newRow("a 7-s rule for the same setting")
        << CommandRule(sevenSeconds) << "FREQ 11778" << QByteArray() << 0.0 << false << "" << 7.0 << 7.1;
    QTest::newRow("a flowing answer is cut at 7 s without the allowance")
        << CommandRule(sevenSeconds) << "ATTEN?" << listing << 11.0 / 38.4 << false << "" << 7.0 << 7.1;
    QTest::newRow("a flowing answer outlasts 7 s with it")
        << CommandRule(sevenSecondsWhileFlowing) << "ATTEN?" << listing << 11.0 / 38.4 << true
        << QString(30000, u'6') << 8.5 << 8.7;
    QTest::newRow("the instrument's rule: CR and OK close a query")
        << instrument << "ATTEN?" << QByteArray(" 6\r\nOK\r") << 0.0 << true << " 6" << 0.0 << 0.1;
    QTest::newRow("a rule closing it with OK alone")
        << CommandRule(closedByOkAlone) << "ATTEN?" << QByteArray(" 6\r\nOK\r") << 0.0 << true << " 6\r\n"
        << 0.0 << 0.1;
}

void tst_transport::transportTakesItsRule()
{
    QFETCH(CommandRule, rule);
    QFETCH(QString, command);
    QFETCH(QByteArray, answer);
    QFETCH(double, perCharMs);
    QFETCH(bool, connected);
    QFETCH(QString, reply);
    QFETCH(double, earliest);
    QFETCH(double, latest);
    Rig rig(rule);
    rig.port.answer(answer, 0, perCharMs);
    rig.link.cmd_text = command;
    rig.link.send_command();

    QCOMPARE(rig.link.port_connected, connected);
    QCOMPARE(rig.link.reply_text, reply);
    QCOMPARE(rig.port.lines().size(), 1);
    QVERIFY2(rig.elapsed() > earliest && rig.elapsed() < latest, qPrintable(QString::number(rig.elapsed())));
}

void tst_transport::answeredQuery()
{
    Rig rig;
    rig.port.answer(" 6\rOK\r", 3);
    rig.link.cmd_text = QStringLiteral("ATTEN?");
    rig.link.send_command();

    QCOMPARE(rig.link.reply_text, QStringLiteral(" 6"));
    QVERIFY(rig.link.port_connected);
    QVERIFY(rig.link.last_exchange_done());
    QCOMPARE(rig.link.cmd_text, QStringLiteral("ATTEN?"));
    const QStringList expected = {"clear", "open", "w:A", "w:T",   "w:T",
                                  "w:E",   "w:N",  "w:?", "w:\\r", "close"};
    QCOMPARE(rig.port.eventNames(), expected);
    QCOMPARE(rig.view.pointerChanges, (QList<bool>{true, false}));
    QCOMPARE(rig.view.value, 0);
    QVERIFY(rig.view.captions.isEmpty());
    QVERIFY(rig.elapsed() < 0.05);
}

void tst_transport::refusalIsSentAgain_data()
{
    QTest::addColumn<QByteArray>("refusal");
    QTest::newRow("ERROR") << QByteArray("ERROR");
    QTest::newRow("COMMAND ERROR") << QByteArray("COMMAND ERROR");
}

void tst_transport::refusalIsSentAgain()
{
    QFETCH(QByteArray, refusal);
    Rig rig;
    rig.port.refuse(refusal);
    rig.port.answer("OK\r");
    rig.link.cmd_text = QStringLiteral("FREQ 11778");
    rig.link.send_command();

    QCOMPARE(rig.sentLines(), (QStringList{"FREQ 11778", "FREQ 11778"}));
    QCOMPARE(rig.link.reply_text, QStringLiteral("OK"));
    QVERIFY(rig.link.port_connected);
    QVERIFY(rig.link.last_exchange_done());
    QVERIFY(!rig.port.isOpen());
    // Each attempt is a fresh line: cleared and opened again after the refusal closed it.
    QCOMPARE(rig.port.eventNames().count(QStringLiteral("open")), 2);
    QCOMPARE(rig.port.eventNames().count(QStringLiteral("clear")), 2);
}

void tst_transport::threeRefusalsLoseTheLink()
{
    Rig rig;
    rig.port.setPortNumber(3);
    for (int i = 0; i < 4; ++i)
        rig.port.refuse("COMMAND ERROR");
    rig.link.cmd_text = QStringLiteral("FREQ 11778");
    rig.link.send_command();

    QCOMPARE(rig.port.lines().size(), 3);
    QVERIFY(!rig.link.port_connected);
    QVERIFY(rig.link.reply_text.isEmpty());
    QVERIFY(!rig.link.last_exchange_done());
    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 3 NOT Connected"));
    QCOMPARE(rig.view.captionColour, kRed);
    QVERIFY(!rig.port.isOpen());

    // Once lost, nothing more is sent.
    rig.link.send_command();
    QCOMPARE(rig.port.lines().size(), 3);
}

void tst_transport::mixedFailuresShareTheAttemptCount()
{
    Rig rig;
    rig.port.refuse();
    rig.port.silence();
    rig.port.refuse("COMMAND ERROR");
    rig.port.answer("OK\r"); // a fourth send would have been answered
    rig.link.cmd_text = QStringLiteral("MEASURE");
    rig.link.send_command();

    QCOMPARE(rig.sentLines(), (QStringList{"MEASURE", "MEASURE", "", "MEASURE"}));
    QCOMPARE(rig.port.pendingReactions(), 1);
    QVERIFY(!rig.link.port_connected);
    QVERIFY(rig.link.reply_text.isEmpty());
}

void tst_transport::silentInstrumentLosesTheLinkAfterThreeEchoWaits()
{
    Rig rig;
    rig.link.reply_text = QStringLiteral("stale");
    rig.link.cmd_text = QStringLiteral("ATTEN?");
    rig.link.send_command();

    // Each missing echo is followed by the port reset's lone CR.
    QCOMPARE(rig.sentLines(), (QStringList{"ATTEN?", "", "ATTEN?", "", "ATTEN?", ""}));
    const QStringList events = rig.port.eventNames();
    const QStringList reset = {"w:\\r", "close", "open", "w:\\r", "close"};
    QCOMPARE(events.mid(8, 5), reset); // after clear, open and the seven characters
    QCOMPARE(events.last(), QStringLiteral("close"));

    QVERIFY(!rig.link.port_connected);
    QVERIFY(rig.link.reply_text.isEmpty());
    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QCOMPARE(rig.view.captionColour, kRed);
    QVERIFY(!rig.view.busy);
    QCOMPARE(rig.view.value, 0);
    QVERIFY(!rig.port.isOpen());
    // Three sends of 7 paced characters and three 2-s echo waits.
    QVERIFY2(rig.elapsed() > 6.0 && rig.elapsed() < 6.2, qPrintable(QString::number(rig.elapsed())));
}

void tst_transport::missingOkLosesTheLinkWithoutRetry_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<double>("timeout");
    QTest::newRow("query") << "ATTEN?" << 15.0;
    QTest::newRow("satellite names") << "ASLNAME?" << 60.0;
    QTest::newRow("satellite table") << "MASTERCOPY 6?" << 120.0;
    QTest::newRow("logger listing") << "DATAOUT" << 240.0;
}

void tst_transport::missingOkLosesTheLinkWithoutRetry()
{
    QFETCH(QString, command);
    QFETCH(double, timeout);
    Rig rig;
    rig.port.answer(""); // the echo and nothing after it
    rig.link.cmd_text = command;
    rig.link.send_command();

    QCOMPARE(rig.port.lines().size(), 1);
    QVERIFY(!rig.link.port_connected);
    QVERIFY(rig.link.reply_text.isEmpty());
    QCOMPARE(rig.view.captionColour, kRed);
    QVERIFY(!rig.port.isOpen());
    QVERIFY2(rig.elapsed() > timeout && rig.elapsed() < timeout + 0.1,
             qPrintable(QString::number(rig.elapsed())));
}

void tst_transport::replyStillFlowingOutlastsItsTimeout()
{
    // A full logger listing at line speed (0.286 ms a character at 38400 8N2) takes longer than
    // its 240-s time-out: as long as it flows, it is never cut.
    Rig rig;
    QByteArray listing;
    while (listing.size() < 900000)
        listing += "0001 011 18/12/26 12:00:00 11778.0 09750  67.4 dBuV 12.3\r";
    rig.port.answer(listing + "OK\r", 0, 11.0 / 38.4);
    rig.link.cmd_text = QStringLiteral("DATAOUT");
    rig.link.send_command();

    QVERIFY(rig.link.port_connected);
    QVERIFY(rig.link.last_exchange_done());
    QCOMPARE(rig.link.reply_text, QString::fromLatin1(listing + "OK"));
    QVERIFY2(rig.elapsed() > 257, qPrintable(QString::number(rig.elapsed())));
    QVERIFY(rig.view.endlessReplies.isEmpty());
}

void tst_transport::longListingIsReadAtLineSpeed()
{
    // A full logger of about 400 kB at 38400 baud (0.286 ms a character) arriving a few
    // characters at a time: reading it must keep up with the line, not search the whole reply
    // again for every piece.
    Rig rig;
    QByteArray listing;
    while (listing.size() < 400000)
        listing += "0001 011 18/12/26 12:00:00 11778.0 09750  67.4 dBuV 12.3\r";
    rig.port.answer(listing + "OK\r", 0, 11.0 / 38.4);
    rig.link.cmd_text = QStringLiteral("DATAOUT");
    QElapsedTimer real;
    real.start();
    rig.link.send_command();

    QVERIFY(rig.link.last_exchange_done());
    QCOMPARE(rig.link.reply_text, QString::fromLatin1(listing + "OK"));
    QVERIFY2(real.elapsed() < 5000, qPrintable(QString::number(real.elapsed())));
}

void tst_transport::listingKeptAsBytes()
{
    // A listing its caller keeps as bytes is the same exchange as send_command() and the same
    // reply, byte for byte (every byte value the line carries), without reply_text; the bytes are
    // handed over once, and no later exchange hands over an old listing.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    Rig rig;
    rig.port.answer(all + "\rOK\r");
    rig.link.cmd_text = QStringLiteral("DATAOUT");
    QCOMPARE(int(rig.link.send_command()), int(ExchangeOutcome::Answered));
    QCOMPARE(rig.link.reply_text, QString::fromLatin1(all + "\rOK"));
    const QStringList asText = rig.port.eventNames();

    rig.port.answer(all + "\rOK\r");
    QCOMPARE(int(rig.link.send_listing()), int(ExchangeOutcome::Answered));
    QCOMPARE(rig.port.eventNames().mid(asText.size()), asText);
    QVERIFY(rig.link.reply_text.isEmpty());
    QCOMPARE(rig.link.take_reply_bytes(), all + "\rOK");
    QVERIFY(rig.link.take_reply_bytes().isEmpty());

    // Bytes not taken are gone with the next exchange.
    rig.port.answer("OK\rOK\r");
    rig.link.send_listing();
    rig.port.answer("OK\r");
    rig.link.cmd_text = QStringLiteral("DEVICE 0");
    rig.link.send_command();
    QVERIFY(rig.link.take_reply_bytes().isEmpty());

    // A listing cut off leaves nothing to take; one not sent leaves reply_text alone.
    rig.port.answer("0001 011 18/12/26", 0, 1000);
    rig.link.cmd_text = QStringLiteral("DATAOUT");
    QCOMPARE(int(rig.link.send_listing()), int(ExchangeOutcome::LinkLost));
    QVERIFY(rig.link.take_reply_bytes().isEmpty());
    QVERIFY(rig.link.reply_text.isEmpty());
    rig.link.reply_text = QStringLiteral("previous");
    QCOMPARE(int(rig.link.send_listing()), int(ExchangeOutcome::NotSent));
    QCOMPARE(rig.link.reply_text, QStringLiteral("previous"));
    QVERIFY(rig.link.take_reply_bytes().isEmpty());
}

void tst_transport::silenceAfterPartOfAReplyEndsIt()
{
    Rig rig;
    rig.port.answer(" 6", 0, 1000); // the echo, " 6" over one second, then nothing
    rig.link.cmd_text = QStringLiteral("ATTEN?");
    rig.link.send_command();

    QVERIFY(!rig.link.port_connected);
    QCOMPARE(rig.port.lines().size(), 1);
    // The 15-s time-out runs from the start of the attempt, whatever trickled in meanwhile.
    QVERIFY2(rig.elapsed() > 15.0 && rig.elapsed() < 15.1, qPrintable(QString::number(rig.elapsed())));
}

void tst_transport::charactersArePacedAgainstDeadlines()
{
    Rig rig;
    rig.link.setCharacterPauseMs(4);
    rig.port.setWriteCostMs(0.5); // must come out of the pauses, not add to them
    rig.port.answer("OK\r");
    rig.link.cmd_text = QStringLiteral("LNB 01");
    rig.link.send_command();

    QList<double> times;
    for (const ScriptedPort::Event &e : rig.port.events()) {
        if (e.kind == ScriptedPort::Event::Write) {
            QCOMPARE(e.data.size(), 1);
            times << e.at;
        }
    }
    QCOMPARE(times.size(), 7);
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(qAbs(times[i] - times[0] - i * 0.004) < 1e-9, qPrintable(QString::number(i)));
    // Sending takes the seven pauses and no more, the writes' own time included (the CR is
    // followed by its pause too).
    QVERIFY2(qAbs(rig.elapsed() - 0.028) < 1e-6, qPrintable(QString::number(rig.elapsed())));
    QCOMPARE(rig.link.reply_text, QStringLiteral("OK"));
}

void tst_transport::vanishedLineEndsWithoutBusyLooping()
{
    Rig rig;
    rig.port.vanish();
    rig.link.cmd_text = QStringLiteral("ATTEN?");
    rig.link.send_command();

    QVERIFY(!rig.link.port_connected);
    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QVERIFY(!rig.port.isOpen());
    QVERIFY(rig.elapsed() > 6.0 && rig.elapsed() < 6.2);
    // Every wait lets real time pass: no more than one wake-up per 5 ms of waiting.
    QVERIFY(rig.port.waitCalls() > 0);
    QVERIFY2(rig.port.waitCalls() <= rig.elapsed() * 1000 / 5,
             qPrintable(QString::number(rig.port.waitCalls())));
    QVERIFY(rig.port.waitedMs() > 5900);

    // The port stays closed afterwards and nothing more goes out.
    const qsizetype events = rig.port.events().size();
    rig.link.send_command();
    QCOMPARE(rig.port.events().size(), events);
}

// What an instrument that misbehaves sends, and what the exchange must make of it. "answer" is the
// instrument's part after its echo; "late" is what it still sends for the exchange before.
void tst_transport::hostileInstrument_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("late");   // stale bytes of a previous answer, before the echo
    QTest::addColumn<QByteArray>("answer"); // after the echo
    QTest::addColumn<double>("perCharMs");  // 0: all at once
    QTest::addColumn<bool>("echoed");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("sends");         // times the command went out
    QTest::addColumn<double>("endsBefore"); // fake seconds the exchange may take at most

    QTest::newRow("OK in the echo: the logo BOOK")
        << "LOGO BOOK" << QByteArray() << QByteArray("OK\r") << 0.0 << true << "OK" << true << 1 << 0.1;
    QTest::newRow("OK inside an answer line")
        << "ASLNAME?" << QByteArray() << QByteArray("01\tBOOK\r02\tOK\rOK SAT\rOK\r") << 0.0 << true
        << "01\tBOOK\r02\tOK\rOK SAT" << true << 1 << 0.1;
    QTest::newRow("OK closing after LF")
        << "ATTEN?" << QByteArray() << QByteArray(" 6\r\nOK\r") << 0.0 << true << " 6" << true << 1 << 0.1;
    QTest::newRow("garbage before the echo")
        << "ATTEN?" << QByteArray("\x7f\x1f\x01") << QByteArray(" 6\rOK\r") << 0.0 << true << " 6" << true
        << 1 << 0.1;
    QTest::newRow("a late answer left from the exchange before")
        << "ATTEN?" << QByteArray("FREQ?\r11778\rOK\r") << QByteArray(" 6\rOK\r") << 0.0 << true << " 6"
        << true << 1 << 0.1;
    QTest::newRow("ERROR inside the echo: a logo")
        << "LOGO ERROR" << QByteArray() << QByteArray("OK\r") << 0.0 << true << "OK" << true << 1 << 0.1;
    QTest::newRow("ERROR before the echo is a refusal")
        << "ATTEN?" << QByteArray("ERROR\r") << QByteArray(" 6\rOK\r") << 0.0 << true << " 6" << true << 2
        << 0.1;
    QTest::newRow("ERROR with no echo is a refusal")
        << "ATTEN?" << QByteArray() << QByteArray("ERROR\r") << 0.0 << false << "" << false << 3 << 0.1;
    QTest::newRow("ERROR one character at a time")
        << "FREQ 11778" << QByteArray() << QByteArray("ERROR\r") << 300.0 << true << "" << false << 3 << 6.0;
    QTest::newRow("no echo: reset and try again")
        << "ATTEN?" << QByteArray() << QByteArray(" 6\rOK\r") << 0.0 << false << "" << false << 3 << 6.2;
    QTest::newRow("a lone OK to a query, no echo")
        << "ATTEN?" << QByteArray() << QByteArray("OK\r") << 0.0 << false << "" << true << 1 << 0.1;
    QTest::newRow("a trickle of one character a second")
        << "ATTEN?" << QByteArray() << QByteArray(100, '6') + "\rOK\r" << 1000.0 << true << "" << false << 1
        << 15.1;
    QTest::newRow("a listing trickling past its time-out")
        << "DATAOUT" << QByteArray() << QByteArray(300, '6') + "\rOK\r" << 1000.0 << true << "" << false << 1
        << 240.2;
    QTest::newRow("an endless stream with no CR")
        << "ATTEN?" << QByteArray() << QByteArray(20000, 'x') << 1.0 << true << "" << false << 1 << 15.1;
}

void tst_transport::hostileInstrument()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, late);
    QFETCH(QByteArray, answer);
    QFETCH(double, perCharMs);
    QFETCH(bool, echoed);
    QFETCH(QString, reply);
    QFETCH(bool, connected);
    QFETCH(int, sends);
    QFETCH(double, endsBefore);
    Rig rig;
    // The echo comes at once, as the instrument gives it while it reads the line; the answer
    // follows a moment later, at its own pace.
    for (int i = 0; i < 3; ++i) {
        if (echoed && (i > 0 || late.isEmpty()))
            rig.port.answer(answer, 5, perCharMs);
        else
            rig.port.answerRaw((i == 0 ? late : QByteArray()) +
                                   (echoed ? command.toLatin1() + '\r' : QByteArray()) + answer,
                               0, perCharMs);
    }
    rig.link.cmd_text = command;
    rig.link.send_command();

    QCOMPARE(rig.link.reply_text, reply);
    QCOMPARE(rig.link.port_connected, connected);
    QCOMPARE(rig.link.last_exchange_done(), connected);
    QCOMPARE(rig.sentLines().count(command), sends);
    QVERIFY(!rig.port.isOpen());
    QVERIFY2(rig.elapsed() < endsBefore, qPrintable(QString::number(rig.elapsed())));
}

void tst_transport::outcomes_data()
{
    QTest::addColumn<QString>("script"); // one letter per attempt's reaction
    QTest::addColumn<bool>("raw");
    QTest::addColumn<int>("outcome");
    const auto o = [](ExchangeOutcome x) { return int(x); };
    // a: answered, r: refused, g: garbage without the echo, s: silence, e: echo and no more
    // (raw: "OK" and no CR)
    QTest::newRow("answered") << "a" << false << o(ExchangeOutcome::Answered);
    QTest::newRow("answered on the third send") << "rga" << false << o(ExchangeOutcome::Answered);
    QTest::newRow("refused three times") << "rrr" << false << o(ExchangeOutcome::Refused);
    QTest::newRow("no echo") << "ggg" << false << o(ExchangeOutcome::NoEcho);
    QTest::newRow("silent") << "sss" << false << o(ExchangeOutcome::Silent);
    QTest::newRow("the last failure names it") << "rsg" << false << o(ExchangeOutcome::NoEcho);
    QTest::newRow("echo, then nothing") << "e" << false << o(ExchangeOutcome::LinkLost);
    QTest::newRow("raw answered") << "a" << true << o(ExchangeOutcome::Answered);
    QTest::newRow("raw silent") << "s" << true << o(ExchangeOutcome::Silent);
    QTest::newRow("raw, no CR in a minute") << "e" << true << o(ExchangeOutcome::LinkLost);
}

void tst_transport::outcomes()
{
    QFETCH(QString, script);
    QFETCH(bool, raw);
    QFETCH(int, outcome);
    Rig rig;
    for (const QChar c : script) {
        if (c == u'a')
            rig.port.answer(raw ? "OK\r" : " 6\rOK\r");
        else if (c == u'r')
            rig.port.refuse();
        else if (c == u'g')
            rig.port.answerRaw("\x7f 6\rOK\r");
        else if (c == u's')
            rig.port.silence();
        else if (raw)
            rig.port.answerRaw("OK");
        else
            rig.port.answer("");
    }
    rig.link.cmd_text = QStringLiteral("ATTEN?");
    const ExchangeOutcome got = raw ? rig.link.send_raw() : rig.link.send_command();

    QCOMPARE(int(got), outcome);
    QCOMPARE(int(rig.link.last_outcome()), outcome);
    QCOMPARE(rig.link.last_exchange_done(), got == ExchangeOutcome::Answered);
    QCOMPARE(rig.link.port_connected, got == ExchangeOutcome::Answered);

    // Afterwards nothing goes out, and the caller is told so.
    rig.link.port_connected = false;
    QCOMPARE(int(rig.link.send_command()), int(ExchangeOutcome::NotSent));
    rig.link.port_connected = true;
    rig.link.mute_commands = true;
    QCOMPARE(int(rig.link.send_raw()), int(ExchangeOutcome::NotSent));
    QVERIFY(!rig.link.last_exchange_done());
}

void tst_transport::trickledListingTellsTheOperator_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<double>("earliest");
    QTest::addColumn<double>("latest");
    // 240 s, plus twice the line time of the 249 characters heard by then (echo and 241 digits).
    QTest::newRow("logger listing") << "DATAOUT" << 240.1 << 240.2;
    // The satellite table: 120 s, plus twice the line time of its 14-character echo and the 121
    // digits heard by then (0.077 s).
    QTest::newRow("satellite table") << "MASTERCOPY 6?" << 120.07 << 120.12;
}

// A listing that keeps coming, one character a second, is cut near its time-out while it is
// still flowing, and the operator is told why.
void tst_transport::trickledListingTellsTheOperator()
{
    QFETCH(QString, command);
    QFETCH(double, earliest);
    QFETCH(double, latest);
    Rig rig;
    rig.port.setPortNumber(2);
    rig.port.answer(QByteArray(400, '6') + "\rOK\r", 0, 1000);
    rig.link.cmd_text = command;
    QCOMPARE(int(rig.link.send_command()), int(ExchangeOutcome::LinkLost));

    QCOMPARE(rig.view.endlessReplies, QStringList{QStringLiteral("trickle: ") + command});
    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 2 NOT Connected"));
    QVERIFY(rig.link.reply_text.isEmpty());
    QCOMPARE(rig.sentLines(), QStringList{command}); // never sent again
    QVERIFY2(rig.elapsed() > earliest && rig.elapsed() < latest, qPrintable(QString::number(rig.elapsed())));
}

void tst_transport::floodStopsAt64MB()
{
    Rig rig;
    rig.port.flood("0001 011 18/12/26 12:00:00 11778.0 09750  67.4 dBuV 12.3\r", 1 << 20);
    rig.link.cmd_text = QStringLiteral("DATAOUT");
    QCOMPARE(int(rig.link.send_command()), int(ExchangeOutcome::TooLong));

    QCOMPARE(rig.view.endlessReplies, QStringList{"too long: DATAOUT"});
    QVERIFY(!rig.link.port_connected);
    QVERIFY(rig.link.reply_text.isEmpty());
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.port.lines().size(), 1);
}

void tst_transport::stalledCharacterStillGetsItsPause()
{
    Rig rig;
    rig.port.stallWrite(2, 10); // the third character's write takes 10 ms
    rig.port.answer("OK\r");
    rig.link.cmd_text = QStringLiteral("LNB 01");
    rig.link.send_command();

    // Write times (each taken as its write returns), in ms from the first.
    QList<double> ms;
    for (const ScriptedPort::Event &e : rig.port.events()) {
        if (e.kind == ScriptedPort::Event::Write)
            ms << (e.at - rig.port.events()[2].at) * 1000.0;
    }
    const QList<double> expected = {0, 1, 12, 13, 14, 15, 16};
    QCOMPARE(ms.size(), expected.size());
    for (int i = 0; i < ms.size(); ++i)
        QVERIFY2(qAbs(ms[i] - expected[i]) < 1e-6, qPrintable(QStringLiteral("%1: %2").arg(i).arg(ms[i])));
}

void tst_transport::portCaption_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1 connected") << 1 << true << "RS232 ComPort 1 Connected";
    QTest::newRow("3 not connected") << 3 << false << "RS232 ComPort 3 NOT Connected";
    QTest::newRow("10 connected") << 10 << true << "RS232 ComPort 10 Connected";
}

void tst_transport::portCaption()
{
    QFETCH(int, port);
    QFETCH(bool, connected);
    QFETCH(QString, caption);
    QCOMPARE(port_caption(port, connected), caption);
}

void tst_transport::muteScopeRestores()
{
    Rig rig;
    {
        MuteScope outer(rig.link);
        QVERIFY(rig.link.mute_commands);
        {
            MuteScope inner(rig.link);
            rig.link.cmd_text = QStringLiteral("FREQ 11778");
            QCOMPARE(int(rig.link.send_command()), int(ExchangeOutcome::NotSent));
        }
        QVERIFY(rig.link.mute_commands); // the inner scope gives back what it found
    }
    QVERIFY(!rig.link.mute_commands);
    QVERIFY(rig.port.events().isEmpty());
}

void tst_transport::busyScopeHoldsTheHourglassForAJob()
{
    Rig rig;
    rig.port.answer("OK\r");
    rig.port.answer("OK\r");
    rig.link.cmd_text = QStringLiteral("MEASURE");
    {
        BusyScope job(rig.link);
        QVERIFY(rig.view.busy);
        QVERIFY(rig.view.progressVisible);
        rig.link.send_command();
        rig.link.wait_seconds(1);
        {
            BusyScope step(rig.link);
            rig.link.send_command();
        }
        QVERIFY(rig.view.busy);
        rig.link.send_command(); // silent: the link is lost in the middle of the job
        QVERIFY(!rig.link.port_connected);
        QVERIFY(rig.view.busy);
    }
    QCOMPARE(rig.view.pointerChanges, (QList<bool>{true, false}));
    QCOMPARE(rig.view.value, 0);
    QCOMPARE(rig.port.lines().count("MEASURE"), 5);

    // Exchanges outside a job handle their own pointer again.
    rig.link.port_connected = true;
    rig.port.answer("OK\r");
    rig.view.clearRecords();
    rig.link.send_command();
    QCOMPARE(rig.view.pointerChanges, (QList<bool>{true, false}));
}

namespace {

QStringList traced;

void keepTrace(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QByteArray(context.category) == "zt7.link")
        traced << text;
}

struct TraceGuard
{
    explicit TraceGuard(const char *rules)
    {
        traced.clear();
        if (rules)
            QLoggingCategory::setFilterRules(QString::fromLatin1(rules));
        previous = qInstallMessageHandler(keepTrace);
    }
    ~TraceGuard()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QtMessageHandler previous;
};

} // namespace

void tst_transport::traceIsSilentByDefault()
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QSKIP("QT_LOGGING_RULES is set: the default is not what this run has");
    TraceGuard guard(nullptr);
    Rig rig;
    rig.port.answer(" 6\rOK\r");
    rig.link.cmd_text = QStringLiteral("ATTEN?");
    rig.link.send_command();
    rig.link.send_command(); // silent
    QVERIFY(!rig.link.port_connected);
    QCOMPARE(traced, QStringList());
}

void tst_transport::traceShowsEachStep()
{
    TraceGuard guard("zt7.link.debug=true");
    Rig rig;
    rig.port.refuse();
    rig.port.answer(" 6\rOK\r", 20);
    rig.link.cmd_text = QStringLiteral("ATTEN?");
    rig.link.send_command();
    rig.link.port_connected = false;
    rig.link.send_command();

    // The fake clock's wall time starts at 10:20:30.000.
    const QStringList expected = {
        "10:20:30.000 send \"ATTEN?\" attempt 1",
        "10:20:30.007 echo after 0 ms",
        "10:20:30.007 attempt 1 refused after 7 ms, received \"ATTEN?\\rERROR\\r\"",
        "10:20:30.007 send \"ATTEN?\" attempt 2",
        "10:20:30.014 echo after 0 ms",
        "10:20:30.033 reply \" 6\"",
        "10:20:30.033 outcome answered after 26 ms",
        "10:20:30.033 not sent \"ATTEN?\" (link down)",
    };
    QCOMPARE(traced, expected);
}

void tst_transport::sendRawPacesAndStopsAtTheFirstCR()
{
    Rig rig;
    rig.port.silence();
    rig.port.silence();
    rig.port.answerRaw("OK\rmore", 0, 100);
    rig.link.cmd_text = QStringLiteral("S0AB\rS1CD\rS9030000FC");
    rig.link.send_raw();

    QCOMPARE(rig.sentLines(), (QStringList{"S0AB", "S1CD", "S9030000FC"}));
    QList<double> times;
    for (const ScriptedPort::Event &e : rig.port.events()) {
        if (e.kind == ScriptedPort::Event::Write)
            times << e.at;
    }
    QCOMPARE(times.size(), 21);
    for (int i = 1; i < times.size(); ++i)
        QVERIFY(qAbs(times[i] - times[0] - i * 0.05) < 1e-9);
    // Unprocessed, CR kept; what came after the first CR is not waited for.
    QCOMPARE(rig.link.reply_text, QStringLiteral("OK\r"));
    QVERIFY(rig.link.port_connected);
    QVERIFY(rig.link.last_exchange_done());
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.view.pointerChanges, (QList<bool>{true, false}));
    QCOMPARE(rig.view.value, 0);
    // The last CR goes out at 1.0 s, the answer's CR comes 0.2 s later, then the half-second pause.
    QVERIFY2(qAbs(rig.elapsed() - (1.0 + 0.2 + 0.5)) < 0.005, qPrintable(QString::number(rig.elapsed())));
}

void tst_transport::sendRawGivesUpAfterAMinute()
{
    Rig rig;
    rig.port.answerRaw("OK", 0, 0); // never a CR
    rig.link.cmd_text = QStringLiteral("S9030000FC");
    rig.link.send_raw();

    QCOMPARE(rig.port.lines().size(), 1);
    QVERIFY(!rig.link.port_connected);
    QVERIFY(rig.link.reply_text.isEmpty());
    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QVERIFY(!rig.port.isOpen());
    // A minute from the start of the block (sending it took 0.55 s of that), then the
    // half-second pause.
    const double expected = 60 + 0.5;
    QVERIFY2(rig.elapsed() > expected && rig.elapsed() < expected + 0.03,
             qPrintable(QString::number(rig.elapsed())));
}

void tst_transport::waitSeconds_data()
{
    QTest::addColumn<double>("seconds");
    QTest::newRow("zero still lets a tick pass") << 0.0;
    QTest::newRow("a tenth") << 0.1;
    QTest::newRow("one") << 1.0;
    QTest::newRow("five") << 5.0;
}

void tst_transport::waitSeconds()
{
    QFETCH(double, seconds);
    Rig rig;
    rig.link.wait_seconds(seconds);
    QVERIFY2(rig.elapsed() > seconds, qPrintable(QString::number(rig.elapsed())));
    QVERIFY2(rig.elapsed() <= seconds + 0.0011, qPrintable(QString::number(rig.elapsed())));
    QVERIFY(rig.port.events().isEmpty());
}

void tst_transport::progressWrapsAtTheMaximum()
{
    Rig rig;
    rig.view.maximum = 4;
    rig.port.answer("OK\r", 50);
    rig.link.cmd_text = QStringLiteral("MEASURE");
    rig.link.send_command();

    const QList<int> &values = rig.view.values;
    QVERIFY(*std::max_element(values.begin(), values.end()) <= 4);
    bool wrapped = false;
    for (int i = 1; i < values.size(); ++i)
        wrapped = wrapped || (values[i - 1] == 4 && values[i] == 1);
    QVERIFY(wrapped);
    // The bar starts at 0, is set to 1 once the command is out, and ends at 0.
    QCOMPARE(values.first(), 0);
    QVERIFY(values.contains(1));
    QCOMPARE(values.last(), 0);
}

QTEST_APPLESS_MAIN(tst_transport)
#include "tst_transport.moc"
