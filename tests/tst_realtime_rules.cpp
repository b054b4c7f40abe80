// The Real Time window's pure tuning rules: frequency band and clamp, oscillator, symbol rate,
// bandwidth and positioner boxes, the unit index, and the DiSEqC entry indexes.

#include "link/diseqc_commands.h"
#include "realtime/realtime_rules.h"

#include <QtTest>

using namespace zt7;

class tst_realtime_rules : public QObject
{
    Q_OBJECT
private slots:
    void band_data();
    void band();
    void frequency_data();
    void frequency();
    void oscillator_data();
    void oscillator();
    void entryClamps_data();
    void entryClamps();
    void unitIndex_data();
    void unitIndex();
    void diseqcIndexes();
};

void tst_realtime_rules::band_data()
{
    QTest::addColumn<bool>("firstIf");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::newRow("1IF ignores the LO") << true << 10600.0 << 920.0 << 2150.0;
    QTest::newRow("LO 10600") << false << 10600.0 << 11520.0 << 12750.0;
    QTest::newRow("LO 9750") << false << 9750.0 << 10670.0 << 11900.0;
    QTest::newRow("LO 7000 lies below the signal") << false << 7000.0 << 7920.0 << 9150.0;
    QTest::newRow("LO 6999 lies above the signal") << false << 6999.0 << 4849.0 << 6079.0;
    QTest::newRow("LO 5150") << false << 5150.0 << 3000.0 << 4230.0;
    QTest::newRow("LO 3070") << false << 3070.0 << 920.0 << 2150.0;
}

void tst_realtime_rules::band()
{
    QFETCH(bool, firstIf);
    QFETCH(double, lo);
    QFETCH(double, lower);
    QFETCH(double, upper);
    const rt::FrequencyBand b = rt::frequency_band(firstIf, lo);
    QCOMPARE(b.lower, lower);
    QCOMPARE(b.upper, upper);
}

void tst_realtime_rules::frequency_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("firstIf");
    QTest::addColumn<double>("lo");
    QTest::addColumn<QString>("shown");
    QTest::newRow("500 takes the lower bound") << "500" << true << 0.0 << "0920.0";
    QTest::newRow("abc reads 0, below the band") << "abc" << true << 0.0 << "0920.0";
    QTest::newRow("2150 is inside") << "2150" << true << 0.0 << "2150.0";
    QTest::newRow("above 1IF takes the upper bound") << "3000" << true << 0.0 << "2150.0";
    QTest::newRow("decimal rounded to one place") << "1450.06" << true << 0.0 << "1450.1";
    QTest::newRow("13000 with LO 10600") << "13000" << false << 10600.0 << "12750";
    QTest::newRow("11000 with LO 10600") << "11000" << false << 10600.0 << "11520";
    QTest::newRow("4000 with LO 5150") << "4000" << false << 5150.0 << "04000";
    QTest::newRow("1000 with LO 5150") << "1000" << false << 5150.0 << "03000";
    QTest::newRow("LO 3070 behaves as 1IF") << "500" << false << 3070.0 << "0920.0";
    QTest::newRow("11778 with LO 9750") << "11778" << false << 9750.0 << "11778";
    QTest::newRow("12000 with LO 9750") << "12000" << false << 9750.0 << "11900";
    // A band that reaches 0 (LO 2150: 0..1230): an entry that is still 0 takes the upper bound.
    QTest::newRow("0 in a band from 0") << "0" << false << 2150.0 << "1230.0";
    QTest::newRow("abc in a band from 0") << "abc" << false << 2150.0 << "1230.0";
    // The bound goes to the format with all its digits: 10670.45 rounds to 10670, where a bound
    // first cut to one decimal (10670.5) would round up to 10671.
    QTest::newRow("bound with two decimals") << "500" << false << 9750.45 << "10670";
}

void tst_realtime_rules::frequency()
{
    QFETCH(QString, typed);
    QFETCH(bool, firstIf);
    QFETCH(double, lo);
    QFETCH(QString, shown);
    QCOMPARE(rt::clamp_frequency(typed, rt::frequency_band(firstIf, lo)), shown);
}

