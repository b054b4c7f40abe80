// The rules of a measurement pass and of the measurement page: alarm boundaries, the level-limit
// clamp, the limit key filter, log lines both ways, and the page model's row counting.

#include "core/text_files.h"
#include "engine/measure_rules.h"
#include "engine/measurement_page.h"
#include "engine/page_snapshot.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace zt7;

// Feeds fixed inputs to the measurement rules and to a MeasurementPage and compares the results
// with expected values. Most rules are table-driven: a _data slot fills named columns, and its
// partner fetches one row, calls the rule and compares. The page tests instead run a sequence of
// appends, loads and clears on one page, where the order of the calls matters. The slots share no
// members; each builds its own page, so they can run in any order. Page rows count the title as
// row 0 and end in an empty row, which the expected indexes rely on.
class tst_measure_rules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: it calls X_data first, then X once for each row added there.
    // Renaming one slot without the other breaks the pair.
    void alarm_boundaries_data();
    void alarm_boundaries();
    void level_clamp_data();
    void level_clamp();
    void limit_keys_data();
    void limit_keys();
    void rows_and_log_lines_data();
    void rows_and_log_lines();
    void row_status_data();
    void row_status();
    void cell_texts_data();
    void cell_texts();
    void log_rows_split();
    void log_rows_stop_at_malformed_line();
    void page_counts_rows_as_the_grid();
    void page_cap_and_bulk_load();
    void page_reads_log_bytes_as_log_rows_data();
    void page_reads_log_bytes_as_log_rows();
    void page_keeps_the_model_contract();
    void page_keeps_the_alarms_each_row_was_judged_by();
    void snapshot_is_a_copy_of_the_stored_rows();
};

void tst_measure_rules::alarm_boundaries_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("alarm");

    QTest::newRow("inside") << 52.3 << 20.0 << 130.0 << false;
    QTest::newRow("equal to min") << 20.0 << 20.0 << 130.0 << true;
    QTest::newRow("equal to max") << 130.0 << 20.0 << 130.0 << true;
    QTest::newRow("below min") << 19.9 << 20.0 << 130.0 << true;
    QTest::newRow("above max") << 130.1 << 20.0 << 130.0 << true;
    QTest::newRow("BER inside exponent limits") << 2.0e-5 << 1e-8 << 3e-2 << false;
    QTest::newRow("BER above max") << 5.0e-2 << 1e-8 << 3e-2 << true;
    // 50 is below the min of 60 and also above the max of 40. No number can lie strictly between
    // crossed limits, so they alarm on any reading.
    QTest::newRow("min above max: nothing passes") << 50.0 << 60.0 << 40.0 << true;
}

// QFETCH looks columns up by name and type, so each variable here must match an addColumn call in
// the data slot.
void tst_measure_rules::alarm_boundaries()
{
    QFETCH(double, value);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(bool, alarm);
    QCOMPARE(alarm_tripped(value, min, max), alarm);
}

