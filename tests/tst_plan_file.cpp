// Plan files: a plan written and read back is the same plan, field for field, through the file
// and through the database; a bad file is refused whole, at its first problem, named by line and
// field; the published schema and the reader agree on what a file may hold.

#include "db/db_schema.h"
#include "db/dbengine.h"
#include "plans/plan_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zt7;

namespace {

// nome is not set here; awkwardPlan() gives it to each of its two programs. Several rows of
// badFile_data(), and problemInItalian(), search the written file for values set here, such as
// 27500, 36 or 12, so a value changed here has to be changed there too.
ProgramRecord program(const QString &number)
{
    ProgramRecord p;
    p.pg_num = number;
    p.frequenza = QStringLiteral("11778");
    p.loc_osc = false;
    p.loc_osc0 = 1;
    p.sat_ad = 1;
    p.qpsk_symbolrate = QStringLiteral("27500");
    p.satchbw = 36;
    p.lnb_volt = 2;
    p.K22 = 1;
    p.diseqc_cmd = 12;
    p.diseqc_cmd2 = 73;
    p.logger_pos = QStringLiteral("01");
    p.logger_state = 1;
    p.monitor_state = 1;
    p.lev_min = QStringLiteral("20");
    p.lev_max = QStringLiteral("120");
    p.noise_min = QStringLiteral("1");
    p.noise_max = QStringLiteral("99");
    p.chber_min = QStringLiteral("1E-8");
    p.chber_max = QStringLiteral("3E-2");
    p.mer_min = QStringLiteral("1");
    p.mer_max = QStringLiteral("30");
    return p;
}

// Values that a careless writer or reader would change: an empty logger position, a
// fractional bandwidth, limits that are not plain numbers, a first-IF program, a quote and a
// non-ASCII letter in the plan's name.
PlanFile awkwardPlan()
{
    PlanFile plan;
    plan.name = QStringLiteral("TÜV \"A\"");
    plan.config = PlanConfig{plan.name, {9750, 10600, 5150.5, 12000}};
    ProgramRecord a = program(QStringLiteral("001"));
    a.nome = plan.name;
    // The highest number used here: 099 must be accepted, while badFile_data() expects 100 to be
    // refused as out of range.
    ProgramRecord b = program(QStringLiteral("099"));
    b.nome = plan.name;
    b.loc_osc = true;
    b.frequenza = QStringLiteral("1450.5");
    b.sat_ad = 0;
    b.satchbw = 5.5;
    // An empty but not null string. The round trip test checks that the database keeps it as an
    // empty text, which a null QString here could not show.
    b.logger_pos = QStringLiteral("");
    b.logger_state = 0;
    b.monitor_state = 0;
    b.lev_min = QStringLiteral("-40.5");
    b.lev_max = QStringLiteral("130");
    b.chber_max = QStringLiteral("1.00000001");
    plan.programs = {a, b};
    return plan;
}

QString schemaPath()
{
    // ZT7_SOURCE_DIR must be defined by the build as a string literal, because it is joined to the
    // rest of the path by the compiler.
    return QStringLiteral(ZT7_SOURCE_DIR "/docs/plan-file.schema.json");
}

// The verdict of a JSON Schema validator (python3-jsonschema) on a file: 0 valid, 1 invalid.
int schemaVerdict(const QByteArray &file)
{
    // The directory and the file in it are removed when the function returns, so the calls don't
    // share files.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.json"));
    QFile f(path);
    // -1 is neither verdict, so a file that can't be written fails a comparison with 0 as well as
    // one with 1.
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
        return -1;
    // Closing flushes the bytes to disk before the other process opens the file by its path.
    f.close();
    QProcess p;
    // The script gets the schema as argv[1] and the file as argv[2]. It checks the schema itself
    // first, then leaves with 1 on a ValidationError and ends normally, with 0, when the file is
    // valid.
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json, sys, jsonschema\n"
                            "schema = json.load(open(sys.argv[1]))\n"
                            "jsonschema.Draft202012Validator.check_schema(schema)\n"
                            "try:\n"
                            "    jsonschema.validate(json.load(open(sys.argv[2])), schema)\n"
                            "except jsonschema.ValidationError:\n"
                            "    sys.exit(1)\n"),
             schemaPath(), path});
    // A python3 that doesn't start, runs longer than 30 seconds or crashes gives no verdict
    // either.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// The file with the first occurrence of `from` on line `line` (1-based) replaced.
