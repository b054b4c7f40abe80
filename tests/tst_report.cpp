// The Tools menu's outputs read back: the report's PDF through poppler's tools in both languages
// (its header block and the dialog that fills it, the units, the plan of a plan run, the pages,
// the PDF/A form and its document information), the CSV export of a page holding separators,
// quotes and "<" values, and the print preview showing exactly the lines the Real Time window's
// print button prints.

#include "engine/measure_rules.h"
#include "engine/measurement_page.h"
#include "fixtures/capturing_printer.h"
#include "fixtures/fake_clock.h"
#include "fixtures/full_disk.h"
#include "fixtures/pdf_reading.h"
#include "fixtures/plan_setup_rig.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/realtime_fixture.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/scripted_port.h"
#include "fixtures/scripted_rig.h"
#include "frame/zt7mdi.h"
#include "kit/qt_printer.h"
#include "realtime/realtime.h"
#include "trend/pdf_info.h"
#include "trend/report.h"
#include "trend/tools.h"
#include "trend/trend.h"
#include "trend/trend_rules.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cstdlib>
#include <numeric>

using namespace zt7;
using namespace zt7::test;
using zt7::test::startProgram;

namespace {

// The Real Time window on a link that is down: nothing is sent, the page and fields are its own.
struct Rig : ScriptedRig
{
    // Each test builds its own rig with the clock standing at 14 May 2024, 18:30:00, so the times
    // that reports and stored rows carry can be written out in the expected texts. A test that
    // needs a later moment moves the clock itself.
    explicit Rig(Language language = Language::English) : ScriptedRig(language)
    {
        clock.setNow(QDateTime(QDate(2024, 5, 14), QTime(18, 30, 0)));
    }
};

// A row as the page holds it: eleven cells in the order DATE, TIME, FR, OSC, LEV, BER, PVBER, CFO,
// MER, RU, STATUS. Tests reach cells by index (1 the time, 2 the frequency, 4 the level, 8 MER),
// so the order must stay. RU is empty here to cover a cell that draws nothing.
const QStringList passRow = {"14/05/24", "10:00:00", "11778.0", "9750", "67.4", "2.0E-05",
                             "<1.0E-08", "-0.4",     "12.3",    "",     "PASS"};
// Five seconds after the passing row, which gives the report its "Measured" span of 10:00:00 to
// 10:00:05. No value but the date is shared with the passing row, apart from the empty RU, so a
// text found in the PDF tells which row it came from.
const QStringList failRow = {"14/05/24", "10:00:05", "12640.0", "10600", "<20.0", "3.1E-02",
                             "1.0E-03",  "0.2",      "3.2",     "",      "FAIL"};

// How many pixels of the PDF's first page, drawn by pdftoppm, are near the colour: the ink of a
// text in that colour (its glyphs' edges are blended, their cores are not).
int inkOf(const QString &file, const QColor &colour)
{
    // With -singlefile, pdftoppm adds no page number to the name, so the picture is this base plus
    // ".ppm".
    const QString base = file + QStringLiteral("-page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), file, base});
    // -1 cannot pass for a count of pixels, so a tool that is absent, hangs for a minute or fails
    // makes the callers' "> 20" checks fail.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    // If no picture can be loaded the image is null, its height is 0, the loops do not run and the
    // count stays 0.
    const QImage page(base + QStringLiteral(".ppm"));
    int n = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Each channel may be off by at most 23. For the green (0, 128, 0) that takes red and
            // blue up to 23 and green from 105 to 151, so the white paper and black text are left
            // out.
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
    // The reader walks the text once with a single state, inside or outside quotes. A record is
    // added when its CRLF is met, so a last line without one is dropped and shows up as a record
    // too few.
    QVector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, two quotes stand for one, and both are consumed here. This test has
            // to come before the one for a single quote, or the first of the pair would close the
            // field: "say ""hi""" reads back as say "hi".
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                // The closing quote ends the quoted stretch but not the field, which is stored at
                // the separator or CRLF that follows.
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
            // The field before the line end has no separator after it, so it is stored here before
            // the record is closed. A lone CR or LF outside quotes does not end a record; it
            // becomes part of the field.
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

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test: it fills the table for the test of that name, which then runs once for each row
// and reads its values with QFETCH. Each test makes its own rig and temporary files, so none
// depends on another having run.
class tst_report : public QObject
{
    Q_OBJECT
private slots:
    void report_content_data();
    void report_content();
    void report_from_a_log_file();
    void report_level_units_data();
    void report_level_units();
    void report_names_the_plan_of_a_plan_run();
    void report_dialog_keeps_the_header_block();
    void kept_header_read_safely_data();
    void kept_header_read_safely();
    void report_pages_keep_headings_with_their_content();
    void report_cells_stand_in_their_columns_data();
    void report_cells_stand_in_their_columns();
    void report_is_pdfa_with_its_document_information();
    void csv_separator_default_data();
    void csv_separator_default();
    void csv_export_reads_back_data();
    void csv_export_reads_back();
    void csv_field_data();
    void csv_field();
    void csv_date_time_data();
    void csv_date_time();
    void csv_level_unit_data();
    void csv_level_unit();
    void csv_rows_keep_their_level_unit();
    void print_preview_shows_the_printed_lines();
    void report_from_a_log_with_an_overlong_line();
    void outputs_on_a_full_disk_data();
    void outputs_on_a_full_disk();
};

void tst_report::report_content_data()
{
    // The expected texts join cells and lines that stand side by side on the page with single
    // spaces, as in "Rows: 2 PASS: 1 FAIL: 1". A change to the order of the blocks on the page can
    // therefore break a text that is itself still right.
    QTest::addColumn<Language>("language");
    QTest::addColumn<QStringList>("texts");
    // The "Report made" text stops before the offset from UTC, which depends on the time zone of
    // the machine; the test matches the offset with a pattern instead.
    QTest::newRow("English") << Language::English
                             << QStringList{"Measurement report",
                                            "Customer: ACME Antenne srl",
                                            "Site address: Via Roma 1, 20121 Milano",
                                            "Technician: Mario Rossi",
                                            "Job number: 2024-117",
                                            "Plan: ROOF1",
                                            "Measured: 14/05/24 10:00:00 - 14/05/24 10:00:05",
                                            "Instrument: V3.0.0 ZT7 PLUS",
                                            "Report made: 14/05/24 18:30:00 (2024-05-14T18:30:00",
                                            "Note: Dish 80 cm, south wall",
                                            "Rows: 2 PASS: 1 FAIL: 1",
                                            "Alarm limits now in the Real Time window",
                                            "MER: min 3, max 40 (alarm on)",
                                            "CHBER: min 1E-8, max 3E-2 (alarm off)",
                                            "All rows",
                                            "Failed only",
                                            "Signatures Technician's signature Customer's signature "
                                            "Mario Rossi ACME Antenne srl",
                                            "Page 1 of 1"};
    // What the operator typed, the plan's name and the words PASS and FAIL stay as they are in
    // Italian; the captions and the alarm states change.
    QTest::newRow("Italian") << Language::Italian
                             << QStringList{
                                    "Rapporto di misura",
                                    "Cliente: ACME Antenne srl",
                                    "Indirizzo dell'impianto: Via Roma 1, 20121 Milano",
                                    "Tecnico: Mario Rossi",
                                    "Numero commessa: 2024-117",
                                    "Piano: ROOF1",
                                    "Misurato: 14/05/24 10:00:00 - 14/05/24 10:00:05",
                                    "Strumento: V3.0.0 ZT7 PLUS",
                                    "Rapporto creato: 14/05/24 18:30:00 (2024-05-14T18:30:00",
                                    "Nota: Dish 80 cm, south wall",
                                    "Righe: 2 PASS: 1 FAIL: 1",
                                    "Limiti d'allarme ora nella finestra Real Time",
                                    "MER: min 3, max 40 (allarme attivo)",
                                    "Tutte le righe",
                                    "Solo FAIL",
                                    "Firme Firma del tecnico Firma del cliente Mario Rossi ACME Antenne srl",
                                    "Pagina 1 di 1"};
}

void tst_report::report_content()
{
    // The window's page supplies the rows, the plan and the alarm limits through a snapshot; the
    // header, firmware, note and time are set on the report data by hand. That leaves the report
    // dialog out of this test.
    QFETCH(Language, language);
    QFETCH(QStringList, texts);
    Rig rig(language);
    realtime w(rig.app);
    w.Form_Load();
    // Two rows of a plan run, their levels measured in dBuV; the plan line now shows another.
    w.page().appendRow(passRow, 0, nullptr, QStringLiteral("ROOF1"));
    w.page().appendRow(failRow, 0, nullptr, QStringLiteral("ROOF1"));
    // The plan line names MAST2 while the rows were stored under ROOF1. The report has to take the
    // plan from the rows, so MAST2 must not turn up anywhere in the PDF.
    w.grp_name->setText(QStringLiteral("MAST2"));
    w.grp_name->show();
    // Switching on this one alarm gives the expected "MER: min 3, max 40 (alarm on)", while the
    // CHBER line, left alone, has to say "(alarm off)".
    w.alarm_stated[3]->setValue(1);
    w.mer_mind->setText(QStringLiteral("3"));
    w.mer_maxd->setText(QStringLiteral("40"));

    // Rows, plan and limits are taken over at this point, so everything the report should know of
    // the window has to be set before it.
    ReportData data = page_report(w.page_snapshot());
    data.header = {QStringLiteral("ACME Antenne srl"), QStringLiteral("Via Roma 1, 20121 Milano"),
                   QStringLiteral("Mario Rossi"), QStringLiteral("2024-117")};
    data.firmware = QStringLiteral("V3.0.0 ZT7 PLUS");
    data.note = QStringLiteral("Dish 80 cm, south wall");
    data.written = rig.clock.now();
    const QString pdf = rig.dir.filePath(QStringLiteral("report.pdf"));
    QString error;
    QVERIFY2(write_report(data, pdf, language, &error), qPrintable(error));

    const QString text = pdfText(pdf);
    // The first 3000 characters of the PDF's text go into the message, so a failure shows what was
    // printed in place of the expected line.
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(t + QLatin1String(" not in: ") + text.left(3000)));
    QVERIFY(!text.contains(QStringLiteral("MAST2")));
    // The date in ISO 8601 with its offset from UTC beside the page's own form.
    QVERIFY2(
        text.contains(QRegularExpression(QStringLiteral("\\(2024-05-14T18:30:00(Z|[+-]\\d\\d:\\d\\d)\\)"))),
        qPrintable(text.left(1500)));
    // The titles with their units, the level's as its rows were measured; each row with its
    // values as stored, the failed one again in its own section.
    QCOMPARE(text.count(QStringLiteral(
                 "# DATE TIME FR [MHz] OSC [MHz] LEV [dBuV] BER PVBER CFO [MHz] MER [dB] RU [dB] STATUS")),
             2);
    // The leading 1 is the report's own row number, counted from 1; it is not one of the page's
    // eleven cells. The empty RU leaves no gap between 12.3 and PASS in the text.
    QVERIFY(text.contains(
        QStringLiteral("1 14/05/24 10:00:00 11778.0 9750 67.4 2.0E-05 <1.0E-08 -0.4 12.3 PASS")));
    QCOMPARE(
        text.count(QStringLiteral("2 14/05/24 10:00:05 12640.0 10600 <20.0 3.1E-02 1.0E-03 0.2 3.2 FAIL")),
        2);
    // The frequency of the passing row stands once in the whole document: it is in the table of
    // all rows and must stay out of the failed ones.
    QCOMPARE(text.count(QStringLiteral("11778.0")), 1);

    // PASS stands in green and FAIL in red, as they were stored: both inks are on the page.
    QVERIFY2(inkOf(pdf, QColor(0, 128, 0)) > 20, "no green PASS on the page");
    // A count above 20 asks for the cores of a few letters, not for a stray pixel. The value -1 of
    // a failed drawing fails here too.
    QVERIFY2(inkOf(pdf, QColor(200, 0, 0)) > 20, "no red FAIL on the page");
}

void tst_report::report_from_a_log_file()
{
    // No Real Time window open: the report asks for a log, the report dialog and the PDF's name.
    Rig rig;
    // A log holds one row a line, the cells parted by tabs and the lines ended by CR LF, with no
    // titles, plan or unit in it.
    const QString log = rig.dir.filePath(QStringLiteral("roof.log"));
    QFile f(log);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write((passRow.join(QLatin1Char('\t')) + QLatin1String("\r\n") + failRow.join(QLatin1Char('\t')) +
             QLatin1String("\r\n"))
                .toUtf8());
    f.close();
    const QString pdf = rig.dir.filePath(QStringLiteral("handover"));
    // The answers are handed out in the order they are queued, so this sequence is itself part of
    // the test: first the log, then the form, then the name of the PDF.
    rig.dialogs.queueFile(log);
    rig.dialogs.queueForm({"ACME", "Via Roma 1", "Mario Rossi", "17", "Second LNB replaced"});
    rig.dialogs.queueFile(pdf);
    // Without a snapshot there are no rows at hand, which is what makes the command ask for a log.
    // The firmware text is passed in and reappears in the "Instrument" line.
    report_Click(rig.app, std::nullopt, nullptr, QStringLiteral("V3.0.0 ZT7"));
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
    // No answer left over and no unexpected question together show that exactly the three queued
    // questions were asked.
    QCOMPARE(rig.dialogs.unusedAnswers(), 0);

    // The name was given as "handover" without an extension; the report is found under
    // "handover.pdf".
    const QString text = pdfText(pdf + QLatin1String(".pdf"));
    // The log is named without its folder.
    QVERIFY2(text.contains(QStringLiteral("Rows from: roof.log")), qPrintable(text.left(1500)));
    QVERIFY(text.contains(QStringLiteral("Note: Second LNB replaced")));
    QVERIFY(text.contains(QStringLiteral("Instrument: V3.0.0 ZT7")));
    QVERIFY(text.contains(QStringLiteral("Rows: 2 PASS: 1 FAIL: 1")));
    // A log does not say its plan nor its level unit.
    QVERIFY(text.contains(QStringLiteral("Plan: -")));
    // With the unit unknown the title is a bare LEV, followed directly by BER, while the titles of
    // fixed unit keep theirs.
    QVERIFY(text.contains(QStringLiteral("OSC [MHz] LEV BER")));
    QVERIFY(text.contains(QStringLiteral("12640.0 10600 <20.0")));
}

void tst_report::report_level_units_data()
{
    // Units are numbers, one for each row: 0 is dBuV, 1 is dBmV and 2 is dBm. One unit shared by
    // the rows goes into the title; differing units add a LEV UNIT column; an empty list means
    // unknown, and no unit is shown.
    QTest::addColumn<QList<int>>("units");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("all in dBmV") << QList<int>{1, 1}
                                 << QStringList{"OSC [MHz] LEV [dBmV] BER", "9750 67.4 2.0E-05",
                                                "10600 <20.0 3.1E-02"};
    QTest::newRow("unit changed between the rows")
        << QList<int>{0, 2}
        << QStringList{"OSC [MHz] LEV LEV UNIT BER", "9750 67.4 dBuV 2.0E-05", "10600 <20.0 dBm 3.1E-02"};
    QTest::newRow("read from a log") << QList<int>{}
                                     << QStringList{"OSC [MHz] LEV BER", "9750 67.4 2.0E-05",
                                                    "10600 <20.0 3.1E-02"};
}

void tst_report::report_level_units()
{
    QFETCH(QList<int>, units);
    QFETCH(QStringList, texts);
    Rig rig;
    ReportData data;
    data.titles = page_titles();
    data.rows = {passRow, failRow};
    // The list runs parallel to the rows. It may also be empty, as for rows from a log, and the
    // table must then still be written.
    data.levelUnits = units;
    data.written = rig.clock.now();
    const QString pdf = rig.dir.filePath(QStringLiteral("units.pdf"));
    QVERIFY(write_report(data, pdf, Language::English));
    const QString text = pdfText(pdf);
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(t + QLatin1String(" not in: ") + text.left(3000)));
}

void tst_report::report_names_the_plan_of_a_plan_run()
{
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    // The plan holds two programs, so a complete run of it stores two rows.
    PlanSetupRig::replacePlans(f, {{QStringLiteral("ROOF1"),
                                    {9750, 10600, 10000, 10000},
                                    {startProgram(QStringLiteral("ROOF1"), QStringLiteral("000")),
                                     startProgram(QStringLiteral("ROOF1"), QStringLiteral("001"))}}});
    realtime &w = f.open();
    // The boxes are all cleared and then one is set, so the outcome does not hang on what the
    // window has ticked by default.
    for (CheckBox *box : w.meas_stated)
        box->setValue(0);
    for (CheckBox *box : w.meas_statea)
        box->setValue(0);
    w.meas_statea[0]->setValue(1);

    // A plan run measures both programs; back in single mode, one more row of no plan.
    w.barracomandi_ButtonClick(QStringLiteral("group"));
    w.barracomandi_ButtonClick(QStringLiteral("multiple_acq"));
    // The timer's handler is called directly, without waiting for real time. The limit of 20 ticks
    // turns a run that does not end into a failed row count instead of a test that hangs.
    for (int ticks = 0; w.Timer2->isActive() && ticks < 20; ++ticks)
        w.Timer2_Timer();
    // The page counts its title row and the empty last row as well: 1 + 2 + 1 makes 4. The single
    // measurement that follows raises it to 5.
    QCOMPARE(w.page().pageRows(), 4);
    w.barracomandi_ButtonClick(QStringLiteral("single"));
    w.barracomandi_ButtonClick(QStringLiteral("single_acq"));
    QCOMPARE(w.page().pageRows(), 5);
    // Row 0 holds the titles, so rows 1 and 2 belong to the plan run and row 3 is the single
    // measurement, which must carry no plan.
    QCOMPARE(w.page().plan(1), QStringLiteral("ROOF1"));
    QCOMPARE(w.page().plan(3), QString());

    ReportData data = page_report(w.page_snapshot());
    // One row without a plan among rows of ROOF1 does not take the plan's name off the report.
    QCOMPARE(data.plan, QStringLiteral("ROOF1"));
    data.written = f.clock.now();
    const QString pdf = f.dir.filePath(QStringLiteral("plan.pdf"));
    QVERIFY(write_report(data, pdf, Language::English));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Plan: ROOF1")), qPrintable(text.left(1000)));

    // Rows of single measurements only, with the plan line then showing a plan: no plan.
    w.page().clear();
    // The order matters: the row is measured in single mode first, and plan mode is entered
    // afterwards. The plan line then shows a name that belongs to none of the rows.
    w.barracomandi_ButtonClick(QStringLiteral("single_acq"));
    w.barracomandi_ButtonClick(QStringLiteral("group"));
    QVERIFY(!w.grp_name->text().isEmpty());
    // Titles, one measured row and the empty last row. The count also shows that entering plan
    // mode stored nothing by itself.
    QCOMPARE(w.page().pageRows(), 3);
    QCOMPARE(page_report(w.page_snapshot()).plan, QString());
}

void tst_report::report_dialog_keeps_the_header_block()
{
    Rig rig;
    const QString ini = rig.dir.filePath(QStringLiteral("zt7remote.ini"));
    // Settings in a file of the rig's temporary folder start out empty on each run and leave the
    // user's own settings alone.
    QSettings kept(ini, QSettings::IniFormat);
    rig.app.settings = &kept;
    const QString log = rig.dir.filePath(QStringLiteral("roof.log"));
    QFile f(log);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write((passRow.join(QLatin1Char('\t')) + QLatin1String("\r\n")).toUtf8());
    f.close();

    // The first report: nothing kept yet, every field empty.
    const QString pdf = rig.dir.filePath(QStringLiteral("first.pdf"));
    rig.dialogs.queueFile(log);
    // The spaces around the customer's name are there on purpose: both the PDF and the settings
    // are expected to hold the name without them.
    rig.dialogs.queueForm(
        {" ACME Antenne srl ", "Via Roma 1, 20121 Milano", "Mario Rossi", "2024-117", "LNB replaced"});
    rig.dialogs.queueFile(pdf);
    report_Click(rig.app, std::nullopt, nullptr, QString());
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
    // Looks the form up by kind, not by position, since the file questions stand before and after
    // it. When no form was asked an empty question is returned, so the comparison of the title
    // fails instead of the lookup.
    const auto form = [&rig] {
        for (const QueuedDialogs::Question &q : rig.dialogs.questions()) {
            if (q.kind == QueuedDialogs::Kind::Form)
                return q;
        }
        return QueuedDialogs::Question{};
    };
    // Takes one side of the form's lines: the captions when the flag is true, otherwise the texts
    // proposed in the fields.
    const auto texts = [](const QVector<FormLine> &lines, bool captions) {
        QStringList out;
        for (const FormLine &l : lines)
            out << (captions ? l.caption : l.text);
        return out;
    };
    QCOMPARE(form().title, QStringLiteral("Report"));
    QCOMPARE(texts(form().form, true), (QStringList{"Customer", "Site address", "Technician", "Job number",
                                                    "Note (may be left empty)"}));
    // Five empty strings, one for each of the four header fields and the note.
    QCOMPARE(texts(form().form, false), QStringList(5));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Customer: ACME Antenne srl Site address: Via Roma 1, 20121 "
                                          "Milano Technician: Mario Rossi Job number: 2024-117")),
             qPrintable(text.left(1000)));

    // Kept in the settings file, as a later run reads it.
    QSettings again(ini, QSettings::IniFormat);
    QCOMPARE(again.value(QStringLiteral("report/customer")).toString(), QStringLiteral("ACME Antenne srl"));
    QCOMPARE(again.value(QStringLiteral("report/job")).toString(), QStringLiteral("2024-117"));
    QCOMPARE(kept_report_header(&again).site, QStringLiteral("Via Roma 1, 20121 Milano"));

    // The next report proposes the kept block and an empty note; Cancel makes no report.
    QueuedDialogs second;
    AppContext app{rig.link, rig.clock, second, rig.printer};
    app.language = Language::English;
    app.settings = &again;
    second.queueFile(log);
    // Cancelling the form has to end the command there; a question for the PDF's name would have
    // no answer queued and be reported as unexpected.
    second.queueFormCancel();
    report_Click(app, std::nullopt, nullptr, QString());
    QVERIFY2(!second.unexpected(), qPrintable(second.unexpectedText()));
    QCOMPARE(second.questions().size(), 2); // the log, the form: no file name asked
    // The last question asked is the form. Its fifth field is empty although the first report had
    // the note "LNB replaced": the note belongs to one report and is not kept, unlike the four
    // header fields.
    QCOMPARE(texts(second.questions().back().form, false),
             (QStringList{"ACME Antenne srl", "Via Roma 1, 20121 Milano", "Mario Rossi", "2024-117", ""}));
}