// The entry picks the unit and so the range: 0 is dBuV with 20 to 120, 1 is dBmV with -40 to 60, 2
// is dBm with -89 to 11. Each range is 100 wide, shifted by the unit's offset.
void tst_measure_rules::level_clamp_data()
{
    QTest::addColumn<int>("checkedEntry");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("expectedMin");
    QTest::addColumn<QString>("expectedMax");

    // dBm limits run from -89 to 11: 0 lies inside and stays, 130 comes down to 11.
    QTest::newRow("dBm 0/130") << 2 << "0"
                               << "130"
                               << "0"
                               << "11";
    QTest::newRow("dBm -100/130") << 2 << "-100"
                                  << "130"
                                  << "-89"
                                  << "11";
    // Both texts lie inside the range but are crossed. The min wins and the max is moved to one
    // above it: 50 + 1 = 51.
    QTest::newRow("dBuV 50/40") << 0 << "50"
                                << "40"
                                << "50"
                                << "51";
    QTest::newRow("dBuV defaults: max down to 120") << 0 << "20"
                                                    << "130"
                                                    << "20"
                                                    << "120";
    QTest::newRow("dBmV -70/80") << 1 << "-70"
                                 << "80"
                                 << "-40"
                                 << "60";
    // The min comes down from 125 to 120 and the max from 130 to 120. The top of the range
    // outranks the gap of one, so the two may meet here rather than give 121.
    QTest::newRow("dBuV min above range") << 0 << "125"
                                          << "130"
                                          << "120"
                                          << "120";
    QTest::newRow("no unit marked counts as dBuV") << -1 << "10"
                                                   << "100"
                                                   << "20"
                                                   << "100";
    // A text is rewritten just when its value has to change. 030 and 0100 are in range and in
    // order, so their leading zeros survive.
    QTest::newRow("untouched texts stay as typed") << 0 << "030"
                                                   << "0100"
                                                   << "030"
                                                   << "0100";
    // Unreadable and empty texts end where a 0 would: the min rises to the bottom of the range,
    // 20, and the max, being below it, becomes 20 + 1 = 21.
    QTest::newRow("text without number") << 0 << "abc"
                                         << ""
                                         << "20"
                                         << "21";
    // The gap of one is added to the decimal value without rounding: 50.5 + 1 = 51.5.
    QTest::newRow("decimal min") << 0 << "50.5"
                                 << "40"
                                 << "50.5"
                                 << "51.5";
}

// clamp_level_limits changes min and max in place, so the fetched copies serve as both input and
// result. QTEST then compares each with the column named in its second argument.
void tst_measure_rules::level_clamp()
{
    QFETCH(int, checkedEntry);
    QFETCH(QString, min);
    QFETCH(QString, max);
    clamp_level_limits(min, max, level_unit_offset(checkedEntry));
    QTEST(min, "expectedMin");
    QTEST(max, "expectedMax");
}

// The filter returns the key itself when it is accepted and 0 when it is dropped. Digits and
// backspace (8) pass with no extras; other characters pass when the field lists them in extra.
void tst_measure_rules::limit_keys_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    QTest::newRow("digit") << "" << int('7') << int('7');
    QTest::newRow("backspace") << "" << 8 << 8;
    QTest::newRow("point dropped everywhere") << "eE-" << int('.') << 0;
    QTest::newRow("minus dropped without extras") << "" << int('-') << 0;
    QTest::newRow("minus on a signed field") << "-" << int('-') << int('-');
    // Extras are matched case by case, which is why a BER field lists both e and E.
    QTest::newRow("e on a BER field") << "eE-" << int('e') << int('e');
    QTest::newRow("E on a BER field") << "eE-" << int('E') << int('E');
    QTest::newRow("e on a level field") << "-" << int('e') << 0;
    QTest::newRow("letter") << "eE-" << int('x') << 0;
    QTest::newRow("enter") << "" << 13 << 0;
}

void tst_measure_rules::limit_keys()
{
    QFETCH(QString, extra);
    QFETCH(int, key);
    QTEST(filter_limit_key(key, extra), "expected");
}

// A line has eleven fields joined by ten TABs and closed by CR LF. Fields a mode does not use stay
// empty but keep their TABs, so the status is field 10 in every mode.
void tst_measure_rules::rows_and_log_lines_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("line");

    QTest::newRow("analog: six TABs between level and status")
        << 2 << "01/02/24\t10:11:12\t1000.0\t10600\t<20.0\t\t\t\t\t\tPASS\r\n";
    QTest::newRow("digital: RU field empty")
        << 3 << "01/02/24\t10:11:12\t1000.0\t10600\t61.5\t2.0E-05\t1.0E-07\t-0.3\t9.5\t\tPASS\r\n";
    QTest::newRow("other mode: date, time and status only")
        << 4 << "01/02/24\t10:11:12\t\t\t\t\t\t\t\t\tPASS\r\n";
}