QByteArray edited(const QByteArray &file, int line, const QByteArray &from, const QByteArray &to)
{
    // Only line feeds separate lines, and join() puts the same ones back. An edit without a line
    // feed in `to` therefore leaves the numbers of all lines as they were.
    QList<QByteArray> lines = file.split('\n');
    // When the text is not where the caller expects it, the result is a text that is not JSON,
    // rather than the good file unchanged. In nested calls this single line then fails the outer
    // edits in the same way.
    if (line < 1 || line > lines.size() || !lines[line - 1].contains(from))
        return QByteArray("no such text on that line");
    // Replaces by position, not by value, so a second occurrence of the text on the same line
    // stays as it is.
    lines[line - 1].replace(lines[line - 1].indexOf(from), from.size(), to);
    return lines.join('\n');
}

} // namespace

// Lets the enum be a column of test data: values travel from the row to QFETCH inside a QVariant.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PlanFileProblem::Kind)

class tst_plan_file : public QObject
{
    Q_OBJECT
private slots:
    void roundTripThroughFileAndDatabase();
    // Qt Test finds the table of a test by the suffix _data and runs the test once for each row of
    // it.
    void badFile_data();
    void badFile();
    void importRefusesAnExistingPlanUnlessReplaced();
    void schemaAcceptsWhatIsWritten();
    void schemaAndReaderAgreeOnRanges_data();
    void schemaAndReaderAgreeOnRanges();
    void problemInItalian();
};

void tst_plan_file::roundTripThroughFileAndDatabase()
{
    const PlanFile plan = awkwardPlan();
    const QByteArray bytes = plan_file_bytes(plan);
    // The reader returns either a plan or a problem; the problem's text is printed if the plan is
    // absent.
    const PlanFileRead read = read_plan_file(bytes);
    QVERIFY2(read.plan, qPrintable(plan_file_problem_text(read.problem, Language::English)));
    QCOMPARE(*read.plan, plan);

    QTemporaryDir dir;
    auto db = Database::open(dir.filePath(QLatin1String(databaseFileName)));
    QVERIFY(store_plan(*db, *read.plan, false));
    // Looked up as tüv "a", so the search must ignore letter case for the Ü as well. The
    // comparison below then asks for the name as it was stored, not as it was asked for.
    const std::optional<PlanFile> loaded = load_plan(*db, plan.name.toLower());
    QVERIFY(loaded);
    QCOMPARE(*loaded, plan);
    // Exported again, the same bytes.
    QCOMPARE(plan_file_bytes(*loaded), bytes);
    // An empty logger position stays an empty text in the database, not a missing value.
    RecordSet programs = db->openFiltered(table::programmi, field::nome, plan.name);
    // The first program is at logger position 01; the one with the empty position is the last.
    programs.moveLast();
    QVERIFY(!programs.field(QStringLiteral("logger_pos")).isNull());
}

