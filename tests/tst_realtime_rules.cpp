// The Real Time window's positioner rule: the position and drive-amount boxes. The tuning
// ranges and the DiSEqC list it shares with the plan's programs are tested in tst_instrument.

#include "realtime/realtime_rules.h"

#include <QtTest>

using namespace zt7;

class tst_realtime_rules : public QObject
{
    Q_OBJECT
private slots:
    void positionBox_data();
    void positionBox();
};

void tst_realtime_rules::positionBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::newRow("position 0") << "0"
                                << "01";
    QTest::newRow("position 150") << "150"
                                  << "99";
    QTest::newRow("position 4.6") << "4.6"
                                  << "05";
    QTest::newRow("position abc") << "abc"
                                  << "01";
    QTest::newRow("position 12") << "12"
                                 << "12";
    QTest::newRow("position 99.4") << "99.4"
                                   << "99";
    QTest::newRow("position -5") << "-5"
                                 << "01";
}

void tst_realtime_rules::positionBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QCOMPARE(rt::clamp_position(typed), box);
}

QTEST_APPLESS_MAIN(tst_realtime_rules)
#include "tst_realtime_rules.moc"