void tst_report::kept_header_read_safely_data()
{
    // The rows hold the raw bytes of an INI file, not values stored through QSettings, so that a
    // file edited by hand can be tried as well.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("expected"); // customer, site, technician, job
    // The value is in quotes because it holds a comma; that is how QSettings keeps it a single
    // string.
    QTest::newRow("as the program writes it")
        << QByteArray("[report]\ncustomer=\"Rossi, Mario\"\nsite=Via Roma 1\ntechnician=Anna\njob=17\n")
        << QStringList{"Rossi, Mario", "Via Roma 1", "Anna", "17"};
    // Without the quotes QSettings reads the comma as parting a list, here of two strings. The
    // header has to come back as one text, with the comma and space put in again.
    QTest::newRow("comma typed into the file")
        << QByteArray("[report]\ncustomer=Rossi, Mario\n") << QStringList{"Rossi, Mario", "", "", ""};
    // The doubled backslashes put the two characters \n and \t into the file, which the INI reader
    // turns into a line break and a tab. Each is expected to come back as a space, so a field
    // stays on one line of the report.
    QTest::newRow("line breaks and tabs") << QByteArray("[report]\nsite=Via Roma 1\\n20121\\tMilano\n")
                                          << QStringList{"", "Via Roma 1 20121 Milano", "", ""};
    // Of 5000 digits the first 200 are kept, so a value of great length cannot fill the form or
    // the page.
    QTest::newRow("too long") << QByteArray("[report]\njob=" + QByteArray(5000, '7') + "\n")
                              << QStringList{"", "", "", QString(200, QLatin1Char('7'))};
    // The notation QSettings uses for a byte array: the value comes back as bytes, not as a
    // string, and still has to be read as text.
    QTest::newRow("bytes") << QByteArray("[report]\njob=@ByteArray(2024-117)\n")
                           << QStringList{"", "", "", "2024-117"};
    // An empty file gives four empty fields, the same as a first run.
    QTest::newRow("none kept") << QByteArray() << QStringList(4);
}

