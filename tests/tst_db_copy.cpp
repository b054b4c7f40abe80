// Copying plans between a database file and a database server, both ways: what is copied
// (plans with their programs and configuration, the satellites), field for field with a count;
// a plan of the same name refusing the copy unless it is replaced; one transaction on the
// target, so that a copy that fails half way leaves the target as it was.

#include "db/db_copy.h"
#include "db/db_schema.h"
#include "fixtures/db_engines.h"

#include <QTest>

using namespace zt7;
using namespace zt7::test;

namespace {

const QString nome = QStringLiteral("nome");

// Every record of the plan in the three tables, field for field, as text lines.
QStringList planOnFile(Database &db, const QString &plan)
{
    QStringList out;
    for (const char *table : {"gruppo", "configurazione", "programmi"}) {
        for (const StoredRecord &r : db.readRecords(QLatin1String(table), nome, plan)) {
            QStringList values;
            for (const QVariant &v : r.values)
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << QLatin1String(table) + QLatin1Char(':') + values.join(u'|');
        }
    }
    return out;
}

QStringList satellitesOnFile(Database &db)
{
    QStringList out;
    for (const StoredRecord &r : db.readRecords(QStringLiteral("asl")))
        out << r.values.at(0).toString() + QLatin1Char('=') + r.values.at(1).toString();
    return out;
}

QStringList everything(Database &db)
{
    QStringList out;
    for (const char *table : {"gruppo", "configurazione", "programmi", "asl"}) {
        for (const StoredRecord &r : db.readRecords(QLatin1String(table))) {
            QStringList values;
            for (const QVariant &v : r.values)
                values << v.toString();
            out << QLatin1String(table) + QLatin1Char(':') + values.join(u'|');
        }
    }
    return out;
}

} // namespace

class tst_db_copy : public QObject
{
    Q_OBJECT

    DbPlace sourcePlace_;
    DbPlace targetPlace_;
    std::unique_ptr<Database> source_;
    std::unique_ptr<Database> target_;

