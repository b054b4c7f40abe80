// The Download window against the simulated instrument: what each button sends, the temporary
// file and the listing a download leaves, the .dwl files (save, open, delete) with their dialogs
// and messages, the listing box, printing, the toolbar and the tooltips in both languages.

#include "fixtures/full_disk.h"
#include "fixtures/process_memory.h"
#include "fixtures/scripted_rig.h"
#include "fixtures/window_fixture.h"
#include "kit/fixed_pitch.h"
#include "kit/qt_dialogs.h"
#include "kit/qt_printer.h"
#include "logger/download.h"

#include <QAbstractItemDelegate>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

#include <functional>

using namespace zt7;
using zt7::test::FullDisk;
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

// The lines the listing box shows, as it shows them.
QStringList shownLines(const download &w)
{
    QStringList lines;
    for (qsizetype i = 0; i < w.dwl_txt->shownLineCount(); ++i)
        lines << w.dwl_txt->shownLine(i);
    return lines;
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

// The words pdftotext finds in a PDF, with their boxes in points, page by page.
struct PdfWord
{
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    QString text;
};

QList<PdfWord> pdfWords(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (const QRegularExpressionMatch &m : item.globalMatch(out)) {
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

// Counts what the listing box asks its delegate: rows drawn and rows measured.
class CountingDelegate : public QAbstractItemDelegate
{
public:
    explicit CountingDelegate(QAbstractItemDelegate *inner) : inner_(inner) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painted << index.row();
        inner_->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++measured;
        return inner_->sizeHint(option, index);
    }
    mutable QList<int> painted;
    mutable int measured = 0;

private:
    QAbstractItemDelegate *inner_;
};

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
    void loneLineFeedStaysInItsLine();
    void lineFeedSignTakesOneCell();
    void listingTooLong_data();
    void listingTooLong();
    void saveAndReopenGainOneLine();
    void saveAddsExtension();
    void saveEmptyListing_data();
    void saveEmptyListing();
    void saveFailureKeepsOldFile();
    void fullDisk_data();
    void fullDisk();
    void cancelledDialogsChangeNothing();
    void deleteEmptiesListing();
    void deleteOnlyListings();
    void openUnreadableFile();
    void openOnlyPlainFiles_data();
    void openOnlyPlainFiles();
    void openNoLargerThanTheListing_data();
    void openNoLargerThanTheListing();
    void printing();
    void printedLongLineWrapsReadably();
    void printFailureIsReported();
    void inertToolbarKeys();
    void listingCannotBeEdited();
    void listingSelectedAndCopied();
    void bigListingLaysOutOnlyWhatShows();
    void bigDownloadHeldOnce();
    void longLineCutInTheBoxOnly();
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
    QCOMPARE(w.dwl_txt->editTriggers(), QAbstractItemView::NoEditTriggers);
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
    QCOMPARE(w.listing().text(), shownListing());
    QCOMPARE(shownLines(w), QString::fromLatin1(TwoEntries).split(QLatin1Char('\r')));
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
    QTest::addColumn<bool>("downloadedBefore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("text");
    const QString kept =
        QStringLiteral(" The listing is as it was, and the last download is kept in the file 'DWL.TMP'.");
    QTest::newRow("link down")
        << 0 << true << "dwl.tmp" << Language::English
        << "Nothing was downloaded: the link to the instrument is down, so \"DATAOUT\" "
           "was not sent." +
               kept;
    QTest::newRow("commands muted") << 1 << true << "dwl.tmp" << Language::English
                                    << "Nothing was downloaded: commands to the instrument are held at this "
                                       "moment, so \"DATAOUT\" was not sent." +
                                           kept;
    QTest::newRow("refused three times") << 2 << true << "dwl.tmp" << Language::English
                                         << "Nothing was downloaded: the instrument refused \"DATAOUT\" "
                                            "three times, and the link was closed." +
                                                kept;
    QTest::newRow("no answer")
        << 3 << true << "dwl.tmp" << Language::English
        << "Nothing was downloaded: the instrument did not answer \"DATAOUT\", and the "
           "link was closed." +
               kept;
    // The typed name is not the file that holds the last download.
    QTest::newRow("another name typed") << 0 << true << "other.tmp" << Language::English
                                        << "Nothing was downloaded: the link to the instrument is down, so "
                                           "\"DATAOUT\" was not sent." +
                                               kept;
    QTest::newRow("nothing downloaded yet")
        << 0 << false << "dwl.tmp" << Language::English
        << "Nothing was downloaded: the link to the instrument is down, so \"DATAOUT\" was not sent. The "
           "listing is as it was; no download of this window has been written to a file.";
    QTest::newRow("link down, Italian")
        << 0 << true << "dwl.tmp" << Language::Italian
        << QStringLiteral(
               "Non e' stato scaricato nulla: il collegamento con lo strumento e' interrotto, quindi "
               "\"DATAOUT\" non e' stato inviato. L'elenco e' rimasto com'era, e l'ultimo "
               "scaricamento e' conservato nel file 'DWL.TMP'.");
    QTest::newRow("refused, Italian, nothing downloaded yet")
        << 2 << false << "dwl.tmp" << Language::Italian
        << QStringLiteral(
               "Non e' stato scaricato nulla: lo strumento ha rifiutato \"DATAOUT\" tre volte e il "
               "collegamento e' stato chiuso. L'elenco e' rimasto com'era; nessuno scaricamento di "
               "questa finestra e' stato scritto in un file.");
}

void tst_download_window::nothingDownloaded()
{
    QFETCH(int, cause);
    QFETCH(bool, downloadedBefore);
    QFETCH(QString, typed);
    QFETCH(Language, language);
    QFETCH(QString, text);
    WindowFixture f(language);
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    if (downloadedBefore) {
        w.cmddownload_Click();
        QCOMPARE(fileBytes(f.path("DWL.TMP")), TwoEntries + "\r\n");
    }
    const QString listingBefore = w.listing().text();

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
        // Refused three times, or never answered: the link is given up (a line that goes quiet
        // half way through a listing is played on a scripted line, where its time-out costs no
        // time).
        o.errorEvery = cause == 2 ? 1 : 0;
        o.silent = cause == 3;
        f.sim.setOptions(o);
    }
    w.tmpfile->setText(typed);
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmddownload_Click();
    const QStringList three{"DATAOUT", "DATAOUT", "DATAOUT"};
    // A line that stays silent gets a lone CR after each attempt, to end a half line. The last
    // one is written just before the exchange gives up; the simulator's thread may log it a
    // moment later.
    const QStringList resynced{"DATAOUT", "", "DATAOUT", "", "DATAOUT", ""};
    QTRY_COMPARE_WITH_TIMEOUT(f.sent(), cause == 2 ? three : cause == 3 ? resynced : QStringList(), 2000);
    QCOMPARE(fileBytes(f.path("DWL.TMP")), downloadedBefore ? TwoEntries + "\r\n" : QByteArray("<missing>"));
    QVERIFY(!QFile::exists(f.path("OTHER.TMP")));
    QCOMPARE(w.listing().text(), listingBefore);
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
    QCOMPARE(w.listing().text(), shownListing());
    f.dialogs.queueFile(f.path("kept.dwl"));
    w.cmdsave_Click();
    QCOMPARE(fileBytes(f.path("kept.dwl")), (shownListing() + QStringLiteral("\r\n")).toLatin1());
}

void tst_download_window::loneLineFeedStaysInItsLine()
{
    WindowFixture f;
    download &w = f.open<download>();
    // An LF alone does not end a line: the box and the printout show it as a sign within its
    // line, and the files keep the byte.
    w.temp_file_name = QStringLiteral("DWL.TMP");
    f.link.reply_text = QStringLiteral("NR\rA\nB\rC");
    w.visualizza();
    QCOMPARE(fileBytes(f.path("DWL.TMP")), QByteArray("NR\rA\nB\rC\r\n"));
    QCOMPARE(shownLines(w), (QStringList{"NR", QStringLiteral("A\u240AB"), "C"}));

    w.createdoc();
    QCOMPARE(f.printer.jobs().size(), 1);
    QCOMPARE(f.printer.jobs()[0], (QStringList{"", "", "NR", QStringLiteral("A\u240AB"), "C"}));

    w.dwl_txt->setCurrentIndex(w.dwl_txt->model()->index(1, 0));
    w.dwl_txt->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A\u240AB\n"));

    const QString file = f.path("lf.dwl");
    f.dialogs.queueFile(file);
    w.cmdsave_Click();
    QCOMPARE(fileBytes(file), QByteArray("NR\r\nA\nB\r\nC\r\n\r\n"));
    f.dialogs.queueFile(file);
    w.cmdrecall_Click();
    QCOMPARE(shownLines(w), (QStringList{"NR", QStringLiteral("A\u240AB"), "C", ""}));
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

void tst_download_window::lineFeedSignTakesOneCell()
{
    // The box and the printer draw "␊" in one character cell, so the columns after it stay in
    // place, and draw it visibly: as the font's own sign, or as its letters where the font has
    // none (where plain text would show the font's blank stand-in box).
    WindowFixture f;
    download &w = f.open<download>();
    const QFont font = w.dwl_txt->font();
    const QFontMetricsF metrics(font);
    const qreal cell = fixed_pitch_cell(metrics);
    const int width = int(cell * 4) + 4;
    const int height = int(metrics.height()) + 2;
    const auto draw = [&](const QString &text, bool plain) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        if (plain)
            p.drawText(QPointF(0, metrics.ascent()), text);
        else
            draw_fixed_pitch(p, QPointF(0, metrics.ascent()), text);
        return image;
    };
    const auto inkIn = [&](const QImage &image, int fromCell, int toCell) {
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = int(cell * fromCell) + 1; x < int(cell * toCell) - 1; ++x)
                ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return ink;
    };
    // The cells' ink, as a text of dark and light points (the edges of glyphs drawn one run or
    // piece by piece may blend a shade apart).
    const auto cells = [&](const QImage &image, int fromCell, int toCell) {
        QString ink;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = int(cell * fromCell); x < int(cell * toCell); ++x)
                ink += qGray(image.pixel(x, y)) < 128 ? QLatin1Char('#') : QLatin1Char('.');
            ink += QLatin1Char('\n');
        }
        return ink;
    };
    const QImage withSign = draw(QStringLiteral("A\u240AB"), false);
    const QImage withBlank = draw(QStringLiteral("A B"), true);
    QCOMPARE(cells(withSign, 0, 1), cells(withBlank, 0, 1));
    QCOMPARE(cells(withSign, 2, 4), cells(withBlank, 2, 4)); // B where it stands after any character
    QVERIFY(inkIn(withSign, 1, 2) > 3);
    if (!metrics.inFontUcs4(0x240A))
        QVERIFY(cells(withSign, 1, 2) != cells(draw(QStringLiteral("A\u240AB"), true), 1, 2));
}

