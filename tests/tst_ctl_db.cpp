// zt7ctl and the team's database: the plan commands on a PostgreSQL server named by
// --database postgresql://..., "db copy" from a file to a server and back with a count and a
// field-for-field comparison, the refusals that leave the target as it was (a plan of the same
// name without --replace, a plan the source does not have), addresses refused before anything
// connects, and a server that cannot be reached.

#include "db/dbengine.h"
#include "fixtures/ctl_run.h"
#include "fixtures/db_engines.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace zt7;
using namespace zt7::test;

namespace {

const QString nome = QStringLiteral("nome");

QString line(const QString &table, const StoredRecord &r)
{
    QStringList values;
    for (const QVariant &v : r.values)
        values << (v.isNull() ? QStringLiteral("<null>")
                              : QString::fromLatin1(v.typeName()) + u':' + v.toString());
    return table + u':' + values.join(u'|');
}

// The records of a plan in its three tables, field for field with each value's type.
QStringList planRecords(Database &db, const QString &plan)
{
    QStringList out;
    for (const char *table : {"gruppo", "configurazione", "programmi"})
        for (const StoredRecord &r : db.readRecords(QLatin1String(table), nome, plan))
            out << line(QLatin1String(table), r);
    return out;
}

// Every record of the four tables, in table order.
QStringList everything(Database &db)
{
    QStringList out;
    for (const char *table : {"gruppo", "configurazione", "programmi", "asl"})
        for (const StoredRecord &r : db.readRecords(QLatin1String(table)))
            out << line(QLatin1String(table), r);
    return out;
}

// What the database holds, read through a connection opened and closed for it, so that no
// connection of the test is open while zt7ctl works.
QStringList everythingIn(const DbPlace &place)
{
    return everything(*place.open());
}

// How an address or a file is given on the command line.
QString given(const DbPlace &place)
{
    return place.engine() == DbEngine::Server ? place.target().shown() : place.target().filePath;
}

QString explain(const CtlRun &r)
{
    return QStringLiteral("exit %1\nout: %2\nerr: %3")
        .arg(r.exitCode)
        .arg(QString::fromUtf8(r.out), QString::fromLocal8Bit(r.err));
}

const char *kPlanFile = R"({
  "format": "zt7remote-plan",
  "version": 1,
  "name": "SAT",
  "oscillators": [9750, 10600.5, 10000, 10000],
  "programs": [
    {
      "number": "001", "frequency": "11778", "first_if": false, "oscillator": 1, "digital": 1,
      "symbol_rate": "27500", "channel_bandwidth": 24.5, "lnb_supply": 2, "tone_22khz": 1,
      "diseqc": 73, "diseqc_2": 73, "logger_position": "01", "logger_active": 1, "monitor": 1,
      "level_min": "0040", "level_max": "120", "cn_min": "1", "cn_max": "99",
      "chber_min": "1E-8", "chber_max": "3E-2", "mer_min": "1", "mer_max": "30"
    }
  ]
}
)";

} // namespace

class tst_ctl_db : public QObject
{
    Q_OBJECT

    DbPlace source_;
    DbPlace target_;

    // Two plans with fields off their defaults, texts the engines must keep as texts (leading
    // zeros, a quote, a letter beyond ASCII), and satellites.
    void fillSource()
    {
        auto db = source_.open();
        add_two_plans(*db);
    }

    // The source filled, the target empty (a file not there yet, a server's database without
    // tables), for the direction of the row.
    bool prepareBoth()
    {
        QFETCH(DbEngine, from);
        QFETCH(DbEngine, to);
        if (!source_.prepare(from, QStringLiteral("source"))) {
            QTest::qFail(qPrintable(source_.error()), __FILE__, __LINE__);
            return false;
        }
        if (!target_.prepare(to, QStringLiteral("target"))) {
            QTest::qFail(qPrintable(target_.error()), __FILE__, __LINE__);
            return false;
        }
        fillSource();
        return true;
    }

    static void addDirections()
    {
        QTest::addColumn<DbEngine>("from");
        QTest::addColumn<DbEngine>("to");
        QTest::newRow("file to server") << DbEngine::File << DbEngine::Server;
        QTest::newRow("server to file") << DbEngine::Server << DbEngine::File;
    }

    CtlRun copy(const QStringList &more)
    {
        return runCtl(QStringList{"db", "copy", "--from", given(source_), "--to", given(target_)} + more);
    }