// The texts are the same for the three rows, so the mode alone decides what is written. Field 4
// takes analogLevel in mode 2, giving <20.0, and channelPower in mode 3, giving 61.5; in mode 4 it
// stays empty.
void tst_measure_rules::rows_and_log_lines()
{
    QFETCH(int, mode);
    QFETCH(QString, line);
    // Label texts as a pass leaves them: padded with blanks, which the page trims.
    PassTexts texts;
    texts.frequency = QStringLiteral(" 1000.0 ");
    texts.oscillator = QStringLiteral("10600");
    texts.analogLevel = QStringLiteral("<20.0");
    texts.channelPower = QStringLiteral("61.5  ");
    texts.chber = QStringLiteral("2.0E-05");
    texts.pvber = QStringLiteral("1.0E-07");
    texts.cfo = QStringLiteral(" -0.3");
    texts.mer = QStringLiteral("9.5");
    texts.ru = QStringLiteral("      ");
    const QStringList row = measurement_row(mode, QStringLiteral("01/02/24"), QStringLiteral("10:11:12"),
                                            texts, QStringLiteral("PASS"));
    QCOMPARE(row.size(), 11);
    QCOMPARE(log_line(row, QStringLiteral("\t")), line);
}

// The status has three outcomes. With no alarm ticked it is empty even if a limit was exceeded, so
// an unjudged row is not mistaken for a PASS.
void tst_measure_rules::row_status_data()
{
    QTest::addColumn<bool>("anyAlarm");
    QTest::addColumn<bool>("raised");
    QTest::addColumn<QString>("status");

    QTest::newRow("no alarm ticked, out of limits") << false << true << "";
    QTest::newRow("alarm ticked, nothing tripped") << true << false << "PASS";
    QTest::newRow("alarm tripped") << true << true << "FAIL";
}

void tst_measure_rules::row_status()
{
    QFETCH(bool, anyAlarm);
    QFETCH(bool, raised);
    // The slot bears the same name as the function under test, and inside the class the plain name
    // finds the slot. The zt7:: prefix is needed to reach the function.
    QTEST(zt7::row_status(anyAlarm, raised), "status");
}

// Two rules meet here: TAB, CR and LF each become one blank, and a text longer than 256 UTF-16
// units is cut to at most 253 units plus three dots.
void tst_measure_rules::cell_texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");

    const QString x253(253, QLatin1Char('x'));
    QTest::newRow("plain") << "52.3"
                           << "52.3";
    QTest::newRow("CR LF inside") << "52.3\r\n"
                                  << "52.3  ";
    QTest::newRow("TAB inside") << "5\t2"
                                << "5 2";
    QTest::newRow("markup stays text") << "<b>FAIL</b>"
                                       << "<b>FAIL</b>";
    // 253 + 3 = 256 units is the longest text kept whole; one unit more in the next row costs the
    // last four characters and adds the dots.
    QTest::newRow("256 characters: kept") << QString(x253 + "abc") << QString(x253 + "abc");
    QTest::newRow("257 characters: cut") << QString(x253 + "abcd") << QString(x253 + "...");
    const QString smile = QStringLiteral("\U0001F600"); // two halves in 16-bit text
    // 251 units and the two halves of the pair make exactly 253, so the pair is kept whole before
    // the dots.
    QTest::newRow("cut before a whole pair")
        << QString(x253.left(251) + smile + "abcd") << QString(x253.left(251) + smile + "...");
    // Here the pair takes units 253 and 254. Cutting at 253 would leave half a character, so the
    // cut steps back to 252 and the result is 255 units long.
    QTest::newRow("cut never parts a pair")
        << QString(x253.left(252) + smile + "abcd") << QString(x253.left(252) + "...");
    // 1 + 253 + 3 = 257 units, so the text is cut although its tail is only TAB, CR and LF. The
    // leading TAB counts as one of the 253 units kept, which leaves room for 252 letters.
    QTest::newRow("cut, then blanks")
        << QString("\t" + x253 + "\r\n\t") << QString(" " + x253.left(252) + "...");
}

