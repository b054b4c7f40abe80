// The Download window against the simulated instrument: what each button sends, the temporary
// file and the listing a download leaves, the .dwl files (save, open, delete) with their dialogs
// and messages, printing, the toolbar and the tooltips in both languages.

#include "fixtures/window_fixture.h"
#include "logger/download.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QtTest>

#include <functional>

using namespace zt7;
using zt7::test::WindowFixture;

using Press = std::function<void(download &)>;
Q_DECLARE_METATYPE(Press)

namespace {

// The simulated logger with two entries, as DATAOUT lists it (lines joined by CR, closed by the
// instrument's "OK" line, which is not a query's answer and so stays).
const QByteArray TwoEntries = "NR    PRG DATE     TIME     FREQ     LO    LEVEL  UNIT C/N\r"
                              "00001 000 01/01/25 08:00:00 11778    10600 67.4   dBuV 12.3\r"
                              "00002 001 01/01/25 08:00:10 10971    09750 72.5   dBuV 14.0\r"
                              "OK";

QString shownListing()
{
    QString s = QString::fromLatin1(TwoEntries);
    s.replace(QLatin1Char('\r'), QLatin1String("\r\n"));
    return s + QLatin1String("\r\n");
}

QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

SimOptions withEntries(int n)
{
    SimOptions o;
    o.loggerEntries = n;
    return o;
}

} // namespace

class tst_download_window : public QObject
{
    Q_OBJECT
private slots:
    void opening();
    void buttons_data();
    void buttons();
    void downloadToTemporaryFile();
    void downloadLastWithItsName();
    void unusableTemporaryName_data();
    void unusableTemporaryName();
    void nothingDownloaded_data();
    void nothingDownloaded();
    void temporaryFileNotWritable();
    void listingTooLong_data();
    void listingTooLong();
    void saveAndReopenGainOneLine();
    void saveAddsExtension();
    void saveEmptyListing_data();
    void saveEmptyListing();
    void saveFailureKeepsOldFile();
    void cancelledDialogsChangeNothing();
    void deleteEmptiesListing();
    void deleteOnlyListings();
    void openUnreadableFile();
    void printing();
    void printFailureIsReported();
    void inertToolbarKeys();
    void listingCannotBeEdited();
    void tooltips_data();
    void tooltips();
};

void tst_download_window::opening()
{
    WindowFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    download &w = f.open<download>();
    QCOMPARE(f.sent(), QStringList{"DEVICE 0"});
    QCOMPARE(w.windowTitle(), QStringLiteral("Download Data Logged"));
    QCOMPARE(w.tmpfile->text(), QStringLiteral("dwl.tmp"));
    QCOMPARE(w.tmpfile->maxChars(), 16);
    QCOMPARE(w.nome_file->text(), QString());
    QVERIFY(w.dwl_txt->isReadOnly());
    // Fixed pitch as drawn: the listing's columns line up only when every character is as wide as
    // any other (some monospace fonts do not say so of themselves, so it is measured).
    const QFontMetrics pitch(w.dwl_txt->font());
    QCOMPARE(pitch.horizontalAdvance(QStringLiteral("iiiii")),
             pitch.horizontalAdvance(QStringLiteral("WWWWW")));
    QCOMPARE(pitch.horizontalAdvance(QStringLiteral("11111")),
             pitch.horizontalAdvance(QStringLiteral("MMMMM")));
    QCOMPARE(w.Toolbar1->count(), 12);
    QCOMPARE(w.Toolbar1->key(12), QStringLiteral("stampa"));
    QCOMPARE(w.Toolbar1->key(6), QStringLiteral("dwl"));
    QVERIFY(!w.Toolbar1->button(5));
    QStringList menu;
    for (QAction *a : w.cmdfile->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(menu, (QStringList{"&Save", "&Open", "&Delete", "-", "&Exit"}));

    // Each time the window becomes active again.
    f.mark();
    w.Form_Activate();
    QCOMPARE(f.sent(), QStringList{"DEVICE 0"});
}

void tst_download_window::buttons_data()
{
    QTest::addColumn<Press>("press");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("entriesAfter");

    QTest::newRow("Start Log") << Press([](download &w) { w.cmddatain->click(); }) << QStringList{"DATAIN"}
                               << 3;
    QTest::newRow("Clear All") << Press([](download &w) { w.cmdclearall->click(); })
                               << QStringList{"DATADELALL"} << 0;
    QTest::newRow("Clear Last") << Press([](download &w) { w.cmdclearlast->click(); })
                                << QStringList{"DATADELLAST"} << 1;
    QTest::newRow("Download") << Press([](download &w) { w.cmddownload->click(); }) << QStringList{"DATAOUT"}
                              << 2;
    QTest::newRow("Download Last") << Press([](download &w) { w.cmddownloadlast->click(); })
                                   << QStringList{"DATALASTOUT"} << 2;
    QTest::newRow("toolbar dwl") << Press([](download &w) { w.Toolbar1->click(QStringLiteral("dwl")); })
                                 << QStringList{"DATAOUT"} << 2;
}

void tst_download_window::buttons()
{
    QFETCH(Press, press);
    QFETCH(QStringList, sent);
    QFETCH(int, entriesAfter);
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    f.mark();
    press(w);
    QCOMPARE(f.sent(), sent);
    QCOMPARE(int(f.sim.server().model().logger().entryCount()), entriesAfter);
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

void tst_download_window::downloadToTemporaryFile()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    QCOMPARE(w.temp_file_name, QStringLiteral("DWL.TMP"));
    QCOMPARE(fileBytes(f.path("DWL.TMP")), TwoEntries + "\r\n");
    QCOMPARE(w.listing(), shownListing());
    QCOMPARE(w.dwl_txt->toPlainText(), shownListing().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QCOMPARE(f.dialogs.questions().size(), 0);
    // A download leaves the name of the file last saved or opened alone.
    QCOMPARE(w.nome_file->text(), QString());
}

void tst_download_window::downloadLastWithItsName()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.tmpfile->setText(QStringLiteral("log1.txt"));
    w.cmddownloadlast_Click();
    QCOMPARE(fileBytes(f.path("LOG1.TXT")),
             QByteArray("NR    PRG DATE     TIME     FREQ     LO    LEVEL  UNIT C/N\r"
                        "00002 001 01/01/25 08:00:10 10971    09750 72.5   dBuV 14.0\rOK\r\n"));
    QVERIFY(!QFile::exists(f.path("DWL.TMP")));
}

void tst_download_window::unusableTemporaryName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("empty") << "";
    QTest::newRow("in a folder") << "../x.tmp";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("the database") << "qevzt7_03.db";
}

