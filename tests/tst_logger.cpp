// The logger download without a window control: the temporary file's name, the line ends of a
// listing, the bytes of the temporary and .dwl files, a line as the box shows it; and the
// Download window on a scripted line
// for the timing cases (a listing that keeps arriving past the reply time-out, a line that goes
// quiet half way through a listing).

#include "fixtures/scripted_rig.h"
#include "jobs/listing.h"
#include "jobs/logger_rules.h"
#include "logger/download.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zt7;
using zt7::test::ScriptedRig;

namespace {

// Each byte becomes one character through Latin-1, so a listing can be compared with a plain
// string list. No lines give an empty list, which differs from a list holding one empty string;
// the "empty file" and "empty reply" rows depend on that.
QStringList linesOf(const Listing &listing)
{
    QStringList lines;
    for (qsizetype i = 0; i < listing.lineCount(); ++i)
        lines << QString::fromLatin1(listing.line(i).toByteArray());
    return lines;
}

// A file that cannot be opened gives the text "<missing>", so a failed comparison tells a file
// that is not there from one that is empty.
QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The Download window on a scripted line and a fake clock.
struct ScriptedDownload : ScriptedRig
{
    // The link is flagged as connected before the window is built and loaded, so a test can click
    // Download straight after construction.
    ScriptedDownload()
    {
        link.port_connected = true;
        window = std::make_unique<download>(app);
        window->Form_Load();
        window->markLoaded();
    }
    // A member of the derived struct is destroyed before the base, so the window goes first, while
    // the rig's app it was built on still exists.
    std::unique_ptr<download> window;
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once for each row.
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
    void shownLine_data();
    void shownLine();
    void dwlNames_data();
    void dwlNames();
    void listingKeepsArrivingPastTimeout();
    void lineQuietHalfWay();
};

void tst_logger::listingLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("shown");

    QTest::newRow("CR ends lines") << QByteArray("A\rB\rC\r\n") << QStringList{"A", "B", "C"}
                                   << "A\r\nB\r\nC\r\n";
    QTest::newRow("CR LF is one end") << QByteArray("A\r\nB\r\n") << QStringList{"A", "B"} << "A\r\nB\r\n";
    // The first CR ends B. The second joins the LF into a single line end, which closes an empty
    // third line.
    QTest::newRow("reply ending in CR")
        << QByteArray("A\rB\r\r\n") << QStringList{"A", "B", ""} << "A\r\nB\r\n\r\n";
    // A lone CR LF closes one empty line, whereas no bytes at all, in the next row, give no line.
    QTest::newRow("empty reply") << QByteArray("\r\n") << QStringList{""} << "\r\n";
    QTest::newRow("empty file") << QByteArray("") << QStringList{} << "";
    QTest::newRow("LF alone stays in its line")
        << QByteArray("A\nB\rC\r\n") << QStringList{"A\nB", "C"} << "A\nB\r\nC\r\n";
    // Bytes left after the last line end still count as a line, and the shown text gives that line
    // an end of its own.
    QTest::newRow("last line without end") << QByteArray("A\rB") << QStringList{"A", "B"} << "A\r\nB\r\n";
    // An LF belongs to an end when it follows a CR, not when it comes before one, so here it stays
    // as the last character of the first line.
    QTest::newRow("LF CR") << QByteArray("A\n\rB\r\n") << QStringList{"A\n", "B"} << "A\n\r\nB\r\n";
    QTest::newRow("two CRs then LF") << QByteArray("A\r\r\nB") << QStringList{"A", "", "B"}
                                     << "A\r\n\r\nB\r\n";
    QTest::newRow("instrument's OK line kept")
        << QByteArray("NR    PRG\r00001 000\rOK\r\n") << QStringList{"NR    PRG", "00001 000", "OK"}
        << "NR    PRG\r\n00001 000\r\nOK\r\n";
}

