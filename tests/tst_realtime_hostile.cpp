// The Real Time window against an instrument whose readings carry what no reading should: markup,
// line ends, TABs, megabytes. Over the scripted port, so each reply is exactly the hostile one.
// What the label shows is plain and on one line, the page cell is the same, and the log line
// built from it loads back as the one row it was.

#include "core/text_files.h"
#include "engine/measure_rules.h"
#include "engine/measurement_page.h"
#include "fixtures/scripted_rig.h"
#include "realtime/realtime.h"

#include <QImage>
#include <QtTest>

#include <sys/resource.h>

using namespace zt7;
using namespace zt7::test;

namespace {

// A window on the scripted instrument, analog carrier level ticked, the log open on a new file.
struct HostileRig : ScriptedRig
{
    realtime *w = nullptr;
    std::unique_ptr<realtime> window;

    QString log() const { return dir.filePath(QStringLiteral("run.log")); }

    void open()
    {
        window = std::make_unique<realtime>(app);
        w = window.get();
        w->Form_Load(); // link down: nothing is sent while the window opens
        for (CheckBox *box : w->meas_stated)
            box->setValue(0);
        w->meas_statea[0]->setValue(1);
        w->fsat->setText(QStringLiteral("1450.0"));
        dialogs.queueFile(log());
        w->datamenagment();
        link.port_connected = true;
    }

    // One analog pass: MEASURE, FREQ and ATTEN 6 are taken, then LEVANL? gets `level`.
    void measure(const QByteArray &level)
    {
        for (int i = 0; i < 3; ++i)
            port.answer("OK\r");
        port.answer(level + "\rOK\r");
        w->measure();
        clock.setNow(QDateTime(QDate(2024, 2, 1), QTime(10, 11, 12)));
        w->storemeas();
    }
};

} // namespace

class tst_realtime_hostile : public QObject
{
    Q_OBJECT

private slots:
    void hostileReadings_data();
    void hostileReadings();
    void richTextLoadsNothing();
    void everyLabelIsPlain();
    void logThatStopsSaysWhere();
    void logWithoutLineEndsIsNotReadWhole();
    void logBeyondThePage();
};

void tst_realtime_hostile::hostileReadings_data()
{
    QTest::addColumn<QByteArray>("reply"); // the LEVANL? answer, its leading character included
    QTest::addColumn<QString>("label");    // leva afterwards
    QTest::addColumn<QString>("cell");     // the LEV cell of the stored row

    QTest::newRow("markup: <img src=/dev/zero>")
        << QByteArray(" <img src=\"/dev/zero\">") << "<img src=\"/dev/zero\">"
        << "<img src=\"/dev/zero\">";
    QTest::newRow("markup: <b>FAIL</b>") << QByteArray(" <b>FAIL</b>") << "<b>FAIL</b>"
                                         << "<b>FAIL</b>";
    QTest::newRow("CR LF inside the reading") << QByteArray(" 52.3\r\n48.0") << "52.3  48.0"
                                              << "52.3  48.0";
    QTest::newRow("TAB inside the reading") << QByteArray(" 52.3\t\tPASS") << "52.3  PASS"
                                            << "52.3  PASS";
    QTest::newRow("LF at the end") << QByteArray(" 52.3\n") << "52.3 "
                                   << "52.3";
    QTest::newRow("64 KB reading") << QByteArray(" ") + QByteArray(65536, '7')
                                   << QString(253, QLatin1Char('7')) + "..."
                                   << QString(253, QLatin1Char('7')) + "...";
}

void tst_realtime_hostile::hostileReadings()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, label);
    QFETCH(QString, cell);

    HostileRig rig;
    rig.open();
    rig.measure(reply);
    rig.measure(" 61.0");
    QVERIFY(rig.link.port_connected);
    QCOMPARE(rig.w->leva->text(), QStringLiteral("61.0"));
    QCOMPARE(rig.w->leva->textFormat(), Qt::PlainText);
    QCOMPARE(rig.w->page().pageRows(), 4);
    QCOMPARE(rig.w->page().text(1, 4), cell);
    QCOMPARE(rig.w->page().text(2, 4), QStringLiteral("61.0"));

    // The log holds two lines of eleven fields; loaded back, they are the same two rows.
    // A hostile cell makes no line longer than the log's readers take.
    const TextLines lines = read_text_lines(rig.log(), 100, log_line_bytes);
    QCOMPARE(lines.overlong, 0);
    QCOMPARE(lines.lines.size(), 2);
    QCOMPARE(lines.lines[0].split(QLatin1Char('\t')).size(), 11);
    rig.w->datamenagment(); // close
    rig.w->clear_page();
    rig.dialogs.queueFile(rig.log());
    rig.w->datamenagment();
    QCOMPARE(rig.w->page().pageRows(), 4);
    QCOMPARE(rig.w->page().text(1, 4), cell);
    QCOMPARE(rig.w->page().text(1, 1), QStringLiteral("10:11:12"));

    // And the label showed the hostile reading as text, on one line.
    rig.w->datamenagment();
    rig.measure(reply);
    QCOMPARE(rig.w->leva->text(), label);
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
}

