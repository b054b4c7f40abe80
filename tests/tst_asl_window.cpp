// The satellite locator window against the simulated instrument on a real pseudo-terminal:
// what each button sends, read from the instrument's command log, what the lists and the PC's
// copy of the instrument table hold afterwards, and what happens when answers do not arrive.

#include "asl/asl.h"
#include "core/own_messages.h"
#include "db/db_schema.h"
#include "db/dbengine.h"
#include "fixtures/scripted_rig.h"
#include "fixtures/window_fixture.h"
#include "jobs/asl_rules.h"
#include "kit/twips.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace zt7;

namespace {

const QString CR = QStringLiteral("\r");
const QString Empty = QStringLiteral("**********");
const QStringList EmptyLines = {
    "S113000000000000000000000000000000000000EC", "S113001000000000000000000000000000000000DC",
    "S113002000000000000000000000000000000000CC", "S10D00302A2A2A2A2A2A2A2A2A2A1E", "S9030000FC"};
const QString Header3 = QStringLiteral("S00A000041534C2030303362");  // ASL 003
const QString Header8 = QStringLiteral("S00A000041534C203030385D");  // ASL 008
const QString Header19 = QStringLiteral("S00A000041534C203031395B"); // ASL 019
const QStringList StartNames = {"ASTRA 19E",  "HOTBIRD13E", "ASTRA 28E", "EUTELSAT5W", "HISPASAT30",
                                "TURKSAT42E", "THOR 1W",    "ASTRA 23E", Empty,        Empty,
                                Empty,        Empty,        Empty,       Empty,        Empty,
                                Empty,        Empty,        Empty,       "AMOS 4W",    "EUTELSAT7A"};

QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A fresh database, the transport on the simulated instrument, and the window.
class AslFixture : public test::WindowFixture
{
public:
    explicit AslFixture(Language language = Language::English) : WindowFixture(language) { openDatabase(); }

    QString ask(const QString &command)
    {
        link.cmd_text = command;
        link.send_command();
        return link.reply_text;
    }
    asl &open() { return WindowFixture::open<asl>(); }
    void addRecord(const QString &nome, const QString &dati)
    {
        app.asl_set.addNew();
        app.asl_set.setField(QStringLiteral("nome"), nome);
        app.asl_set.setField(QStringLiteral("dati"), dati);
        app.asl_set.update();
    }
    QStringList records(const char *field = "nome")
    {
        QStringList out;
        RecordSet set = db->openTable(QStringLiteral("asl"));
        for (set.moveFirst(); !set.eof(); set.moveNext())
            out << set.field(QLatin1String(field)).toString();
        return out;
    }
    // The instrument's table as it stands, read outside the window (and left out of the log).
    QString master()
    {
        const QString m = ask(QStringLiteral("MASTERCOPY 6?"));
        mark();
        return m;
    }
};

// The window on a scripted instrument, for answers the simulator never gives: an empty name
// list, a list of megabytes. The table answer is twenty empty slots.
class ScriptedAsl : public test::ScriptedRig
{
public:
    ScriptedAsl()
    {
        link.port_connected = true;
        openDatabase();
    }

    static QByteArray emptyTable()
    {
        QStringList blocks;
        for (int slot = 0; slot < 20; ++slot)
            blocks << make_asl_record(slot) + CR + EmptyLines.join(CR);
        return blocks.join(CR).toLatin1();
    }
    // Opens the window with this answer to "ASLNAME?" (its closing CR and "OK" added).
    asl &open(const QByteArray &names)
    {
        port.answer(names + "\rOK\r");
        port.answer(emptyTable() + "\rOK\r");
        window = std::make_unique<asl>(app);
        return test::openLikeTheFrame(*window);
    }
    void addRecord(const QString &nome)
    {
        app.asl_set.addNew();
        app.asl_set.setField(QStringLiteral("nome"), nome);
        app.asl_set.setField(QStringLiteral("dati"), EmptyLines.join(CR));
        app.asl_set.update();
    }

    std::unique_ptr<asl> window;
};

} // namespace