void tst_report::kept_header_read_safely()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zt7remote.ini"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is written and closed before QSettings opens it, so the reader finds the complete
    // bytes.
    f.write(ini);
    f.close();
    const QSettings settings(file, QSettings::IniFormat);
    const ReportHeader h = kept_report_header(&settings);
    QCOMPARE((QStringList{h.customer, h.site, h.technician, h.job}), expected);
    // Running without settings is allowed: a null pointer gives an empty header, with no need for
    // the caller to check first.
    const ReportHeader none = kept_report_header(nullptr);
    QVERIFY(none.customer.isEmpty() && none.job.isEmpty());
}

void tst_report::report_pages_keep_headings_with_their_content()
{
    // From one row to three pages of them, with a chart: every page says "Page n of m" with m
    // the pages there are, and none ends on a heading, or a table's titles, whose content went
    // on to the next page; the chart and the signatures stand on the page of their heading.
    Rig rig;
    ReportData data;
    data.titles = page_titles();
    data.header.technician = QStringLiteral("Mario Rossi");
    data.written = rig.clock.now();
    // The chart is a size and a function that draws into the rectangle it is given. The text in
    // its middle is a marker: finding it in a page's text shows that the chart was drawn on that
    // page.
    data.chart = {QSizeF(918, 468), [](QPainter &p, const QRectF &r) {
                      p.drawRect(r);
                      p.drawText(r, Qt::AlignCenter, QStringLiteral("chart-drawing"));
                  }};
    // Compared with whole lines, so a line that merely contains one of these words is not taken
    // for a heading.
    const QStringList headings = {"Summary", "All rows", "Failed only", "Trend", "Signatures"};
    // Only the start of the title line is compared; that is enough to tell it from the rows, which
    // begin with a number.
    const QString titles = QStringLiteral("# DATE TIME FR [MHz]");
    // The footer stands at the foot, on the right; what stands on its line is the page's last.
    const QRegularExpression footer(QStringLiteral("^(.*?)\\s*Page (\\d+) of (\\d+)$"));
    // A row begins with its number and the date both sample rows share.
    const QRegularExpression rowLine(QStringLiteral("^\\d+ 14/05/24 "));
    const QString pdf = rig.dir.filePath(QStringLiteral("pages.pdf"));
    int most = 0;
    // The step is 1 below 100 and 100 from there on, so the lengths tried are 1 to 100 and then
    // 200. Growing a row at a time moves the later blocks down the page step by step, through the
    // positions where a heading would be left alone at the foot; 200 rows make the tables run on
    // over more pages.
    for (int n = 1; n <= 200; n += n < 100 ? 1 : 100) {
        data.rows.clear();
        // Rows 3, 10, 17 and so on (counted from 0) fail. Reports of one to three rows thus have
        // no failed row at all, and the section of failed rows is tried empty as well as growing.
        for (int r = 0; r < n; ++r)
            data.rows << (r % 7 == 3 ? failRow : passRow);
        QVERIFY(write_report(data, pdf, Language::English));
        QString error;
        const QStringList pages = pdfPages(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const int count = int(pages.size()); // pdftotext ends each page with a form feed
        most = std::max(most, count);
        for (int k = 0; k < count; ++k) {
            QStringList lines;
            // Blank lines are dropped and runs of spaces made one, because pdftotext uses both to
            // imitate the layout and the comparisons below are of words.
            for (const QString &l : pages[k].split(QLatin1Char('\n'))) {
                if (!l.trimmed().isEmpty())
                    lines << l.simplified();
            }
            const QString where = QStringLiteral("%1 rows, page %2: ").arg(n).arg(k + 1);
            // The footer is taken off the list as it is matched, so what remains at the end is the
            // last piece of the page's content.
            const QRegularExpressionMatch m = footer.match(lines.takeLast());
            QVERIFY2(m.hasMatch(), qPrintable(where + pages[k].right(200)));
            QCOMPARE(m.captured(2).toInt(), k + 1);
            // The total printed on each page must be the number of pages really found, so the
            // report has to know its length before the first footer is right.
            QCOMPARE(m.captured(3).toInt(), count);
            // Text that shared the footer's line is put back as the last line; otherwise a heading
            // standing right at the foot would escape the check below.
            if (!m.captured(1).isEmpty())
                lines << m.captured(1);
            // A page that holds nothing but its footer is refused.
            QVERIFY2(!lines.isEmpty(), qPrintable(where + pages[k]));
            const QString last = lines.last();
            QVERIFY2(!headings.contains(last) && !last.startsWith(titles),
                     qPrintable(where + QStringLiteral("ends on \"%1\"").arg(last)));
            // The heading and the marker of the drawing must be on the same page. The signatures
            // are checked in the same way next.
            if (lines.contains(QStringLiteral("Trend")))
                QVERIFY2(pages[k].contains(QStringLiteral("chart-drawing")), qPrintable(where));
            if (lines.contains(QStringLiteral("Signatures")))
                QVERIFY2(pages[k].contains(QStringLiteral("Technician's signature")), qPrintable(where));
            // A table going on over the break repeats its titles.
            QVERIFY2(!rowLine.match(lines.front()).hasMatch(),
                     qPrintable(where + QStringLiteral("a table goes on without its titles")));
        }
    }
    // Makes sure the lengths tried did reach three pages; without that the checks on tables
    // running over a break could pass without meeting one.
    QVERIFY(most >= 3);
}

void tst_report::report_cells_stand_in_their_columns_data()
{
    QTest::addColumn<QList<int>>("units");
    QTest::addColumn<bool>("overlong"); // every third row holds a frequency too wide for the page
    QTest::addColumn<bool>("narrowed"); // the columns do not fit the page: texts may be cut
    QTest::newRow("fitting the page") << QList<int>{} << false << false;
    // The added unit column makes the table wider than the page, so its columns are narrowed and
    // cut texts are accepted. The three units also make sure that the column appears.
    QTest::newRow("with the level's unit column") << QList<int>{0, 1, 2} << false << true;
    QTest::newRow("an overlong frequency") << QList<int>{} << true << true;
}

void tst_report::report_cells_stand_in_their_columns()
{
    // Rows over several pages, most of their texts repeated from row to row, some their own:
    // every cell of every row, in both tables, starts where its column's title starts, on its
    // row's line, and ends before the next column; a text too wide for a narrowed column is
    // cut with an ellipsis, the rest of its row standing as it does in any other.
    QFETCH(QList<int>, units);
    QFETCH(bool, overlong);
    QFETCH(bool, narrowed);
    Rig rig;
    ReportData data;
    data.titles = page_titles();
    data.written = rig.clock.now();
    // Sixty digits and ".0", 62 characters in all, far more than the column of a frequency can be
    // given.
    const QString wide = QStringLiteral("1234567890").repeated(6) + QStringLiteral(".0");
    QSet<int> failed;
    for (int r = 0; r < 150; ++r) {
        // Rows 2, 7, 12 and so on fail: 30 of the 150, enough for the second table to be a real
        // one.
        QStringList row = r % 5 == 2 ? failRow : passRow;
        // Minutes and seconds come from the row's index, so no two rows have the same time: row 75
        // gets 10:01:15. A cell taken from the wrong row is thereby noticed.
        row[1] = QStringLiteral("10:%1:%2")
                     .arg(r / 60, 2, 10, QLatin1Char('0'))
                     .arg(r % 60, 2, 10, QLatin1Char('0'));
        // The frequencies go round 10700.0 to 10706.0, and with the overlong case rows 0, 3, 6 and
        // so on get the wide text instead. MER goes round four values, so the combinations change
        // from row to row.
        row[2] = overlong && r % 3 == 0 ? wide : QString::number(10700 + r % 7) + QStringLiteral(".0");
        row[8] = QString::number(3 + r % 4) + QStringLiteral(".2");
        data.rows << row;
        // The units go round the given list. With an empty list nothing is added, which also keeps
        // the remainder from dividing by zero.
        if (!units.isEmpty())
            data.levelUnits << units[r % units.size()];
        if (r % 5 == 2)
            failed << r;
    }
    const QString pdf = rig.dir.filePath(QStringLiteral("columns.pdf"));
    QVERIFY(write_report(data, pdf, Language::English));
    QString error;
    const QList<PdfWord> words = pdfWords(pdf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The words of each line, left to right.
    QList<PdfWord> sorted = words;
    // Ordered by page and height alone. The sort is stable, so words of equal height keep the
    // order they were read in until each line is sorted from left to right.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord &a, const PdfWord &b) {
        return a.page != b.page ? a.page < b.page : a.top < b.top;
    });
    QList<QList<PdfWord>> lines;
    for (const PdfWord &w : sorted) {
        // A word starts a new line when the page changes or when it lies more than 1 below the top
        // of the line's first word. Comparing with the first word, not the one before, keeps small
        // differences from adding up and merging two lines.
        if (lines.isEmpty() || w.page != lines.last().front().page || w.top > lines.last().front().top + 1)
            lines.append(QList<PdfWord>());
        lines.last() << w;
    }
    // The columns as the table heads them: the row number, the page's eleven with their units,
    // the level's unit beside LEV when the rows were measured in more than one.
    QVector<CsvRow> csvRows;
    // A missing unit becomes -1, the value for unknown, so an empty list of units still gives a
    // row for each line.
    for (int r = 0; r < data.rows.size(); ++r)
        csvRows.append({data.rows[r], data.levelUnits.value(r, -1)});
    // The expected titles come from the page's own rule for them, which decides whether the unit
    // goes into LEV's title or into a column of its own.
    const PageHeader header = page_header(data.titles, csvRows);
    QStringList titles = QStringList{QStringLiteral("#")} + header.titles;
    // The "#" in front has moved the cells one to the right: the level, cell 4 of a row, is now at
    // 5, and its unit goes in at 6. Hence the offset of 2, which the rows below must use as well.
    if (header.levelUnitColumn)
        titles.insert(page_level_column + 2, QLatin1String(level_unit_title));
    // The lines of the tables come in their order: every row, then the failed ones again.
    QList<int> order(data.rows.size());
    std::iota(order.begin(), order.end(), 0);
    for (int r = 0; r < data.rows.size(); ++r) {
        if (failed.contains(r))
            order << r;
    }
    // A row line begins with its number. In a narrowed table even the number may be cut, down to
    // the bare dots, and the line must still be recognised.
    static const QRegularExpression number(QStringLiteral("^(\\d+|\\d*\\.\\.\\.)$"));
    QVector<double> left; // of each column, from its title's first word
    QVector<double> gaps; // between the widest text of each column and the next column
    int rowLines = 0;
    int cut = 0;
    // Each line is copied because it is sorted next, and the words' order from the first sort says
    // nothing reliable about left and right.
    for (QList<PdfWord> line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const PdfWord &a, const PdfWord &b) { return a.left < b.left; });
        QStringList cells;
        // The "#" is drawn at the head of the number column and marks a title line.
        const bool titleLine = line.front().text == QLatin1String("#");
        if (titleLine) {
            cells = titles;
            // The positions are measured afresh at each title line, since the titles are repeated
            // after a page break and the second table has its own.
            left.clear();
        } else if (number.match(line.front().text).hasMatch() && line.size() > 2) {
            // Checked before the list is indexed, so a line wrongly taken for a row fails with a
            // message and does not read past the end. Asking for more than two words has already
            // kept a lone number from counting as a row.
            QVERIFY2(rowLines < order.size(), "more rows than there are");
            // The row is known from the line's place in the order, not from the number printed, so
            // a wrong or missing number is found when the cells are compared.
            const int r = order[rowLines++];
            cells = QStringList{QString::number(r + 1)} + data.rows[r];
            // The unit's text comes from the same helper for one row's unit cell, put in at the
            // position its title has.
            if (header.levelUnitColumn)
                cells.insert(page_level_column + 2, level_unit_cell(csvRows[r]));
        } else {
            continue; // not a line of a table
        }
        const QString where =
            QStringLiteral("page %1, \"%2\"").arg(line.front().page).arg(cells.join(QLatin1Char(' ')));
        // A row needs titles above it on which to measure, one position for each cell. Title lines
        // are let through, as they are just about to fill the positions.
        QVERIFY2(titleLine || left.size() == cells.size(),
                 qPrintable(where + QStringLiteral(": no titles above")));
        // Index of the first word on the line not yet given to a cell. It moves on through the
        // cells and at the end tells whether anything is left over.
        qsizetype at = 0;
        QVector<std::pair<qsizetype, double>> ends; // where each cell's text ends
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (cells[c].isEmpty())
                continue; // nothing drawn: RU
            // The cell's words: the whole text, or a beginning of it ending in an ellipsis.
            const qsizetype first = at;
            // Words are added until the text equals the cell or ends in dots. The title "FR [MHz]"
            // takes two rounds, "FR" and then "FR [MHz]"; a cell that does not match swallows the
            // rest of the line and fails below.
            QString shown;
            while (at < line.size() && shown != cells[c] && !shown.endsWith(QLatin1String("...")))
                shown += (shown.isEmpty() ? QString() : QStringLiteral(" ")) + line[at++].text;
            // No word was left for a cell that holds text.
            QVERIFY2(at > first, qPrintable(where + QStringLiteral(": cells missing")));
            // Titles are never empty, so a title line adds one position for each column, including
            // RU, whose cells draw nothing in the rows.
            if (titleLine)
                left << line[first].left;
            // Anything other than the full text must be a true beginning of it: "12345..." loses
            // its three dots and the "12345" that remains has to start the cell. Where the table
            // fits the page a cut is refused altogether.
            if (shown != cells[c]) {
                // Cut, in a table narrowed to the page.
                QVERIFY2(narrowed && shown.endsWith(QLatin1String("...")) &&
                             cells[c].startsWith(shown.chopped(3)),
                         qPrintable(where + QStringLiteral(": \"%1\" shown").arg(shown)));
                // The comparison counts as 1 or 0, so only cuts of the overlong frequency are
                // added up. Other texts may be cut in a narrowed table without being counted.
                cut += cells[c] == wide;
            }
            // For a title line the word is compared with the position just stored from it, so this
            // check has its effect on the rows.
            QVERIFY2(qAbs(line[first].left - left[c]) < 0.05,
                     qPrintable(where + QStringLiteral(": \"%1\" at %2, its column at %3")
                                            .arg(shown)
                                            .arg(line[first].left)
                                            .arg(left[c])));
            // The index is still the one after the cell's last word, so the word before it gives
            // the right edge of the text.
            ends.append({c, line[at - 1].right});
        }
        // A second pass, because the position of the next column is not known for a title line
        // until the whole line has been read. The last column has no neighbour and is passed over.
        for (const auto &[c, right] : ends) {
            if (c + 1 >= left.size())
                continue;
            QVERIFY2(right <= left[c + 1],
                     qPrintable(where + QStringLiteral(": column %1 runs into the next").arg(c)));
            // The fill value is given to newly added elements only, so the size is set up at the
            // first line and later calls leave the smallest gaps found so far alone.
            gaps.resize(left.size() - 1, 1e9);
            // Keeping the smallest gap picks the widest text of the column, its title included.
            gaps[c] = std::min(gaps[c], left[c + 1] - right);
        }
        // A word that belongs to no cell is an error too, such as text drawn twice or a row that
        // ran into another.
        QVERIFY2(at == line.size(), qPrintable(where + QStringLiteral(": more on the line")));
    }
    // Both tables were found complete: 150 rows and the 30 failed ones.
    QCOMPARE(rowLines, int(order.size()));
    // Each column as wide as its widest text, measured as it is drawn: the same gap after each.
    if (!narrowed) {
        // The gaps are all put into the message, since a single odd one is easier to see beside
        // the others.
        QStringList shown;
        for (const double gap : gaps)
            shown << QString::number(gap, 'f', 3);
        for (const double gap : gaps)
            QVERIFY2(qAbs(gap - gaps.front()) < 0.02, qPrintable(QStringLiteral("gaps: ") + shown.join(' ')));
    }
    // The overlong frequency is cut wherever it is shown, in both tables.
    int overlongRows = 0;
    // A wide frequency is expected once, or twice when its row also failed. There are 50 such
    // rows, and 10 of them (12, 27, up to 147) failed, which makes 60 cuts; in the other cases the
    // number is 0.
    for (int r = 0; r < data.rows.size(); ++r) {
        if (data.rows[r][2] == wide)
            overlongRows += failed.contains(r) ? 2 : 1;
    }
    QCOMPARE(cut, overlongRows);
}