void tst_realtime_hostile::richTextLoadsNothing()
{
    // A picture the label could load: shown as rich text it would make the label as tall as the
    // picture. As plain text the label is one line of its own font, whatever it says.
    HostileRig rig;
    rig.open();
    const QString picture = rig.dir.filePath(QStringLiteral("big.png"));
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    rig.measure(" <img src=\"" + picture.toUtf8() + "\">");
    QCOMPARE(rig.w->leva->text(), QStringLiteral("<img src=\"%1\">").arg(picture));
    QVERIFY2(rig.w->leva->sizeHint().height() < 100,
             qPrintable(QString::number(rig.w->leva->sizeHint().height())));
    rig.w->leva->grab(); // painting it reads no file either
}

void tst_realtime_hostile::everyLabelIsPlain()
{
    HostileRig rig;
    rig.open();
    QStringList rich;
    for (const QLabel *label : rig.w->findChildren<QLabel *>())
        if (label->textFormat() != Qt::PlainText)
            rich << label->objectName() + QLatin1Char(':') + label->text();
    QCOMPARE(rich, QStringList());
}

void tst_realtime_hostile::logThatStopsSaysWhere()
{
    HostileRig rig;
    rig.open();
    rig.w->datamenagment(); // close the new log
    const QByteArray good = "01/02/24\t10:11:12\t1450.0\t\t61.0\t\t\t\t\t\tPASS\r\n";
    QVERIFY(overwrite_text_file(rig.log(), good + good + good.left(good.size() - 2) + "\textra\r\n" + good));
    rig.dialogs.queueFile(rig.log());
    rig.dialogs.queueMessage(MsgResult::Ok);
    rig.w->datamenagment();
    QCOMPARE(rig.w->page().pageRows(), 4); // title, two rows, the empty row
    QCOMPARE(rig.dialogs.messages().size(), 1);
    QCOMPARE(rig.dialogs.messages()[0].text,
             QStringLiteral("The log file could not be loaded whole: line 3 has more than 11 fields. "
                            "The rows before it are shown."));
    QVERIFY(rig.w->log_open);
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
}

// Two rows and then 64 MB without a line end: the window reads the rows, stops at the third line
// once it is longer than a page row can be, and says so; the peak memory stays where it was (the
// whole file read and decoded would add some 200 MB).
void tst_realtime_hostile::logWithoutLineEndsIsNotReadWhole()
{
    HostileRig rig;
    rig.open();
    rig.w->datamenagment(); // close the new log
    {
        QFile file(rig.log());
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray good = "01/02/24\t10:11:12\t1450.0\t\t61.0\t\t\t\t\t\tPASS\r\n";
        QVERIFY(file.write(good + good) > 0);
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            QCOMPARE(file.write(block), block.size());
    }
    rig.dialogs.queueFile(rig.log());
    rig.dialogs.queueMessage(MsgResult::Ok);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    rig.w->datamenagment();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    QCOMPARE(rig.w->page().pageRows(), 4); // title, two rows, the empty row
    QCOMPARE(rig.dialogs.messages().size(), 1);
    QCOMPARE(rig.dialogs.messages()[0].text,
             QStringLiteral("The log file could not be loaded whole: line 3 is longer than a row of the "
                            "measurement page can be. The rows before it are shown."));
    const long grownKb = after.ru_maxrss - before.ru_maxrss;
    QVERIFY2(grownKb < 16 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 KB").arg(grownKb)));
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
}

void tst_realtime_hostile::logBeyondThePage()
{
    HostileRig rig;
    rig.open();
    rig.w->datamenagment();
    rig.w->page().setMaxRows(5); // title, three rows, the empty row
    QByteArray bytes;
    for (int i = 1; i <= 6; ++i)
        bytes += "01/02/24\t10:11:1" + QByteArray::number(i) + "\r"; // CR-only line ends
    QVERIFY(overwrite_text_file(rig.log(), bytes));
    rig.dialogs.queueFile(rig.log());
    rig.dialogs.queueMessage(MsgResult::Ok);
    rig.w->datamenagment();
    QCOMPARE(rig.w->page().pageRows(), 5);
    QCOMPARE(rig.w->page().text(3, 1), QStringLiteral("10:11:13"));
    QCOMPARE(rig.dialogs.messages().size(), 1);
    QCOMPARE(rig.dialogs.messages()[0].text,
             QStringLiteral("The log file holds more rows than the measurement page (32767 rows): only the "
                            "first 3 were loaded, the rest was not. New measurements are still appended to "
                            "the file."));
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
}

QTEST_MAIN(tst_realtime_hostile)
#include "tst_realtime_hostile.moc"