void tst_download_window::listingTooLong_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("en") << Language::English << "Download is too long.Data are saved in 'DWL.TMP'.";
    QTest::newRow("it") << Language::Italian
                        << "Download e' troppo lungo.I dati sono stati salvati in 'DWL.TMP'.";
}

void tst_download_window::listingTooLong()
{
    QFETCH(Language, language);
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
    QCOMPARE(w.listing().text(),
             QStringLiteral("NR    PRG DATE     TIME     FREQ     LO    LEVEL  UNIT C/N\r\n"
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
    QCOMPARE(w.listing().text(), shownListing() + QStringLiteral("\r\n"));
    f.dialogs.queueFile(file);
    w.Toolbar1->click(QStringLiteral("save"));
    f.dialogs.queueFile(file);
    w.Toolbar1->click(QStringLiteral("open"));
    QCOMPARE(w.listing().text(), shownListing() + QStringLiteral("\r\n\r\n"));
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
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("en") << Language::English << "No Data Download.";
    QTest::newRow("it") << Language::Italian << "Non ci sono Dati da scaricare.";
}

void tst_download_window::saveEmptyListing()
{
    QFETCH(Language, language);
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
    // A folder that does not exist, and a target that is a folder: both fail with row 2 and the
    // file's name, and the name label keeps what it had.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("busy.dwl")));
    const QStringList targets = {f.path("nowhere/x.dwl"), f.path("busy.dwl")};
    for (const QString &target : targets) {
        f.dialogs.queueFile(target);
        f.dialogs.queueMessage(MsgResult::Ok);
        w.cmdsave_Click();
    }
    QCOMPARE(f.dialogs.messages().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QueuedDialogs::Question &q = f.dialogs.messages()[i];
        QCOMPARE(q.text, QStringLiteral("Filename Error. '%1'").arg(targets[i]));
        QCOMPARE(q.title, QStringLiteral("Error"));
        QCOMPARE(q.icon, MsgIcon::Stop);
    }
    QCOMPARE(w.nome_file->text(), QString());
    QVERIFY(QFileInfo(f.path("busy.dwl")).isDir());
    // No temporary file of the failed saves is left behind.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"DWL.TMP"});
}

void tst_download_window::fullDisk_data()
{
    QTest::addColumn<int>("disk");
    QTest::newRow("full tmpfs") << int(FullDisk::Tmpfs);
    QTest::newRow("file size limit") << int(FullDisk::SizeLimit);
}

// A full working folder loses nothing written before and shows nothing as saved that is not: the
// temporary file keeps the last download that fitted (the new one is shown from memory), a .dwl
// saved over keeps its contents, a new one is not made, each failure names its file, and the
// label keeps the last file that was saved.
void tst_download_window::fullDisk()
{
    QFETCH(int, disk);
    // Under a size limit the port's lock file still fits; the listings (some 200 bytes) do not.
    FullDisk full{FullDisk::Kind(disk), 160};
    if (!full.available())
        QSKIP("no tmpfs can be mounted here (that needs root)");
    WindowFixture f;
    f.app.app_path = full.folder();
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    const QByteArray temporary = fileBytes(full.path("DWL.TMP"));
    QCOMPARE(temporary, TwoEntries + "\r\n");
    const QString day1 = full.path("day1.dwl");
    f.dialogs.queueFile(day1);
    w.cmdsave_Click();
    QCOMPARE(w.nome_file->text(), day1);
    const QByteArray saved = fileBytes(day1);
    QCOMPARE(saved, (shownListing() + QStringLiteral("\r\n")).toLatin1());

    w.cmddatain_Click(); // a third entry: the next download differs
    full.fill();
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmddownload_Click();
    QVERIFY2(w.listing().text().contains(QStringLiteral("00003 ")), qPrintable(w.listing().text()));
    const QString day2 = full.path("day2.dwl");
    for (const QString &target : {day1, day2}) {
        f.dialogs.queueFile(target);
        f.dialogs.queueMessage(MsgResult::Ok);
        w.cmdsave_Click();
    }
    full.release();

    const QVector<QueuedDialogs::Question> told = f.dialogs.messages();
    QCOMPARE(told.size(), 3);
    QCOMPARE(told[0].text, QStringLiteral("Filename Error. 'DWL.TMP'"));
    QCOMPARE(told[0].title, QStringLiteral("DOWNLOAD ERROR"));
    QCOMPARE(told[1].text, QStringLiteral("Filename Error. '%1'").arg(day1));
    QCOMPARE(told[2].text, QStringLiteral("Filename Error. '%1'").arg(day2));
    QCOMPARE(told[2].title, QStringLiteral("Error"));
    QCOMPARE(fileBytes(full.path("DWL.TMP")), temporary);
    QCOMPARE(fileBytes(day1), saved);
    QVERIFY(!QFile::exists(day2));
    QCOMPARE(w.nome_file->text(), day1);
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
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
    QCOMPARE(w.listing().text(), QStringLiteral("A\r\n"));
    f.mark();

    // An earlier choice is never taken for a cancelled one.
    f.dialogs.queueFileCancel();
    w.cmdsave_Click();
    f.dialogs.queueFileCancel();
    w.cmdrecall_Click();
    f.dialogs.queueFileCancel();
    w.cmddelete_Click();
    QCOMPARE(w.listing().text(), QStringLiteral("A\r\n"));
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
    QCOMPARE(w.listing().text(), QString());
    QCOMPARE(w.dwl_txt->shownLineCount(), 0);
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
        QCOMPARE(w.listing().text(), QString());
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
    WindowFixture f(Language::Italian);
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
    QCOMPARE(w.listing().text(), QString());
    QCOMPARE(w.nome_file->text(), QString());
}

void tst_download_window::openOnlyPlainFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("text");
    const QString english = QStringLiteral("'%1' is not a plain file (it is a device, a pipe or a folder): a "
                                           "listing is opened only from a file. Nothing was read.");
    QTest::newRow("device") << "device" << Language::English << english;
    QTest::newRow("pipe") << "pipe" << Language::English << english;
    QTest::newRow("device, Italian") << "device" << Language::Italian
                                     << QStringLiteral(
                                            "'%1' non e' un file normale (e' un dispositivo, una pipe "
                                            "o una cartella): un elenco si apre solo da un file. Non "
                                            "e' stato letto nulla.");
}

void tst_download_window::openOnlyPlainFiles()
{
    QFETCH(QString, kind);
    QFETCH(Language, language);
    QFETCH(QString, text);
    WindowFixture f(language);
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    // Named as a listing, but never ending (a device) or waiting for a writer (a pipe). The open
    // dialog takes both: they exist and are no folder.
    const QString name = f.path(kind + QStringLiteral(".dwl"));
    if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    f.dialogs.queueFile(name);
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdrecall_Click();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, text.arg(name));
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Error"));
    QCOMPARE(f.dialogs.messages()[0].icon, MsgIcon::Stop);
    QCOMPARE(w.listing().text(), shownListing());
    QCOMPARE(w.nome_file->text(), QString());

    // The real open dialog hands such a name over as it hands over a file: the window must look.
    const std::unique_ptr<QFileDialog> dialog =
        make_file_dialog(FileDialogKind::Open, QStringLiteral("(*.dwl)|*.dwl"), name);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    static_cast<QDialog *>(dialog.get())->accept(); // the Open button
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->selectedFiles(), QStringList{name});
    dialog->hide();
}

