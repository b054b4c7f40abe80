// The logger download without a window control: the temporary file's name, the line ends of a
// listing, the texts of the temporary and .dwl files; and the Download window on a scripted line
// for the timing cases (a listing that keeps arriving past the reply time-out, a line that goes
// quiet half way through a listing).

#include "fixtures/capturing_printer.h"
#include "fixtures/fake_clock.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/scripted_port.h"
#include "link/modulo1.h"
#include "logger/download.h"
#include "logger/logger_rules.h"
#include "shell/app_context.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zt7;
using zt7::test::FakeClock;
using zt7::test::RecordingLinkView;
using zt7::test::ScriptedPort;

namespace {

QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The Download window on a scripted line and a fake clock.
struct ScriptedDownload
{
    ScriptedDownload() : port(clock), link(port, clock, view), app(link, clock, dialogs, printer)
    {
        app.app_path = dir.path() + QLatin1Char('/');
        app.language = 0;
        app.messages.load_messages();
        link.port_connected = true;
        window = std::make_unique<download>(app);
        window->Form_Load();
        window->markLoaded();
    }
    FakeClock clock;
    ScriptedPort port;
    RecordingLinkView view;
    Modulo1 link;
    QueuedDialogs dialogs;
    CapturingPrinter printer;
    QTemporaryDir dir;
    AppContext app;
    std::unique_ptr<download> window;
};

} // namespace

class tst_logger : public QObject
{
    Q_OBJECT
private slots:
    void listingLines_data();
    void listingLines();
    void tempFileName_data();
    void tempFileName();
    void fitListing();
    void fileBytesAreLatin1();
    void dwlNames_data();
    void dwlNames();
    void listingKeepsArrivingPastTimeout();
    void lineQuietHalfWay();
};

void tst_logger::listingLines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("shown");

    QTest::newRow("CR ends lines") << "A\rB\rC\r\n" << QStringList{"A", "B", "C"} << "A\r\nB\r\nC\r\n";
    QTest::newRow("CR LF is one end") << "A\r\nB\r\n" << QStringList{"A", "B"} << "A\r\nB\r\n";
    QTest::newRow("reply ending in CR") << "A\rB\r\r\n" << QStringList{"A", "B", ""} << "A\r\nB\r\n\r\n";
    QTest::newRow("empty reply") << "\r\n" << QStringList{""} << "\r\n";
    QTest::newRow("empty file") << "" << QStringList{} << "";
    QTest::newRow("LF alone stays in its line") << "A\nB\rC\r\n"
                                                << QStringList{"A\nB", "C"} << "A\nB\r\nC\r\n";
    QTest::newRow("last line without end") << "A\rB" << QStringList{"A", "B"} << "A\r\nB\r\n";
    QTest::newRow("LF CR") << "A\n\rB\r\n" << QStringList{"A\n", "B"} << "A\n\r\nB\r\n";
    QTest::newRow("two CRs then LF") << "A\r\r\nB" << QStringList{"A", "", "B"} << "A\r\n\r\nB\r\n";
    QTest::newRow("instrument's OK line kept")
        << "NR    PRG\r00001 000\rOK\r\n"
        << QStringList{"NR    PRG", "00001 000", "OK"} << "NR    PRG\r\n00001 000\r\nOK\r\n";
}

void tst_logger::listingLines()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    QFETCH(QString, shown);
    QCOMPARE(listing_lines(file), lines);
    QCOMPARE(listing_text(listing_lines(file)), shown);
}

void tst_logger::tempFileName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");

    QTest::newRow("default") << "dwl.tmp"
                             << "DWL.TMP" << true;
    QTest::newRow("log1.txt") << "log1.txt"
                              << "LOG1.TXT" << true;
    QTest::newRow("blanks kept") << " a b "
                                 << " A B " << true;
    QTest::newRow("accented letter") << QStringLiteral("caffè") << QStringLiteral("CAFFÈ") << true;
    QTest::newRow("blank only") << "   "
                                << "   " << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("folder separator") << "sub/x.tmp"
                                      << "SUB/X.TMP" << false;
    QTest::newRow("backslash") << "..\\x"
                               << "..\\X" << false;
    QTest::newRow("dot") << "."
                         << "." << false;
    QTest::newRow("dot dot") << ".."
                             << ".." << false;
    QTest::newRow("three dots is a name") << "..."
                                          << "..." << true;
    QTest::newRow("the database") << "qevzt7_03.db"
                                  << "QEVZT7_03.DB" << false;
    QTest::newRow("the database with a blank") << "qevzt7_03.db "
                                               << "QEVZT7_03.DB " << true;
}

void tst_logger::tempFileName()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(bool, usable);
    QCOMPARE(temp_file_name_of(typed), name);
    QCOMPARE(temp_file_name_usable(name, QStringLiteral("QEVZT7_03.db")), usable);
}

