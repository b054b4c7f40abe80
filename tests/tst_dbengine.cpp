// The database engine on a real SQLite file in a temporary folder: record-set moves and flags,
// finds, filtered sets, bookmarks, add/edit/delete, field types and defaults, creating a new
// database and refusing files that are not one.

#include "shell/db_schema.h"
#include "shell/dbengine.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <iterator>
#include <memory>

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
        QTest::newRow("three-digit number") << "pg_num" << QVariant("005") << "p005";
        QTest::newRow("5 is not 005") << "pg_num" << QVariant("5") << "p5";
        QTest::newRow("a number against text is text") << "pg_num" << QVariant(5) << "p5";
        QTest::newRow("first of two in set order") << "nome" << QVariant("sat b") << "p005";
        QTest::newRow("upper case finds mixed") << "nome" << QVariant("SAT B") << "p005";
        QTest::newRow("accented letters in any case") << "nome" << QVariant("città") << "pcity";
        QTest::newRow("numbers compare numerically") << "satchbw" << QVariant(24) << "p5";
        QTest::newRow("text number against whole number") << "diseqc_cmd" << QVariant("12") << "p010";
        QTest::newRow("quote and SQL taken literally") << "nome" << QVariant("x' OR '1'='1") << "pquote";
        QTest::newRow("no match") << "pg_num" << QVariant("099") << "none";
        QTest::newRow("no LIKE wildcards") << "nome" << QVariant("%") << "none";
    }
    void findFirst()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const QString p = QStringLiteral("programmi");
        addRecord(p, {{"nome", "Sat B"}, {"pg_num", "005"}, {"logger_pos", "p005"}});
        addRecord(p, {{"nome", "SAT B"}, {"pg_num", "5"}, {"logger_pos", "p5"}, {"satchbw", 24.0}});
        addRecord(p, {{"nome", "other"}, {"pg_num", "010"}, {"logger_pos", "p010"}, {"diseqc_cmd", 12}});
        addRecord(p, {{"nome", "x' OR '1'='1"}, {"pg_num", "020"}, {"logger_pos", "pquote"}});
        addRecord(p, {{"nome", "CITTÀ"}, {"pg_num", "030"}, {"logger_pos", "pcity"}});

        RecordSet set = db_->openTable(p);
        set.moveLast();
        const bool found = set.findFirst(field, value);
        QCOMPARE(found, expected != QLatin1String("none"));
        QCOMPARE(set.noMatch(), !found);
        if (found)
            QCOMPARE(set.field(QStringLiteral("logger_pos")).toString(), expected);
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
        QTest::newRow("zero length") << "empty"
                                     << "empty";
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
        } else if (kind == QLatin1String("empty")) {
            writeFile(path, QByteArray());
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

QTEST_GUILESS_MAIN(tst_dbengine)
#include "tst_dbengine.moc"