void tst_download_window::openNoLargerThanTheListing_data()
{
    QTest::addColumn<qint64>("limit"); // 0: the window's own
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("text"); // empty: opened

    const qint64 mb = 1024 * 1024;
    QTest::newRow("just fits") << mb << mb << Language::English << QString();
    QTest::newRow("one byte more")
        << mb << mb + 1 << Language::English
        << "The file '%1' is 1,048,577 bytes long: the listing of this window holds at most 1,048,576 bytes. "
           "Nothing was read.";
    QTest::newRow("one byte more, Italian")
        << mb << mb + 1 << Language::Italian
        << "Il file '%1' e' lungo 1.048.577 byte: l'elenco di questa finestra contiene al massimo 1.048.576 "
           "byte. Non e' stato letto nulla.";
    // Every listing the transport can bring fits the window's own room; a file of 200 MB does not.
    QTest::newRow("the window's own room") << qint64(0) << 200 * mb << Language::English
                                           << "The file '%1' is 209,715,200 bytes long: the listing of this "
                                              "window holds at most 134,217,730 bytes. Nothing was read.";
}

void tst_download_window::openNoLargerThanTheListing()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, size);
    QFETCH(Language, language);
    QFETCH(QString, text);
    WindowFixture f(language);
    download &w = f.open<download>();
    QCOMPARE(w.listing_limit, 2 * Modulo1::kMaxReplyCharacters + 2);
    if (limit > 0)
        w.listing_limit = limit;
    const QString name = f.path(QStringLiteral("big.dwl"));
    {
        // Lines of eight, each with CR LF: the box's text is as long as the file. The part past
        // the lines is left as a hole of the file system, so that 200 MB cost no disk.
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const qint64 lines = std::min<qint64>(size, 1024 * 1024) / 8;
        QByteArray bytes;
        for (qint64 i = 0; i < lines; ++i)
            bytes += "ABCDEF\r\n";
        QVERIFY(file.write(bytes) == bytes.size());
        QVERIFY(file.resize(size));
    }
    f.dialogs.queueFile(name);
    if (!text.isEmpty())
        f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdrecall_Click();
    if (text.isEmpty()) {
        QCOMPARE(f.dialogs.messages().size(), 0);
        QCOMPARE(w.listing().lineCount(), size / 8);
        QCOMPARE(w.listing().textSize(), size);
        QCOMPARE(w.nome_file->text(), name);
        return;
    }
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, text.arg(name));
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Error"));
    QVERIFY(w.listing().isEmpty());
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
    // At the listing's own size, long lines wrapped rather than every line shrunk.
    QCOMPARE(f.printer.jobWraps(), QVector<qreal>{download::kListingPoints});

    // The print preview of the Tools menu shows the very lines the button prints.
    const PrintableWindow *printable = dynamic_cast<PrintableWindow *>(&w);
    QVERIFY(printable);
    LineCollector preview;
    w.print_lines(preview);
    QCOMPARE(preview.lines(), f.printer.jobs()[0]);
    QCOMPARE(preview.wrapPoints(), download::kListingPoints);
}