void tst_measure_rules::cell_texts()
{
    QFETCH(QString, text);
    QTEST(cell_text(text), "cell");

    // The page stores each reading as its cell shows it: TAB, CR and LF never split a log line.
    PassTexts texts;
    texts.channelPower = text;
    // Mode 3 is used because it puts channelPower into field 4, the cell checked at the end.
    const QStringList row =
        measurement_row(3, QStringLiteral("01/02/24"), QStringLiteral("10:11:12"), texts, QString());
    const QString line = log_line(row, QStringLiteral("\t"));
    // Ten TABs separate the eleven fields, and the one CR and one LF are the line's own end. A
    // higher count would mean that a control character from the reading had got through.
    QCOMPARE(line.count(QLatin1Char('\t')), 10);
    QCOMPARE(line.count(QLatin1Char('\r')), 1);
    QCOMPARE(line.count(QLatin1Char('\n')), 1);
    QVERIFY(row[4].size() <= 256);
}

// Lines with fewer than eleven fields are padded at the end with empty cells, while an empty field
// in the middle keeps its place: a, b, empty, c, then seven empty cells.
void tst_measure_rules::log_rows_split()
{
    // Starts as false so that the check below proves the call set it.
    bool complete = false;
    const QVector<QStringList> rows = log_rows(
        {QStringLiteral("a\tb\t\tc"), QString(), QStringLiteral("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11")},
        &complete);
    QVERIFY(complete);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], QStringList({"a", "b", "", "c", "", "", "", "", "", "", ""}));
    QCOMPARE(rows[1], QStringList(11)); // an empty line is an empty row
    QCOMPARE(rows[2].last(), QStringLiteral("11"));

    // A field of a megabyte is cut as a reading would be.
    const QVector<QStringList> big = log_rows({QString(1 << 20, QLatin1Char('9'))});
    QCOMPARE(big[0][0], QString(253, QLatin1Char('9')) + QStringLiteral("..."));
}

// Twelve fields are one too many. Reading ends at that line: the two rows before it are kept, and
// the good line after it is not taken up, so two rows come back instead of three.
void tst_measure_rules::log_rows_stop_at_malformed_line()
{
    const QString good = QStringLiteral("d\tt\tf\to\tl\tb\tp\tc\tm\tr\tPASS");
    const QString twelve = good + QStringLiteral("\textra");
    bool complete = true;
    const QVector<QStringList> rows = log_rows({good, good, twelve, good}, &complete);
    QVERIFY(!complete);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].first(), QStringLiteral("d"));
}

// pageRows() counts the title row, the stored rows and the empty last row; rowCount() leaves out
// the title, so it is one less. Page row r is therefore model row r - 1.
void tst_measure_rules::page_counts_rows_as_the_grid()
{
    MeasurementPage page;
    page.setTitles(page_titles());
    // Title row and the empty row: two rows as the grid counts them, one model row.
    QCOMPARE(page.pageRows(), 2);
    QCOMPARE(page.rowCount(), 1);
    QCOMPARE(page.headerData(10, Qt::Horizontal).toString(), QStringLiteral("STATUS"));
    QCOMPARE(page.text(0, 4), QStringLiteral("LEV"));

    // The spy must exist before the appends, since it records just the signals sent after its
    // creation. One signal is expected for each row.
    QSignalSpy inserted(&page, &QAbstractItemModel::rowsInserted);
    QVERIFY(page.appendRow({"01/02/24", "10:11:12", "1000.0"}));
    QVERIFY(page.appendRow({"01/02/24", "10:11:13", "1100.0"}));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(page.pageRows(), 4);
    QCOMPARE(page.rowCount(), 3);
    // Page row 1 is model row 0; the last model row is the empty one.
    QCOMPARE(page.text(1, 2), QStringLiteral("1000.0"));
    QCOMPARE(page.data(page.index(1, 2)).toString(), QStringLiteral("1100.0"));
    // With two stored rows, page row 3 is the empty last row, which still reads back as eleven
    // empty cells.
    QCOMPARE(page.rowTexts(3), QStringList(11));
    QCOMPARE(page.text(1, 10), QString()); // missing cells stay empty

    page.clear();
    QCOMPARE(page.pageRows(), 2);
    QCOMPARE(page.text(0, 0), QStringLiteral("DATE")); // the titles stay
    QCOMPARE(page.text(1, 2), QString());
}