void tst_plan_file::badFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<PlanFileProblem::Kind>("kind");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("field");

    using K = PlanFileProblem::Kind;
    // Nearly every row is this file with one small edit, so the problem expected is the only one
    // in it and its line can be told from the list below.
    const QByteArray good = plan_file_bytes(awkwardPlan());
    // The lines of the good file: 1 "{", 2 format, 3 version, 4 name, 5 oscillators, 6 "programs": [,
    // 7 "{", 8 number ... 29 mer_max, 30 "},", 31 "{", 32 number ... 53 mer_max.
    QTest::newRow("cut short") << good.left(good.indexOf("\"frequency\"")) << K::NotJson << 9 << "";
    QTest::newRow("a comma too many") << edited(good, 29, "\"30\"", "\"30\",") << K::NotJson << 30 << "";
    QTest::newRow("not UTF-8") << edited(good, 4, "\xc3\x9c", "\xc3") << K::NotJson << 1 << "";
    QTest::newRow("a list, not an object") << QByteArray("[1, 2]") << K::NotAnObject << 1 << "";
    QTest::newRow("another kind of file")
        << edited(good, 2, "zt7remote-plan", "zt7remote-satellites") << K::Format << 2 << "format";
    QTest::newRow("a later version") << edited(good, 3, "1", "2") << K::Version << 3 << "version";
    // The new field is put on the line of an existing one, so the lines after it don't move.
    // Programs are counted from 0 in the field's path.
    QTest::newRow("a field unknown") << edited(good, 12, "\"digital\"", "\"colour\": 1, \"digital\"")
                                     << K::Unknown << 12 << "programs[0].colour";
    QTest::newRow("a field missing") << edited(good, 33, "\"frequency\": \"1450.5\",", "") << K::Missing << 31
                                     << "programs[1].frequency";
    QTest::newRow("a name in small letters") << edited(good, 4, "T", "t") << K::Range << 4 << "name";
    // A list of the wrong length is a problem of the whole field, so no index is given; a bad
    // value inside the list, as in the next row, is named by its index.
    QTest::newRow("three oscillators") << edited(good, 5, ", 12000", "") << K::Type << 5 << "oscillators";
    QTest::newRow("an oscillator below 3070")
        << edited(good, 5, "9750", "3069") << K::Range << 5 << "oscillators[0]";
    QTest::newRow("a program number as a number")
        << edited(good, 8, "\"001\"", "1") << K::Type << 8 << "programs[0].number";
    QTest::newRow("program number 100")
        << edited(good, 32, "\"099\"", "\"100\"") << K::Range << 32 << "programs[1].number";
    QTest::newRow("first_if as text")
        << edited(good, 10, "false", "\"no\"") << K::Type << 10 << "programs[0].first_if";
    QTest::newRow("oscillator 4") << edited(good, 11, "1", "4") << K::Range << 11 << "programs[0].oscillator";
    QTest::newRow("symbol rate 45001")
        << edited(good, 13, "27500", "45001") << K::Range << 13 << "programs[0].symbol_rate";
    // Half values are allowed here, as the second program's 5.5 shows, so 40.5 fails by its size
    // and not by its type.
    QTest::newRow("bandwidth 40.5") << edited(good, 14, "36", "40.5") << K::Range << 14
                                    << "programs[0].channel_bandwidth";
    // 1.5 lies between allowed values but is not a whole number, which counts as a wrong type and
    // not as a wrong range.
    QTest::newRow("LNB supply 1.5") << edited(good, 15, "2", "1.5") << K::Type << 15
                                    << "programs[0].lnb_supply";
    QTest::newRow("DiSEqC 74") << edited(good, 17, "12", "74") << K::Range << 17 << "programs[0].diseqc";
    QTest::newRow("logger position 42")
        << edited(good, 19, "\"01\"", "\"42\"") << K::Range << 19 << "programs[0].logger_position";
    // Limits are texts in the file, so a word has the right type; it is refused as a value out of
    // range.
    QTest::newRow("a level limit in words")
        << edited(good, 46, "\"-40.5\"", "\"low\"") << K::Range << 46 << "programs[1].level_min";
    // The first program keeps its number; the duplicate is reported where the number appears the
    // second time.
    QTest::newRow("two programs of one number")
        << edited(good, 32, "\"099\"", "\"001\"") << K::Duplicate << 32 << "programs[1].number";
    QTest::newRow("two programs at one logger position")
        << edited(good, 43, "\"\"", "\"01\"") << K::Duplicate << 43 << "programs[1].logger_position";
    // 5 and 05 are two positions, as the editor compares them: not a duplicate, the next row's
    // problem is what is found.
    QTest::newRow("5 and 05 are two positions, the first problem counts")
        << edited(edited(edited(good, 19, "\"01\"", "\"5\""), 43, "\"\"", "\"05\""), 53, "\"30\"", "30")
        << K::Type << 53 << "programs[1].mer_max";
    QTest::newRow("no program") << QByteArray(
                                       "{\"format\": \"zt7remote-plan\", \"version\": 1, \"name\": \"A\",\n"
                                       "\"oscillators\": [9750, 9750, 9750, 9750],\n\"programs\": []}")
                                << K::NoPrograms << 3 << "programs";
}

void tst_plan_file::badFile()
{
    QFETCH(QByteArray, file);
    QFETCH(PlanFileProblem::Kind, kind);
    QFETCH(int, line);
    QFETCH(QString, field);
    const PlanFileRead read = read_plan_file(file);
    // Refused whole: no part of the plan is handed out beside the problem.
    QVERIFY(!read.plan);
    const QString text = plan_file_problem_text(read.problem, Language::English);
    // Compared as integers, which Qt Test can print when they differ.
    QCOMPARE(int(read.problem.kind), int(kind));
    QCOMPARE(read.problem.line, line);
    QCOMPARE(read.problem.field, field);
    // The words name the line and the field, and no place marker is left unfilled.
    QVERIFY2(text.contains(QStringLiteral("line %1").arg(line)), qPrintable(text));
    // Rows with an empty field have a problem of the whole text, where there is no field to name.
    QVERIFY2(field.isEmpty() || text.contains(field), qPrintable(text));
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("%[0-9]"))), qPrintable(text));
}

void tst_plan_file::importRefusesAnExistingPlanUnlessReplaced()
{
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath(QLatin1String(databaseFileName)));
    PlanFile first = awkwardPlan();
    QVERIFY(store_plan(*db, first, false));
    PlanFile second = first;
    second.name = first.name.toLower().toUpper(); // the same name
    // With one program fewer and another oscillator, a store that merged the two plans would show:
    // the old second program would still be there.
    second.programs.pop_back();
    second.config.loc_osc[0] = 10000;
    QVERIFY(!store_plan(*db, second, false));
    // The refused store must have left both the programs and the configuration as they were.
    QCOMPARE(*load_plan(*db, first.name), first);
    QVERIFY(store_plan(*db, second, true));
    QCOMPARE(*load_plan(*db, first.name), second);
    // Replaced, not added: one plan of that name, and the other plans untouched.
    QCOMPARE(plan_names(*db).count(first.name), 1);
    QVERIFY(plan_names(*db).contains(QLatin1String(starterPlanName)));
    // The first plan had two programs. One record now means the old ones were removed before the
    // new one was written.
    QCOMPARE(db->openFiltered(table::programmi, field::nome, first.name).recordCount(), 1);
    QCOMPARE(db->openFiltered(table::configurazione, field::nome, first.name).recordCount(), 1);
}