void tst_download_window::unusableTemporaryName()
{
    QFETCH(QString, typed);
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    QVERIFY(writeFile(f.path("QEVZT7_03.db"), "database"));
    download &w = f.open<download>();
    f.mark();
    w.tmpfile->setText(typed);
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmddownload_Click();
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("Define a Temporary file name."));
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Data Error"));
    QCOMPARE(f.dialogs.messages()[0].icon, MsgIcon::None);
    QCOMPARE(fileBytes(f.path("QEVZT7_03.db")), QByteArray("database"));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"QEVZT7_03.db"});
}

void tst_download_window::nothingDownloaded_data()
{
    QTest::addColumn<int>("cause");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    const QString english =
        QStringLiteral("Nothing was downloaded: the instrument did not answer. The listing and "
                       "the file 'DWL.TMP' keep what they held.");
    QTest::newRow("link down") << 0 << 0 << english;
    QTest::newRow("commands muted") << 1 << 0 << english;
    QTest::newRow("refused until the link is lost") << 2 << 0 << english;
    QTest::newRow("link down, Italian")
        << 0 << 4
        << QStringLiteral("Non e' stato scaricato nulla: lo strumento non ha risposto. L'elenco e il file "
                          "'DWL.TMP' restano come erano.");
}

void tst_download_window::nothingDownloaded()
{
    QFETCH(int, cause);
    QFETCH(int, language);
    QFETCH(QString, text);
    WindowFixture f(language);
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    const QByteArray before = fileBytes(f.path("DWL.TMP"));
    QCOMPARE(before, TwoEntries + "\r\n");

    // An answer of another command sits in reply_text: it is not the instrument's listing.
    f.link.cmd_text = QStringLiteral("LOGO?");
    f.link.send_command();
    f.mark();
    if (cause == 0) {
        f.link.port_connected = false;
    } else if (cause == 1) {
        f.link.mute_commands = true;
    } else {
        SimOptions o = withEntries(2);
        // Refused three times: the link is given up (a line that goes quiet half way through a
        // listing is played on a scripted line, where its time-out costs no time).
        o.errorEvery = 1;
        f.sim.setOptions(o);
    }
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmddownload_Click();
    QCOMPARE(f.sent(), cause == 2 ? (QStringList{"DATAOUT", "DATAOUT", "DATAOUT"}) : QStringList());
    QCOMPARE(fileBytes(f.path("DWL.TMP")), before);
    QCOMPARE(w.listing(), shownListing());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, text);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("DOWNLOAD ERROR"));
}

