// How numbers are written into commands and read back from answers and boxes.

#include "link/formats.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <limits>

using namespace zt7;

namespace {

// The largest double written out in full.
const QString kLargest =
    QStringLiteral("179769313486231570814527423731704356798070567525844996598917476803157260780028"
                   "538760589558632766878171540458953514382464234321326889464182768467546703537516"
                   "986049910576551282076245490090389328944075868508455133942304583236903222948165"
                   "808559332123348274797826204144723168738177180919299881250404026184124858368");

} // namespace

// Each private slot is run by Qt Test as a test of its own, except those ending in _data, which
// fill the table for the slot of the same name. That slot then runs once per row and fetches the
// columns by name and type, so a renamed or retyped column must change in both places. Two tests
// have no table: one checks that a frequency box is rewritten in place, the other switches the
// process-wide locales and has to put them back before it compares anything.
class tst_formats : public QObject
{
    Q_OBJECT
private slots:
    void textValue_data();
    void textValue();
    void formatPattern_data();
    void formatPattern();
    void formatFrequency_data();
    void formatFrequency();
    void formatFrequencyWritesBack();
    void commaLocaleKeepsThePoint();
    void trimSpaces_data();
    void trimSpaces();
    void plainNumber_data();
    void plainNumber();
};

void tst_formats::textValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("exponent") << "2.0E-05" << 0.00002;
    QTest::newRow("lower-case exponent") << "1.5e3" << 1500.0;
    QTest::newRow("unit after the number") << "52.3 dB" << 52.3;
    // Reading stops at the mark, before a digit is seen, so the result is 0 and not 20.
    QTest::newRow("out-of-range mark") << "<20.0" << 0.0;
    QTest::newRow("leading blanks and line feed") << "  \n12" << 12.0;
    QTest::newRow("leading tab") << "\t7.5" << 7.5;
    // Only spaces, tabs and line feeds are blanks: a number behind a CR is not read.
    QTest::newRow("CR before the number") << "\r7.5" << 0.0;
    QTest::newRow("CR after a blank") << " \r7.5" << 0.0;
    QTest::newRow("level reply with its blank") << " 67.4" << 67.4;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("negative") << "-0.3" << -0.3;
    QTest::newRow("plus sign") << "+4" << 4.0;
    // An exponent mark counts only when digits follow it. Otherwise the number ends before the
    // mark, so "1e" keeps its 1 and "3E-x" below keeps its 3.
    QTest::newRow("exponent mark without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "3E-x" << 3.0;
    QTest::newRow("second point ends it") << "1.2.3" << 1.2;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("point alone") << "." << 0.0;
    // A comma is neither a decimal point nor a group separator: the result is 1450, not 1450.5 or
    // 14505.
    QTest::newRow("comma ends it") << "1450,5" << 1450.0;
    QTest::newRow("blank inside ends it") << "3 00" << 3.0;
    QTest::newRow("empty") << "" << 0.0;
    // Beyond the range of a double: too small reads as 0, too large as the largest double with
    // its sign, so the range rules of the boxes still apply.
    QTest::newRow("underflow") << "1e-400" << 0.0;
    QTest::newRow("negative underflow") << "-1E-999" << 0.0;
    // Neither part is out of range alone, but together they make 1e-324, less than half the
    // smallest subnormal (about 4.9e-324), so the nearest double is 0.
    QTest::newRow("underflow from leading zeros") << "0.0001e-320" << 0.0;
    // This exponent does not fit in a signed 64-bit integer. A reader that let it wrap could end
    // up with an ordinary number instead of 0.
    QTest::newRow("underflow with a huge exponent") << "5E-99999999999999999999" << 0.0;
    QTest::newRow("smallest subnormal still read") << "4.9406564584124654e-324" << 4.9406564584124654e-324;
    QTest::newRow("overflow") << "1e999" << 1.7976931348623157e308;
    QTest::newRow("negative overflow") << "-1E999 dB" << -1.7976931348623157e308;
    // Four hundred nines are about 1e400, so the limit has to hold without an exponent in the
    // text.
    QTest::newRow("overflow by digits alone") << QString(400, QLatin1Char('9')) << 1.7976931348623157e308;
    QTest::newRow("overflow with a huge exponent") << "0.5e99999999999999999999" << 1.7976931348623157e308;
    QTest::newRow("largest double") << "1.7976931348623157e308" << 1.7976931348623157e308;
    // Zero stays zero whatever the exponent; a large exponent alone must not select the largest
    // double.
    QTest::newRow("zero with a huge exponent") << "0e999999" << 0.0;
}

