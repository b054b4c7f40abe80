// Naming the database: the server addresses libpq's URI form allows and those the program
// refuses (a password above all, which would end up in the kept settings and on the status
// strip), the address as the status strip shows it, and --database on the command line.

#include "db/db_target.h"
#include "frame/work_folder.h"
#include "jobs/kept_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zt7;

class tst_db_target : public QObject
{
    Q_OBJECT

private slots:
    void serverAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("socket");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("shown");
        QTest::newRow("host and database") << "postgresql://office/zt7plans"
                                           << ""
                                           << "office"
                                           << "" << 0 << "zt7plans"
                                           << "postgresql://office/zt7plans";
        QTest::newRow("user, port") << "postgresql://tech@10.0.0.5:5433/plans"
                                    << "tech"
                                    << "10.0.0.5"
                                    << "" << 5433 << "plans"
                                    << "postgresql://tech@10.0.0.5:5433/plans";
        QTest::newRow("short scheme") << "postgres://office/plans"
                                      << ""
                                      << "office"
                                      << "" << 0 << "plans"
                                      << "postgresql://office/plans";
        QTest::newRow("Unix socket folder") << "postgresql://zt7@/plans?host=/var/run/postgresql"
                                            << "zt7"
                                            << ""
                                            << "/var/run/postgresql" << 0 << "plans"
                                            << "postgresql://zt7@/plans?host=/var/run/postgresql";
        QTest::newRow("the machine's own socket") << "postgresql:///plans"
                                                  << ""
                                                  << ""
                                                  << "" << 0 << "plans"
                                                  << "postgresql:///plans";
        QTest::newRow("IPv6 address") << "postgresql://[::1]:5432/plans"
                                      << ""
                                      << "::1"
                                      << "" << 5432 << "plans"
                                      << "postgresql://[::1]:5432/plans";
        QTest::newRow("percent-encoded")
            << "postgresql://ufficio%20tecnico@office/piani%C3%A0"
            << "ufficio tecnico"
            << "office"
            << "" << 0 << QString::fromUtf8("pianià") << "postgresql://ufficio%20tecnico@office/piani%C3%A0";
        QTest::newRow("port as a parameter") << "postgresql://office/plans?port=6432"
                                             << ""
                                             << "office"
                                             << "" << 6432 << "plans"
                                             << "postgresql://office:6432/plans";
    }
    void serverAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(QString, socket);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, shown);
        QVERIFY(is_server_address(text));
        const TargetParse parsed = parse_server_address(text);
        QVERIFY2(parsed.target, qPrintable(parsed.error));
        const DatabaseTarget &t = *parsed.target;
        QCOMPARE(t.engine, DbEngine::Server);
        QCOMPARE(t.user, user);
        QCOMPARE(t.host, host);
        QCOMPARE(t.socketFolder, socket);
        QCOMPARE(t.port, port);
        QCOMPARE(t.database, database);
        QCOMPARE(t.shown(), shown);
        // What the status strip shows reads back as the same server.
        const TargetParse again = parse_server_address(t.shown());
        QVERIFY(again.target);
        QCOMPARE(again.target->shown(), shown);
    }

    void refusedAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");
        QTest::newRow("a password") << "postgresql://tech:secret@office/plans"
                                    << "password";
        QTest::newRow("a password parameter") << "postgresql://office/plans?password=secret"
                                              << "password";
        QTest::newRow("no database") << "postgresql://office"
                                     << "names no database";
        QTest::newRow("no database after the slash") << "postgresql://office/"
                                                     << "names no database";
        QTest::newRow("port not a number") << "postgresql://office:fivefour/plans"
                                           << "port";
        QTest::newRow("port out of range") << "postgresql://office:70000/plans"
                                           << "port";
        QTest::newRow("two servers") << "postgresql://a,b/plans"
                                     << "more than one server";
        QTest::newRow("unknown parameter") << "postgresql://office/plans?sslmode=disable"
                                           << "sslmode";
        QTest::newRow("broken escape") << "postgresql://office/plans%zz"
                                       << "%-sequence";
        QTest::newRow("another scheme") << "mysql://office/plans"
                                        << "postgresql://";
    }
    void refusedAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, why);
        const TargetParse parsed = parse_server_address(text);
        QVERIFY(!parsed.target);
        QVERIFY2(parsed.error.contains(why), qPrintable(parsed.error));
        // The refusal quotes the address, never its password.
        QVERIFY2(!parsed.error.contains(QLatin1String("secret")), qPrintable(parsed.error));
    }

    // A location for the copy: an address, or else a file.
    void location()
    {
        const TargetParse file = parse_database_location(QStringLiteral("old/QEVZT7_03.db"));
        QVERIFY(file.target);
        QCOMPARE(file.target->engine, DbEngine::File);
        QCOMPARE(file.target->filePath, QStringLiteral("old/QEVZT7_03.db"));
        QCOMPARE(file.target->shown(), QDir::toNativeSeparators(QStringLiteral("old/QEVZT7_03.db")));
        QVERIFY(parse_database_location(QStringLiteral("postgresql://office/plans")).target);
        QVERIFY(!parse_database_location(QStringLiteral("postgresql://office")).target);
        QVERIFY(!parse_database_location(QString()).target);
    }

    void databaseOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << QStringList{} << true << ""
                              << "";
        QTest::newRow("separate") << QStringList{"--database", "postgresql://office/plans"} << true
                                  << "postgresql://office/plans"
                                  << "";
        QTest::newRow("joined") << QStringList{"--database=postgresql://office/plans"} << true
                                << "postgresql://office/plans"
                                << "";
        QTest::newRow("with the data folder")
            << QStringList{"--database", "postgresql:///plans", "--app-data-folder"} << true
            << "postgresql:///plans"
            << "";
        QTest::newRow("no address") << QStringList{"--database"} << false << ""
                                    << "--database needs a server address";
        QTest::newRow("a password")
            << QStringList{"--database", "postgresql://a:b@office/plans"} << false << ""
            << "postgresql://a:***@office/plans is not a database server address: it holds "
               "a password";
        QTest::newRow("a file") << QStringList{"--database", "QEVZT7_03.db"} << false << ""
                                << "QEVZT7_03.db is not a database server address";
    }
    void databaseOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ok);
        QFETCH(QString, database);
        QFETCH(QString, error);
        const QString before = QDir::currentPath();
        qputenv("XDG_DATA_HOME", QDir::tempPath().toLocal8Bit() + "/zt7-db-target-test");
        const WorkFolderChoice choice = enter_work_folder(arguments);
        QDir::setCurrent(before);
        QDir(QDir::tempPath() + QStringLiteral("/zt7-db-target-test")).removeRecursively();
        QCOMPARE(choice.ok, ok);
        QCOMPARE(choice.database, database);
        if (error.isEmpty())
            QVERIFY2(choice.error.isEmpty(), qPrintable(choice.error));
        else
            QVERIFY2(choice.error.startsWith(error), qPrintable(choice.error));
    }

    // The kept settings may name the server; the port assignments beside it are no concern here.
    void keptAddress_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("address");
        QTest::newRow("named") << QByteArray("[General]\ndatabase=postgresql://office/plans\n")
                               << "postgresql://office/plans";
        QTest::newRow("blanks around it")
            << QByteArray("[General]\ndatabase=\"  postgresql:///plans  \"\n") << "postgresql:///plans";
        QTest::newRow("not named") << QByteArray("[ports]\n1=usb-FTDI_FT232R-if00-port0\n") << "";
    }
    void keptAddress()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, address);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zt7remote.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        QCOMPARE(kept_database_address(open_kept_settings(path)), address);
        QCOMPARE(kept_database_address(KeptSettings{}), QString());
    }
};

QTEST_GUILESS_MAIN(tst_db_target)
#include "tst_db_target.moc"