void tst_download_window::temporaryFileNotWritable()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    // A folder where the file should go: the file cannot be written.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("DWL.TMP")));
    download &w = f.open<download>();
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmddownload_Click();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("Filename Error. 'DWL.TMP'"));
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("DOWNLOAD ERROR"));
    // Shown from memory, so that it can still be saved.
    QCOMPARE(w.listing(), shownListing());
    f.dialogs.queueFile(f.path("kept.dwl"));
    w.cmdsave_Click();
    QCOMPARE(fileBytes(f.path("kept.dwl")), (shownListing() + QStringLiteral("\r\n")).toLatin1());
}

void tst_download_window::listingTooLong_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("en") << 0 << "Download is too long.Data are saved in 'DWL.TMP'.";
    QTest::newRow("it") << 4 << "Download e' troppo lungo.I dati sono stati salvati in 'DWL.TMP'.";
}

void tst_download_window::listingTooLong()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    WindowFixture f(language);
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    // The box takes the header and the first entry only.
    w.listing_limit = 130;
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmddownload_Click();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, text);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("DOWNLOAD ERROR"));
    QCOMPARE(w.listing(), QStringLiteral("NR    PRG DATE     TIME     FREQ     LO    LEVEL  UNIT C/N\r\n"
                                         "00001 000 01/01/25 08:00:00 11778    10600 67.4   dBuV 12.3\r\n"));
    // The file is the whole download.
    QCOMPARE(fileBytes(f.path("DWL.TMP")), TwoEntries + "\r\n");
}

void tst_download_window::saveAndReopenGainOneLine()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    const QString file = f.path("day1.dwl");

    f.dialogs.queueFile(file);
    w.cmdsave_Click();
    QCOMPARE(w.nome_file->text(), file);
    QCOMPARE(fileBytes(file), (shownListing() + QStringLiteral("\r\n")).toLatin1());

    f.dialogs.queueFile(file);
    w.cmdrecall_Click();
    QCOMPARE(w.listing(), shownListing() + QStringLiteral("\r\n"));
    f.dialogs.queueFile(file);
    w.Toolbar1->click(QStringLiteral("save"));
    f.dialogs.queueFile(file);
    w.Toolbar1->click(QStringLiteral("open"));
    QCOMPARE(w.listing(), shownListing() + QStringLiteral("\r\n\r\n"));
    QCOMPARE(w.nome_file->text(), file);
    for (const QueuedDialogs::Question &q : f.dialogs.questions())
        QCOMPARE(q.filter, QStringLiteral("(*.dwl)|*.dwl"));
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

void tst_download_window::saveAddsExtension()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    f.dialogs.queueFile(f.path("roof"));
    w.cmdsave->trigger();
    QVERIFY(!QFile::exists(f.path("roof")));
    QCOMPARE(w.nome_file->text(), f.path("roof.dwl"));
    QCOMPARE(fileBytes(f.path("roof.dwl")).size(), shownListing().size() + 2);
}

void tst_download_window::saveEmptyListing_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("en") << 0 << "No Data Download.";
    QTest::newRow("it") << 4 << "Non ci sono Dati da scaricare.";
}

void tst_download_window::saveEmptyListing()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    WindowFixture f(language);
    QVERIFY2(f.connect(), qPrintable(f.error()));
    download &w = f.open<download>();
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdsave_Click();
    QCOMPARE(f.dialogs.questions().size(), 1); // no file dialog
    QCOMPARE(f.dialogs.messages()[0].text, text);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Error"));
    QCOMPARE(f.dialogs.messages()[0].icon, MsgIcon::Stop);
}

void tst_download_window::saveFailureKeepsOldFile()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    // A folder that does not exist, and a target that is a folder: both fail with row 2, and
    // the name label keeps what it had.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("busy.dwl")));
    for (const QString &target : {f.path("nowhere/x.dwl"), f.path("busy.dwl")}) {
        f.dialogs.queueFile(target);
        f.dialogs.queueMessage(MsgResult::Ok);
        w.cmdsave_Click();
    }
    QCOMPARE(f.dialogs.messages().size(), 2);
    for (const QueuedDialogs::Question &q : f.dialogs.messages()) {
        QCOMPARE(q.text, QStringLiteral("Filename Error."));
        QCOMPARE(q.title, QStringLiteral("Error"));
    }
    QCOMPARE(w.nome_file->text(), QString());
    QVERIFY(QFileInfo(f.path("busy.dwl")).isDir());
    // No temporary file of the failed saves is left behind.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"DWL.TMP"});
}