void tst_logger::listingLines()
{
    // QFETCH finds a column by the variable's name and type, so a rename here needs the same
    // rename in listingLines_data().
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    QFETCH(QString, shown);
    bool complete = false;
    const Listing listing = Listing::fromBytes(file, 1000, &complete);
    QVERIFY(complete);
    QCOMPARE(linesOf(listing), lines);
    QCOMPARE(listing.text(), shown);
    QCOMPARE(listing.textSize(), shown.size());
    // The .dwl bytes are the shown text plus one further CR LF, even for a listing without lines,
    // which gives a bare CR LF.
    QCOMPARE(listing.dwlBytes(), shown.toLatin1() + "\r\n");
    // What the box shows reads back as the same lines.
    QCOMPARE(linesOf(Listing::fromBytes(shown.toLatin1(), 1000)), lines);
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
    // Upper-casing reaches beyond ASCII: è becomes È.
    QTest::newRow("accented letter") << QStringLiteral("caffè") << QStringLiteral("CAFFÈ") << true;
    QTest::newRow("blank only") << "   "
                                << "   " << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("folder separator") << "sub/x.tmp"
                                      << "SUB/X.TMP" << false;
    // The backslash is refused on whatever platform the test runs, not just where it separates
    // folders.
    QTest::newRow("backslash") << "..\\x"
                               << "..\\X" << false;
    QTest::newRow("dot") << "."
                         << "." << false;
    QTest::newRow("dot dot") << ".."
                             << ".." << false;
    QTest::newRow("three dots is a name") << "..."
                                          << "..." << true;
    // The typed name arrives in upper case while the database name passed to the check ends in a
    // lower-case .db, so the two match only if case is ignored.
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
    const QByteArray file = "AAAA\rBB\r\nC";
    bool complete = false;
    // The limit counts characters of the shown text, with two for each line end, not bytes of the
    // input: 4+2, 2+2 and 1+2 make 13, though the input has 10 bytes.
    const Listing all = Listing::fromBytes(file, 13, &complete);
    QCOMPARE(all.text(), QStringLiteral("AAAA\r\nBB\r\nC\r\n"));
    QVERIFY(complete);
    // One character short: whole lines only, the last one left out.
    const Listing cut = Listing::fromBytes(file, 12, &complete);
    QCOMPARE(cut.text(), QStringLiteral("AAAA\r\nBB\r\n"));
    QCOMPARE(linesOf(cut), (QStringList{"AAAA", "BB"}));
    QVERIFY(!complete);
    // The first line alone needs 6 characters, so with room for 3 nothing is taken, not even part
    // of it.
    const Listing none = Listing::fromBytes(file, 3, &complete);
    QVERIFY(none.isEmpty());
    QCOMPARE(none.text(), QString());
    QVERIFY(!complete);
}

void tst_logger::fileBytesAreLatin1()
{
    // Every byte value the line can bring goes into the files and back unchanged, the CR that
    // ends a line aside.
    QByteArray all;
    // The counter is an int because a char cannot reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString reply = QString::fromLatin1(all);
    QCOMPARE(temp_file_bytes(reply), all + "\r\n");
    QCOMPARE(temp_file_bytes(QString()), QByteArray("\r\n"));
    // Byte 13 is the CR that splits the data: bytes 0 to 12 make the first line, with the LF at 10
    // kept inside it, and bytes 14 to 255 make the second, 242 long. The CR LF added by
    // temp_file_bytes() ends that second line and adds no third.
    const Listing listing = Listing::fromBytes(temp_file_bytes(reply), 1000);
    QCOMPARE(listing.lineCount(), 2);
    QCOMPARE(listing.line(0).toByteArray(), all.left(13));
    QCOMPARE(listing.line(1).toByteArray(), all.mid(14));
    QCOMPARE(listing.longestLine(), 256 - 14);
    QCOMPARE(listing.dwlBytes(), all.left(13) + "\r\n" + all.mid(14) + "\r\n\r\n");
}

void tst_logger::shownLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("shown");

    QTest::newRow("as it is") << QByteArray("00001 000 11778") << 100 << "00001 000 11778";
    QTest::newRow("LF in its line") << QByteArray("A\nB") << 100 << QStringLiteral("A\u240AB");
    QTest::newRow("LF at both ends") << QByteArray("\nA\n") << 100 << QStringLiteral("\u240AA\u240A");
    QTest::newRow("Latin-1 letters") << QByteArray("caff\xe8 \xb0") << 100
                                     << QStringLiteral("caff\u00e8 \u00b0");
    QTest::newRow("just fits") << QByteArray("ABCD") << 4 << "ABCD";
    // The ellipsis comes on top of the room: with room for 4, four characters are kept and five
    // are shown.
    QTest::newRow("cut") << QByteArray("ABCDE") << 4 << QStringLiteral("ABCD\u2026");
    // The LF symbol takes up one of the three places, just like a letter.
    QTest::newRow("cut after an LF") << QByteArray("AB\nDE") << 3 << QStringLiteral("AB\u240A\u2026");
    QTest::newRow("empty") << QByteArray() << 4 << "";
}