void tst_formats::textValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE allows doubles a small relative difference, but next to an expected 0 that
    // tolerance vanishes. The underflow rows therefore accept no tiny remainder, though -0.0 would
    // pass as equal to 0.0.
    QCOMPARE(text_value(text), value);
}

void tst_formats::formatPattern_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    // The blank in the pattern is copied to the output, and the zeros give the least number of
    // digits, not a fixed width.
    QTest::newRow("' 0'") << 3.0 << " 0"
                          << " 3";
    QTest::newRow("' 0' keeps longer numbers") << 73.0 << " 0"
                                               << " 73";
    QTest::newRow("' 00' pads") << 3.0 << " 00"
                                << " 03";
    QTest::newRow("' 00' zero") << 0.0 << " 00"
                                << " 00";
    QTest::newRow("' 00' longer") << 123.0 << " 00"
                                  << " 123";
    QTest::newRow("' 00 ' trailing blank") << 3.0 << " 00 "
                                           << " 03 ";
    QTest::newRow("' 00 ' two digits") << 12.0 << " 00 "
                                       << " 12 ";
    QTest::newRow("' 0 ' trailing blank") << 3.0 << " 0 "
                                          << " 3 ";
    QTest::newRow("' 0 ' slot twelve") << 12.0 << " 0 "
                                       << " 12 ";
    QTest::newRow("' 00000'") << 9750.0 << " 00000"
                              << " 09750";
    QTest::newRow("' 00000' longer") << 123456.0 << " 00000"
                                     << " 123456";
    QTest::newRow("'00000'") << 9750.0 << "00000"
                             << "09750";
    QTest::newRow("'00000' rounds") << 474.4 << "00000"
                                    << "00474";
    // 474.5 is exact in binary, so this is a true tie. Rounding to the even neighbour would give
    // 00474.
    QTest::newRow("'00000' rounds half up") << 474.5 << "00000"
                                            << "00475";
    QTest::newRow("' 0000.0'") << 1450.0 << " 0000.0"
                               << " 1450.0";
    QTest::newRow("' 0000.0' pads") << 950.0 << " 0000.0"
                                    << " 0950.0";
    // The double nearest 1.15 lies slightly below it, so rounding the binary value would give 1.1.
    // Expecting 1.2 means the decimal digits as written are what gets rounded.
    QTest::newRow("' 0000.0' rounds as written") << 1.15 << " 0000.0"
                                                 << " 0001.2";
    QTest::newRow("' 0000.0' carries") << 999.96 << " 0000.0"
                                       << " 1000.0";
    QTest::newRow("' 0000.0' longer") << 12345.67 << " 0000.0"
                                      << " 12345.7";
    QTest::newRow("'0000.0'") << 2150.0 << "0000.0"
                              << "2150.0";
    QTest::newRow("'000' carries into a new digit") << 999.5 << "000"
                                                    << "1000";
    // The minus sign does not use up a digit place: two zeros still give two digits after it.
    QTest::newRow("'00' negative") << -3.0 << "00"
                                   << "-03";
    QTest::newRow("'00' half away from zero") << -2.5 << "00"
                                              << "-03";
    // The sign is settled after rounding: -0.04 becomes 0.0 at one decimal and loses its minus.
    QTest::newRow("no negative zero") << -0.04 << "0.0"
                                      << "0.0";
    QTest::newRow("' 0' rounds") << 6.6 << " 0"
                                 << " 7";
}

void tst_formats::formatPattern()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(format_pattern(value, pattern), text);
}

void tst_formats::formatFrequency_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // From 900 to 2150, both edges included, four digits and one decimal are expected; outside
    // that, five whole digits.
    QTest::newRow("satellite frequency") << "11778"
                                         << "11778";
    QTest::newRow("below the band") << "474"
                                    << "00474";
    // The band is chosen from the value before rounding. 899.9 is still below 900, so it takes the
    // five-digit form even though it rounds to 900.
    QTest::newRow("just below the band rounds to 900") << "899.9"
                                                       << "00900";
    QTest::newRow("lower edge") << "900"
                                << "0900.0";
    QTest::newRow("inside") << "950"
                            << "0950.0";
    QTest::newRow("inside with decimals") << "1450.26"
                                          << "1450.3";
    QTest::newRow("upper edge") << "2150"
                                << "2150.0";
    // At one decimal this would round to 2150.0 and look like the upper edge, but the unrounded
    // value is above it, so the whole-number form applies.
    QTest::newRow("just above the band") << "2150.04"
                                         << "02150";
    QTest::newRow("empty") << ""
                           << "00000";
    QTest::newRow("not a number") << "abc"
                                  << "00000";
    QTest::newRow("leading blanks") << "  1450"
                                    << "1450.0";
    QTest::newRow("underflow is 0, below the band") << "1e-999"
                                                    << "00000";
}