// The cap counts the title row and the empty last row too, so a page of maxRows holds maxRows - 2
// stored rows.
void tst_measure_rules::page_cap_and_bulk_load()
{
    MeasurementPage page;
    QCOMPARE(page.maxRows(), 32767);

    // A whole page in one reset: title row + 32765 rows + the empty row make 32767.
    QVector<QStringList> rows(40000, QStringList({"d", "t"}));
    QSignalSpy reset(&page, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&page, &QAbstractItemModel::rowsInserted);
    // Of the 40000 rows offered, the first 32765 are taken and the count is returned; the rest are
    // dropped without an error.
    QCOMPARE(page.loadRows(rows), 32765);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(page.pageRows(), 32767);
    QVERIFY(page.isFull());
    QVERIFY(!page.appendRow({"x"}));
    QCOMPARE(page.pageRows(), 32767);
    QCOMPARE(page.text(32766, 0), QString()); // the empty last row is still there

    // A cap of 4 leaves room for two stored rows: one from the load, which replaces the full page,
    // and y. The append of z must then be refused.
    page.setMaxRows(4);
    QCOMPARE(page.loadRows(rows.mid(0, 1)), 1);
    QVERIFY(page.appendRow({"y"}));
    QVERIFY(!page.appendRow({"z"}));
    QCOMPARE(page.text(2, 0), QStringLiteral("y"));
}

// taken is the number of rows stored. stoppedAt is 0 when no malformed line was met, otherwise the
// number of that line counted from 1.
void tst_measure_rules::page_reads_log_bytes_as_log_rows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<int>("taken");
    QTest::addColumn<qsizetype>("stoppedAt");

    const QByteArray digital =
        "14/05/24\t10:11:12\t10700.0\t9750\t60.5\t2.0E-05\t<1.0E-08\t-0.4\t8.1\t\tPASS";
    const QByteArray twelve = digital + "\textra";
    QTest::newRow("digital rows, CR LF") << digital + "\r\n" + digital + "\r\n" << 32767 << 2 << qsizetype(0);
    // Lines end in all three ways; the last one may lack its end; an empty line is an empty row.
    QTest::newRow("LF, lone CR, no end") << QByteArray("a\tb\n\rc\r\nd") << 32767 << 4 << qsizetype(0);
    // Characters beyond ASCII, of two, three and four bytes in UTF-8, come back as they were.
    QTest::newRow("UTF-8") << QStringLiteral("\u00e9t\u00e9\t\u65e5\u672c\t\U0001F600\tPASS\r\n").toUtf8()
                           << 32767 << 1 << qsizetype(0);
    // Bytes that are not UTF-8 are Latin-1, every one of them.
    QTest::newRow("Latin-1") << QByteArray("caf\xe9\t\xb0"
                                           "C\r\n")
                             << 32767 << 1 << qsizetype(0);
    // The cell rule: a long cell cut, counted in characters, not bytes.
    QTest::newRow("long ASCII cell") << QByteArray(300, '9') + "\tx" << 32767 << 1 << qsizetype(0);
    // 200 characters are 400 bytes in UTF-8. Counting bytes would cut this cell, counting
    // characters leaves it whole.
    QTest::newRow("200 two-byte characters fit")
        << QString(200, QChar(0xe9)).toUtf8() << 32767 << 1 << qsizetype(0);
    QTest::newRow("300 two-byte characters cut")
        << QString(300, QChar(0xe9)).toUtf8() << 32767 << 1 << qsizetype(0);
    // A run of 0xE9 bytes is not valid UTF-8, so it is read as Latin-1 with one character per
    // byte: 300 characters, which are cut.
    QTest::newRow("300 Latin-1 characters cut") << QByteArray(300, '\xe9') << 32767 << 1 << qsizetype(0);
    // 129 pairs are 258 units, over the limit of 256. Unit 253 is the first half of a pair, so 126
    // whole pairs (252 units) stay before the dots.
    QTest::newRow("four-byte characters count twice")
        << QString(QStringLiteral("\U0001F600")).repeated(129).toUtf8() << 32767 << 1 << qsizetype(0);
    QTest::newRow("stops at twelve fields")
        << digital + "\r\n" + twelve + "\r\n" + digital << 32767 << 1 << qsizetype(2);
    // A cap of 4 leaves room for two rows, so c is left out. A full page is not a malformed line,
    // and stoppedAt stays 0.
    QTest::newRow("as many as the page holds") << digital + "\nb\nc\n" << 4 << 2 << qsizetype(0);
}

