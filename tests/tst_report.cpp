// The Tools menu's outputs read back: the report's PDF through pdftotext in both languages, the
// CSV export of a page holding separators, quotes and "<" values, and the print preview showing
// exactly the lines the Real Time window's print button prints.

#include "fixtures/capturing_printer.h"
#include "fixtures/fake_clock.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/scripted_port.h"
#include "link/modulo1.h"
#include "realtime/measurement_page.h"
#include "realtime/realtime.h"
#include "shell/app_context.h"
#include "shell/qt_printer.h"
#include "shell/zt7mdi.h"
#include "trend/report.h"
#include "trend/tools.h"
#include "trend/trend.h"
#include "trend/trend_rules.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

using namespace zt7;
using namespace zt7::test;

namespace {

// The Real Time window on a link that is down: nothing is sent, the page and fields are its own.
struct Rig
{
    Rig(int language = 0)
    {
        app.language = language;
        app.messages.load_messages();
        clock.setNow(QDateTime(QDate(2024, 5, 14), QTime(18, 30, 0)));
    }
    FakeClock clock;
    ScriptedPort port{clock};
    RecordingLinkView view;
    Modulo1 link{port, clock, view};
    QueuedDialogs dialogs;
    CapturingPrinter printer;
    AppContext app{link, clock, dialogs, printer};
    QTemporaryDir dir;
};

const QStringList passRow = {"14/05/24", "10:00:00", "11778.0", "9750", "67.4", "2.0E-05",
                             "<1.0E-08", "-0.4",     "12.3",    "",     "PASS"};
const QStringList failRow = {"14/05/24", "10:00:05", "12640.0", "10600", "<20.0", "3.1E-02",
                             "1.0E-03",  "0.2",      "3.2",     "",      "FAIL"};

// The text of a PDF as pdftotext reads it, blanks and line ends made single blanks.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + p.errorString() +
               QString::fromLocal8Bit(p.readAllStandardError());
    // Compatibility forms undone: the PDF may draw "ff" or "fi" as one ligature glyph.
    return QString::fromUtf8(p.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .simplified();
}

// How many pixels of the PDF's first page, drawn by pdftoppm, are near the colour: the ink of a
// text in that colour (its glyphs' edges are blended, their cores are not).
int inkOf(const QString &file, const QColor &colour)
{
    const QString base = file + QStringLiteral("-page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), file, base});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const QImage page(base + QStringLiteral(".ppm"));
    int n = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                std::abs(c.blue() - colour.blue()) < 24)
                ++n;
        }
    }
    return n;
}

// A CSV text read back as RFC 4180 says: quoted fields may hold the separator, CR, LF and
// doubled quotes; records end at CRLF.
QVector<QStringList> readCsv(const QString &text, QChar sep)
{
    QVector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == sep) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

} // namespace

class tst_report : public QObject
{
    Q_OBJECT
private slots:
    void report_content_data();
    void report_content();
    void report_from_a_log_file();
    void csv_separator_default_data();
    void csv_separator_default();
    void csv_export_reads_back_data();
    void csv_export_reads_back();
    void print_preview_shows_the_printed_lines();
};

void tst_report::report_content_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("English") << 0
                             << QStringList{"Measurement report",
                                            "Plan: ROOF1",
                                            "Measured: 14/05/24 10:00:00 - 14/05/24 10:00:05",
                                            "Instrument: V3.0.0 ZT7 PLUS",
                                            "Note: Dish 80 cm, south wall",
                                            "Rows: 2 PASS: 1 FAIL: 1",
                                            "Alarm limits now in the Real Time window",
                                            "MER: min 3, max 40 (alarm on)",
                                            "CHBER: min 1E-8, max 3E-2 (alarm off)",
                                            "All rows",
                                            "Failed only",
                                            "Page 1"};
    QTest::newRow("Italian") << 4
                             << QStringList{"Rapporto di misura",
                                            "Piano: ROOF1",
                                            "Misurato: 14/05/24 10:00:00 - 14/05/24 10:00:05",
                                            "Strumento: V3.0.0 ZT7 PLUS",
                                            "Nota: Dish 80 cm, south wall",
                                            "Righe: 2 PASS: 1 FAIL: 1",
                                            "Limiti d'allarme ora nella finestra Real Time",
                                            "MER: min 3, max 40 (allarme attivo)",
                                            "Tutte le righe",
                                            "Solo FAIL",
                                            "Pagina 1"};
}