class tst_asl_window : public QObject
{
    Q_OBJECT
private slots:
    void opening();
    void controls_data();
    void controls();
    void addInPc();
    void addInPcAsksBeforeOverwriting();
    void roundTripWithUnequalBlocks();
    void saveReusesTheSlotOfTheSameName();
    void saveTakesTheRecordInTableOrder();
    void saveIntoAFullList();
    void saveRefusedBlock();
    void deleteFromPc();
    void deleteFromZt7();
    void learn_data();
    void learn();
    void learnCancelled();
    void linkDown();
    void missingHeader();
    void learnTextTheLineCannotCarry_data();
    void learnTextTheLineCannotCarry();
    void latin1NameIsLearned();
    void saveRefusedName_data();
    void saveRefusedName();
    void saveARecordNamedAsAnEmptySlot();
    void instrumentListedNoSlots();
    void hugeNameList();
};

void tst_asl_window::opening()
{
    AslFixture f;
    QVERIFY(f.connect());
    asl &w = f.open();
    QCOMPARE(f.sent(), (QStringList{"ASLNAME?", "MASTERCOPY 6?"}));
    QCOMPARE(w.windowTitle(), QStringLiteral("ASL Automatic Satellite Locator"));
    // The 20th name whole, though the 19th is shorter.
    QCOMPARE(items(w.listastr), StartNames);
    QCOMPARE(w.asl_master, f.master());
    QVERIFY(w.asl_master.startsWith(QLatin1String("S00A000041534C2030303065\r")));
    QCOMPARE(f.dialogs.beeps(), 0);
    QVERIFY(items(w.listadb).isEmpty());

    // The window fits in the Real Time window's size.
    const QSize realtimeSize = layout_scale_of(&w).size(11850, 7755);
    QVERIFY(w.width() <= realtimeSize.width() && w.height() <= realtimeSize.height());
    // Side by side, the buttons between the lists.
    QVERIFY(w.listadb->geometry().right() < w.cmdaddindb->geometry().left());
    QVERIFY(w.cmdaddindb->geometry().right() < w.listastr->geometry().left());
    QVERIFY(w.Label1->geometry().bottom() <= w.listadb->geometry().top());
    QVERIFY(w.Label2->geometry().bottom() <= w.listastr->geometry().top());
}

void tst_asl_window::controls_data()
{
    QTest::addColumn<Language>("language");
    QTest::newRow("English") << Language::English;
    QTest::newRow("Italian") << Language::Italian;
}

void tst_asl_window::controls()
{
    QFETCH(Language, language);
    AslFixture f(language);
    QVERIFY(f.connect());
    asl &w = f.open();
    const bool it = language == Language::Italian;
    struct Row
    {
        QWidget *control;
        const char *caption;
        const char *english;
        const char *italian;
    };
    const Row rows[] = {
        {w.listastr, nullptr, "List Satellites available in the instrument",
         "Lista Satelliti disponibili nel ZT7"},
        {w.listadb, nullptr, "List Satellites available in the PC", "Lista Satelliti disponibili nel PC"},
        {w.cmdaddindb, "< &Add in PC", "Add selected satellite in the PC",
         "Aggiunge nel PC il satellite selezionato"},
        {w.cmdsave, "&Save in ZT7>", "Save selected satellite in the instrument",
         "Salva nel ZT7 il satellite selezionato"},
        {w.cmddelpc, "Delete from &PC", "Delete from PC selected Satellite",
         "Cancella il Satellite selezionato dal PC"},
        {w.cmddelstr, "Delete from &ZT7", "Delete from ZT7 selected Satellite",
         "Cancella il Satellite selezionato dal ZT7"},
        {w.cmdlearn, "&Learn ZT7", "Learn Satellite in selected postition into ZT7",
         "Acquisisce un satellite nella posizione selezionata nel ZT7"},
    };
    for (const Row &r : rows) {
        QCOMPARE(r.control->toolTip(), QString::fromUtf8(it ? r.italian : r.english));
        QVERIFY(r.control->focusPolicy() & Qt::TabFocus);
        if (r.caption) {
            auto *button = static_cast<QPushButton *>(r.control);
            QCOMPARE(button->text(), QString::fromUtf8(r.caption));
            QCOMPARE(button->accessibleName(), QString::fromUtf8(r.caption).remove(u'&'));
        } else {
            QVERIFY(!r.control->accessibleName().isEmpty());
        }
    }
    QCOMPARE(w.Label1->text(), QStringLiteral("Satellite list into PC"));
    QCOMPARE(w.Label2->text(), QStringLiteral("Satellite list into ZT7"));
    // Tab runs from the PC list through the buttons to the instrument list.
    QWidgetList stops;
    QWidget *at = w.listadb;
    do {
        if (at->focusPolicy() & Qt::TabFocus)
            stops << at;
        at = at->nextInFocusChain();
    } while (at != w.listadb && stops.size() < 20);
    QCOMPARE(stops, (QWidgetList{w.listadb, w.cmdaddindb, w.cmdsave, w.cmddelpc, w.cmddelstr, w.cmdlearn,
                                 w.listastr}));
}