void tst_report::report_is_pdfa_with_its_document_information()
{
    Rig rig;
    ReportData data;
    data.titles = page_titles();
    data.rows = {passRow, failRow};
    // Marks a PDF string or the XML of the metadata would take for their own, and a letter
    // beyond ASCII.
    data.header = {QStringLiteral("Rossi & Figli <srl> (Milano)"), QStringLiteral("Via Roma 1"),
                   QStringLiteral("Mario \"Jr\" Rossi \\ Niccolò"), QStringLiteral("2024-117")};
    data.written = rig.clock.now();
    // The fill has an alpha of 90 on purpose: PDF/A-1 forbids transparency, so the report has to
    // turn it into an opaque colour, which is checked near the end of the test.
    data.chart = {QSizeF(400, 300),
                  [](QPainter &p, const QRectF &r) { p.fillRect(r, QColor(255, 0, 0, 90)); }};
    const QString pdf = rig.dir.filePath(QStringLiteral("archive.pdf"));
    QVERIFY(write_report(data, pdf, Language::English));

    QString complaints;
    const QMap<QString, QString> info = pdfInfo(pdf, &complaints);
    // A reader that has to repair the file says so here. Metadata put into a finished PDF moves
    // the objects behind it, so this is a first check of the file's structure.
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    // The title takes in the job number, the author is the technician, and the subject names the
    // customer and the site; the marks in them must come back unchanged after escaping.
    QCOMPARE(info.value(QStringLiteral("Title")), QStringLiteral("Measurement report, job 2024-117"));
    QCOMPARE(info.value(QStringLiteral("Author")), QStringLiteral("Mario \"Jr\" Rossi \\ Niccolò"));
    QCOMPARE(info.value(QStringLiteral("Subject")),
             QStringLiteral("Signal-level measurements: Rossi & Figli <srl> (Milano), Via Roma 1"));
    QCOMPARE(info.value(QStringLiteral("Creator")), QStringLiteral("zt7remote"));
    QVERIFY(info.value(QStringLiteral("Producer")).startsWith(QLatin1String("Qt ")));

    // The metadata says the same, is well-formed XML, and identifies the file as PDF/A-1b; the
    // creation date is the moment of the information dictionary's.
    const QString xmp = pdfMetadata(pdf);
    QXmlStreamReader xml(xmp);
    // Collects each property under its qualified name, whether it was written as an element or as
    // an attribute.
    QMap<QString, QString> said;
    QString element;
    while (!xml.atEnd()) {
        xml.readNext();
        // The title sits deeper than its property: dc:title holds rdf:Alt, which holds rdf:li. The
        // containers do not replace the remembered name, so the text is filed under dc:title and
        // not under rdf:li.
        if (xml.isStartElement()) {
            if (xml.qualifiedName() != QLatin1String("rdf:li") &&
                xml.qualifiedName() != QLatin1String("rdf:Alt") &&
                xml.qualifiedName() != QLatin1String("rdf:Seq"))
                element = xml.qualifiedName().toString();
            // XMP allows simple properties to be written as attributes of their description, so
            // these are taken in as well.
            for (const QXmlStreamAttribute &a : xml.attributes())
                said.insert(a.qualifiedName().toString(), a.value().toString());
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            // The white space between the tags has been left out; it would otherwise overwrite a
            // property's text with a line break.
            said.insert(element, xml.text().toString());
        }
    }
    // The loop also ends when the reader meets an error, so whether the XML was well formed has to
    // be asked after it.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString() + QLatin1Char('\n') + xmp));
    QCOMPARE(said.value(QStringLiteral("dc:title")), info.value(QStringLiteral("Title")));
    QCOMPARE(said.value(QStringLiteral("dc:creator")), info.value(QStringLiteral("Author")));
    QCOMPARE(said.value(QStringLiteral("dc:description")), info.value(QStringLiteral("Subject")));
    QCOMPARE(said.value(QStringLiteral("xmp:CreatorTool")), QStringLiteral("zt7remote"));
    QCOMPARE(said.value(QStringLiteral("pdf:Producer")), info.value(QStringLiteral("Producer")));
    QCOMPARE(said.value(QStringLiteral("pdfaid:part")), QStringLiteral("1"));
    QCOMPARE(said.value(QStringLiteral("pdfaid:conformance")), QStringLiteral("B"));
    const QByteArray bytes = pdfBytes(pdf);
    const QRegularExpression creation(
        QStringLiteral("/CreationDate \\(D:(\\d{4})(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)"));
    // Latin-1 gives each byte one character, so the binary streams in the file do not disturb the
    // search for the date.
    const QRegularExpressionMatch c = creation.match(QString::fromLatin1(bytes));
    QVERIFY(c.hasMatch());
    // The comparison stops at the seconds, because the two formats write the offset differently.
    // The digits 20240514183000 become 2024-05-14T18:30:00 in the metadata.
    QVERIFY2(said.value(QStringLiteral("xmp:CreateDate"))
                 .startsWith(QStringLiteral("%1-%2-%3T%4:%5:%6")
                                 .arg(c.captured(1), c.captured(2), c.captured(3), c.captured(4),
                                      c.captured(5), c.captured(6))),
             qPrintable(said.value(QStringLiteral("xmp:CreateDate"))));
    // PDF/A-1 is built on PDF 1.4, so the header has to name that version.
    QVERIFY(bytes.startsWith("%PDF-1.4"));
    QVERIFY(bytes.contains("/S/GTS_PDFA1"));

    // Every entry of the cross-reference table points at its object, as rewritten.
    const qsizetype start = bytes.lastIndexOf("startxref");
    const qsizetype xref = bytes.mid(start + 9).trimmed().split('\n').front().trimmed().toLongLong();
    QVERIFY(bytes.mid(xref).startsWith("xref\n0 "));
    // Split at line feeds, the first line is "xref", the second "0 N" with the number of entries,
    // and the entries follow. Object n is therefore found at index 2 + n.
    const QList<QByteArray> table = bytes.mid(xref).split('\n');
    const int entries = table[1].split(' ')[1].toInt();
    QVERIFY(entries > 10);
    // Entry 0 is the head of the list of free objects and points at nothing, so the check begins
    // with 1.
    for (int n = 1; n < entries; ++n) {
        const QByteArray entry = table[2 + n];
        // An entry is 20 bytes long: ten digits of offset, a space, five of generation, a space,
        // the letter n and a line end of two characters. The space before the line feed belongs to
        // it, and losing it would shift the entries that follow.
        QVERIFY2(entry.endsWith("00000 n "), entry.constData());
        // The first ten digits are the position where "n 0 obj" has to begin.
        const qsizetype at = entry.left(10).toLongLong();
        QVERIFY2(bytes.mid(at).startsWith(QByteArray::number(n) + " 0 obj"), qPrintable(QString::number(n)));
    }

    // Drawn opaque: nothing in the file is see-through, not even the translucent fill.
    QCOMPARE(pdfTransparency(bytes), QStringList());

    // A file that is not laid out as Qt writes one is left as it is.
    QByteArray other = "%PDF-1.4\nnot a real file\n%%EOF\n";
    // Failure is told by the return value, and the bytes must be exactly as before: the layout has
    // to be recognised before anything is changed.
    QVERIFY(!fill_pdf_info(other, {}));
    QCOMPARE(other, QByteArray("%PDF-1.4\nnot a real file\n%%EOF\n"));
}