void tst_logger::fitListing()
{
    const QStringList lines{"AAAA", "BB", "C"};
    FittedListing all = fit_listing(lines, 13);
    QCOMPARE(all.text, QStringLiteral("AAAA\r\nBB\r\nC\r\n"));
    QVERIFY(all.complete);
    // One character short: whole lines only, the last one left out.
    FittedListing cut = fit_listing(lines, 12);
    QCOMPARE(cut.text, QStringLiteral("AAAA\r\nBB\r\n"));
    QVERIFY(!cut.complete);
    FittedListing none = fit_listing(lines, 3);
    QCOMPARE(none.text, QString());
    QVERIFY(!none.complete);
}

void tst_logger::fileBytesAreLatin1()
{
    // Every byte value the line can bring goes into the files and back unchanged.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString reply = QString::fromLatin1(all);
    QCOMPARE(temp_file_bytes(reply), all + "\r\n");
    QCOMPARE(dwl_file_bytes(reply), all + "\r\n");
    QCOMPARE(file_text(all), reply);
    QCOMPARE(temp_file_bytes(QString()), QByteArray("\r\n"));
}

void tst_logger::dwlNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("deletable");

    QTest::newRow("dwl") << "/d/day1.dwl"
                         << "/d/day1.dwl" << true;
    QTest::newRow("upper case") << "/d/DAY1.DWL"
                                << "/d/DAY1.DWL" << true;
    QTest::newRow("no extension") << "/d/day1"
                                  << "/d/day1.dwl" << false;
    QTest::newRow("other extension") << "/d/day1.txt"
                                     << "/d/day1.txt" << false;
    QTest::newRow("database") << "/d/QEVZT7_03.db"
                              << "/d/QEVZT7_03.db" << false;
    QTest::newRow("dwl folder, plain file") << "/d/x.dwl/day1"
                                            << "/d/x.dwl/day1.dwl" << false;
}

void tst_logger::dwlNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QFETCH(bool, deletable);
    QCOMPARE(dwl_save_name(chosen), saved);
    QCOMPARE(is_dwl_file(chosen), deletable);
}

void tst_logger::listingKeepsArrivingPastTimeout()
{
    ScriptedDownload s;
    // 5000 lines of 20 characters that start 230 s after the command and then flow at the
    // line's own speed (one character every 0.2865 ms at 38400 8N2): the listing ends some 259 s
    // after the command, past the 240-s reply time-out, and a listing that flows is never cut.
    QByteArray listing;
    for (int i = 0; i < 5000; ++i)
        listing += QByteArray::number(100000 + i) + QByteArray(13, '.') + '\r';
    s.port.answer(listing + "OK\r", 230000, 0.2865);
    s.window->cmddownload_Click();

    QVERIFY(s.link.port_connected);
    QVERIFY(s.clock.seconds() - 40000.0 > 255.0);
    QCOMPARE(s.dialogs.questions().size(), 0);
    const QByteArray file = fileBytes(s.window->temp_file_path());
    QCOMPARE(file, listing + "OK\r\n");
    QCOMPARE(s.window->listing().size(), 5000 * 21 + 4);
    QVERIFY(s.window->listing().endsWith(QStringLiteral("104999.............\r\nOK\r\n")));
}

void tst_logger::lineQuietHalfWay()
{
    ScriptedDownload s;
    s.port.answer("NR PRG\r00001 001\rOK\r");
    s.window->cmddownload_Click();
    const QByteArray first = fileBytes(s.window->temp_file_path());
    QCOMPARE(first, QByteArray("NR PRG\r00001 001\rOK\r\n"));
    const QString shown = s.window->dwl_txt->toPlainText();

    // The next listing stops half way and the line stays quiet: the link is lost. Neither the
    // file nor the box may be taken by what came, nor by an earlier reply.
    s.port.answer("NR PRG\r00001 001\r00002 0", 0, 5);
    s.dialogs.queueMessage(MsgResult::Ok);
    s.window->cmddownload_Click();
    QVERIFY(!s.link.port_connected);
    QCOMPARE(fileBytes(s.window->temp_file_path()), first);
    QCOMPARE(s.window->listing(), QStringLiteral("NR PRG\r\n00001 001\r\nOK\r\n"));
    QCOMPARE(s.window->dwl_txt->toPlainText(), shown);
    QCOMPARE(s.dialogs.messages().size(), 1);
    QCOMPARE(s.dialogs.messages()[0].title, QStringLiteral("DOWNLOAD ERROR"));
    QCOMPARE(s.dialogs.messages()[0].text,
             QStringLiteral("Nothing was downloaded: the instrument did not answer. The listing and the file "
                            "'DWL.TMP' keep what they held."));
    QVERIFY2(!s.dialogs.unexpected(), qPrintable(s.dialogs.unexpectedText()));
}

QTEST_MAIN(tst_logger)
#include "tst_logger.moc"