void tst_download_window::printedLongLineWrapsReadably()
{
    WindowFixture f;
    download &w = f.open<download>();
    QByteArray longLine;
    for (int i = 0; i < 300; ++i)
        longLine += "0123456789";
    QByteArray file = "NR PRG\r\n" + longLine + "\r\n";
    for (int i = 0; i < 100; ++i)
        file += "E" + QByteArray::number(10000 + i) + "\r\n";
    QVERIFY(writeFile(f.path("long.dwl"), file + "OK\r\n"));
    f.dialogs.queueFile(f.path("long.dwl"));
    w.cmdrecall_Click();

    // What the print button and the preview hand to the printer, painted as the printer paints it.
    LineCollector job;
    w.print_lines(job);
    QCOMPARE(job.wrapPoints(), download::kListingPoints);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    const QString out = f.path("listing.pdf");
    pdf.setOutputFileName(out);
    QString error;
    QVERIFY2(paint_lines(pdf, job.lines(), &error, job.wrapPoints()), qPrintable(error));

    const QList<PdfWord> words = pdfWords(out);
    QVERIFY2(words.size() > 100, "pdftotext found no text");
    const double pageWidth = pdf.pageLayout().fullRect(QPageLayout::Point).width();
    QString all;
    QStringList longRows;
    for (const PdfWord &word : words) {
        // A readable size: a glyph box of 7 points at least (one long line printed everything at
        // 0.4 points), and every row on the sheet.
        QVERIFY2(word.bottom - word.top >= 7.0, qPrintable(word.text));
        QVERIFY2(word.right <= pageWidth, qPrintable(word.text));
        all += word.text;
        if (word.text.startsWith(QLatin1String("0123456789")))
            longRows << word.text;
    }
    // The whole text, the long line wrapped on as many rows as it needs, over as many sheets.
    QString expected = QStringLiteral("NRPRG") + QString::fromLatin1(longLine);
    for (int i = 0; i < 100; ++i)
        expected += QStringLiteral("E") + QString::number(10000 + i);
    QCOMPARE(all, expected + QStringLiteral("OK"));
    QVERIFY(longRows.size() > 1);
    for (qsizetype i = 0; i + 1 < longRows.size(); ++i)
        QCOMPARE(longRows[i].size(), longRows[0].size());
    QVERIFY(words.last().page >= 2);

    // The line printer itself keeps the job's choice: on a machine without a printer it writes the
    // PDF the operator names (with a printer the job would go to paper, so it is not tried).
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return;
    const QString printed = f.path("printed.pdf");
    f.dialogs.queueFile(printed);
    QtPrinter printer(f.dialogs);
    w.print_lines(printer);
    QVERIFY2(printer.endJob(), qPrintable(printer.errorText()));
    const QList<PdfWord> onPaper = pdfWords(printed);
    QCOMPARE(onPaper.size(), words.size());
    for (const PdfWord &word : onPaper)
        QVERIFY2(word.bottom - word.top >= 7.0, qPrintable(word.text));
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
    QCOMPARE(w.listing().text(), shownListing());
    QCOMPARE(int(f.sim.server().model().logger().entryCount()), 2);
}