void tst_asl_window::addInPc()
{
    AslFixture f;
    QVERIFY(f.connect());
    asl &w = f.open();
    f.mark();
    // Slot 1's block is in 8-byte lines, longer than slot 0's: it is cut at its own end record.
    w.listastr->setCurrentRow(1);
    w.cmdaddindb->click();
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(f.records(), QStringList{"HOTBIRD13E"});
    const QString dati = f.records("dati").value(0);
    QCOMPARE(dati.size(), 203);
    QCOMPARE(dati.count(u'\r'), 7);
    QVERIFY(dati.endsWith(QLatin1String("\rS10D0030484F54424952443133450D\rS9030000FC")));
    QVERIFY(!dati.contains(QLatin1String("S0")));
    QCOMPARE(items(w.listadb), QStringList{"HOTBIRD13E"});

    // Slot 2 (32-byte lines, shorter) is cut at its own end too, none of slot 3 in it.
    w.listastr->setCurrentRow(2);
    w.cmdaddindb->click();
    QCOMPARE(f.records("dati").value(1).size(), 159);
    QVERIFY(f.records("dati").value(1).endsWith(QLatin1String("\rS9030000FC")));

    // An empty slot is not copied.
    w.listastr->setCurrentRow(9);
    w.cmdaddindb->click();
    QCOMPARE(f.records().size(), 2);
    QVERIFY(!f.dialogs.unexpected());
}

void tst_asl_window::addInPcAsksBeforeOverwriting()
{
    AslFixture f;
    QVERIFY(f.connect());
    f.addRecord(QStringLiteral("ASTRA 19E"), QStringLiteral("old"));
    asl &w = f.open();
    w.listastr->setCurrentRow(0);

    f.dialogs.queueMessage(MsgResult::Cancel);
    w.cmdaddindb->click();
    QCOMPARE(f.records("dati"), QStringList{"old"});

    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdaddindb->click();
    QCOMPARE(f.records(), QStringList{"ASTRA 19E"});
    QCOMPARE(f.records("dati").value(0).size(), 170);
    const auto asked = f.dialogs.messages();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].text, QStringLiteral("Satellite already exist! Do you want restore it? ASTRA 19E"));
    QCOMPARE(asked[1].title, QStringLiteral("AutomaticSatelliteLocation"));
    QCOMPARE(asked[1].buttons, MsgButtons::OkCancel);
    QVERIFY(!f.dialogs.unexpected());
}