void tst_logger::shownLine()
{
    QFETCH(QByteArray, line);
    QFETCH(int, room);
    QFETCH(QString, shown);
    QCOMPARE(shown_line_cut(line, room), shown);
    // The printout and copying take the line whole.
    QString whole = QString::fromLatin1(line);
    whole.replace(QLatin1Char('\n'), QChar(0x240A));
    QCOMPARE(shown_line(line), whole);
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
    // The extension is added for saving, but the deletable check looks at the name as chosen,
    // which has none yet.
    QTest::newRow("no extension") << "/d/day1"
                                  << "/d/day1.dwl" << false;
    QTest::newRow("other extension") << "/d/day1.txt"
                                     << "/d/day1.txt" << false;
    QTest::newRow("database") << "/d/QEVZT7_03.db"
                              << "/d/QEVZT7_03.db" << false;
    // The extension is looked for in the file name alone; the dot in the folder's name does not
    // count.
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
    // Six digits, 13 dots and the CR make the 20 characters. All 5000 lines and the closing OK
    // come to 100003 characters, which take about 28.65 s at 0.2865 ms each.
    for (int i = 0; i < 5000; ++i)
        listing += QByteArray::number(100000 + i) + QByteArray(13, '.') + '\r';
    s.port.answer(listing + "OK\r", 230000, 0.2865);
    s.window->cmddownload_Click();

    QVERIFY(s.link.port_connected);
    QVERIFY(s.clock.seconds() - 40000.0 > 255.0);
    QCOMPARE(s.dialogs.questions().size(), 0);
    const QByteArray file = fileBytes(s.window->temp_file_path());
    QCOMPARE(file, listing + "OK\r\n");
    // Each line shows 19 characters and a two-character end, hence 21; the OK line adds 2+2.
    QCOMPARE(s.window->listing().textSize(), 5000 * 21 + 4);
    QCOMPARE(s.window->listing().lineCount(), 5001);
    QVERIFY(s.window->listing().text().endsWith(QStringLiteral("104999.............\r\nOK\r\n")));
}

void tst_logger::lineQuietHalfWay()
{
    ScriptedDownload s;
    s.port.answer("NR PRG\r00001 001\rOK\r");
    s.window->cmddownload_Click();
    const QByteArray first = fileBytes(s.window->temp_file_path());
    QCOMPARE(first, QByteArray("NR PRG\r00001 001\rOK\r\n"));
    // The box's lines are copied now, before the second download, so that the check after it has
    // something to compare with.
    const QStringList shown{s.window->dwl_txt->shownLine(0), s.window->dwl_txt->shownLine(1),
                            s.window->dwl_txt->shownLine(2)};
    QCOMPARE(shown, (QStringList{"NR PRG", "00001 001", "OK"}));

    // The next listing stops half way and the line stays quiet: the link is lost. Neither the
    // file nor the box may be taken by what came, nor by an earlier reply.
    s.port.answer("NR PRG\r00001 001\r00002 0", 0, 5);
    // The answer is queued before the click because the error message comes up while the click is
    // still being handled.
    s.dialogs.queueMessage(MsgResult::Ok);
    s.window->cmddownload_Click();
    QVERIFY(!s.link.port_connected);
    QCOMPARE(fileBytes(s.window->temp_file_path()), first);
    QCOMPARE(s.window->listing().text(), QStringLiteral("NR PRG\r\n00001 001\r\nOK\r\n"));
    QCOMPARE(s.window->dwl_txt->shownLineCount(), 3);
    QCOMPARE(s.window->dwl_txt->shownLine(2), shown[2]);
    QCOMPARE(s.dialogs.messages().size(), 1);
    QCOMPARE(s.dialogs.messages()[0].title, QStringLiteral("DOWNLOAD ERROR"));
    QCOMPARE(
        s.dialogs.messages()[0].text,
        QStringLiteral("Nothing was downloaded: the listing of \"DATAOUT\" did not come to its end in time, "
                       "and the link was closed. The listing is as it was, and the last download is "
                       "kept in the file 'DWL.TMP'."));
    QVERIFY2(!s.dialogs.unexpected(), qPrintable(s.dialogs.unexpectedText()));
}

// The test class is declared in this .cpp, so its moc output has to be included here, after the
// class; without it the meta-object code is missing and the program does not link.
QTEST_MAIN(tst_logger)
#include "tst_logger.moc"