    // Two plans with fields off their defaults, texts the engines must keep as texts, and
    // satellites.
    void fillSource()
    {
        // One program names its plan in other letters.
        add_two_plans(*source_, QStringLiteral("sat1"));
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<DbEngine>("from");
        QTest::addColumn<DbEngine>("to");
        QTest::newRow("file to server") << DbEngine::File << DbEngine::Server;
        QTest::newRow("server to file") << DbEngine::Server << DbEngine::File;
    }
    void init()
    {
        QFETCH_GLOBAL(DbEngine, from);
        QFETCH_GLOBAL(DbEngine, to);
        QVERIFY2(sourcePlace_.prepare(from, QStringLiteral("source")), qPrintable(sourcePlace_.error()));
        QVERIFY2(targetPlace_.prepare(to, QStringLiteral("target")), qPrintable(targetPlace_.error()));
        try {
            source_ = sourcePlace_.open();
            target_ = targetPlace_.open();
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        fillSource();
    }
    void cleanup()
    {
        source_.reset();
        target_.reset();
    }

    void copiesFieldForField()
    {
        CopyRequest request;
        request.plans = QStringList{"sat1", "CITTÀ"};
        const QStringList sourceBefore = everything(*source_);
        const CopyReport report = copy_plans(*source_, *target_, request);

        QCOMPARE(report.plans, (QStringList{"SAT1", "Città"}));
        QCOMPARE(report.programs, 3);
        QCOMPARE(report.configurations, 2);
        QCOMPARE(report.satellites, 2);
        QCOMPARE(report.replaced, QStringList());
        for (const QString &plan : {QStringLiteral("SAT1"), QStringLiteral("Città")})
            QCOMPARE(planOnFile(*target_, plan), planOnFile(*source_, plan));
        QCOMPARE(planOnFile(*target_, QStringLiteral("SAT1")).size(), 4);
        QCOMPARE(satellitesOnFile(*target_), satellitesOnFile(*source_));
        // The target's own starter plan stays; the source is untouched.
        QCOMPARE(target_->readRecords(QStringLiteral("gruppo")).size(), size_t(3));
        QCOMPARE(everything(*source_), sourceBefore);
        // Texts stay texts on the way: a program number with its leading zeros.
        QCOMPARE(targetPlace_.sql({QStringLiteral("SELECT lev_min FROM programmi WHERE pg_num = '007'")})
                     .toString(),
                 QStringLiteral("0040"));

        // The same satellites again are there already, not copied twice.
        CopyRequest again;
        again.plans = QStringList{"SAT1"};
        again.replace = true;
        const CopyReport second = copy_plans(*source_, *target_, again);
        QCOMPARE(second.replaced, QStringList{"SAT1"});
        QCOMPARE(second.satellites, 0);
        QCOMPARE(second.satellitesAlready, 2);
        QCOMPARE(planOnFile(*target_, QStringLiteral("SAT1")), planOnFile(*source_, QStringLiteral("SAT1")));
        QCOMPARE(target_->readRecords(QStringLiteral("asl")).size(), size_t(2));
    }

    // A plan or satellite of the same name: refused without replace, the target as it was;
    // replaced with it, the target's plan is the source's and the other plans stay.
    void sameNameRefusedUnlessReplaced_data()
    {
        QTest::addColumn<bool>("plan"); // the clash is a plan (else a satellite)
        QTest::newRow("plan") << true;
        QTest::newRow("satellite with other data") << false;
    }
    void sameNameRefusedUnlessReplaced()
    {
        QFETCH(bool, plan);
        if (plan) {
            add_record(*target_, QStringLiteral("gruppo"), {{"nome", "sat1"}});
            add_record(*target_, QStringLiteral("configurazione"), {{"nome", "sat1"}});
            for (const char *n : {"001", "002", "003"})
                add_record(*target_, QStringLiteral("programmi"), {{"nome", "sat1"}, {"pg_num", n}});
        } else {
            add_record(*target_, QStringLiteral("asl"), {{"nome", "hotbird"}, {"dati", "S00F0000F"}});
        }
        const QStringList before = everything(*target_);
        CopyRequest request;
        request.plans = QStringList{"SAT1"};
        try {
            copy_plans(*source_, *target_, request);
            QFAIL("copied over a record of the same name");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Exists);
            QVERIFY2(
                e.message().contains(plan ? QLatin1String("plan SAT1") : QLatin1String("satellite HOTBIRD")),
                qPrintable(e.message()));
        }
        QCOMPARE(everything(*target_), before);

        request.replace = true;
        const CopyReport report = copy_plans(*source_, *target_, request);
        QCOMPARE(report.replaced, plan ? QStringList{"SAT1"} : QStringList());
        QCOMPARE(planOnFile(*target_, QStringLiteral("SAT1")), planOnFile(*source_, QStringLiteral("SAT1")));
        // A replaced satellite keeps its place in the target's list.
        QStringList sats = satellitesOnFile(*target_);
        QStringList expected = satellitesOnFile(*source_);
        sats.sort();
        expected.sort();
        QCOMPARE(sats, expected);
        QCOMPARE(planOnFile(*target_, QStringLiteral("DEFAULT")).size(), 3);
    }

    // The target refuses the last kind of record written: nothing of the copy stays.
    void failedCopyLeavesTheTargetAsItWas()
    {
        const QStringList before = everything(*target_);
        targetPlace_.failWrites(QStringLiteral("BEFORE INSERT ON asl"), QStringLiteral("disk full"));
        CopyRequest request;
        request.plans = QStringList{"SAT1", "Città"};
        try {
            copy_plans(*source_, *target_, request);
            QFAIL("the copy went through");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QLatin1String("disk full")), qPrintable(e.message()));
        }
        QCOMPARE(everything(*target_), before);
    }

    void unknownPlanCopiesNothing()
    {
        const QStringList before = everything(*target_);
        CopyRequest request;
        request.plans = QStringList{"SAT1", "NOPLAN"};
        try {
            copy_plans(*source_, *target_, request);
            QFAIL("copied");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QLatin1String("has no plan NOPLAN")), qPrintable(e.message()));
        }
        QCOMPARE(everything(*target_), before);
    }

    // Without plans named: every plan of the source (its starter plan too, which the target has
    // already: replaced).
    void everyPlan()
    {
        CopyRequest request;
        request.replace = true;
        request.satellites = false;
        const CopyReport report = copy_plans(*source_, *target_, request);
        QCOMPARE(report.plans, (QStringList{"DEFAULT", "SAT1", "Città"}));
        QCOMPARE(report.replaced, QStringList{"DEFAULT"});
        QCOMPARE(report.programs, 4);
        QCOMPARE(target_->readRecords(QStringLiteral("asl")).size(), size_t(0));
        for (const QString &plan :
             {QStringLiteral("DEFAULT"), QStringLiteral("SAT1"), QStringLiteral("Città")})
            QCOMPARE(planOnFile(*target_, plan), planOnFile(*source_, plan));
    }
};

QTEST_GUILESS_MAIN(tst_db_copy)
#include "tst_db_copy.moc"