void tst_asl_window::roundTripWithUnequalBlocks()
{
    AslFixture f;
    QVERIFY(f.connect());
    asl &w = f.open();
    // Slot 19 (8-byte lines, 203 characters) into the PC, then out of the instrument.
    w.listastr->setCurrentRow(19);
    w.cmdaddindb->click();
    const QString dati = f.records("dati").value(0);
    QCOMPARE(dati.size(), 203);
    f.mark();
    w.listastr->setCurrentRow(19);
    w.cmddelstr->click();
    // The slot is now 170 characters, not the 203 stored: the table is read again, not patched.
    QCOMPARE(f.sent(), (QStringList{"ASLDEL 19"} + QStringList{Header19} + EmptyLines +
                        QStringList{"ASLNAME?", "MASTERCOPY 6?"}));
    QCOMPARE(w.listastr->item(19)->text(), Empty);
    QCOMPARE(w.asl_master, f.master());

    // Back into the first empty slot, 8, whose 170-character block it replaces.
    w.listadb->setCurrentRow(0);
    w.cmdsave->click();
    QCOMPARE(f.sent(), (QStringList{Header8} + dati.split(u'\r') +
                        QStringList{"ASLNAME 8 EUTELSAT7A", "ASLNAME?", "MASTERCOPY 6?"}));
    QCOMPARE(w.listastr->item(8)->text(), QStringLiteral("EUTELSAT7A"));
    const QString master = f.master();
    QCOMPARE(w.asl_master, master);
    // Read back equal, and slot 9 after it untouched.
    const qsizetype at = master.indexOf(Header8 + CR);
    QVERIFY(at >= 0);
    QCOMPARE(master.mid(at + Header8.size() + 1, dati.size()), dati);
    QVERIFY(master.mid(at + Header8.size() + 1 + dati.size())
                .startsWith(QStringLiteral("\rS00A000041534C203030395C\r") + EmptyLines.join(CR)));
    QCOMPARE(f.dialogs.questions().size(), 0);
}

void tst_asl_window::saveReusesTheSlotOfTheSameName()
{
    AslFixture f;
    QVERIFY(f.connect());
    asl &w = f.open();
    w.listastr->setCurrentRow(3);
    w.cmdaddindb->click();
    const QString dati = f.records("dati").value(0);
    w.listadb->setCurrentRow(0);

    f.mark();
    f.dialogs.queueMessage(MsgResult::Cancel);
    w.cmdsave->click();
    QCOMPARE(f.sent(), QStringList());

    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdsave->click();
    // Same length as the slot's block: patched in place, no second table read.
    QCOMPARE(f.sent(),
             (QStringList{Header3} + dati.split(u'\r') + QStringList{"ASLNAME 3 EUTELSAT5W", "ASLNAME?"}));
    QCOMPARE(w.asl_master, f.master());
    const auto asked = f.dialogs.messages();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].text, QStringLiteral("Satellite already exist! Do you want reprogram it? EUTELSAT5W"));
    QCOMPARE(asked[1].title, QStringLiteral("AutomaticSatelliteLocation"));
    QVERIFY(!f.dialogs.unexpected());
}

void tst_asl_window::saveTakesTheRecordInTableOrder()
{
    AslFixture f;
    QVERIFY(f.connect());
    QStringList block = EmptyLines;
    block[3] = QStringLiteral("S10D00304E455720202020202020F8"); // NEW
    f.addRecord(QStringLiteral("NEW"), EmptyLines.join(CR));
    f.addRecord(QStringLiteral("NEW"), block.join(CR));
    asl &w = f.open();
    f.mark();
    w.listadb->setCurrentRow(1);
    w.cmdsave->click();
    QCOMPARE(f.sent(), (QStringList{Header8} + block + QStringList{"ASLNAME 8 NEW", "ASLNAME?"}));
    QCOMPARE(w.listastr->item(8)->text(), QStringLiteral("NEW"));
    QCOMPARE(w.asl_master, f.master());
}

void tst_asl_window::saveIntoAFullList()
{
    AslFixture f;
    QVERIFY(f.connect());
    for (int slot = 8; slot <= 17; ++slot)
        f.ask(QStringLiteral("ASLNAME %1 SAT%1").arg(slot));
    f.addRecord(QStringLiteral("OTHER"), EmptyLines.join(CR));
    asl &w = f.open();
    f.mark();
    w.listadb->setCurrentRow(0);
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdsave->click();
    QCOMPARE(f.sent(), QStringList());
    const auto asked = f.dialogs.messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, own_message("asl_list_full", Language::English));
    QVERIFY(asked[0].text.contains(QLatin1String("full")));
    QVERIFY(!items(w.listastr).contains(QStringLiteral("OTHER")));
}