void tst_report::csv_separator_default_data()
{
    // The separator follows the way the locale writes numbers: a comma where the decimal mark is a
    // point, a semicolon where it is a comma and would clash.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates) << ",";
    QTest::newRow("English (UK)") << QLocale(QLocale::English, QLocale::UnitedKingdom) << ",";
    QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy) << ";";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ";";
    // The C locale writes a decimal point and so gets the comma.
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
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QByteArray>("expected");
    // Both rows are measured in unit 1, hence the single "LEV [dBmV]". DATETIME is put in as a
    // third column. In the second row "12640,0" is quoted because it holds the separator, and
    // texts that a spreadsheet would take for a formula get an apostrophe in front.
    const QByteArray points =
        "DATE,TIME,DATETIME,FR [MHz],OSC [MHz],LEV [dBmV],BER,PVBER,CFO [MHz],MER [dB],RU [dB],STATUS\r\n"
        "14/05/24,10:00:00,2024-05-14 10:00:00,11778.0,9750,7.4,2.0E-05,<1.0E-08,-0.4,12.3,,PASS\r\n"
        "14/05/24,10:00:05,2024-05-14 10:00:05,\"12640,0\",10600,<-40.0,\"say \"\"hi\"\"\",a;b,"
        "\"'=HYPERLINK(\"\"http://x.example/\"\"&A1,\"\"click\"\")\",'-,'@SUM(1),FAIL\r\n";
    // The two comma rows expect the same bytes: the separator chosen decides the decimal mark, and
    // the locale only proposes a separator. With the semicolon the numbers change to commas, and
    // it is then "a;b" that needs quotes.
    QTest::newRow("English, comma") << QLocale(QLocale::English, QLocale::UnitedStates) << "," << points;
    QTest::newRow("Italian, comma chosen") << QLocale(QLocale::Italian, QLocale::Italy) << "," << points;
    QTest::newRow("Italian, semicolon")
        << QLocale(QLocale::Italian, QLocale::Italy) << ";"
        << QByteArray(
               "DATE;TIME;DATETIME;FR [MHz];OSC [MHz];LEV [dBmV];BER;PVBER;CFO [MHz];MER [dB];RU "
               "[dB];STATUS\r\n"
               "14/05/24;10:00:00;2024-05-14 10:00:00;11778,0;9750;7,4;2,0E-05;<1,0E-08;-0,4;12,3;;PASS\r\n"
               "14/05/24;10:00:05;2024-05-14 10:00:05;12640,0;10600;<-40,0;\"say \"\"hi\"\"\";\"a;b\";"
               "\"'=HYPERLINK(\"\"http://x.example/\"\"&A1,\"\"click\"\")\";'-;'@SUM(1);FAIL\r\n");
}