void tst_realtime_rules::oscillator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::newRow("2000 below the smallest LO") << "2000"
                                                << "03070";
    QTest::newRow("3069") << "3069"
                          << "03070";
    QTest::newRow("abc") << "abc"
                         << "03070";
    QTest::newRow("3070 kept as typed") << "3070"
                                        << "3070";
    QTest::newRow("10600 kept") << "10600"
                                << "10600";
    QTest::newRow("12001") << "12001"
                           << "12000";
    QTest::newRow("99999") << "99999"
                           << "12000";
    QTest::newRow("cut to six characters") << "9750.55"
                                           << "9750.5";
}

void tst_realtime_rules::oscillator()
{
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QCOMPARE(rt::clamp_oscillator(typed), box);
}

void tst_realtime_rules::entryClamps_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::newRow("rate 1000") << "rate"
                               << "1000"
                               << "01500";
    QTest::newRow("rate 99999") << "rate"
                                << "99999"
                                << "45000";
    QTest::newRow("rate 27500") << "rate"
                                << "27500"
                                << "27500";
    QTest::newRow("rate 2000 five digits") << "rate"
                                           << "2000"
                                           << "02000";
    QTest::newRow("rate abc") << "rate"
                              << "abc"
                              << "01500";
    QTest::newRow("bandwidth 4") << "bandwidth"
                                 << "4"
                                 << "05";
    QTest::newRow("bandwidth 40") << "bandwidth"
                                  << "40"
                                  << "36";
    QTest::newRow("bandwidth 8") << "bandwidth"
                                 << "8"
                                 << "08";
    QTest::newRow("bandwidth 8.5 rounds up") << "bandwidth"
                                             << "8.5"
                                             << "09";
    QTest::newRow("bandwidth empty") << "bandwidth"
                                     << ""
                                     << "05";
    QTest::newRow("position 0") << "position"
                                << "0"
                                << "01";
    QTest::newRow("position 150") << "position"
                                  << "150"
                                  << "99";
    QTest::newRow("position 4.6") << "position"
                                  << "4.6"
                                  << "05";
    QTest::newRow("position abc") << "position"
                                  << "abc"
                                  << "01";
    QTest::newRow("position 12") << "position"
                                 << "12"
                                 << "12";
    QTest::newRow("position 99.4") << "position"
                                   << "99.4"
                                   << "99";
    QTest::newRow("position -5") << "position"
                                 << "-5"
                                 << "01";
}

void tst_realtime_rules::entryClamps()
{
    QFETCH(QString, rule);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QString got;
    if (rule == QLatin1String("rate"))
        got = rt::clamp_symbol_rate(typed);
    else if (rule == QLatin1String("bandwidth"))
        got = rt::clamp_bandwidth(typed);
    else
        got = rt::clamp_position(typed);
    QCOMPARE(got, box);
}

void tst_realtime_rules::unitIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("unit");
    QTest::newRow("dBuV") << 0 << 0;
    QTest::newRow("dBmV") << 1 << 1;
    QTest::newRow("dBm") << 2 << 2;
    QTest::newRow("3 is no unit") << 3 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void tst_realtime_rules::unitIndex()
{
    QFETCH(int, index);
    QFETCH(int, unit);
    QCOMPARE(rt::unit_index(index), unit);
}

void tst_realtime_rules::diseqcIndexes()
{
    const QStringList &texts = diseqc_command_texts();
    QCOMPARE(texts.size(), 74);
    QCOMPARE(diseqc_command(int(texts.indexOf(QStringLiteral("SW2 ON  V")))), QStringLiteral("DISEQC 08"));
    // The positioner block appears twice: two entries with the same text.
    QCOMPARE(diseqc_command(int(texts.indexOf(QStringLiteral("Po 1-V-l LO")))), QStringLiteral("DISEQC 37"));
    QCOMPARE(diseqc_command(int(texts.lastIndexOf(QStringLiteral("Po 1-V-l LO")))),
             QStringLiteral("DISEQC 53"));
    QCOMPARE(diseqc_command(int(texts.indexOf(QStringLiteral("NONE")))), QStringLiteral("DISEQC 73"));
    QCOMPARE(diseqc_command(0), QStringLiteral("DISEQC 00"));
}

QTEST_APPLESS_MAIN(tst_realtime_rules)
#include "tst_realtime_rules.moc"