void tst_asl_window::saveRefusedBlock()
{
    AslFixture f;
    QVERIFY(f.connect());
    QStringList bad = EmptyLines;
    bad[3] = QStringLiteral("S10D0030414D4F5320345720202088"); // checksum off by one
    f.addRecord(QStringLiteral("BROKEN"), bad.join(CR));
    asl &w = f.open();
    const QString before = w.asl_master;
    f.mark();
    w.listadb->setCurrentRow(0);
    w.cmdsave->click();
    // Refused: no naming, the list and the table read again.
    QCOMPARE(f.sent(), (QStringList{Header8} + bad + QStringList{"ASLNAME?", "MASTERCOPY 6?"}));
    QCOMPARE(w.listastr->item(8)->text(), Empty);
    QCOMPARE(w.asl_master, before);
    QVERIFY(f.link.port_connected);
}

void tst_asl_window::deleteFromPc()
{
    AslFixture f;
    QVERIFY(f.connect());
    f.addRecord(QStringLiteral("ONLY"), QStringLiteral("x"));
    asl &w = f.open();
    w.listadb->setCurrentRow(0);
    w.cmddelpc->click();
    QCOMPARE(f.records(), QStringList{"ONLY"});
    QCOMPARE(f.dialogs.questions().size(), 0);

    f.addRecord(QStringLiteral("SECOND"), QStringLiteral("y"));
    f.addRecord(QStringLiteral("THIRD"), QStringLiteral("z"));
    w.visualizza_listadb();
    w.listadb->setCurrentRow(1);
    f.dialogs.queueMessage(MsgResult::Cancel);
    w.cmddelpc->click();
    QCOMPARE(f.records(), (QStringList{"ONLY", "SECOND", "THIRD"}));

    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmddelpc->click();
    QCOMPARE(f.records(), (QStringList{"ONLY", "THIRD"}));
    QCOMPARE(items(w.listadb), (QStringList{"ONLY", "THIRD"}));
    const auto asked = f.dialogs.messages();
    QCOMPARE(asked[1].text, QStringLiteral("Do you want delete satellite from list? SECOND"));
    QCOMPARE(asked[1].title, QStringLiteral("ASL"));

    // A list entry with no record of its name deletes nothing.
    w.listadb->item(1)->setText(QStringLiteral("GONE"));
    w.listadb->setCurrentRow(1);
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmddelpc->click();
    QCOMPARE(f.records(), (QStringList{"ONLY", "THIRD"}));
    QVERIFY(!f.dialogs.unexpected());
}

void tst_asl_window::deleteFromZt7()
{
    AslFixture f;
    QVERIFY(f.connect());
    asl &w = f.open();
    f.mark();
    w.listastr->setCurrentRow(3);
    w.cmddelstr->click();
    QCOMPARE(f.sent(), (QStringList{"ASLDEL 3", Header3} + EmptyLines + QStringList{"ASLNAME?"}));
    QCOMPARE(w.listastr->item(3)->text(), Empty);
    QVERIFY(w.asl_master.contains(Header3 + CR + EmptyLines.join(CR)));
    QCOMPARE(w.asl_master, f.master());

    // An empty slot is not deleted again.
    w.listastr->setCurrentRow(3);
    w.cmddelstr->click();
    QCOMPARE(f.sent(), QStringList());
}

void tst_asl_window::learn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("shown"); // the name in the list afterwards
    QTest::addColumn<bool>("refused");
    const QStringList read{"ASLNAME?", "MASTERCOPY 6?", "MEASURE"};
    QTest::newRow("plain") << "NEWSAT" << (QStringList{"MEASURE", "ASLLEARN 05", "ASLNAME 05 NEWSAT"} + read)
                           << "NEWSAT" << false;
    QTest::newRow("blanks kept") << " SAT A"
                                 << (QStringList{"MEASURE", "ASLLEARN 05", "ASLNAME 05  SAT A"} + read)
                                 << "SAT A" << false;
    QTest::newRow("cut to ten") << "TOOLONGNAME12"
                                << (QStringList{"MEASURE", "ASLLEARN 05", "ASLNAME 05 TOOLONGNAM"} + read)
                                << "TOOLONGNAM" << false;
    QTest::newRow("ten asterisks") << "**********" << QStringList{"MEASURE"} << "TURKSAT42E" << true;
    QTest::newRow("holds ERROR") << "MY ERROR" << QStringList{"MEASURE"} << "TURKSAT42E" << true;
    QTest::newRow("cancelled name") << "" << QStringList{"MEASURE"} << "TURKSAT42E" << false;
}