void tst_report::csv_export_reads_back()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, separator);
    QFETCH(QByteArray, expected);
    Rig rig;
    realtime w(rig.app);
    w.Form_Load();
    const QStringList one = {"14/05/24", "10:00:00", "11778.0", "9750", "7.4", "2.0E-05",
                             "<1.0E-08", "-0.4",     "12.3",    "",     "PASS"};
    // Cells a confused reply or a doctored log can leave: separators, quotes, formulas.
    const QStringList two = {
        "14/05/24", "10:00:05",   "12640,0", "10600",
        "<-40.0",   "say \"hi\"", "a;b",     "=HYPERLINK(\"http://x.example/\"&A1,\"click\")",
        "-",        "@SUM(1)",    "FAIL"};
    // The unit is given for each row; with the same one in both, the export needs no column for
    // it.
    w.page().appendRow(one, 1);
    w.page().appendRow(two, 1);
    const QString file = rig.dir.filePath(QStringLiteral("page.csv"));
    // The command asks for the separator first and for the file second.
    rig.dialogs.queueInput(separator);
    rig.dialogs.queueFile(file);
    // The locale is passed in, so the result does not depend on the machine the test runs on.
    export_csv_Click(rig.app, w.page_snapshot(), locale);
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
    // The separator proposed is the locale's: ";" where numbers are written with a comma.
    QCOMPARE(rig.dialogs.questions().front().proposed,
             locale.language() == QLocale::Italian ? QStringLiteral(";") : QStringLiteral(","));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Compared as bytes, so the CR LF line ends are checked too, which a file read in text mode
    // could hide.
    QCOMPARE(bytes, expected);
    // Read back as RFC 4180 says: every record has the same twelve fields, and the formula is a
    // text.
    const QVector<QStringList> back = readCsv(QString::fromUtf8(bytes), separator.front());
    // The title line and the two rows. A missing line end after the last row would leave two.
    QCOMPARE(back.size(), 3);
    for (const QStringList &record : back)
        QCOMPARE(record.size(), 12);
    // The formula stands in the CFO column, at index 8 since DATETIME was put in. The apostrophe
    // is part of the text written and comes back with it.
    QCOMPARE(back[2][8], QStringLiteral("'=HYPERLINK(\"http://x.example/\"&A1,\"click\")"));
    QCOMPARE(back[2][6], QStringLiteral("say \"hi\""));
    // Taking DATETIME out again leaves the eleven cells of the page. With a semicolon the numbers
    // carry commas and would differ from the cells as shown.
    if (separator == QLatin1String(",")) { // with points, a plain row reads back as it is shown
        QStringList shown = back[1];
        shown.removeAt(2);
        QCOMPARE(shown, one);
    }
}