void tst_download_window::cancelledDialogsChangeNothing()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    const QString file = f.path("day1.dwl");
    f.dialogs.queueFile(file);
    w.cmdsave_Click();
    QVERIFY(writeFile(file, "A\r\n"));
    f.dialogs.queueFile(file);
    w.cmdrecall_Click();
    QCOMPARE(w.listing(), QStringLiteral("A\r\n"));
    f.mark();

    // An earlier choice is never taken for a cancelled one.
    f.dialogs.queueFileCancel();
    w.cmdsave_Click();
    f.dialogs.queueFileCancel();
    w.cmdrecall_Click();
    f.dialogs.queueFileCancel();
    w.cmddelete_Click();
    QCOMPARE(w.listing(), QStringLiteral("A\r\n"));
    QCOMPARE(fileBytes(file), QByteArray("A\r\n"));
    QCOMPARE(w.nome_file->text(), file);
    QCOMPARE(f.dialogs.messages().size(), 0);
    QCOMPARE(f.sent(), QStringList());
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

void tst_download_window::deleteEmptiesListing()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    const QString shown = f.path("shown.dwl");
    f.dialogs.queueFile(shown);
    w.cmdsave_Click();
    QVERIFY(writeFile(f.path("other.dwl"), "B\r\n"));

    f.dialogs.queueFile(f.path("other.dwl"));
    w.Toolbar1->click(QStringLiteral("delete"));
    QVERIFY(!QFile::exists(f.path("other.dwl")));
    QVERIFY(QFile::exists(shown));
    QCOMPARE(w.listing(), QString());
    QCOMPARE(w.dwl_txt->toPlainText(), QString());
    QCOMPARE(w.nome_file->text(), shown);
    QCOMPARE(f.dialogs.messages().size(), 0);
}

void tst_download_window::deleteOnlyListings()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    QVERIFY(writeFile(f.path("QEVZT7_03.db"), "database"));
    QVERIFY(writeFile(f.path("run.log"), "log"));
    download &w = f.open<download>();
    QVERIFY(writeFile(f.path("gone.dwl"), "gone"));
    for (const QString &name :
         {QStringLiteral("QEVZT7_03.db"), QStringLiteral("run.log"), QStringLiteral("gone.dwl")}) {
        w.cmddownload_Click();
        if (name == QLatin1String("gone.dwl"))
            f.dialogs.queueVanishingFile(f.path(name)); // removed by someone else meanwhile
        else
            f.dialogs.queueFile(f.path(name));
        f.dialogs.queueMessage(MsgResult::Ok);
        w.cmddelete_Click();
        QCOMPARE(w.listing(), QString());
    }
    QCOMPARE(fileBytes(f.path("QEVZT7_03.db")), QByteArray("database"));
    QCOMPARE(fileBytes(f.path("run.log")), QByteArray("log"));
    QCOMPARE(f.dialogs.messages().size(), 3);
    for (const QueuedDialogs::Question &q : f.dialogs.messages()) {
        QCOMPARE(q.text, QStringLiteral("Filename Error."));
        QCOMPARE(q.icon, MsgIcon::Stop);
    }
}

void tst_download_window::openUnreadableFile()
{
    WindowFixture f(4);
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    QVERIFY(writeFile(f.path("missing.dwl"), "A\r\n"));
    f.dialogs.queueVanishingFile(f.path("missing.dwl"));
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdrecall_Click();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("Nome file errato."));
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Error"));
    QCOMPARE(w.listing(), QString());
    QCOMPARE(w.nome_file->text(), QString());
}

void tst_download_window::printing()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    f.mark();
    w.Toolbar1->click(QStringLiteral("stampa"));
    QCOMPARE(f.printer.jobs().size(), 1);
    QCOMPARE(f.printer.jobs()[0],
             (QStringList{"", "", "NR    PRG DATE     TIME     FREQ     LO    LEVEL  UNIT C/N",
                          "00001 000 01/01/25 08:00:00 11778    10600 67.4   dBuV 12.3",
                          "00002 001 01/01/25 08:00:10 10971    09750 72.5   dBuV 14.0", "OK"}));
    QCOMPARE(f.sent(), QStringList());

    // The print preview of the Tools menu shows the very lines the button prints.
    const PrintableWindow *printable = dynamic_cast<PrintableWindow *>(&w);
    QVERIFY(printable);
    LineCollector preview;
    w.print_lines(preview);
    QCOMPARE(preview.lines(), f.printer.jobs()[0]);
}

void tst_download_window::printFailureIsReported()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    f.printer.failNextJob(
        QStringLiteral("No printer is installed and no PDF file was chosen: nothing was printed."));
    f.dialogs.queueMessage(MsgResult::Ok);
    w.createdoc();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text,
             QStringLiteral("No printer is installed and no PDF file was chosen: nothing was printed."));
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Error"));
}