    // True when the target is as empty as prepare() left it: no file, or no table.
    bool targetUntouched() const
    {
        if (target_.engine() == DbEngine::File)
            return !QFile::exists(target_.target().filePath);
        return target_
                   .sql({QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                        "'public'")})
                   .toInt() == 0;
    }

private slots:
    void copiesBothWays_data() { addDirections(); }
    void copiesBothWays()
    {
        QVERIFY(prepareBoth());
        const QStringList sourceBefore = everythingIn(source_);

        const CtlRun r = copy({"--plan", "sat1", "--plan", "CITTÀ", "--json"});
        QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
        const QJsonObject report = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(report.value("from").toString(), source_.target().shown());
        QCOMPARE(report.value("to").toString(), target_.target().shown());
        QCOMPARE(report.value("plans").toArray(),
                 (QJsonArray{QJsonObject{{"name", "SAT1"}, {"replaced", false}},
                             QJsonObject{{"name", "Città"}, {"replaced", false}}}));
        QCOMPARE(report.value("programs").toInt(), 3);
        QCOMPARE(report.value("configurations").toInt(), 2);
        QCOMPARE(report.value("satellites").toInt(), 2);
        QCOMPARE(report.value("satellites_already").toInt(), 0);

        {
            auto from = source_.open();
            auto to = target_.open();
            // Field for field, each value of the type it had.
            for (const QString &plan : {QStringLiteral("SAT1"), QStringLiteral("Città")})
                QCOMPARE(planRecords(*to, plan), planRecords(*from, plan));
            QCOMPARE(planRecords(*to, QStringLiteral("SAT1")).size(), 4);
            QCOMPARE(to->readRecords(QStringLiteral("asl")).size(), size_t(2));
            for (const StoredRecord &r : from->readRecords(QStringLiteral("asl"))) {
                const std::vector<StoredRecord> there =
                    to->readRecords(QStringLiteral("asl"), nome, r.values.value(0));
                QCOMPARE(there.size(), size_t(1));
                QCOMPARE(there.front().values, r.values);
            }
            // The target's own starter plan beside them; the source as it was.
            QCOMPARE(to->readRecords(QStringLiteral("gruppo")).size(), size_t(3));
            QCOMPARE(to->readRecords(QStringLiteral("programmi")).size(), size_t(4));
            QCOMPARE(everything(*from), sourceBefore);
        }
        QCOMPARE(
            target_.sql({QStringLiteral("SELECT lev_min FROM programmi WHERE pg_num = '007'")}).toString(),
            QStringLiteral("0040"));

        // Again, replacing: the words of the report, and nothing twice.
        const QStringList targetBefore = everythingIn(target_);
        const CtlRun again = copy({"--plan", "SAT1", "--replace"});
        QVERIFY2(again.exitCode == 0, qPrintable(explain(again)));
        const QString text = QString::fromUtf8(again.out);
        QVERIFY2(
            text.startsWith(
                QStringLiteral("Copied from %1 to %2: 1 plans, 2 programs, 1 configurations, 0 satellites; 2 "
                               "satellites were there already with the same data.\n")
                    .arg(source_.target().shown(), target_.target().shown())),
            qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\nSAT1 (replaced)\n")), qPrintable(text));
        auto to = target_.open();
        QCOMPARE(to->readRecords(QStringLiteral("programmi")).size(), size_t(4));
        QCOMPARE(to->readRecords(QStringLiteral("asl")).size(), size_t(2));
        // The replaced plan's records are new ones, with the same fields.
        QStringList after = everything(*to);
        QStringList before = targetBefore;
        after.sort();
        before.sort();
        QCOMPARE(after, before);
    }

    // A plan of the same name in the target: refused whole without --replace, the target as it
    // was; with it, the target's plan is the source's and its other plans stay.
    void sameNameRefusedUnlessReplaced_data() { addDirections(); }
    void sameNameRefusedUnlessReplaced()
    {
        QVERIFY(prepareBoth());
        {
            auto to = target_.open();
            add_record(*to, QStringLiteral("gruppo"), {{"nome", "sat1"}});
            add_record(*to, QStringLiteral("configurazione"), {{"nome", "sat1"}});
            for (const char *n : {"001", "002", "003"})
                add_record(*to, QStringLiteral("programmi"), {{"nome", "sat1"}, {"pg_num", n}});
        }
        const QStringList before = everythingIn(target_);

        // Every plan: SAT1 clashes (and so does the starter plan both have).
        const CtlRun refused = copy({});
        QVERIFY2(refused.exitCode == 6, qPrintable(explain(refused)));
        QVERIFY(refused.out.isEmpty());
        const QString said = QString::fromLocal8Bit(refused.err);
        QVERIFY2(said.contains(QLatin1String("--replace")) && said.contains(target_.target().shown()),
                 qPrintable(said));
        QCOMPARE(everythingIn(target_), before);

        const CtlRun replaced = copy({"--plan", "SAT1", "--replace"});
        QVERIFY2(replaced.exitCode == 0, qPrintable(explain(replaced)));
        auto from = source_.open();
        auto to = target_.open();
        QCOMPARE(planRecords(*to, QStringLiteral("SAT1")), planRecords(*from, QStringLiteral("SAT1")));
        QCOMPARE(to->readRecords(QStringLiteral("programmi"), nome, QStringLiteral("SAT1")).size(),
                 size_t(2));
        QCOMPARE(planRecords(*to, QStringLiteral("DEFAULT")).size(), 3);
        QVERIFY(to->readRecords(QStringLiteral("gruppo"), nome, QStringLiteral("Città")).empty());
    }

    // The target refuses the last records of the copy (the satellites): the database exit
    // status, the target's words, and nothing of the plans written before them stays.
    void failedCopyLeavesTheTargetAsItWas_data() { addDirections(); }
    void failedCopyLeavesTheTargetAsItWas()
    {
        QVERIFY(prepareBoth());
        const QStringList before = everythingIn(target_);
        target_.failWrites(QStringLiteral("BEFORE INSERT ON asl"), QStringLiteral("disk full"));
        const CtlRun r = copy({"--plan", "SAT1", "--plan", "Città"});
        QVERIFY2(r.exitCode == 5, qPrintable(explain(r)));
        const QString said = QString::fromLocal8Bit(r.err);
        QVERIFY2(said.contains(QLatin1String("The copy failed, and the target is as it was")) &&
                     said.contains(QLatin1String("disk full")),
                 qPrintable(said));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(everythingIn(target_), before);
    }

    // A --plan the source does not have: told before the target is opened, so not even a target
    // file or the server's tables are made.
    void unknownPlanTouchesNothing_data() { addDirections(); }
    void unknownPlanTouchesNothing()
    {
        QVERIFY(prepareBoth());
        const CtlRun r = copy({"--plan", "SAT1", "--plan", "NOPLAN"});
        QVERIFY2(r.exitCode == 8, qPrintable(explain(r)));
        QVERIFY2(QString::fromLocal8Bit(r.err).contains(QLatin1String("has no plan NOPLAN")),
                 qPrintable(explain(r)));
        QVERIFY(r.out.isEmpty());
        QVERIFY(targetUntouched());
    }

    // A server's database without tables is made only by a command that writes into it: the
    // plan list and the source of a copy refuse it and leave it without tables (and make no
    // target file).
    void emptyServerMadeOnlyByAWrite()
    {
        QVERIFY2(target_.prepare(DbEngine::Server, QStringLiteral("empty")), qPrintable(target_.error()));
        QVERIFY2(source_.prepare(DbEngine::File, QStringLiteral("local")), qPrintable(source_.error()));
        const QString server = given(target_);
        const QString file = source_.target().filePath;
        const CtlRun list = runCtl({"plan", "list", "--database", server});
        QVERIFY2(list.exitCode == 5, qPrintable(explain(list)));
        QVERIFY2(QString::fromLocal8Bit(list.err).contains(
                     QStringLiteral("The database %1 holds no tables of this program yet").arg(server)),
                 qPrintable(explain(list)));
        const CtlRun copyFrom = runCtl({"db", "copy", "--from", server, "--to", file});
        QVERIFY2(copyFrom.exitCode == 5, qPrintable(explain(copyFrom)));
        QVERIFY(!QFile::exists(file));
        QVERIFY(targetUntouched());

        source_.open();
        const CtlRun copyTo = runCtl({"db", "copy", "--from", file, "--to", server, "--replace"});
        QVERIFY2(copyTo.exitCode == 0, qPrintable(explain(copyTo)));
        const CtlRun after = runCtl({"plan", "list", "--database", server});
        QCOMPARE(after.out, QByteArray("DEFAULT\n"));
    }

    // Without --database, the server zt7remote is kept on is the database, as zt7remote
    // started in the same folder would use; --database still wins, and a kept address that
    // names no server is refused without repeating its password.
    void keptServerIsTheDefault()
    {
        QVERIFY2(target_.prepare(DbEngine::Server, QStringLiteral("kept")), qPrintable(target_.error()));
        QTemporaryDir config, folder;
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("zt7remote"))));
        const auto keep = [&](const QString &address) {
            QFile ini(config.filePath(QStringLiteral("zt7remote/zt7remote.ini")));
            return ini.open(QIODevice::WriteOnly) && ini.write("database=" + address.toUtf8() + '\n') > 0;
        };
        QVERIFY(keep(given(target_)));
        {
            QFile f(folder.filePath(QStringLiteral("sat.json")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kPlanFile);
        }
        CtlOptions options;
        options.folder = folder.path();
        options.env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        const CtlRun import = runCtl({"plan", "import", "sat.json"}, options);
        QVERIFY2(import.exitCode == 0, qPrintable(explain(import)));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("QEVZT7_03.db"))));
        QCOMPARE(runCtl({"plan", "list"}, options).out, QByteArray("DEFAULT\nSAT\n"));
        const CtlRun file = runCtl({"plan", "list", "--database", "local.db"}, options);
        QVERIFY2(file.exitCode == 5 && file.err.contains("There is no database local.db"),
                 qPrintable(explain(file)));

        QVERIFY(keep(QStringLiteral("postgresql://tech1:hunter2@office.example/zt7plans")));
        const CtlRun refused = runCtl({"plan", "list"}, options);
        QVERIFY2(refused.exitCode == 5, qPrintable(explain(refused)));
        QVERIFY2(refused.err.contains("zt7remote.ini cannot be used") && !refused.err.contains("hunter2"),
                 qPrintable(explain(refused)));
    }

    // A server that is not there (a socket folder with no server in it, a port nobody listens
    // on): its own message naming the address, the database exit status, the other database
    // left alone, and the password of the environment nowhere in what the program says.
    void unreachableServer_data()
    {
        QTest::addColumn<QString>("command"); // "list", "from", "to"
        QTest::addColumn<bool>("tcp");
        QTest::newRow("plan list, socket") << "list" << false;
        QTest::newRow("plan list, tcp") << "list" << true;
        QTest::newRow("copy from it") << "from" << false;
        QTest::newRow("copy to it") << "to" << false;
        QTest::newRow("copy to it, tcp") << "to" << true;
    }
    void unreachableServer()
    {
        QFETCH(QString, command);
        QFETCH(bool, tcp);
        QTemporaryDir nothing;
        const QString address =
            tcp ? QStringLiteral("postgresql://postgres@127.0.0.1:1/zt7plans")
                : QStringLiteral("postgresql://postgres@/zt7plans?host=") + nothing.path();
        QVERIFY(source_.prepare(DbEngine::File, QStringLiteral("local")));
        const QString file = source_.target().filePath;
        QStringList arguments{"--trace"};
        if (command == QLatin1String("list")) {
            arguments << "plan"
                      << "list"
                      << "--database" << address;
        } else if (command == QLatin1String("from")) {
            arguments << "db"
                      << "copy"
                      << "--from" << address << "--to" << file;
        } else {
            source_.open();
            arguments << "db"
                      << "copy"
                      << "--from" << file << "--to" << address;
        }
        const QStringList fileBefore = QFile::exists(file) ? everythingIn(source_) : QStringList();
        CtlOptions options;
        options.env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("sekrit-pw-42"));
        options.timeoutMs = 30000;
        const CtlRun r = runCtl(arguments, options);
        QVERIFY2(r.exitCode == 5, qPrintable(explain(r)));
        const QString said = QString::fromLocal8Bit(r.err);
        QVERIFY2(said.contains(QStringLiteral("The database server %1 cannot be reached: ").arg(address)),
                 qPrintable(said));
        QVERIFY2(said.contains(QLatin1String("nothing on the server was changed")), qPrintable(said));
        QVERIFY(!r.out.contains("sekrit") && !r.err.contains("sekrit"));
        if (command == QLatin1String("from"))
            QVERIFY(!QFile::exists(file));
        if (command == QLatin1String("to"))
            QCOMPARE(everythingIn(source_), fileBefore);
    }

    // Refused before anything connects or is made: addresses that hold a password (which is
    // then not repeated), a parameter of libpq's this program does not take, options missing
    // or out of place, a copy onto itself.
    void refusedCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        const QString socket = QStringLiteral("?host=/nowhere");
        QTest::newRow("a password in the address")
            << QStringList{"plan", "list", "--database", "postgresql://tech1:hunter2@office.example/zt7plans"}
            << "it holds a password; give the password in ~/.pgpass or in PGPASSWORD instead";
        QTest::newRow("a password as a parameter")
            << QStringList{"db",       "copy", "--from",
                           "local.db", "--to", "postgresql://tech1@office.example/zt7plans?password=hunter2"}
            << "The database address given in --to cannot be used";
        QTest::newRow("another parameter")
            << QStringList{"plan", "list", "--database",
                           "postgresql://office.example/zt7plans?sslmode=disable"}
            << "the parameter \"sslmode\" is not one this program takes";
        QTest::newRow("no database name")
            << QStringList{"db", "copy", "--from", "postgresql://office.example/", "--to", "local.db"}
            << "The database address given in --from cannot be used";
        QTest::newRow("no target") << QStringList{"db", "copy", "--from", "local.db"}
                                   << "needs --from FILE_OR_URL and --to FILE_OR_URL";
        QTest::newRow("--database beside them")
            << QStringList{"db", "copy", "--from", "a.db", "--to", "b.db", "--database", "c.db"}
            << "takes its databases from --from and --to";
        QTest::newRow("an empty plan name")
            << QStringList{"db", "copy", "--from", "a.db", "--to", "b.db", "--plan", "SAT", "--plan", ""}
            << "The option --plan takes a plan's name, not \"\".";
        QTest::newRow("onto itself") << QStringList{"db", "copy", "--from", "a.db", "--to", "./a.db"}
                                     << "The source and the target are the same database";
        QTest::newRow("onto the same server") << QStringList{"db",     "copy",
                                                             "--from", "postgresql://postgres@/zt7" + socket,
                                                             "--to",   "postgresql://postgres@/zt7" + socket}
                                              << "the same database";
    }
    void refusedCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        QTemporaryDir folder;
        CtlOptions options;
        options.folder = folder.path();
        const CtlRun r = runCtl(arguments, options);
        QVERIFY2(r.exitCode == 2, qPrintable(explain(r)));
        QVERIFY2(QString::fromLocal8Bit(r.err).contains(said), qPrintable(explain(r)));
        QVERIFY(!r.err.contains("hunter2"));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // The plan commands on the server as on the file: an import there, the list, and the
    // export the same bytes as from a file that got the same import.
    void planCommandsOnTheServer()
    {
        QVERIFY2(target_.prepare(DbEngine::Server, QStringLiteral("plans")), qPrintable(target_.error()));
        QVERIFY2(source_.prepare(DbEngine::File, QStringLiteral("plans")), qPrintable(source_.error()));
        const QString planFile = source_.folder() + QStringLiteral("/sat.json");
        {
            QFile f(planFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kPlanFile);
        }
        const QString server = given(target_);
        QByteArray exported;
        for (const QString &database : {server, given(source_)}) {
            const CtlRun import = runCtl({"plan", "import", planFile, "--database", database});
            QVERIFY2(import.exitCode == 0, qPrintable(explain(import)));
            const CtlRun list = runCtl({"plan", "list", "--database", database});
            QVERIFY2(list.exitCode == 0, qPrintable(explain(list)));
            QCOMPARE(list.out, QByteArray("DEFAULT\nSAT\n"));
            const CtlRun json = runCtl({"plan", "list", "--json", "--database", database});
            QCOMPARE(QJsonDocument::fromJson(json.out).array(),
                     (QJsonArray{QJsonObject{{"name", "DEFAULT"}, {"programs", 1}},
                                 QJsonObject{{"name", "SAT"}, {"programs", 1}}}));
            const CtlRun exportRun = runCtl({"plan", "export", "SAT", "-", "--database", database});
            QVERIFY2(exportRun.exitCode == 0, qPrintable(explain(exportRun)));
            if (exported.isEmpty())
                exported = exportRun.out;
            else
                QCOMPARE(exportRun.out, exported);
        }
        QVERIFY(exported.contains("\"level_min\": \"0040\""));
        // A plan the server does not have, and a second import without --replace.
        const CtlRun missing = runCtl({"plan", "show", "NOPLAN", "--database", server});
        QVERIFY2(missing.exitCode == 8, qPrintable(explain(missing)));
        const CtlRun twice = runCtl({"plan", "import", planFile, "--database", server});
        QVERIFY2(twice.exitCode == 6, qPrintable(explain(twice)));
    }
};

QTEST_GUILESS_MAIN(tst_ctl_db)
#include "tst_ctl_db.moc"