void tst_measure_rules::page_reads_log_bytes_as_log_rows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxRows);
    QFETCH(int, taken);
    QFETCH(qsizetype, stoppedAt);

    MeasurementPage page;
    // This row must vanish: a load replaces what the page held, so the count below is taken + 2
    // with no place for it.
    QVERIFY(page.appendRow({QStringLiteral("before")}));
    page.setMaxRows(maxRows);
    // Starts at -1, a value no row expects, so that a 0 afterwards must have been written by the
    // call.
    qsizetype stopped = -1;
    QSignalSpy reset(&page, &QAbstractItemModel::modelReset);
    QCOMPARE(page.loadLogBytes(bytes, is_utf8(bytes), &stopped), taken);
    QCOMPARE(stopped, stoppedAt);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(page.pageRows(), taken + 2);
    // The page's compact rows read back exactly as the rows the text readers make of the file.
    const QVector<QStringList> rows = log_rows(split_text_lines(bytes, maxRows - 2).lines);
    for (int r = 1; r <= taken; ++r)
        QCOMPARE(page.rowTexts(r), rows[r - 1]);
    QCOMPARE(page.rowTexts(taken + 1), QStringList(11)); // the empty last row
    // Log lines carry neither a level unit nor alarms, so loaded rows report -1 and no alarm set.
    QCOMPARE(page.levelUnit(1), -1);
    QVERIFY(!page.judgedBy(1));

    // A row stored after the load follows the loaded ones, and they stay as they were.
    if (taken + 2 < maxRows) {
        // The new row takes the place the empty last row had, page row taken + 1. Its non-ASCII
        // cell checks that appended text reads back correctly beside loaded bytes.
        QVERIFY(page.appendRow({QStringLiteral("after"), QStringLiteral("\u00e9")}, 1, nullptr,
                               QStringLiteral("plan")));
        QCOMPARE(page.text(taken + 1, 1), QStringLiteral("\u00e9"));
        QCOMPARE(page.plan(taken + 1), QStringLiteral("plan"));
        QCOMPARE(page.levelUnit(taken + 1), 1);
        for (int r = 1; r <= taken; ++r)
            QCOMPARE(page.rowTexts(r), rows[r - 1]);
    }
}

void tst_measure_rules::page_keeps_the_model_contract()
{
    // The grid trusts the row counts the model announces: a row must not be there before
    // rowsAboutToBeInserted, nor missing after rowsInserted.
    MeasurementPage page;
    // The tester listens to the model's signals and checks it at each change, so it has to be
    // attached before the first one. The calls below take it through inserted rows, a load, an
    // append after the load, and a clear.
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::QtTest);
    page.setTitles(page_titles());
    QVERIFY(page.appendRow({"01/02/24", "10:11:12", "1000.0"}));
    QVERIFY(page.appendRow({"01/02/24", "10:11:13", "1100.0"}));
    QCOMPARE(page.rowCount(), 3);
    page.loadRows({QStringList{"a"}, QStringList{"b"}});
    QVERIFY(page.appendRow({"c"}));
    QCOMPARE(page.text(3, 0), QStringLiteral("c"));
    page.clear();
    QCOMPARE(page.rowCount(), 1);
}