void tst_asl_window::learn()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, commands);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    AslFixture f;
    QVERIFY(f.connect());
    asl &w = f.open();
    f.mark();
    w.listastr->setCurrentRow(5);
    f.dialogs.queueMessage(MsgResult::Ok);
    f.dialogs.queueInput(typed);
    if (refused)
        f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdlearn->click();
    QCOMPARE(f.sent(), (commands));
    QCOMPARE(w.listastr->item(5)->text(), shown);
    const auto &asked = f.dialogs.questions();
    QCOMPARE(asked.size(), refused ? 3 : 2);
    QCOMPARE(asked[0].title, QStringLiteral("AutomaticSatelliteLocation"));
    QCOMPARE(asked[0].buttons, MsgButtons::OkCancel);
    QCOMPARE(asked[1].kind, QueuedDialogs::Kind::Input);
    QCOMPARE(asked[1].text, QStringLiteral("Insert Satellite name:"));
    QCOMPARE(asked[1].title, QStringLiteral("AutomaticSatelliteLocator"));
    QCOMPARE(asked[1].proposed, QStringLiteral("TURKSAT42E"));
    if (refused) {
        QCOMPARE(asked[2].text, QStringLiteral("Invalid Satellite name!"));
        QCOMPARE(asked[2].icon, MsgIcon::Exclamation);
        QCOMPARE(asked[2].buttons, MsgButtons::Ok);
    }
    QCOMPARE(w.asl_master, f.master());
    QVERIFY(!f.dialogs.unexpected());
}

void tst_asl_window::learnCancelled()
{
    AslFixture f;
    QVERIFY(f.connect());
    asl &w = f.open();
    f.mark();
    w.listastr->setCurrentRow(5);
    f.dialogs.queueMessage(MsgResult::Cancel);
    w.cmdlearn->click();
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(f.dialogs.questions().size(), 1);
}

void tst_asl_window::linkDown()
{
    AslFixture f;
    QVERIFY(f.connect());
    f.addRecord(QStringLiteral("ASTRA 19E"), EmptyLines.join(CR));
    // An answer to something else is still in reply_text when the link goes down.
    f.ask(QStringLiteral("ASLNAME?"));
    f.ask(QStringLiteral("MASTERCOPY 6?"));
    f.link.port_connected = false;
    f.mark();
    asl &w = f.open();
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(w.listastr->count(), 0);
    QVERIFY(w.asl_master.isEmpty());
    QCOMPARE(f.dialogs.beeps(), 1);
    QCOMPARE(items(w.listadb), QStringList{"ASTRA 19E"});

    // The link comes back, but the window has read nothing: the buttons that need the
    // instrument's table only beep, nothing is stored or sent.
    f.link.port_connected = true;
    w.listadb->setCurrentRow(0);
    w.cmdsave->click();
    w.cmdaddindb->click();
    QCOMPARE(f.sent(), QStringList());
    QCOMPARE(f.records("dati"), QStringList{EmptyLines.join(CR)});
    QCOMPARE(f.dialogs.beeps(), 3);
    QCOMPARE(f.dialogs.questions().size(), 0);

    // Muted commands are no answer either.
    f.link.mute_commands = true;
    w.visualizza_listastr(0, QString());
    QCOMPARE(w.listastr->count(), 0);
    QCOMPARE(f.dialogs.beeps(), 4);
    f.link.mute_commands = false;
    w.visualizza_listastr(0, QString());
    QCOMPARE(items(w.listastr), StartNames);
    QCOMPARE(w.asl_master, f.master());
}