void tst_download_window::inertToolbarKeys()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    f.mark();
    for (const char *key : {"dwl_c", "dwl_m", "to_ana", "to_dig"})
        w.Toolbar1->click(QString::fromLatin1(key));
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(f.dialogs.questions().size(), 0);
    QCOMPARE(f.printer.jobEnds(), 0);
    QCOMPARE(w.listing(), shownListing());
    QCOMPARE(int(f.sim.server().model().logger().entryCount()), 2);
}

void tst_download_window::listingCannotBeEdited()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    const QString shown = w.dwl_txt->toPlainText();
    QTest::keyClicks(w.dwl_txt, QStringLiteral("xyz"));
    QTest::keyClick(w.dwl_txt, Qt::Key_Return);
    QTest::keyClick(w.dwl_txt, Qt::Key_Backspace);
    QTest::keyClick(w.dwl_txt, Qt::Key_Delete);
    QTest::keyClick(w.dwl_txt, Qt::Key_X, Qt::ControlModifier);
    w.dwl_txt->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    w.dwl_txt->paste();
    QCOMPARE(w.dwl_txt->toPlainText(), shown);
    QCOMPARE(w.listing(), shownListing());
    // Still selectable, for copying out.
    QVERIFY(w.dwl_txt->textCursor().hasSelection());
}

void tst_download_window::tooltips_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en print") << 0 << "b12"
                              << "Print measures";
    QTest::newRow("en open") << 0 << "b2"
                             << "Open file";
    QTest::newRow("en download key") << 0 << "b6"
                                     << "Download";
    QTest::newRow("en Start Log") << 0 << "cmddatain"
                                  << "Start Manual Log";
    QTest::newRow("en Download Last") << 0 << "cmddownloadlast"
                                      << "Download last data logged from instrument to PC";
    QTest::newRow("en tmpfile") << 0 << "tmpfile"
                                << "Select name for a temporary download file.";
    QTest::newRow("en listing has none") << 0 << "dwl_txt"
                                         << "";
    QTest::newRow("it print") << 4 << "b12"
                              << "Stampa pagina misure";
    QTest::newRow("it save") << 4 << "b3"
                             << "Salva file";
    QTest::newRow("it delete") << 4 << "b4"
                               << "Cancella file";
    QTest::newRow("it download key keeps English") << 4 << "b6"
                                                   << "Download";
    QTest::newRow("it conversion keeps English") << 4 << "b9"
                                                 << "Analogic Conversion";
    QTest::newRow("it Clear All") << 4 << "cmdclearall"
                                  << "Cancella tutte le acquisizioni";
    QTest::newRow("it Clear Last") << 4 << "cmdclearlast"
                                   << "Cancella l'ultima acquisizione";
    QTest::newRow("it Download") << 4 << "cmddownload"
                                 << "Scarica i dati memorizzati";
    QTest::newRow("it tmpfile") << 4 << "tmpfile"
                                << "Selezione per file temporaneo";
    QTest::newRow("it listing") << 4 << "dwl_txt"
                                << "Elenco misure";
}

void tst_download_window::tooltips()
{
    QFETCH(int, language);
    QFETCH(QString, which);
    QFETCH(QString, expected);
    WindowFixture f(language);
    QVERIFY2(f.connect(), qPrintable(f.error()));
    download &w = f.open<download>();
    QString tip;
    if (which.startsWith(QLatin1Char('b')))
        tip = w.Toolbar1->tooltip(which.mid(1).toInt());
    const QHash<QString, QWidget *> controls{{"cmddatain", w.cmddatain},
                                             {"cmddownload", w.cmddownload},
                                             {"cmddownloadlast", w.cmddownloadlast},
                                             {"cmdclearlast", w.cmdclearlast},
                                             {"cmdclearall", w.cmdclearall},
                                             {"tmpfile", w.tmpfile},
                                             {"dwl_txt", w.dwl_txt}};
    if (controls.contains(which))
        tip = controls.value(which)->toolTip();
    QCOMPARE(tip, expected);
    // The names a screen reader finds stay the captions or the English tooltips.
    QCOMPARE(w.cmddownload->accessibleName(), QStringLiteral("Download"));
    QCOMPARE(w.tmpfile->accessibleName(), QStringLiteral("Select name for a temporary download file."));
    QCOMPARE(w.dwl_txt->accessibleName(), QStringLiteral("Elenco misure"));
}

QTEST_MAIN(tst_download_window)
#include "tst_download_window.moc"