void tst_report::report_content()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    Rig rig(language);
    realtime w(rig.app);
    w.Form_Load();
    w.page().loadRows({passRow, failRow});
    w.grp_name->setText(QStringLiteral("ROOF1"));
    w.grp_name->show();
    w.alarm_stated[3]->setValue(1);
    w.mer_mind->setText(QStringLiteral("3"));
    w.mer_maxd->setText(QStringLiteral("40"));

    ReportData data = page_report(w);
    data.firmware = QStringLiteral("V3.0.0 ZT7 PLUS");
    data.note = QStringLiteral("Dish 80 cm, south wall");
    data.written = rig.clock.now();
    const QString pdf = rig.dir.filePath(QStringLiteral("report.pdf"));
    QString error;
    QVERIFY2(write_report(data, pdf, language, &error), qPrintable(error));

    const QString text = pdfText(pdf);
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(t + QLatin1String(" not in: ") + text.left(2000)));
    // Each row with its values as stored; the failed one again in its own section.
    QVERIFY(text.contains(
        QStringLiteral("1 14/05/24 10:00:00 11778.0 9750 67.4 2.0E-05 <1.0E-08 -0.4 12.3 PASS")));
    QCOMPARE(
        text.count(QStringLiteral("2 14/05/24 10:00:05 12640.0 10600 <20.0 3.1E-02 1.0E-03 0.2 3.2 FAIL")),
        2);
    QCOMPARE(text.count(QStringLiteral("11778.0")), 1);

    // PASS stands in green and FAIL in red, as they were stored: both inks are on the page.
    QVERIFY2(inkOf(pdf, QColor(0, 128, 0)) > 20, "no green PASS on the page");
    QVERIFY2(inkOf(pdf, QColor(200, 0, 0)) > 20, "no red FAIL on the page");
}

void tst_report::report_from_a_log_file()
{
    // No Real Time window open: the report asks for a log, a note and the PDF's name.
    Rig rig;
    const QString log = rig.dir.filePath(QStringLiteral("roof.log"));
    QFile f(log);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write((passRow.join(QLatin1Char('\t')) + QLatin1String("\r\n") + failRow.join(QLatin1Char('\t')) +
             QLatin1String("\r\n"))
                .toUtf8());
    f.close();
    const QString pdf = rig.dir.filePath(QStringLiteral("handover"));
    rig.dialogs.queueFile(log);
    rig.dialogs.queueInput(QStringLiteral("Second LNB replaced"));
    rig.dialogs.queueFile(pdf);
    report_Click(rig.app, nullptr, nullptr, QStringLiteral("V3.0.0 ZT7"));
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
    QCOMPARE(rig.dialogs.unusedAnswers(), 0);

    const QString text = pdfText(pdf + QLatin1String(".pdf"));
    QVERIFY2(text.contains(QStringLiteral("Rows from: roof.log")), qPrintable(text.left(1500)));
    QVERIFY(text.contains(QStringLiteral("Note: Second LNB replaced")));
    QVERIFY(text.contains(QStringLiteral("Instrument: V3.0.0 ZT7")));
    QVERIFY(text.contains(QStringLiteral("Rows: 2 PASS: 1 FAIL: 1")));
    QVERIFY(text.contains(QStringLiteral("12640.0 10600 <20.0")));
}

void tst_report::csv_separator_default_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates) << ",";
    QTest::newRow("English (UK)") << QLocale(QLocale::English, QLocale::UnitedKingdom) << ",";
    QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy) << ";";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ";";
    QTest::newRow("C") << QLocale::c() << ",";
}

void tst_report::csv_separator_default()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, separator);
    QCOMPARE(QString(default_csv_separator(locale)), separator);
}

void tst_report::csv_export_reads_back_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray header = "DATE,TIME,FR,OSC,LEV,BER,PVBER,CFO,MER,RU,STATUS\r\n";
    QTest::newRow("comma") << ","
                           << QByteArray(
                                  header +
                                  "14/05/24,10:00:00,\"11778,0\",9750,<20.0,\"say \"\"hi\"\"\",,,,,PASS\r\n"
                                  "14/05/24,10:00:05,12640.0,10600,67.4,a;b,,,,,FAIL\r\n");
    QByteArray semi = header;
    semi.replace(',', ';');
    QTest::newRow("semicolon") << ";"
                               << QByteArray(
                                      semi +
                                      "14/05/24;10:00:00;11778,0;9750;<20.0;\"say \"\"hi\"\"\";;;;;PASS\r\n"
                                      "14/05/24;10:00:05;12640.0;10600;67.4;\"a;b\";;;;;FAIL\r\n");
}

