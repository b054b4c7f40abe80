// The database engine on a real SQLite file in a temporary folder: record-set moves and flags,
// finds, filtered sets, bookmarks, add/edit/delete, field types and defaults, creating a new
// database and refusing files that are not one, recovering what a killed writer left, telling a
// file held by another program from a damaged one, and transaction scopes.
//
// Run with "--child-die-in-transaction FILE" or "--child-hold-lock FILE" the program is the
// other process some cases need: SQLite's locks are per process, so only another process can
// hold the file, and only a killed one leaves a hot journal.

#include "shell/db_schema.h"
#include "shell/dbengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>

using namespace zt7;

namespace {

// Where the set stands: "BOF", "EOF" or the current record's nome.
QString at(const RecordSet &set)
{
    if (set.bof())
        return QStringLiteral("BOF");
    if (set.eof())
        return QStringLiteral("EOF");
    return set.field(QStringLiteral("nome")).toString();
}

QStringList names(Database &db, const QString &table)
{
    RecordSet set = db.openTable(table);
    QStringList out;
    for (; !set.eof(); set.moveNext())
        out << set.field(QStringLiteral("nome")).toString();
    return out;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Runs statements on the file through a connection of the test's own, outside the engine.
QVariant rawSql(const QString &path, const QStringList &statements)
{
    QVariant last;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        c.setDatabaseName(path);
        if (c.open()) {
            QSqlQuery q(c);
            for (const QString &sql : statements) {
                if (!q.exec(sql))
                    qWarning("raw SQL failed: %s", qPrintable(sql));
                last = q.next() ? q.value(0) : QVariant();
            }
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return last;
}

// The child that dies in the middle of a transaction: it adds satellites with a tiny page cache,
// so that SQLite has to write changed pages into the file before the commit, says "ready" and
// waits to be killed.
int childDieInTransaction(const QString &path)
{
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("child"));
    c.setDatabaseName(path);
    if (!c.open())
        return 2;
    QSqlQuery q(c);
    if (!q.exec(QStringLiteral("PRAGMA cache_size = 2")) || !q.exec(QStringLiteral("BEGIN")))
        return 3;
    const QString data(2000, QLatin1Char('S'));
    for (int i = 0; i < 200; ++i) {
        q.prepare(QStringLiteral("INSERT INTO asl (nome, dati) VALUES (?, ?)"));
        q.addBindValue(QStringLiteral("HALF%1").arg(i));
        q.addBindValue(data);
        if (!q.exec())
            return 4;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        std::getchar(); // killed here
}

// The child that holds the file as another program would while it writes: an exclusive lock,
// until its standard input closes.
int childHoldLock(const QString &path)
{
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("child"));
    c.setDatabaseName(path);
    if (!c.open())
        return 2;
    QSqlQuery q(c);
    if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE")) ||
        !q.exec(QStringLiteral("INSERT INTO asl (nome) VALUES ('HOLDER')")))
        return 3;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    q.exec(QStringLiteral("ROLLBACK"));
    return 0;
}

// Starts this test program as one of the children above and waits for its "ready".
struct Child
{
    QProcess process;

    bool start(const char *mode, const QString &path)
    {
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QLatin1String(mode), path});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted())
            return false;
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(30000))
                return false;
        }
        return process.readLine() == "ready\n";
    }
    void kill()
    {
        process.kill(); // SIGKILL: no chance to roll back or unlock
        process.waitForFinished();
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            if (!process.waitForFinished(30000))
                kill();
        }
    }
};

} // namespace