// A row keeps the alarm limits in force when it was stored. The two sets differ in one text, the
// min of 3 against 8, which is enough to make them unequal.
void tst_measure_rules::page_keeps_the_alarms_each_row_was_judged_by()
{
    AlarmSet mer;
    mer[size_t(index_of(Quantity::Mer))] = {true, QStringLiteral("3"), QStringLiteral("40")};
    AlarmSet tighter = mer;
    tighter[size_t(index_of(Quantity::Mer))].min = QStringLiteral("8");

    MeasurementPage page;
    QVERIFY(page.appendRow(QStringList(11), 0, &mer));
    QVERIFY(page.appendRow(QStringList(11), 0, &mer));
    QVERIFY(page.appendRow(QStringList(11), 0, &tighter));
    QVERIFY(page.appendRow(QStringList(11), 0)); // stored without alarms known
    QVERIFY(page.judgedBy(1) && *page.judgedBy(1) == mer);
    // This compares what judgedBy returns, not the sets behind it, so equal neighbours must share
    // one set and not just hold equal copies.
    QCOMPARE(page.judgedBy(2), page.judgedBy(1)); // one set for a run of equal alarms
    QVERIFY(page.judgedBy(3) && *page.judgedBy(3) == tighter);
    QVERIFY(!page.judgedBy(4));
    QVERIFY(!page.judgedBy(0)); // the title row
    QVERIFY(!page.judgedBy(5)); // the empty last row
    // Each row keeps what it was judged by, whatever is set later.
    mer[size_t(index_of(Quantity::Mer))].max = QStringLiteral("99");
    // The caller's max is now 99, yet the row still says 40: the page holds its own copy, not the
    // pointer it was given.
    QCOMPARE(page.judgedBy(1)->at(size_t(index_of(Quantity::Mer))).max, QStringLiteral("40"));

    // A log read in says nothing of its alarms; a cleared page forgets them.
    page.loadRows({QStringList{"a"}});
    QVERIFY(!page.judgedBy(1));
    // The loaded row is page row 1, so this one is page row 2. Alarms can be stored again after a
    // load that had none.
    QVERIFY(page.appendRow(QStringList(11), 0, &tighter));
    QVERIFY(page.judgedBy(2));
    page.clear();
    QVERIFY(page.appendRow(QStringList(11)));
    QVERIFY(!page.judgedBy(1));
}

// Snapshot rows hold neither the title nor the empty last row, so snapshot row i is page row i +
// 1. level_units and judged_by run parallel to rows, with -1 and no set where the append gave
// none.
void tst_measure_rules::snapshot_is_a_copy_of_the_stored_rows()
{
    AlarmSet dcp;
    dcp[size_t(index_of(Quantity::ChannelPower))] = {true, QStringLiteral("20"), QStringLiteral("130")};
    MeasurementPage page;
    page.setTitles(page_titles());
    QCOMPARE(snapshot_of(page).rows.size(), 0); // the empty last row is no stored row
    QVERIFY(page.appendRow({"01/02/24", "10:11:12", "1450.0"}, 2, &dcp));
    QVERIFY(page.appendRow({"01/02/24", "10:11:13", "1460.0"}));

    const PageSnapshot snapshot = snapshot_of(page);
    QCOMPARE(snapshot.titles, page_titles());
    QCOMPARE(snapshot.rows.size(), 2);
    QCOMPARE(snapshot.rows[1].at(2), QStringLiteral("1460.0"));
    QCOMPARE(snapshot.rows[1].size(), 11);
    QCOMPARE(snapshot.level_units, (QVector<int>{2, -1}));
    QCOMPARE(snapshot.judged_by.size(), 2);
    QVERIFY(snapshot.judged_by[0] && *snapshot.judged_by[0] == dcp);
    QVERIFY(!snapshot.judged_by[1]);
    QVERIFY(snapshot.plan.isEmpty());

    // What is stored or cleared after it leaves the snapshot as it was.
    QVERIFY(page.appendRow({"01/02/24", "10:11:14", "1470.0"}));
    // Clearing the page empties its own rows, so the checks below would fail if the snapshot
    // merely referred to them.
    page.clear();
    QCOMPARE(snapshot.rows.size(), 2);
    QCOMPARE(snapshot.rows[0].at(2), QStringLiteral("1450.0"));
}

// No widget is created here, so a core application without a GUI is enough. The .moc include that
// follows is needed because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(tst_measure_rules)
#include "tst_measure_rules.moc"