void tst_asl_window::missingHeader()
{
    AslFixture f;
    QVERIFY(f.connect());
    asl &w = f.open();
    // A table that lost slot 1's header, or slot 0's end record.
    const QString table = w.asl_master;
    w.asl_master.remove(QStringLiteral("S00A000041534C2030303164\r"));
    w.listastr->setCurrentRow(1);
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdaddindb->click();
    w.asl_master = table;
    w.asl_master.replace(table.indexOf(QLatin1String("S9030000FC")), 10, QStringLiteral("S1030000FC"));
    w.listastr->setCurrentRow(0);
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdaddindb->click();
    QCOMPARE(f.records(), QStringList());
    const auto asked = f.dialogs.messages();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].text, own_message("asl_block_missing", Language::English));
    QCOMPARE(asked[0].title, QStringLiteral("AutomaticSatelliteLocation"));

    // A delete whose slot header is missing from the table reads the table again.
    w.asl_master.remove(Header3 + CR);
    f.mark();
    w.listastr->setCurrentRow(3);
    w.cmddelstr->click();
    QCOMPARE(f.sent(),
             (QStringList{"ASLDEL 3", Header3} + EmptyLines + QStringList{"ASLNAME?", "MASTERCOPY 6?"}));
    QCOMPARE(w.asl_master, f.master());
    QCOMPARE(w.listastr->item(3)->text(), Empty);
}

void tst_asl_window::learnTextTheLineCannotCarry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    QTest::newRow("euro sign") << QStringLiteral("A\u20acB") << QStringLiteral("\"\u20ac\" (U+20AC)");
    // The cut to ten characters splits the emoji's surrogate pair: still named as the emoji.
    QTest::newRow("emoji split by the cut")
        << QStringLiteral("ABCDEFGHI\U0001F600") << QStringLiteral("\"\U0001F600\" (U+1F600)");
}

void tst_asl_window::learnTextTheLineCannotCarry()
{
    QFETCH(QString, typed);
    QFETCH(QString, named);
    AslFixture f;
    QVERIFY(f.connect());
    asl &w = f.open();
    const QString held = f.link.reply_text;
    f.mark();
    w.listastr->setCurrentRow(5);
    f.dialogs.queueMessage(MsgResult::Ok);
    f.dialogs.queueInput(typed);
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdlearn->click();
    // Nothing sent (no learn was begun, so no MEASURE either), the link up, the list as it was.
    QCOMPARE(f.sent(), QStringList());
    QVERIFY(f.link.port_connected);
    QCOMPARE(f.link.reply_text, held);
    QCOMPARE(w.listastr->item(5)->text(), QStringLiteral("TURKSAT42E"));
    const auto asked = f.dialogs.messages();
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked[1].text.contains(named), qPrintable(asked[1].text));
    QCOMPARE(asked[1].text, own_message("text_not_carried", Language::English).arg(named));
    QCOMPARE(asked[1].title, QStringLiteral("AutomaticSatelliteLocation"));
    QCOMPARE(asked[1].icon, MsgIcon::Exclamation);
    QVERIFY(!f.dialogs.unexpected());
}

void tst_asl_window::latin1NameIsLearned()
{
    AslFixture f;
    QVERIFY(f.connect());
    asl &w = f.open();
    const QString name = QStringLiteral("\u00d1\u00e9SAT\u00b0\u00fc");
    w.listastr->setCurrentRow(5);
    f.dialogs.queueMessage(MsgResult::Ok);
    f.dialogs.queueInput(name);
    w.cmdlearn->click();
    QCOMPARE(w.listastr->item(5)->text(), name);
    QVERIFY(f.link.port_connected);
    QCOMPARE(f.dialogs.messages().size(), 1);
}

void tst_asl_window::saveRefusedName_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("message");
    // Names no answer of the instrument could have given: the database was edited elsewhere.
    QTest::newRow("a character the line cannot carry")
        << QStringLiteral("ASTRA\u20ac")
        << own_message("text_not_carried", Language::English).arg(QStringLiteral("\"\u20ac\" (U+20AC)"));
    // Listed by the instrument, it would make every later reading of the list a refusal.
    QTest::newRow("holds ERROR") << QStringLiteral("SATERROR") << QStringLiteral("Invalid Satellite name!");
}