class tst_dbengine : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;

    QString dbPath() const { return dir_->filePath(QString::fromLatin1(databaseFileName)); }

    void addRecord(const QString &table, const QVariantMap &fields)
    {
        RecordSet set = db_->openTable(table);
        set.addNew();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            set.setField(it.key(), it.value());
        set.update();
    }

    void addSatellites(const QStringList &list)
    {
        for (const QString &n : list)
            addRecord(QStringLiteral("asl"), {{QStringLiteral("nome"), n}});
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        db_ = Database::open(dbPath());
    }
    void cleanup()
    {
        db_.reset();
        dir_.reset();
    }

    void createsMissingFileWithStarterPlan()
    {
        QVERIFY(QFile::exists(dbPath()));
        for (const char *table : {"gruppo", "configurazione", "programmi"})
            QCOMPARE(names(*db_, QLatin1String(table)), QStringList{QStringLiteral("DEFAULT")});
        QCOMPARE(db_->openTable(QStringLiteral("asl")).recordCount(), 0);

        // Opening it again finds the same database rather than making another starter plan.
        db_.reset();
        db_ = Database::open(dbPath());
        QCOMPARE(names(*db_, QStringLiteral("programmi")), QStringList{QStringLiteral("DEFAULT")});

        // Booleans are stored as the integer 1, numbers as REAL, texts as TEXT.
        QCOMPARE(rawSql(dbPath(), {QStringLiteral("SELECT typeof(loc_osc) || ':' || loc_osc || ' '"
                                                  " || typeof(satchbw) || ' ' || typeof(pg_num) || ' '"
                                                  " || typeof(diseqc_cmd) FROM programmi")})
                     .toString(),
                 QStringLiteral("integer:1 real text integer"));
    }

    void defaultsOfRecordAddedWithOnlyNome_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        const QString p = QStringLiteral("programmi");
        const auto row = [](const QString &table, const char *field, const QVariant &v) {
            QTest::addRow("%s.%s", qPrintable(table), field) << table << QString::fromLatin1(field) << v;
        };
        row(p, "pg_num", QStringLiteral("000"));
        row(p, "frequenza", QStringLiteral("1000"));
        row(p, "loc_osc", true);
        row(p, "loc_osc0", 0);
        row(p, "sat_ad", 0);
        row(p, "qpsk_symbolrate", QStringLiteral("27500"));
        row(p, "satchbw", 36.0);
        row(p, "lnb_volt", 0);
        row(p, "K22", 0);
        row(p, "diseqc_cmd", 73);
        row(p, "diseqc_cmd2", 73);
        row(p, "logger_pos", QString(""));
        row(p, "logger_state", 0);
        row(p, "monitor_state", 1.0);
        row(p, "lev_min", QStringLiteral("20"));
        row(p, "lev_max", QStringLiteral("130"));
        row(p, "noise_min", QStringLiteral("0"));
        row(p, "noise_max", QStringLiteral("99"));
        row(p, "chber_min", QStringLiteral("1E-8"));
        row(p, "chber_max", QStringLiteral("3E-2"));
        row(p, "mer_min", QStringLiteral("0"));
        row(p, "mer_max", QStringLiteral("30"));
        for (const char *osc : {"loc_osc1", "loc_osc2", "loc_osc3", "loc_osc4"})
            row(QStringLiteral("configurazione"), osc, 10000.0);
    }
    void defaultsOfRecordAddedWithOnlyNome()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        addRecord(table, {{QStringLiteral("nome"), QStringLiteral("NEW")}});

        // Both a record added now and the starter plan's record, read back from the file.
        for (const QString &plan : {QStringLiteral("NEW"), QStringLiteral("DEFAULT")}) {
            RecordSet set = db_->openFiltered(table, QStringLiteral("nome"), plan);
            QCOMPARE(set.recordCount(), 1);
            const QVariant got = set.field(field);
            QCOMPARE(got.typeId(), expected.typeId());
            QCOMPARE(got, expected);
        }
    }

    void fieldTypesRoundTrip_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("stored"); // SQLite's type and value in the file
        const QString sqlText = QStringLiteral("O'Brien\"; DROP TABLE programmi; --");
        QTest::newRow("text with quotes and SQL")
            << "nome" << QVariant(sqlText) << QVariant(sqlText) << QStringLiteral("text:") + sqlText;
        QTest::newRow("empty text stays text")
            << "logger_pos" << QVariant(QString("")) << QVariant(QString("")) << "text:";
        QTest::newRow("number into text field")
            << "frequenza" << QVariant(1234) << QVariant(QStringLiteral("1234")) << "text:1234";
        QTest::newRow("whole number") << "diseqc_cmd" << QVariant(12) << QVariant(12) << "integer:12";
        QTest::newRow("text into whole number")
            << "diseqc_cmd" << QVariant(QStringLiteral(" 7 ")) << QVariant(7) << "integer:7";
        QTest::newRow("double") << "satchbw" << QVariant(27.5) << QVariant(27.5) << "real:27.5";
        QTest::newRow("text into double")
            << "satchbw" << QVariant(QStringLiteral("9750.25")) << QVariant(9750.25) << "real:9750.25";
        QTest::newRow("bool true") << "loc_osc" << QVariant(true) << QVariant(true) << "integer:1";
        QTest::newRow("bool false") << "loc_osc" << QVariant(false) << QVariant(false) << "integer:0";
        QTest::newRow("-1 is true") << "loc_osc" << QVariant(-1) << QVariant(true) << "integer:1";
        QTest::newRow("field name in other case") << "k22" << QVariant(1) << QVariant(1) << "integer:1";
    }
    void fieldTypesRoundTrip()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, written);
        QFETCH(QVariant, expected);
        QFETCH(QString, stored);
        RecordSet set = db_->openTable(QStringLiteral("programmi"));
        set.edit();
        set.setField(field, written);
        set.update();

        const QVariant got = db_->openTable(QStringLiteral("programmi")).field(field);
        QCOMPARE(got.typeId(), expected.typeId());
        QCOMPARE(got, expected);
        const QString sql = QStringLiteral("SELECT typeof(%1) || ':' || %1 FROM programmi").arg(field);
        QCOMPARE(rawSql(dbPath(), {sql}).toString(), stored);
    }

    void movesFollowInsertionOrder()
    {
        addSatellites({"HOTBIRD", "ASTRA", "EUTELSAT"});
        RecordSet set = db_->openTable(QStringLiteral("asl"));
        QCOMPARE(set.recordCount(), 3);
        QCOMPARE(at(set), QStringLiteral("HOTBIRD"));
        set.moveNext();
        QCOMPARE(at(set), QStringLiteral("ASTRA"));
        set.moveNext();
        set.moveNext();
        QVERIFY(set.eof());
        QVERIFY(!set.bof());
        set.moveNext(); // stays after the last
        QVERIFY(set.eof());
        set.movePrevious();
        QCOMPARE(at(set), QStringLiteral("EUTELSAT"));
        set.moveFirst();
        set.movePrevious();
        QVERIFY(set.bof());
        QVERIFY(!set.eof());
        set.moveLast();
        QCOMPARE(at(set), QStringLiteral("EUTELSAT"));
        set.moveFirst();
        QCOMPARE(at(set), QStringLiteral("HOTBIRD"));

        RecordSet empty =
            db_->openFiltered(QStringLiteral("asl"), QStringLiteral("nome"), QStringLiteral("NONE"));
        QCOMPARE(empty.recordCount(), 0);
        QVERIFY(empty.bof() && empty.eof());
        empty.moveFirst();
        empty.moveLast();
        QVERIFY(empty.bof() && empty.eof());
    }

    void moveByN_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("forward") << 0 << 2 << "C";
        QTest::newRow("back") << 4 << -3 << "B";
        QTest::newRow("zero") << 2 << 0 << "C";
        QTest::newRow("onto the last") << 1 << 3 << "E";
        QTest::newRow("past the last") << 1 << 10 << "EOF";
        QTest::newRow("past the first") << 3 << -4 << "BOF";
    }
    void moveByN()
    {
        QFETCH(int, from);
        QFETCH(int, n);
        QFETCH(QString, expected);
        addSatellites({"A", "B", "C", "D", "E"});
        RecordSet set = db_->openTable(QStringLiteral("asl"));
        for (int i = 0; i < from; ++i)
            set.moveNext();
        set.move(n);
        QCOMPARE(at(set), expected);
    }

    void findFirst_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected"); // logger_pos of the record found, or "none"
        QTest::addColumn<int>("start");        // records moved on from the first before the find
        QTest::newRow("three-digit number") << "pg_num" << QVariant("005") << "p005" << 5;
        QTest::newRow("5 is not 005") << "pg_num" << QVariant("5") << "p5" << 5;
        QTest::newRow("a number against text is text") << "pg_num" << QVariant(5) << "p5" << 5;
        QTest::newRow("first of two in set order") << "nome" << QVariant("sat b") << "p005" << 5;
        QTest::newRow("upper case finds mixed") << "nome" << QVariant("SAT B") << "p005" << 5;
        QTest::newRow("accented letters in any case") << "nome" << QVariant("città") << "pcity" << 5;
        QTest::newRow("numbers compare numerically") << "satchbw" << QVariant(24) << "p5" << 5;
        QTest::newRow("text number against whole number") << "diseqc_cmd" << QVariant("12") << "p010" << 5;
        QTest::newRow("quote and SQL taken literally") << "nome" << QVariant("x' OR '1'='1") << "pquote" << 5;
        QTest::newRow("no match") << "pg_num" << QVariant("099") << "none" << 5;
        QTest::newRow("no LIKE wildcards") << "nome" << QVariant("%") << "none" << 5;
        // A find that fails leaves the set where it stood, so the caller can carry on from there.
        QTest::newRow("no match keeps the first") << "pg_num" << QVariant("099") << "none" << 0;
        QTest::newRow("no match keeps a middle one") << "pg_num" << QVariant("099") << "none" << 3;
        QTest::newRow("no match keeps after the last") << "pg_num" << QVariant("099") << "none" << 6;
    }
    void findFirst()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QFETCH(int, start);
        const QString p = QStringLiteral("programmi");
        addRecord(p, {{"nome", "Sat B"}, {"pg_num", "005"}, {"logger_pos", "p005"}});
        addRecord(p, {{"nome", "SAT B"}, {"pg_num", "5"}, {"logger_pos", "p5"}, {"satchbw", 24.0}});
        addRecord(p, {{"nome", "other"}, {"pg_num", "010"}, {"logger_pos", "p010"}, {"diseqc_cmd", 12}});
        addRecord(p, {{"nome", "x' OR '1'='1"}, {"pg_num", "020"}, {"logger_pos", "pquote"}});
        addRecord(p, {{"nome", "CITTÀ"}, {"pg_num", "030"}, {"logger_pos", "pcity"}});

        // The starter program, then the five above.
        const QStringList positions{"", "p005", "p5", "p010", "pquote", "pcity"};

        RecordSet set = db_->openTable(p);
        set.move(start);
        const bool found = set.findFirst(field, value);
        QCOMPARE(found, expected != QLatin1String("none"));
        QCOMPARE(set.noMatch(), !found);
        if (found) {
            QCOMPARE(set.field(QStringLiteral("logger_pos")).toString(), expected);
        } else if (start < positions.size()) {
            QCOMPARE(set.field(QStringLiteral("logger_pos")).toString(), positions[start]);
        } else {
            QVERIFY(set.eof());
            set.movePrevious();
            QCOMPARE(set.field(QStringLiteral("logger_pos")).toString(), QStringLiteral("pcity"));
        }
    }

    void filteredSetIgnoresCaseAndTakesValuesLiterally_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("any case") << "sat" << QStringList{"Sat", "SAT"};
        QTest::newRow("accented letters in any case") << "èdizione" << QStringList{"Èdizione", "ÈDIZIONE"};
        QTest::newRow("an accent is not its letter") << "edizione" << QStringList{};
        QTest::newRow("quote") << "o'hara" << QStringList{"O'Hara"};
        QTest::newRow("SQL text") << "x' OR '1'='1" << QStringList{"x' OR '1'='1"};
        QTest::newRow("SQL text matching nothing") << "' OR 1=1 --" << QStringList{};
        QTest::newRow("wildcard") << "SAT%" << QStringList{};
    }
    void filteredSetIgnoresCaseAndTakesValuesLiterally()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        addSatellites({"Sat", "SAT2", "O'Hara", "Èdizione", "SAT", "x' OR '1'='1", "ÈDIZIONE"});
        RecordSet set = db_->openFiltered(QStringLiteral("asl"), QStringLiteral("nome"), value);
        QCOMPARE(set.recordCount(), expected.size());
        QStringList got;
        for (; !set.eof(); set.moveNext())
            got << at(set);
        QCOMPARE(got, expected);
        QCOMPARE(names(*db_, QStringLiteral("asl")).size(), 7);
    }

    void bookmarks()
    {
        addSatellites({"A", "B", "C", "D"});
        RecordSet set = db_->openTable(QStringLiteral("asl"));
        set.move(2);
        const Bookmark c = set.bookmark();
        set.moveFirst();
        QVERIFY(set.findFirst(QStringLiteral("nome"), QStringLiteral("D")));
        QVERIFY(set.bookmark() != c);
        set.setBookmark(c);
        QCOMPARE(at(set), QStringLiteral("C"));

        set.deleteCurrent();
        QVERIFY_THROWS_EXCEPTION(DbError, set.setBookmark(c));
        QVERIFY_THROWS_EXCEPTION(DbError, set.setBookmark(Bookmark{}));
        set.moveLast();
        set.moveNext();
        QVERIFY_THROWS_EXCEPTION(DbError, set.bookmark());
    }

    void addNewAppendsAndKeepsPosition()
    {
        addSatellites({"A", "B", "C"});
        RecordSet set = db_->openTable(QStringLiteral("asl"));
        RecordSet openedBefore = db_->openTable(QStringLiteral("asl"));
        set.moveNext();
        set.addNew();
        set.setField(QStringLiteral("nome"), QStringLiteral("D"));
        QCOMPARE(set.field(QStringLiteral("nome")).toString(), QStringLiteral("D")); // pending value
        set.update();

        QCOMPARE(at(set), QStringLiteral("B"));
        QCOMPARE(set.recordCount(), 4);
        set.moveLast();
        QCOMPARE(at(set), QStringLiteral("D"));
        QCOMPARE(openedBefore.recordCount(), 3);
        QCOMPARE(names(*db_, QStringLiteral("asl")), (QStringList{"A", "B", "C", "D"}));
    }

    void editWritesOnUpdateOnly()
    {
        addSatellites({"A", "B", "C"});
        RecordSet writer = db_->openTable(QStringLiteral("asl"));
        RecordSet reader = db_->openTable(QStringLiteral("asl"));
        writer.moveNext();
        reader.moveNext();

        writer.edit();
        writer.setField(QStringLiteral("dati"), QStringLiteral("S9030000FC"));
        QCOMPARE(reader.field(QStringLiteral("dati")).toString(), QString(""));
        writer.update();
        QCOMPARE(reader.field(QStringLiteral("dati")).toString(), QStringLiteral("S9030000FC"));
        QCOMPARE(at(writer), QStringLiteral("B"));

        // A move drops a change that was never saved.
        writer.edit();
        writer.setField(QStringLiteral("nome"), QStringLiteral("LOST"));
        writer.moveNext();
        QVERIFY_THROWS_EXCEPTION(DbError, writer.update());
        QCOMPARE(names(*db_, QStringLiteral("asl")), (QStringList{"A", "B", "C"}));
    }

    void deleteLeavesGap_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("expected");
        QTest::newRow("middle, next") << 2 << true << "D";
        QTest::newRow("middle, previous") << 2 << false << "B";
        QTest::newRow("first, next") << 0 << true << "B";
        QTest::newRow("first, previous") << 0 << false << "BOF";
        QTest::newRow("last, next") << 4 << true << "EOF";
        QTest::newRow("last, previous") << 4 << false << "D";
    }
    void deleteLeavesGap()
    {
        QFETCH(int, index);
        QFETCH(bool, forward);
        QFETCH(QString, expected);
        addSatellites({"A", "B", "C", "D", "E"});
        RecordSet set = db_->openTable(QStringLiteral("asl"));
        set.move(index);
        const QString victim = at(set);
        set.deleteCurrent();
        QVERIFY_THROWS_EXCEPTION(DbError, set.field(QStringLiteral("nome")));
        QCOMPARE(set.recordCount(), 4);
        forward ? set.moveNext() : set.movePrevious();
        QCOMPARE(at(set), expected);
        QVERIFY(!names(*db_, QStringLiteral("asl")).contains(victim));
    }

    void deletingEveryRecordEmptiesTheSet()
    {
        addSatellites({"A", "B", "C"});
        RecordSet set = db_->openTable(QStringLiteral("asl"));
        int deleted = 0;
        for (; !set.eof() && deleted < 10; set.moveNext(), ++deleted)
            set.deleteCurrent();
        QCOMPARE(deleted, 3);
        QVERIFY(set.bof() && set.eof());
        QCOMPARE(db_->openTable(QStringLiteral("asl")).recordCount(), 0);
    }

    void refusesUnusableFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << "text"
                                   << "not an SQLite database";
        QTest::newRow("damaged") << "damaged"
                                 << "damaged";
        QTest::newRow("missing table") << "noTable"
                                       << "no table 'asl'";
        QTest::newRow("missing field") << "noField"
                                       << "no field 'dati'";
    }
    void refusesUnusableFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = dir_->filePath(QStringLiteral("plans.db"));
        if (kind == QLatin1String("text")) {
            writeFile(path, "QEV plan list\r\nDEFAULT\r\n");
        } else if (kind == QLatin1String("damaged")) {
            // A good database of this program with everything after its first page scrambled.
            Database::open(path).reset();
            QByteArray bytes = contents(path);
            QVERIFY(bytes.size() > 8192);
            for (qsizetype i = 4096; i < bytes.size(); ++i)
                bytes[i] = char(0xA5 ^ (i & 0x3F));
            writeFile(path, bytes);
        } else {
            QStringList sql;
            for (const TableSchema &t : schemaTables()) {
                if (QLatin1String(t.name) != QLatin1String("asl"))
                    sql << createTableSql(t);
            }
            if (kind == QLatin1String("noField"))
                sql << QStringLiteral("CREATE TABLE asl (nome TEXT)");
            rawSql(path, sql);
        }
        const QByteArray before = contents(path);
        const QStringList entriesBefore = QDir(dir_->path()).entryList(QDir::Files);

        QString message;
        try {
            Database::open(path);
            QFAIL("an unusable file was opened");
        } catch (const DbError &e) {
            message = e.message();
        }
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(contents(path), before);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), entriesBefore);
    }

    // A writer killed in the middle of a transaction leaves a hot journal beside the file; the
    // next open rolls it back and finds the database as it was before that transaction.
    void recoversHotJournalOfKilledWriter()
    {
        addSatellites({"ASTRA"});
        db_.reset();
        const QByteArray before = contents(dbPath());
        {
            Child writer;
            QVERIFY(writer.start("--child-die-in-transaction", dbPath()));
            writer.kill();
        }
        const QString journal = dbPath() + QStringLiteral("-journal");
        QVERIFY(QFileInfo(journal).size() > 0);
        QVERIFY(contents(dbPath()) != before); // pages of the unfinished transaction reached the file

        try {
            db_ = Database::open(dbPath());
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(names(*db_, QStringLiteral("asl")), QStringList{"ASTRA"});
        QVERIFY(!QFileInfo::exists(journal));
        db_.reset();
        QCOMPARE(rawSql(dbPath(), {QStringLiteral("PRAGMA integrity_check")}).toString(),
                 QStringLiteral("ok"));
    }

    // A start that died while it created the database leaves an empty file, with or without a
    // journal: that is a creation to do again, never a damaged file.
    void recreatesUnfinishedCreation_data()
    {
        QTest::addColumn<bool>("withJournal");
        QTest::newRow("empty file") << false;
        QTest::newRow("empty file and journal") << true;
    }
    void recreatesUnfinishedCreation()
    {
        QFETCH(bool, withJournal);
        const QString path = dir_->filePath(QStringLiteral("new.db"));
        writeFile(path, QByteArray());
        if (withJournal) {
            // What the creating transaction had journalled: a header and no original pages.
            QByteArray header("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
            header.append(QByteArray(512 - 8, '\0'));
            writeFile(path + QStringLiteral("-journal"), header);
        }
        std::unique_ptr<Database> db;
        try {
            db = Database::open(path);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        for (const char *table : {"gruppo", "configurazione", "programmi"})
            QCOMPARE(names(*db, QLatin1String(table)), QStringList{QStringLiteral("DEFAULT")});
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    }

    // Another program in the middle of a write holds the file: after the busy time-out the open
    // says so, with that program's process id, and leaves the file as it was.
    void fileHeldByAnotherProgramIsInUseNotDamaged()
    {
        db_.reset();
        const QByteArray before = contents(dbPath());
        const QStringList entriesBefore = QDir(dir_->path()).entryList(QDir::Files);
        Child holder;
        QVERIFY(holder.start("--child-hold-lock", dbPath()));
        const QByteArray held = contents(dbPath());
        const QStringList entriesHeld = QDir(dir_->path()).entryList(QDir::Files);

        QString message;
        try {
            Database::open(dbPath(), 50);
            QFAIL("a file held by another program was opened");
        } catch (const DbError &e) {
            message = e.message();
            QCOMPARE(e.kind(), DbError::Kind::InUse);
            QCOMPARE(e.holderPid(), holder.process.processId());
        }
        QVERIFY2(message.contains(QStringLiteral("in use by another program")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("damaged")), qPrintable(message));
        QVERIFY2(message.contains(QString::number(holder.process.processId())), qPrintable(message));
        QCOMPARE(contents(dbPath()), held);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), entriesHeld);

        holder.process.closeWriteChannel();
        QVERIFY(holder.process.waitForFinished(30000));
        QCOMPARE(holder.process.exitCode(), 0);
        QCOMPARE(contents(dbPath()), before);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), entriesBefore);
        db_ = Database::open(dbPath(), 50);
        QCOMPARE(db_->openTable(QStringLiteral("asl")).recordCount(), 0);
    }

    // The open waits this long for another program before it gives up.
    void busyTimeoutOfTheConnection_data()
    {
        QTest::addColumn<int>("asked"); // 0: the default
        QTest::addColumn<int>("expected");
        QTest::newRow("default") << 0 << 5000;
        QTest::newRow("shortened") << 120 << 120;
    }
    void busyTimeoutOfTheConnection()
    {
        QFETCH(int, asked);
        QFETCH(int, expected);
        db_.reset();
        db_ = asked ? Database::open(dbPath(), asked) : Database::open(dbPath());
        QCOMPARE(db_->busyTimeoutMs(), expected);
    }

    // A transaction scope: all of its saves or none, and the record sets afterwards agree with
    // the file. action 0 commits; 1 throws out of the scope; 2 throws out of an inner scope that
    // the outer one catches and then commits.
    void transactionScope_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("current"); // where the set opened before the scope stands
        QTest::newRow("commit") << 0 << QStringList{"A", "C", "D"} << "C";
        QTest::newRow("exception rolls back") << 1 << QStringList{"A", "B", "C"} << "B";
        QTest::newRow("inner rolled back, outer kept") << 2 << QStringList{"A", "C", "D"} << "C";
    }
    void transactionScope()
    {
        QFETCH(int, action);
        QFETCH(QStringList, expected);
        QFETCH(QString, current);
        addSatellites({"A", "B", "C"});
        RecordSet set = db_->openTable(QStringLiteral("asl"));
        set.moveNext(); // on B
        RecordSet openedInside;

        const auto work = [&] {
            set.deleteCurrent();
            set.moveNext(); // on C
            set.addNew();
            set.setField(QStringLiteral("nome"), QStringLiteral("D"));
            set.update();
            openedInside = db_->openTable(QStringLiteral("asl"));
        };
        try {
            Transaction outer(*db_);
            if (action == 2) {
                try {
                    Transaction inner(*db_);
                    set.moveFirst();
                    set.edit();
                    set.setField(QStringLiteral("nome"), QStringLiteral("LOST"));
                    set.update();
                    addRecord(QStringLiteral("asl"), {{QStringLiteral("nome"), QStringLiteral("LOST2")}});
                    throw DbError(QStringLiteral("inner"));
                } catch (const DbError &) {
                }
                QCOMPARE(at(set), QStringLiteral("B")); // where it stood when the inner scope began
            }
            work();
            if (action == 1)
                throw DbError(QStringLiteral("disk full"));
            outer.commit();
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("disk full"));
        }

        QCOMPARE(names(*db_, QStringLiteral("asl")), expected);
        QCOMPARE(set.recordCount(), expected.size());
        QCOMPARE(at(set), current);
        QStringList seen;
        for (set.moveFirst(); !set.eof(); set.moveNext())
            seen << at(set);
        QCOMPARE(seen, expected);
        QStringList seenInside;
        for (openedInside.moveFirst(); !openedInside.eof(); openedInside.moveNext())
            seenInside << at(openedInside);
        QCOMPARE(seenInside, expected);

        // A record added after a rollback may take the number of a rolled-back one: no set may
        // still count that number among its members.
        addRecord(QStringLiteral("asl"), {{QStringLiteral("nome"), QStringLiteral("E")}});
        for (RecordSet *s : {&set, &openedInside}) {
            QCOMPARE(s->recordCount(), expected.size());
            s->moveLast();
            QCOMPARE(at(*s), expected.last());
        }
    }

    void commitTwiceFails()
    {
        Transaction t(*db_);
        t.commit();
        QVERIFY_THROWS_EXCEPTION(DbError, t.commit());
    }

    void failuresThrowDbError_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("unknown field read") << 0 << "no field 'frequency'";
        QTest::newRow("unknown field written") << 1 << "no field 'frequency'";
        QTest::newRow("unknown table") << 2 << "no table 'programs'";
        QTest::newRow("SQL as field name") << 3 << "no field";
        QTest::newRow("closed set") << 4 << "not open";
        QTest::newRow("set without edit") << 5 << "without adding or editing";
        QTest::newRow("update without edit") << 6 << "no record was added or edited";
        QTest::newRow("text into number field") << 7 << "'abc' does not fit the field 'diseqc_cmd'";
        QTest::newRow("read after the last") << 8 << "no current record";
        QTest::newRow("record deleted elsewhere") << 9 << "deleted";
        QTest::newRow("database closed") << 10 << "database is closed";
    }
    void failuresThrowDbError()
    {
        QFETCH(int, action);
        QFETCH(QString, fragment);
        RecordSet programs = db_->openTable(QStringLiteral("programmi"));
        const std::function<void()> actions[] = {
            [&] { programs.field(QStringLiteral("frequency")); },
            [&] {
                programs.edit();
                programs.setField(QStringLiteral("frequency"), 1000);
            },
            [&] { db_->openTable(QStringLiteral("programs")); },
            [&] { db_->openFiltered(QStringLiteral("gruppo"), QStringLiteral("nome = nome --"), QString()); },
            [&] { RecordSet().moveNext(); },
            [&] { programs.setField(QStringLiteral("nome"), QStringLiteral("X")); },
            [&] { programs.update(); },
            [&] {
                programs.edit();
                programs.setField(QStringLiteral("diseqc_cmd"), QStringLiteral("abc"));
            },
            [&] {
                programs.moveNext();
                programs.field(QStringLiteral("nome"));
            },
            [&] {
                db_->openTable(QStringLiteral("programmi")).deleteCurrent();
                programs.field(QStringLiteral("nome"));
            },
            [&] {
                db_.reset();
                programs.field(QStringLiteral("nome"));
            },
        };
        QVERIFY(action < int(std::size(actions)));

        QString message;
        try {
            actions[action]();
            QFAIL("no DbError");
        } catch (const DbError &e) {
            message = e.message();
        }
        QVERIFY2(message.contains(fragment), qPrintable(message));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--child-die-in-transaction") == 0)
        return childDieInTransaction(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--child-hold-lock") == 0)
        return childHoldLock(QString::fromLocal8Bit(argv[2]));
    tst_dbengine test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dbengine.moc"