void tst_report::csv_export_reads_back()
{
    QFETCH(QString, separator);
    QFETCH(QByteArray, expected);
    Rig rig;
    realtime w(rig.app);
    w.Form_Load();
    const QStringList one = {"14/05/24", "10:00:00", "11778,0", "9750", "<20.0", "say \"hi\"",
                             "",         "",         "",        "",     "PASS"};
    const QStringList two = {"14/05/24", "10:00:05", "12640.0", "10600", "67.4", "a;b",
                             "",         "",         "",        "",      "FAIL"};
    w.page().loadRows({one, two});
    const QString file = rig.dir.filePath(QStringLiteral("page"));
    rig.dialogs.queueInput(separator);
    rig.dialogs.queueFile(file);
    export_csv_Click(rig.app, &w);
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
    // The separator proposed is the locale's.
    QCOMPARE(rig.dialogs.questions().front().proposed, QString(default_csv_separator(QLocale::system())));

    QFile f(file + QLatin1String(".csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes, expected);
    const QVector<QStringList> back = readCsv(QString::fromUtf8(bytes), separator.front());
    QCOMPARE(back.size(), 3);
    QCOMPARE(back[1], one);
    QCOMPARE(back[2], two);
}

void tst_report::print_preview_shows_the_printed_lines()
{
    Rig rig;
    ZT7MDI frame;
    frame.registerWindow(QStringLiteral("realtime"),
                         [&rig](QWidget *parent) { return new realtime(rig.app, parent); });
    frame.registerWindow(QStringLiteral("trend"),
                         [&rig](QWidget *parent) { return new trend(rig.app, parent); });
    QStringList previewed;
    frame.setPreviewer([&previewed](const QStringList &lines) { previewed = lines; });

    frame.refreshTools();
    QVERIFY(!frame.cmdpreview->isEnabled()); // nothing open that prints
    frame.barracomandi_ButtonClick(QStringLiteral("realtime"));
    auto *w = qobject_cast<realtime *>(frame.openForm(QStringLiteral("realtime")));
    QVERIFY(w);
    w->page().loadRows({passRow, failRow});
    // The trend in front prints nothing: the preview takes the open Real Time page.
    frame.cmdtrend_Click();
    QVERIFY(frame.openForm(QStringLiteral("trend")));
    frame.refreshTools();
    QVERIFY(frame.cmdpreview->isEnabled());
    frame.cmdpreview_Click();

    w->createdoc();
    QCOMPARE(rig.printer.jobs().size(), 1);
    QCOMPARE(previewed, rig.printer.jobs().front());
    QCOMPARE(previewed.size(), 6); // two empty lines, the titles, two rows, the empty last row
    QCOMPARE(previewed[3], QLatin1Char('\t') + passRow.join(QLatin1Char('\t')));

    // What the preview hands to a printer is painted as the print button paints it, every
    // column on the page (the STATUS column too, which a 10-point line would push off it).
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    const QString file = rig.dir.filePath(QStringLiteral("preview.pdf"));
    pdf.setOutputFileName(file);
    QVERIFY(paint_lines(pdf, previewed));
    const QString text = pdfText(file);
    QVERIFY2(text.contains(QStringLiteral("DATE TIME FR OSC LEV BER PVBER CFO MER RU STATUS")),
             qPrintable(text));
    QVERIFY(
        text.contains(QStringLiteral("14/05/24 10:00:05 12640.0 10600 <20.0 3.1E-02 1.0E-03 0.2 3.2 FAIL")));

    frame.openForm(QStringLiteral("realtime"))->closeForm();
    QTRY_VERIFY(!frame.openForm(QStringLiteral("realtime")));
    frame.refreshTools();
    QVERIFY(!frame.cmdpreview->isEnabled());
    frame.unloadAll();
}

QTEST_MAIN(tst_report)
#include "tst_report.moc"