void tst_formats::formatFrequency()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    // Only the returned text is checked here. The call may change its argument, which is harmless
    // because QFETCH made a local copy of the row's text.
    QCOMPARE(format_frequency(typed), written);
}

void tst_formats::formatFrequencyWritesBack()
{
    // A named variable is needed because the result is read from the argument itself; the return
    // value is ignored on purpose.
    QString box = QStringLiteral("950");
    format_frequency(box);
    QCOMPARE(box, QStringLiteral("0950.0"));
}

void tst_formats::commaLocaleKeepsThePoint()
{
    // A default-constructed QLocale takes the current default, so this must come before setDefault
    // or German would be saved.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(QLocale().decimalPoint() == QStringLiteral(","));
    // A null name only queries the locale. The answer is copied into a std::string because later
    // setlocale calls may overwrite the buffer it points to.
    const std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
    bool cLocaleSet = false;
    // Locale names differ between systems. setlocale returns null and changes nothing for a name
    // it does not know, so the loop stops at the first one accepted.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "it_IT.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            cLocaleSet = true;
            break;
        }
    }
    if (!cLocaleSet)
        qInfo("no comma-decimal C locale installed; only Qt's default locale is set to German");

    // All results are collected while the comma locales are active and compared only after both
    // are restored. A failing QCOMPARE returns from the function at once, which would otherwise
    // leave later tests running under the changed locales.
    QString frequency = QStringLiteral("1450");
    const QString written = format_frequency(frequency);
    const QString plain = plain_number(10670.45);
    const QString pattern = format_pattern(27.5, QStringLiteral(" 0000.0"));
    const double value = text_value(QStringLiteral("2.5E-03"));
    // A result of 2.5 would show that the locale had leaked into the reading; the comma must still
    // end the number at 2.
    const double commaText = text_value(QStringLiteral("2,5"));

    std::setlocale(LC_NUMERIC, savedC.c_str());
    QLocale::setDefault(saved);

    QCOMPARE(written, QStringLiteral("1450.0"));
    QCOMPARE(plain, QStringLiteral("10670.45"));
    QCOMPARE(pattern, QStringLiteral(" 0027.5"));
    QCOMPARE(value, 0.0025);
    QCOMPARE(commaText, 2.0);
}

void tst_formats::trimSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("both ends") << "  27500 "
                               << "27500";
    QTest::newRow("inner blanks stay") << " a b "
                                       << "a b";
    // Stricter than text_value, which also skips leading tabs and line feeds.
    QTest::newRow("only spaces, not tabs or CR") << "\t27500\r"
                                                 << "\t27500\r";
    QTest::newRow("all blanks") << "   "
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_formats::trimSpaces()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(trim_spaces(text), trimmed);
}

void tst_formats::plainNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("whole") << 20.0 << "20";
    QTest::newRow("negative") << -89.0 << "-89";
    // 10670.45 has no exact binary form, so this expects the short decimal and not the longer
    // digits of the stored double.
    QTest::newRow("two decimals kept") << 10670.45 << "10670.45";
    QTest::newRow("no exponent when small") << 0.00002 << "0.00002";
    QTest::newRow("no exponent when large") << 12750000.0 << "12750000";
    QTest::newRow("no negative zero") << -0.0 << "0";
    // A value beyond every bound is written as the largest double, never as "inf" or "nan".
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << kLargest;
    // The sign survives the limit, so minus infinity becomes the most negative finite double.
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << u'-' + kLargest;
    // NaN compares false with every bound, so limiting by comparison alone would not catch it; the
    // expected text is 0.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0";
}

void tst_formats::plainNumber()
{
    QFETCH(double, value);
    QFETCH(QString, written);
    QCOMPARE(plain_number(value), written);
}

// Generates a main without an application object. The moc output is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(tst_formats)
#include "tst_formats.moc"