void tst_download_window::listingCannotBeEdited()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    const QStringList shown = shownLines(w);
    QAbstractItemModel *rows = w.dwl_txt->model();
    w.dwl_txt->setCurrentIndex(rows->index(0, 0));
    // Typed characters go nowhere: not into the listing, nor to a line that begins with them.
    QTest::keyClicks(w.dwl_txt, QStringLiteral("0xyz"));
    QCOMPARE(w.dwl_txt->currentIndex().row(), 0);
    QTest::keyClick(w.dwl_txt, Qt::Key_Return);
    QTest::keyClick(w.dwl_txt, Qt::Key_F2);
    QTest::keyClick(w.dwl_txt, Qt::Key_Backspace);
    QTest::keyClick(w.dwl_txt, Qt::Key_Delete);
    QTest::keyClick(w.dwl_txt, Qt::Key_X, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(w.dwl_txt, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!(rows->flags(rows->index(1, 0)) & Qt::ItemIsEditable));
    QCOMPARE(shownLines(w), shown);
    QCOMPARE(w.listing().text(), shownListing());
}

void tst_download_window::listingSelectedAndCopied()
{
    WindowFixture f;
    QVERIFY2(f.connect(withEntries(2)), qPrintable(f.error()));
    download &w = f.open<download>();
    w.cmddownload_Click();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QStringList lines = QString::fromLatin1(TwoEntries).split(QLatin1Char('\r'));
    QClipboard *clipboard = QGuiApplication::clipboard();
    QAbstractItemModel *rows = w.dwl_txt->model();
    const auto at = [&](int row) { return w.dwl_txt->visualRect(rows->index(row, 0)).center(); };

    // Ctrl+A selects the whole listing and Ctrl+C copies it, each line with its end, as the box
    // showed it.
    QVERIFY(!w.dwl_txt->hasSelection());
    QTest::keyClick(w.dwl_txt, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(w.dwl_txt->hasSelection());
    clipboard->clear();
    QTest::keyClick(w.dwl_txt, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // With the mouse: a click, then a shift-click above it selects the lines between, copied in
    // the listing's order; the keyboard extends the selection too.
    QTest::mouseClick(w.dwl_txt->viewport(), Qt::LeftButton, {}, at(2));
    QTest::mouseClick(w.dwl_txt->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(1));
    QCOMPARE(w.dwl_txt->selectedText(), lines[1] + QLatin1Char('\n') + lines[2] + QLatin1Char('\n'));
    QTest::keyClick(w.dwl_txt, Qt::Key_Up, Qt::ShiftModifier);
    w.dwl_txt->copy();
    QCOMPARE(clipboard->text(), lines.mid(0, 3).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // A line added with Ctrl, out of order, still comes in the listing's order.
    QTest::mouseClick(w.dwl_txt->viewport(), Qt::LeftButton, {}, at(3));
    QTest::mouseClick(w.dwl_txt->viewport(), Qt::LeftButton, Qt::ControlModifier, at(0));
    QCOMPARE(w.dwl_txt->selectedText(), lines[0] + QLatin1Char('\n') + lines[3] + QLatin1Char('\n'));
}

void tst_download_window::bigListingLaysOutOnlyWhatShows()
{
    WindowFixture f;
    download &w = f.open<download>();
    // 200,000 lines, some 12 MB.
    const QByteArray line = "00001 000 01/01/25 08:00:00 11778    10600 67.4   dBuV 12.3\r\n";
    QByteArray file;
    file.reserve(line.size() * 200000);
    for (int i = 0; i < 200000; ++i)
        file += line;
    QVERIFY(writeFile(f.path("big.dwl"), file));
    CountingDelegate counting(w.dwl_txt->itemDelegate());
    w.dwl_txt->setItemDelegate(&counting);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    f.dialogs.queueFile(f.path("big.dwl"));
    w.cmdrecall_Click();
    QCOMPARE(w.dwl_txt->shownLineCount(), 200000);
    QCoreApplication::processEvents(); // the list lays itself out once the handler has returned
    w.dwl_txt->viewport()->repaint();
    // One row measured for all, and only the rows on screen drawn.
    const int onScreen =
        w.dwl_txt->viewport()->height() / w.dwl_txt->visualRect(w.dwl_txt->model()->index(0, 0)).height() + 2;
    QVERIFY2(counting.measured <= 3, qPrintable(QString::number(counting.measured)));
    QVERIFY(!counting.painted.isEmpty());
    QVERIFY2(counting.painted.size() <= 2 * onScreen, qPrintable(QString::number(counting.painted.size())));
    QCOMPARE(counting.painted.first(), 0);
    counting.painted.clear();
    w.dwl_txt->scrollToBottom();
    w.dwl_txt->viewport()->repaint();
    QVERIFY(counting.painted.contains(199999));
    QVERIFY2(counting.painted.size() <= 2 * onScreen, qPrintable(QString::number(counting.painted.size())));
    w.dwl_txt->setItemDelegate(nullptr);
}

// A listing of tens of megabytes reaches the window as the bytes the line brought and stays one
// copy on its way to the file and the box: never 16-bit text, never copied whole. The download
// so takes less than twice the listing (the line at a few reads a second, the port playing the
// instrument without holding the listing).
void tst_download_window::bigDownloadHeldOnce()
{
    using zt7::test::ScriptedRig;
    ScriptedRig rig;
    rig.link.port_connected = true;
    rig.port.answer("OK\r"); // "DEVICE 0" as the window opens
    download w(rig.app);
    zt7::test::openLikeTheFrame(w);
    const QByteArray line = "00001 000 01/01/25 08:00:00 11778    10600 67.4   dBuV 12.3\r";
    const qint64 lines = 32 * 1024 * 1024 / line.size();
    rig.port.longListing(line, lines * line.size(), 1 << 20);

    QVERIFY(zt7::test::resetPeakMemory());
    const double before = zt7::test::statusMb("VmRSS:");
    w.cmddownload_Click();
    const double peak = zt7::test::statusMb("VmHWM:");
    qInfo("a %.0f MB download: %.0f MB before, peak %.0f MB", double(lines * line.size()) / 1048576.0, before,
          peak);

    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
    QCOMPARE(rig.sentLines(), (QStringList{"DEVICE 0", "DATAOUT"}));
    QCOMPARE(w.listing().lineCount(), lines + 1);
    QCOMPARE(w.listing().line(lines - 1), QByteArrayView(line).chopped(1));
    QCOMPARE(w.listing().line(lines), QByteArrayView("OK"));
    QVERIFY2(peak - before < 2 * 32,
             qPrintable(QStringLiteral("peak %1 MB over %2 MB").arg(peak).arg(before)));
    QVERIFY(fileBytes(rig.dir.filePath(QStringLiteral("DWL.TMP"))) == line.repeated(lines) + "OK\r\n");
}

void tst_download_window::longLineCutInTheBoxOnly()
{
    WindowFixture f;
    download &w = f.open<download>();
    QByteArray longLine;
    longLine.reserve(5 * 1024 * 1024);
    for (int i = 0; longLine.size() < 5 * 1024 * 1024; ++i)
        longLine += QByteArray::number(1000000 + i);
    const QByteArray file = "NR\r\n" + longLine + "\r\nOK\r\n";
    QVERIFY(writeFile(f.path("one.dwl"), file));
    f.dialogs.queueFile(f.path("one.dwl"));
    w.cmdrecall_Click();

    // The box lays out the line's first characters and marks the cut; the row is no wider.
    const QString shown = w.dwl_txt->shownLine(1);
    QCOMPARE(shown.size(), ListingView::kShownChars + 1);
    QCOMPARE(shown.left(ListingView::kShownChars),
             QString::fromLatin1(longLine.left(ListingView::kShownChars)));
    QCOMPARE(shown.back(), QChar(0x2026));
    const QSize row = w.dwl_txt->visualRect(w.dwl_txt->model()->index(1, 0)).size();
    const QFontMetricsF pitch(w.dwl_txt->font());
    QVERIFY2(row.width() < pitch.horizontalAdvance(QLatin1Char('M')) * (ListingView::kShownChars + 20),
             qPrintable(QString::number(row.width())));
    QVERIFY(row.width() > pitch.horizontalAdvance(QLatin1Char('M')) * ListingView::kShownChars);

    // The listing, copying and Save keep every byte.
    QCOMPARE(w.listing().line(1).size(), longLine.size());
    w.dwl_txt->setCurrentIndex(w.dwl_txt->model()->index(1, 0));
    w.dwl_txt->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(longLine) + QLatin1Char('\n'));
    f.dialogs.queueFile(f.path("again.dwl"));
    w.cmdsave_Click();
    QCOMPARE(fileBytes(f.path("again.dwl")), file + "\r\n");
}

void tst_download_window::tooltips_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en print") << Language::English << "b12"
                              << "Print measures";
    QTest::newRow("en open") << Language::English << "b2"
                             << "Open file";
    QTest::newRow("en download key") << Language::English << "b6"
                                     << "Download";
    QTest::newRow("en Start Log") << Language::English << "cmddatain"
                                  << "Start Manual Log";
    QTest::newRow("en Download Last") << Language::English << "cmddownloadlast"
                                      << "Download last data logged from instrument to PC";
    QTest::newRow("en tmpfile") << Language::English << "tmpfile"
                                << "Select name for a temporary download file.";
    QTest::newRow("en listing has none") << Language::English << "dwl_txt"
                                         << "";
    QTest::newRow("it print") << Language::Italian << "b12"
                              << "Stampa pagina misure";
    QTest::newRow("it save") << Language::Italian << "b3"
                             << "Salva file";
    QTest::newRow("it delete") << Language::Italian << "b4"
                               << "Cancella file";
    QTest::newRow("it download key keeps English") << Language::Italian << "b6"
                                                   << "Download";
    QTest::newRow("it conversion keeps English") << Language::Italian << "b9"
                                                 << "Analogic Conversion";
    QTest::newRow("it Clear All") << Language::Italian << "cmdclearall"
                                  << "Cancella tutte le acquisizioni";
    QTest::newRow("it Clear Last") << Language::Italian << "cmdclearlast"
                                   << "Cancella l'ultima acquisizione";
    QTest::newRow("it Download") << Language::Italian << "cmddownload"
                                 << "Scarica i dati memorizzati";
    QTest::newRow("it tmpfile") << Language::Italian << "tmpfile"
                                << "Selezione per file temporaneo";
    QTest::newRow("it listing") << Language::Italian << "dwl_txt"
                                << "Elenco misure";
}

void tst_download_window::tooltips()
{
    QFETCH(Language, language);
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