void tst_report::csv_field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    // A leading minus or plus marks a formula unless the text is a number, so negative offsets
    // stay as numbers without an apostrophe.
    QTest::newRow("negative cfo") << "-0.3"
                                  << ","
                                  << "-0.3";
    QTest::newRow("negative cfo, commas") << "-0.3"
                                          << ";"
                                          << "-0,3";
    QTest::newRow("commas already") << "-0,3"
                                    << ";"
                                    << "-0,3";
    QTest::newRow("plus sign") << "+5"
                               << ","
                               << "+5";
    QTest::newRow("exponent") << "-1.5E-03"
                              << ";"
                              << "-1,5E-03";
    // Judged by its spelling: the text has the form of a number though no double can hold it, so
    // it is left as it is.
    QTest::newRow("beyond a double") << "-1e999"
                                     << ","
                                     << "-1e999";
    // A bound counts as a number behind its "<", so its decimal point becomes a comma as well.
    QTest::newRow("bound") << "<1.0E-08"
                           << ";"
                           << "<1,0E-08";
    QTest::newRow("whole number") << "9750"
                                  << ";"
                                  << "9750";
    // With two points the text is no number, and neither point is changed. The same holds for a
    // number followed by a unit in the next row.
    QTest::newRow("two points") << "1.2.3"
                                << ";"
                                << "1.2.3";
    QTest::newRow("number and unit") << "9.1 dB"
                                     << ";"
                                     << "9.1 dB";
    QTest::newRow("formula") << "=1+2"
                             << ";"
                             << "'=1+2";
    QTest::newRow("plus formula") << "+A1"
                                  << ","
                                  << "'+A1";
    QTest::newRow("minus formula") << "-A1+1"
                                   << ","
                                   << "'-A1+1";
    // A sign with nothing behind it is no number, so it is treated like the start of a formula.
    // The same goes for an exponent without digits.
    QTest::newRow("sign alone") << "-"
                                << ";"
                                << "'-";
    QTest::newRow("exponent without digits") << "-1E"
                                             << ","
                                             << "'-1E";
    QTest::newRow("at") << "@SUM(A1:A9)"
                        << ";"
                        << "'@SUM(A1:A9)";
    // A leading tab gets the apostrophe as well, since the formula behind it could still be taken
    // up. A tab needs no quotes of its own.
    QTest::newRow("tab") << "\t=1"
                         << ","
                         << "'\t=1";
    // A carriage return calls for both: the apostrophe goes in front of the text, and the quotes
    // go around the result.
    QTest::newRow("carriage return") << "\r=1"
                                     << ","
                                     << "\"'\r=1\"";
    QTest::newRow("formula with separator") << "=A1,B1"
                                            << ","
                                            << "\"'=A1,B1\"";
    // In a file with points "-0,3" does not have the form of a number, so the minus brings the
    // apostrophe and the comma brings the quotes.
    QTest::newRow("comma number in a point file") << "-0,3"
                                                  << ","
                                                  << "\"'-0,3\"";
    // Only the beginning of a text makes it a formula; a sign further in changes nothing.
    QTest::newRow("formula sign inside") << "a=1"
                                         << ","
                                         << "a=1";
    // The two quotes of the text are doubled and a pair is put around them, which makes three on
    // each side.
    QTest::newRow("quote") << "\"x\""
                           << ";"
                           << "\"\"\"x\"\"\"";
    QTest::newRow("empty") << ""
                           << ";"
                           << "";
}

void tst_report::csv_field()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(zt7::csv_field(text, separator.front()), expected);
}

void tst_report::csv_date_time_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("page's own") << "14/05/24"
                                << "10:00:00"
                                << "2024-05-14 10:00:00";
    // Qt by itself reads a two-digit year as 19xx. The expected 2099 shows that the century is
    // fixed to 20.
    QTest::newRow("two-digit year 99 is 2099") << "31/12/99"
                                               << "23:59:59"
                                               << "2099-12-31 23:59:59";
    QTest::newRow("year 00") << "01/01/00"
                             << "00:00:00"
                             << "2000-01-01 00:00:00";
    QTest::newRow("leap day") << "29/02/24"
                              << "12:00:00"
                              << "2024-02-29 12:00:00";
    // 2023 has no 29 February. A date that does not exist gives an empty field, not the first of
    // March.
    QTest::newRow("no such day") << "29/02/23"
                                 << "12:00:00"
                                 << "";
    QTest::newRow("no such hour") << "14/05/24"
                                  << "24:00:00"
                                  << "";
    // Day, month and year need two digits each, as the page writes them.
    QTest::newRow("one-digit month") << "14/5/24"
                                     << "10:00:00"
                                     << "";
    // Digits of another script count as digits in Unicode, but the page does not write them, so
    // the result is empty.
    QTest::newRow("other digits") << "١٤/٠٥/٢٤"
                                  << "10:00:00"
                                  << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void tst_report::csv_date_time()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, expected);
    QCOMPARE(iso_date_time(date, time), expected);
}

void tst_report::csv_level_unit_data()
{
    QTest::addColumn<QList<int>>("units");
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<QString>("expected");
    // Head and tail hold the columns around the level; what stands between them is the part that
    // changes with the units.
    const QString head = "DATE,TIME,DATETIME,FR [MHz],OSC [MHz],";
    const QString tail = ",BER,PVBER,CFO [MHz],MER [dB],RU [dB],STATUS\r\n";
    // Builds the expected line of a row with date, time and level alone. The level text may bring
    // its own unit column along, as in "67.4,dBuV". %1 occurs twice, and one call of arg fills
    // both.
    const auto row = [](int second, const QString &level) {
        return QStringLiteral("14/05/24,10:00:0%1,2024-05-14 10:00:0%1,,,%2,,,,,,\r\n")
            .arg(second)
            .arg(level);
    };
    QTest::newRow("one unit") << QList<int>{2, 2} << QStringList{"-30.5", "-31.0"}
                              << head + "LEV [dBm]" + tail + row(0, "-30.5") + row(1, "-31.0");
    QTest::newRow("changed in the middle")
        << QList<int>{0, 2} << QStringList{"67.4", "-41.6"}
        << head + "LEV,LEV UNIT" + tail + row(0, "67.4,dBuV") + row(1, "-41.6,dBm");
    // -1 stands for a unit that is not known. When no row has one, the title is a bare LEV without
    // a unit column.
    QTest::newRow("read from a log") << QList<int>{-1, -1} << QStringList{"67.4", "67.0"}
                                     << head + "LEV" + tail + row(0, "67.4") + row(1, "67.0");
    // Unknown and known units count as different: the column appears, and the row from the log
    // leaves it empty.
    QTest::newRow("log, then measured")
        << QList<int>{-1, 1} << QStringList{"67.4", "7.0"}
        << head + "LEV,LEV UNIT" + tail + row(0, "67.4,") + row(1, "7.0,dBmV");
    // The second row was stored in another unit but has no level, so its unit does not count and
    // the first row's goes into the title.
    QTest::newRow("changed on a row without a level")
        << QList<int>{0, 2} << QStringList{"67.4", ""}
        << head + "LEV [dBuV]" + tail + row(0, "67.4") + row(1, "");
}

void tst_report::csv_level_unit()
{
    QFETCH(QList<int>, units);
    QFETCH(QStringList, levels);
    QFETCH(QString, expected);
    QVector<CsvRow> rows;
    for (qsizetype i = 0; i < units.size(); ++i) {
        // Eleven empty cells, of which the date, the time and the level are filled in.
        QStringList cells(11);
        cells[0] = QStringLiteral("14/05/24");
        cells[1] = QStringLiteral("10:00:0") + QString::number(i);
        cells[4] = levels[i];
        rows.append({cells, units[i]});
    }
    QCOMPARE(page_csv(page_titles(), rows, QLatin1Char(',')), expected);
}

void tst_report::csv_rows_keep_their_level_unit()
{
    // The operator changes the unit between two passes: each row keeps the unit it was measured
    // in, in memory beside its eleven cells, and the export names both.
    Rig rig;
    realtime w(rig.app);
    w.Form_Load();
    rig.link.port_connected = true;
    w.analogmode();
    w.fsat->setText(QStringLiteral("1450.0"));
    for (CheckBox *box : w.meas_statea)
        box->setValue(0);
    w.meas_statea[0]->setValue(1);
    // The unit in force when a row is stored is the one it has to keep, so the unit is set before
    // each call that stores.
    rig.app.level_unit = 0;
    w.leva->setText(QStringLiteral(" 67.4"));
    w.storemeas();
    rig.app.level_unit = 2;
    // Five seconds on, so the second row gets the time 18:30:05 and can be told from the first.
    rig.clock.setNow(rig.clock.now().addSecs(5));
    w.leva->setText(QStringLiteral(" -41.6"));
    w.storemeas();
    QCOMPARE(w.page().pageRows(), 4);
    // Read after the program's unit was changed to 2: the first row still says 0.
    QCOMPARE(w.page().levelUnit(1), 0);
    QCOMPARE(w.page().levelUnit(2), 2);
    // The unit is not a twelfth cell, so what works on the cells, such as printing or saving a
    // log, sees the eleven it knows.
    QCOMPARE(w.page().rowTexts(2).size(), 11);

    const QString file = rig.dir.filePath(QStringLiteral("units.csv"));
    // With a semicolon chosen the numbers get commas, although the C locale passed below writes
    // points.
    rig.dialogs.queueInput(QStringLiteral(";"));
    rig.dialogs.queueFile(file);
    export_csv_Click(rig.app, w.page_snapshot(), QLocale::c());
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(),
             QByteArray("DATE;TIME;DATETIME;FR [MHz];OSC [MHz];LEV;LEV UNIT;BER;PVBER;CFO [MHz];MER [dB];RU "
                        "[dB];STATUS\r\n"
                        "14/05/24;18:30:00;2024-05-14 18:30:00;1450,0;10600;67,4;dBuV;;;;;;\r\n"
                        "14/05/24;18:30:05;2024-05-14 18:30:05;1450,0;10600;-41,6;dBm;;;;;;\r\n"));
    // A log read in again has no unit: the page forgets what it knew.
    w.page().loadRows({w.page().rowTexts(1)});
    QCOMPARE(w.page().levelUnit(1), -1);
    w.page().clear();
    // After clearing, the row appended takes the first place again and gets the unit given with
    // it, not one left from an earlier row.
    w.page().appendRow(QStringList(11), 1);
    QCOMPARE(w.page().levelUnit(1), 1);
    QCOMPARE(w.page().levelUnit(2), -1); // the empty last row
}