void tst_asl_window::saveRefusedName()
{
    QFETCH(QString, nome);
    QFETCH(QString, message);
    AslFixture f;
    QVERIFY(f.connect());
    f.addRecord(nome, EmptyLines.join(CR));
    asl &w = f.open();
    const QString held = f.link.reply_text;
    f.mark();
    w.listadb->setCurrentRow(0);
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdsave->click();
    QCOMPARE(f.sent(), QStringList());
    QVERIFY(f.link.port_connected);
    QCOMPARE(f.link.reply_text, held);
    QCOMPARE(items(w.listastr), StartNames);
    const auto asked = f.dialogs.messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, message);
    QCOMPARE(asked[0].icon, MsgIcon::Exclamation);
    QVERIFY(!f.dialogs.unexpected());
}

void tst_asl_window::saveARecordNamedAsAnEmptySlot()
{
    AslFixture f;
    QVERIFY(f.connect());
    f.addRecord(Empty, EmptyLines.join(CR));
    asl &w = f.open();
    f.mark();
    w.listadb->setCurrentRow(0);
    // The first empty slot carries the same name: the question, then the save as for any name.
    f.dialogs.queueMessage(MsgResult::Ok);
    w.cmdsave->click();
    QCOMPARE(f.sent(), (QStringList{Header8} + EmptyLines + QStringList{"ASLNAME 8 **********", "ASLNAME?"}));
    const auto asked = f.dialogs.messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, QStringLiteral("Satellite already exist! Do you want reprogram it? **********"));
    QCOMPARE(w.asl_master, f.master());
    QVERIFY(!f.dialogs.unexpected());
}

void tst_asl_window::instrumentListedNoSlots()
{
    ScriptedAsl rig;
    rig.addRecord(QStringLiteral("ASTRA 19E"));
    // An empty answer: the echo, an empty line and "OK".
    asl &w = rig.open("");
    QCOMPARE(w.listastr->count(), 0);
    QCOMPARE(rig.dialogs.beeps(), 0);
    const qsizetype sentBefore = rig.port.lines().size();

    w.listadb->setCurrentRow(0);
    rig.dialogs.queueMessage(MsgResult::Ok);
    w.cmdsave->click();
    const auto asked = rig.dialogs.messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, own_message("asl_no_slots", Language::English));
    QCOMPARE(asked[0].title, QStringLiteral("AutomaticSatelliteLocation"));
    // Delete from ZT7 and Learn have no slot to act on: they beep, as the others do.
    w.cmddelstr->click();
    w.cmdlearn->click();
    QCOMPARE(rig.dialogs.beeps(), 2);

    // The same with a list that could not be read at all.
    rig.link.port_connected = false;
    w.visualizza_listastr(0, QString());
    QCOMPARE(rig.dialogs.beeps(), 3);
    w.cmddelstr->click();
    w.cmdlearn->click();
    QCOMPARE(rig.dialogs.beeps(), 5);
    QCOMPARE(rig.port.lines().size(), sentBefore);
    QCOMPARE(rig.dialogs.questions().size(), 1);
    QVERIFY(!rig.dialogs.unexpected());
}

void tst_asl_window::hugeNameList()
{
    // 100,000 lines of long names: each slot shows no more than a name can be, and everything
    // past the 19th line is the 20th slot's, cut to a name's length too.
    QByteArray answer;
    for (int line = 0; line < 100000; ++line)
        answer += QByteArray::number(line) + "\tSAT" + QByteArray::number(line) + " WITH A LONG NAME\r";
    answer.chop(1);
    ScriptedAsl rig;
    QElapsedTimer timer;
    timer.start();
    asl &w = rig.open(answer);
    w.repaint(); // as the event loop paints it once the handler has returned
    const qint64 ms = timer.elapsed();
    QStringList expected;
    for (int slot = 0; slot < 19; ++slot)
        expected << QStringLiteral("SAT%1 WITH").arg(slot); // "SAT0 WITH ", trimmed; "SAT10 WITH"
    expected << QStringLiteral("SAT19 WITH");
    QCOMPARE(items(w.listastr), expected);
    QVERIFY2(ms < 5000, qPrintable(QStringLiteral("the window was held %1 ms").arg(ms)));
    QVERIFY(rig.link.port_connected);
}

QTEST_MAIN(tst_asl_window)
#include "tst_asl_window.moc"