void tst_plan_file::schemaAcceptsWhatIsWritten()
{
    QCOMPARE(schemaVerdict(plan_file_bytes(awkwardPlan())), 0);
    // And refuses what the reader refuses for the schema's own reasons.
    const QByteArray good = plan_file_bytes(awkwardPlan());
    QCOMPARE(schemaVerdict(edited(good, 12, "\"digital\"", "\"colour\": 1, \"digital\"")), 1);
    QCOMPARE(schemaVerdict(edited(good, 33, "\"frequency\": \"1450.5\",", "")), 1);
    QCOMPARE(schemaVerdict(edited(good, 3, "1", "2")), 1);
}

// Every bounded field of the schema: its bounds are accepted by both, one step past them
// refused by both.
void tst_plan_file::schemaAndReaderAgreeOnRanges_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QFile f(schemaPath());
    // A failed check here leaves the function before any row is added.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject schema = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonObject properties = schema[QStringLiteral("properties")][QStringLiteral("programs")]
                                         [QStringLiteral("items")][QStringLiteral("properties")]
                                             .toObject();
    // A path through the schema that no longer fits gives an empty object, and the loop would then
    // add no rows without a word. A field added to a program has to be counted here too.
    QVERIFY(properties.size() == 22);
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QJsonObject p = it.value().toObject();
        // Texts and flags have no bounds to try. A field with a minimum needs a maximum as well,
        // since a missing one would be read as 0.
        if (!p.contains(QStringLiteral("minimum")))
            continue;
        const double low = p[QStringLiteral("minimum")].toDouble();
        const double high = p[QStringLiteral("maximum")].toDouble();
        const bool whole = p[QStringLiteral("type")].toString() == QLatin1String("integer");
        // One step keeps a whole number whole, so that it is refused for its range and not for its
        // type. A whole field from 0 to 73 gives the rows 0 and 73, valid, and -1 and 74, not
        // valid.
        const double step = whole ? 1 : 0.5;
        QTest::addRow("%s at its minimum", qPrintable(it.key())) << it.key() << low << true;
        QTest::addRow("%s at its maximum", qPrintable(it.key())) << it.key() << high << true;
        QTest::addRow("%s below", qPrintable(it.key())) << it.key() << low - step << false;
        QTest::addRow("%s above", qPrintable(it.key())) << it.key() << high + step << false;
    }
}

void tst_plan_file::schemaAndReaderAgreeOnRanges()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(bool, valid);
    QJsonObject file = QJsonDocument::fromJson(plan_file_bytes(awkwardPlan())).object();
    QJsonArray programs = file[QStringLiteral("programs")].toArray();
    QJsonObject first = programs[0].toObject();
    first[field] = value;
    // Qt's JSON objects and arrays are values: the changed program must be put back into the
    // array, and the array into the file, or the change stays in the local copies.
    programs[0] = first;
    file[QStringLiteral("programs")] = programs;
    // QJsonObject orders its keys by name, so the fields are no longer in the order or on the
    // lines of plan_file_bytes(). That is why only the field of the problem is compared below, and
    // it asks the reader to take fields in any order.
    const QByteArray bytes = QJsonDocument(file).toJson();
    const PlanFileRead read = read_plan_file(bytes);
    QCOMPARE(bool(read.plan), valid);
    if (!valid)
        QCOMPARE(read.problem.field, QStringLiteral("programs[0].") + field);
    QCOMPARE(schemaVerdict(bytes), valid ? 0 : 1);
}

void tst_plan_file::problemInItalian()
{
    const QByteArray good = plan_file_bytes(awkwardPlan());
    const PlanFileRead read = read_plan_file(edited(good, 17, "12", "74"));
    QVERIFY(!read.plan);
    // The whole sentence is compared: that nothing was written, the line, the field by its name in
    // the file, and the allowed range. Only the words around the field's name are translated.
    QCOMPARE(
        plan_file_problem_text(read.problem, Language::Italian),
        QStringLiteral("Il file del piano e' stato rifiutato, non e' stato scritto nulla: riga 17, campo "
                       "programs[0].diseqc: il valore deve essere: da 0 a 73"));
}

// The test runs without a graphical session. The .moc file is included because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_plan_file)
#include "tst_plan_file.moc"