void tst_report::print_preview_shows_the_printed_lines()
{
    Rig rig;
    ZT7MDI frame;
    // The frame makes its windows itself when they are opened, through these functions. Both
    // windows share the rig, so what the window prints arrives at the rig's capturing printer.
    frame.registerWindow(QStringLiteral("realtime"),
                         [&rig](QWidget *parent) { return new realtime(rig.app, parent); });
    frame.registerWindow(QStringLiteral("trend"),
                         [&rig](QWidget *parent) { return new trend(rig.app, parent); });
    QStringList previewed;
    // Takes the lines that would be shown and opens no preview window, which would wait for a
    // user.
    frame.setPreviewer([&previewed](const QStringList &lines, qreal) { previewed = lines; });

    frame.refreshTools();
    QVERIFY(!frame.cmdpreview->isEnabled()); // nothing open that prints
    frame.barracomandi_ButtonClick(QStringLiteral("realtime"));
    auto *w = qobject_cast<realtime *>(frame.openForm(QStringLiteral("realtime")));
    QVERIFY(w);
    // The two sample rows are loaded without units, as from a log, since the printed lines hold
    // nothing but the cells.
    w->page().loadRows({passRow, failRow});
    // The trend in front prints nothing: the preview takes the open Real Time page.
    frame.cmdtrend_Click();
    QVERIFY(frame.openForm(QStringLiteral("trend")));
    frame.refreshTools();
    QVERIFY(frame.cmdpreview->isEnabled());
    frame.cmdpreview_Click();

    // The preview was taken first and the same page is printed now, with no change between, so the
    // two lists of lines must be equal.
    w->createdoc();
    QCOMPARE(rig.printer.jobs().size(), 1);
    QCOMPARE(previewed, rig.printer.jobs().front());
    QCOMPARE(previewed.size(), 6); // two empty lines, the titles, two rows, the empty last row
    QCOMPARE(previewed[3], QLatin1Char('\t') + passRow.join(QLatin1Char('\t')));

    // What the preview hands to a printer is painted as the print button paints it, every
    // column on the page (the STATUS column too, which a 10-point line would push off it).
    QPrinter pdf(QPrinter::HighResolution);
    // Writing to PDF lets the real painting be read back as text without a printer.
    pdf.setOutputFormat(QPrinter::PdfFormat);
    const QString file = rig.dir.filePath(QStringLiteral("preview.pdf"));
    pdf.setOutputFileName(file);
    QVERIFY(paint_lines(pdf, previewed));
    const QString text = pdfText(file);
    // The printed titles are the page's own, without the units the report and the CSV add.
    QVERIFY2(text.contains(QStringLiteral("DATE TIME FR OSC LEV BER PVBER CFO MER RU STATUS")),
             qPrintable(text));
    QVERIFY(
        text.contains(QStringLiteral("14/05/24 10:00:05 12640.0 10600 <20.0 3.1E-02 1.0E-03 0.2 3.2 FAIL")));

    frame.openForm(QStringLiteral("realtime"))->closeForm();
    // A closed window may leave the frame only after events have been handled, so the check is
    // repeated with the event loop running until it holds or time runs out.
    QTRY_VERIFY(!frame.openForm(QStringLiteral("realtime")));
    frame.refreshTools();
    // With the last window that can print gone, the button goes back to the state it had at the
    // start.
    QVERIFY(!frame.cmdpreview->isEnabled());
    frame.unloadAll();
}

// The report from a log file reads it as the page does: a line longer than a page row can be
// makes it no log, and no report is made of it.
void tst_report::report_from_a_log_with_an_overlong_line()
{
    Rig rig;
    const QString log = rig.dir.filePath(QStringLiteral("flat.log"));
    QFile f(log);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write((passRow.join(QLatin1Char('\t')) + QLatin1String("\r\n")).toUtf8());
    f.write(QByteArray(4 << 20, 'x')); // 4 MB without a line end
    f.close();
    rig.dialogs.queueFile(log);
    // The one answer queued after the log's name is for the message; a form or a question for the
    // PDF would be reported as unexpected.
    rig.dialogs.queueMessage(MsgResult::Ok);
    report_Click(rig.app, std::nullopt, nullptr, QString());
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
    const QVector<QueuedDialogs::Question> told = rig.dialogs.messages();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].text, QStringLiteral("The file %1 is not a measurement log: line 2 is longer than a row "
                                          "of the measurement page can be. No report was made.")
                               .arg(log));
    QCOMPARE(rig.dialogs.questions().size(), 2); // the log's name and this message: no note, no PDF
}

void tst_report::outputs_on_a_full_disk_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("disk");
    // Three outputs on two kinds of full disk give six rows. The kind is passed as an int, which
    // Qt Test can store without the type being registered.
    for (const char *output : {"csv", "pdf", "png"}) {
        QTest::addRow("%s, full tmpfs", output) << QString::fromLatin1(output) << int(FullDisk::Tmpfs);
        QTest::addRow("%s, file size limit", output)
            << QString::fromLatin1(output) << int(FullDisk::SizeLimit);
    }
}

// The CSV export, the report and the chart image on a full disk: each says which file was not
// written and why, and an earlier file of that name keeps what it held.
void tst_report::outputs_on_a_full_disk()
{
    QFETCH(QString, output);
    QFETCH(int, disk);
    FullDisk full{FullDisk::Kind(disk)};
    // One of the two kinds needs a mounted tmpfs. Where it cannot be had the row is skipped, not
    // failed.
    if (!full.available())
        QSKIP("no tmpfs can be mounted here (that needs root)");
    Rig rig;
    realtime w(rig.app);
    w.Form_Load();
    w.page().loadRows({passRow, failRow});
    trend t(rig.app);
    t.Form_Load();
    // The name with its extension, as the program will write it; the dialog is answered with the
    // name alone.
    const QString target = full.path(QStringLiteral("out.") + output);
    {
        // The inner block closes the file before the disk is filled, so the earlier content is
        // really on the disk.
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    // Filled last, after the windows and the earlier file are there, so that the output under test
    // is what runs out of room.
    full.fill();
    // Hidden files are listed as well, because an unfinished temporary file could carry a hidden
    // name.
    const QStringList entries = QDir(full.folder()).entryList(QDir::Files | QDir::Hidden);

    if (output == QLatin1String("csv")) {
        rig.dialogs.queueInput(QStringLiteral(","));
    } else if (output == QLatin1String("pdf")) {
        // With a page at hand the report first asks whether to take its rows; without one it would
        // go straight to asking for a log.
        rig.dialogs.queueMessage(MsgResult::Yes);    // from the page
        rig.dialogs.queueForm({"", "", "", "", ""}); // the report dialog, left empty
    }
    rig.dialogs.queueFile(full.path(QStringLiteral("out"))); // the dialog adds the extension
    // The answer for the error message. It is queued last, because writing starts after the file
    // has been named.
    rig.dialogs.queueMessage(MsgResult::Ok);
    if (output == QLatin1String("csv"))
        export_csv_Click(rig.app, w.page_snapshot());
    else if (output == QLatin1String("pdf"))
        report_Click(rig.app, w.page_snapshot(), nullptr, QString());
    else
        t.cmdsavepng_Click();
    // The room is given back before the checks, which read the disk again.
    full.release();

    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
    const QVector<QueuedDialogs::Question> told = rig.dialogs.messages();
    QVERIFY(!told.isEmpty());
    // The last message is the error. For the PDF the question about the page stands before it in
    // the same list.
    const QString text = told.back().text;
    const QString start = QStringLiteral("The file %1 was not written (").arg(target);
    const QString end = QStringLiteral("). A file of that name that was there before keeps what it held.");
    // The text must be longer than its fixed beginning and end together, so a reason has to stand
    // in the brackets. "Unknown error" does not count as one.
    QVERIFY2(text.startsWith(start) && text.endsWith(end) && text.size() > start.size() + end.size() &&
                 !text.contains(QLatin1String("Unknown error")),
             qPrintable(text));
    QCOMPARE(told.back().title, QStringLiteral("Error"));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier"));
    // The same names as before the attempt: no part of the failed output stays behind beside the
    // old file.
    QCOMPARE(QDir(full.folder()).entryList(QDir::Files | QDir::Hidden), entries);
}

// The tests open widgets, which need the application object this macro creates. The class is
// declared in a source file, so the code moc makes for it has to be included at the end.
QTEST_MAIN(tst_report)
#include "tst_report.moc"
