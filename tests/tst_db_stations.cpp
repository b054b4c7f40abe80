// Two stations on one plan database, on both engines (two programs on one file, two laptops on
// one server), each with its own connection and its own Plan Setup window: a store of a
// program or of oscillators another station saved since they were shown is refused with the
// choice to reload; a plan another station deleted refuses the next store or transfer and the
// window moves to a plan that is there; a transfer sends the plan as it was when it began,
// whatever the other station stores meanwhile. The server stopped under a store and back. And
// the start-up on a server: which database the status strip shows, and the refusals with the
// offer of the local file.

#include "core/own_messages.h"
#include "db/db_schema.h"
#include "fixtures/capturing_printer.h"
#include "fixtures/db_checks.h"
#include "fixtures/db_engines.h"
#include "fixtures/fake_clock.h"
#include "fixtures/pg_server.h"
#include "fixtures/plan_setup_rig.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/scripted_port.h"
#include "frame/zt7mdi.h"
#include "instrument/command_rules.h"
#include "kit/app_context.h"
#include "link/link_view.h"
#include "link/modulo1.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace zt7;
using namespace zt7::test;

namespace {

// A link view that lets a test act just before an exchange of the station, with the command
// about to go.
class HookView final : public LinkView
{
public:
    Modulo1 *link = nullptr;
    std::function<void(const QString &command)> beforeExchange;
    void showProgress() override
    {
        if (link && beforeExchange)
            beforeExchange(link->cmd_text);
    }
    int progressValue() const override { return value_; }
    int progressMaximum() const override { return 100; }
    void setProgressValue(int value) override { value_ = value; }
    void setBusyPointer(bool) override {}
    void setPortState(const QString &, const QColor &) override {}
    void tellEndlessReply(EndlessReply, const QString &) override {}

private:
    int value_ = 0;
};

// One station: its own connection to the database, its sets, its Plan Setup window, and an
// instrument on a scripted line that answers OK to everything.
struct Station
{
    explicit Station(const DatabaseTarget &target, const OpenOptions &options = {})
    {
        view.link = &link;
        link.port_connected = true;
        for (int i = 0; i < 400; ++i)
            port.answer("OK\r");
        app.language = Language::English;
        app.app_path = dir.path() + QLatin1Char('/');
        app.messages.load_messages();
        db = Database::open(target, options);
        app.db = db.get();
        app.plans.program_table = db->openTable(QStringLiteral("programmi"));
        app.plans.config_table = db->openTable(QStringLiteral("configurazione"));
        app.plans.plan_list = db->openTable(QStringLiteral("gruppo"));
        app.asl_set = db->openTable(QStringLiteral("asl"));
    }
    program_set &open() { return rig.open(app); }
    program_set &window() { return rig.window(); }
    bool quiet() const { return !dialogs.unexpected() && dialogs.unusedAnswers() == 0; }
    QString lastMessage() const
    {
        const QVector<QueuedDialogs::Question> m = dialogs.messages();
        return m.isEmpty() ? QString() : m.last().text;
    }

    FakeClock clock;
    ScriptedPort port{clock};
    HookView view;
    Modulo1 link{port, clock, view, command_needs};
    QueuedDialogs dialogs;
    CapturingPrinter printer;
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    AppContext app{link, clock, dialogs, printer};
    PlanSetupRig rig;
};

PlanOnFile sat()
{
    ProgramRecord a = startProgram("SAT", "001");
    a.logger_pos = "01";
    ProgramRecord b = startProgram("SAT", "002");
    b.logger_pos = "02";
    ProgramRecord c = startProgram("SAT", "003");
    c.logger_pos = "03";
    c.frequenza = "1450";
    return {"SAT", {9750, 10600, 10000, 10000}, {a, b, c}};
}

PlanOnFile other()
{
    return {"OTHER", {10000, 10000, 10000, 10000}, {startProgram("OTHER", "050")}};
}

QVector<ProgramRecord> programsOf(Database &db, const QString &plan)
{
    QVector<ProgramRecord> out;
    RecordSet set = db.openFiltered(QStringLiteral("programmi"), QStringLiteral("nome"), plan);
    for (set.moveFirst(); !set.eof(); set.moveNext())
        out << read_program(set);
    return out;
}

PlanConfig configOf(Database &db, const QString &plan)
{
    RecordSet set = db.openFiltered(QStringLiteral("configurazione"), QStringLiteral("nome"), plan);
    return read_config(set);
}

QStringList sentLines(const ScriptedPort &port)
{
    QStringList out;
    for (const QByteArray &line : port.lines())
        out << QString::fromLatin1(line);
    return out;
}

} // namespace

class tst_db_stations : public QObject
{
    Q_OBJECT

    DbPlace place_;
    std::unique_ptr<Station> a_;
    std::unique_ptr<Station> b_;

    // Both stations with their window on the plan SAT, program 002 shown.
    void twoStationsOnSat()
    {
        a_ = std::make_unique<Station>(place_.target());
        PlanSetupRig::replacePlans(*a_->db, a_->app.plans, {sat(), other()});
        b_ = std::make_unique<Station>(place_.target());
        for (Station *s : {a_.get(), b_.get()}) {
            program_set &w = s->open();
            QCOMPARE(w.grp_name->text(), QStringLiteral("SAT"));
            w.barracomando->click("next_prog");
            QCOMPARE(w.prog_num->text(), QStringLiteral("002"));
        }
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { QVERIFY2(place_.prepare(currentEngine()), qPrintable(place_.error())); }
    void cleanup()
    {
        b_.reset();
        a_.reset();
    }

    // The second of two stores of one program is refused, never written over the first; the
    // operator may keep the typed fields (and is refused again) or reload what is stored.
    void storeOfAProgramChangedElsewhereIsRefused()
    {
        twoStationsOnSat();
        program_set &wa = a_->window();
        program_set &wb = b_->window();
        wa.lev_maxtxt->setText("100");
        wa.barracomando->click("store");
        QVERIFY(a_->dialogs.messages().isEmpty());
        const ProgramRecord stored = programsOf(*a_->db, "SAT").at(1);
        QCOMPARE(stored.lev_max, QStringLiteral("100"));

        wb.lev_maxtxt->setText("90");
        wb.cn_mintxt->setText("7");
        const QString refusal =
            own_message("ps_program_changed_elsewhere", Language::English).arg("002", "SAT");
        for (int attempt = 0; attempt < 2; ++attempt) {
            b_->dialogs.queueMessage(MsgResult::No);
            wb.barracomando->click("store");
            QCOMPARE(b_->lastMessage(), refusal);
            QCOMPARE(b_->dialogs.messages().last().buttons, MsgButtons::YesNo);
            QCOMPARE(programsOf(*a_->db, "SAT").at(1), stored);
            QCOMPARE(wb.lev_maxtxt->text(), QStringLiteral("90")); // kept as typed
        }
        b_->dialogs.queueMessage(MsgResult::Yes);
        wb.barracomando->click("store");
        QCOMPARE(wb.lev_maxtxt->text(), QStringLiteral("100")); // reloaded
        QCOMPARE(wb.cn_mintxt->text(), stored.noise_min);
        QCOMPARE(wb.prog_num->text(), QStringLiteral("002"));

        wb.lev_maxtxt->setText("90");
        wb.barracomando->click("store");
        QCOMPARE(b_->dialogs.messages().size(), 3);
        QCOMPARE(programsOf(*a_->db, "SAT").at(1).lev_max, QStringLiteral("90"));

        // Now the first station has not seen that store.
        a_->dialogs.queueMessage(MsgResult::No);
        wa.barracomando->click("store");
        QCOMPARE(a_->lastMessage(), refusal);
        QCOMPARE(programsOf(*a_->db, "SAT").at(1).lev_max, QStringLiteral("90"));
        QVERIFY(a_->quiet());
        QVERIFY(b_->quiet());
    }

    // The plan's oscillators written by one station (Enter in the oscillator list): a store of
    // another program on the other station leaves them as they are (it writes the oscillator
    // only when its operator typed one); one that would write an oscillator over them is
    // refused, with the choice to reload.
    void oscillatorsChangedElsewhere()
    {
        twoStationsOnSat();
        program_set &wa = a_->window();
        program_set &wb = b_->window();
        wa.barracomando->click("previous_prog");
        wa.ol_optval->setListIndex(0);
        wa.ol_optval->setEditText("10700");
        int enter = 13;
        wa.ol_optval_KeyPress(enter);
        QVERIFY2(a_->dialogs.messages().isEmpty(), qPrintable(a_->lastMessage()));
        QCOMPARE(configOf(*a_->db, "SAT").loc_osc[0], 10700.0);

        // The other program, its oscillator not touched: stored, the oscillator kept.
        wb.ol_optval->setListIndex(0);
        wb.lev_maxtxt->setText("90");
        wb.barracomando->click("store");
        QVERIFY2(b_->dialogs.messages().isEmpty(), qPrintable(b_->lastMessage()));
        QCOMPARE(programsOf(*a_->db, "SAT").at(1).lev_max, QStringLiteral("90"));
        QCOMPARE(configOf(*a_->db, "SAT").loc_osc[0], 10700.0);
        QCOMPARE(wb.ol_optval->itemText(0), QStringLiteral("10700")); // read again with the store

        // Once more, after the first station changed it again: an oscillator typed here is
        // refused, and nothing of the store is written.
        wa.ol_optval->setListIndex(0);
        wa.ol_optval->setEditText("10750");
        enter = 13; // the handler consumed the first
        wa.ol_optval_KeyPress(enter);
        QVERIFY2(a_->dialogs.messages().isEmpty(), qPrintable(a_->lastMessage()));
        QCOMPARE(configOf(*a_->db, "SAT").loc_osc[0], 10750.0);
        wb.ol_optval->setListIndex(0);
        wb.ol_optval->setEditText("10800");
        wb.lev_maxtxt->setText("80");
        b_->dialogs.queueMessage(MsgResult::Yes);
        wb.barracomando->click("store");
        QCOMPARE(b_->lastMessage(),
                 own_message("ps_oscillators_changed_elsewhere", Language::English).arg("002", "SAT"));
        QCOMPARE(configOf(*a_->db, "SAT").loc_osc[0], 10750.0);
        QCOMPARE(programsOf(*a_->db, "SAT").at(1).lev_max, QStringLiteral("90"));
        // Reloaded: the oscillators as stored now; typed again, the store goes through.
        QCOMPARE(wb.ol_optval->itemText(0), QStringLiteral("10750"));
        QCOMPARE(wb.lev_maxtxt->text(), QStringLiteral("90"));
        wb.ol_optval->setListIndex(0);
        wb.ol_optval->setEditText("10800");
        wb.barracomando->click("store");
        QCOMPARE(configOf(*a_->db, "SAT").loc_osc[0], 10800.0);
        QVERIFY(a_->quiet());
        QVERIFY(b_->quiet());
    }

    // A plan deleted by one station while the other shows it: the other's next store, or its
    // next transfer, is refused with that reason, nothing is written or sent, and its window
    // moves to a plan that is there.
    void planDeletedElsewhere_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("update") << "store"
                                << "ps_plan_deleted_elsewhere";
        QTest::newRow("new program") << "store_new"
                                     << "ps_plan_deleted_elsewhere";
        QTest::newRow("transfer") << "accoda"
                                  << "ps_plan_deleted_elsewhere_transfer";
    }
    void planDeletedElsewhere()
    {
        QFETCH(QString, key);
        QFETCH(QString, message);
        twoStationsOnSat();
        program_set &wa = a_->window();
        program_set &wb = b_->window();
        a_->dialogs.queueMessage(MsgResult::Ok);
        wa.barracomando->click("delete");
        QCOMPARE(programsOf(*a_->db, "SAT").size(), 0);

        wb.lev_maxtxt->setText("90");
        if (key == QLatin1String("store_new"))
            wb.prog_num->setText("009");
        b_->dialogs.queueMessage(MsgResult::Ok);
        wb.barracomando->click(key);
        QCOMPARE(b_->lastMessage(),
                 own_message(message.toLatin1().constData(), Language::English).arg("SAT", "OTHER"));
        QCOMPARE(wb.grp_name->text(), QStringLiteral("OTHER"));
        QCOMPARE(wb.prog_num->text(), QStringLiteral("050"));
        QCOMPARE(wb.opened_plan(), QStringLiteral("OTHER"));
        QCOMPARE(sentLines(b_->port), QStringList());
        QCOMPARE(plansNotWhole(*a_->db), QStringList());
        QCOMPARE(programsOf(*a_->db, "SAT").size(), 0);
        QCOMPARE(programsOf(*a_->db, "OTHER").at(0).lev_max, QStringLiteral("130"));
        QVERIFY(b_->quiet());
    }

    // A transfer sends the plan as it is on file when it begins (a program the other station
    // added since this one opened the plan included), in one piece: a store of the other station
    // while the transfer is on the line reaches neither the commands nor is it held up.
    void transferSendsThePlanAsItBegan()
    {
        twoStationsOnSat();
        program_set &wa = a_->window();
        program_set &wb = b_->window();
        wb.prog_num->setText("004");
        wb.barracomando->click("store_new");
        QCOMPARE(programsOf(*a_->db, "SAT").size(), 4);
        wb.barracomando->click("previous_prog"); // on 003
        QCOMPARE(wb.prog_num->text(), QStringLiteral("003"));

        bool stored = false;
        a_->view.beforeExchange = [&](const QString &command) {
            if (command != QLatin1String("PROGRAM 02") || stored)
                return;
            stored = true;
            wb.sat_freq_txt->setText("1200");
            wb.barracomando->click("store");
        };
        a_->dialogs.queueMessage(MsgResult::Yes);
        wa.barracomando->click("accoda");
        a_->view.beforeExchange = nullptr;

        QVERIFY(stored);
        QVERIFY2(b_->dialogs.messages().isEmpty(), qPrintable(b_->lastMessage())); // not held up
        QCOMPARE(programsOf(*a_->db, "SAT").at(2).frequenza, QStringLiteral("1200"));
        const QStringList sent = sentLines(a_->port);
        QStringList programs;
        for (const QString &line : sent) {
            if (line.startsWith(QLatin1String("PROGRAM ")))
                programs << line;
        }
        QCOMPARE(programs, (QStringList{"PROGRAM 01", "PROGRAM 02", "PROGRAM 03", "PROGRAM 04"}));
        const qsizetype third = sent.indexOf(QStringLiteral("PROGRAM 03"));
        QCOMPARE(sent.at(third + 2), QStringLiteral("FREQ 1450.0")); // as it was when the transfer began
        QVERIFY(!sent.contains(QStringLiteral("FREQ 1200.0")));
        QCOMPARE(wa.prog_num->text(), QStringLiteral("001"));
        QVERIFY(a_->quiet());
    }

    // The server stopped while a store is writing: the store is refused, nothing of it is
    // written (the oscillator written before the program neither), the fields keep what was
    // typed; the server back, the next store works without a restart.
    void serverStoppedUnderAStore()
    {
        if (place_.engine() != DbEngine::Server)
            QSKIP("a case of the database server");
        PgServer *server = PgServer::shared();
        QVERIFY(server);
        OpenOptions patient;
        patient.statementTimeoutMs = 30000;
        a_ = std::make_unique<Station>(place_.target(), patient);
        PlanSetupRig::replacePlans(*a_->db, a_->app.plans, {sat(), other()});
        program_set &w = a_->open();
        w.barracomando->click("next_prog");
        place_.sql({QStringLiteral("CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                   "PERFORM pg_sleep(20); RETURN NEW; END $$"),
                    QStringLiteral("CREATE TRIGGER slow BEFORE UPDATE ON programmi FOR EACH ROW EXECUTE "
                                   "FUNCTION slow()")});
        w.ol_opt[1]->click();
        w.ol_optval->setListIndex(0);
        w.ol_optval->setEditText("10700");
        w.lev_maxtxt->setText("100");
        server->stopIn(500);
        a_->dialogs.queueMessage(MsgResult::Ok);
        w.barracomando->click("store");
        QVERIFY2(server->stopped(), qPrintable(server->error()));
        const QString told = a_->lastMessage();
        QVERIFY2(told.startsWith(QStringLiteral("The program was not stored, nothing was written: ")),
                 qPrintable(told));
        QVERIFY2(told.contains(QLatin1String("was lost")), qPrintable(told));
        QVERIFY2(told.endsWith(
                     QStringLiteral("The fields keep what was typed: store again once the server answers.")),
                 qPrintable(told));
        QCOMPARE(w.lev_maxtxt->text(), QStringLiteral("100"));
        QCOMPARE(w.ol_optval->currentText(), QStringLiteral("10700"));

        QVERIFY2(server->start(), qPrintable(server->error()));
        place_.sql({QStringLiteral("DROP TRIGGER slow ON programmi")});
        QCOMPARE(configOf(*a_->db, "SAT").loc_osc[0], 9750.0);
        QCOMPARE(programsOf(*a_->db, "SAT").at(1).lev_max, QStringLiteral("130"));

        w.barracomando->click("store");
        QCOMPARE(a_->dialogs.messages().size(), 1);
        QCOMPARE(programsOf(*a_->db, "SAT").at(1).lev_max, QStringLiteral("100"));
        QCOMPARE(configOf(*a_->db, "SAT").loc_osc[0], 10700.0);
        QVERIFY(a_->quiet());
    }

    // Without a server the program works on the file of its folder, and the status strip says
    // so, in the language chosen.
    void startUpOnTheFile()
    {
        if (place_.engine() != DbEngine::File)
            QSKIP("the start on the file");
        QTemporaryDir folder;
        const QString oldFolder = QDir::currentPath();
        QDir::setCurrent(folder.path());
        FakeClock clock;
        ScriptedPort port(clock);
        ZT7MDI frame;
        Modulo1 link(port, clock, frame, command_needs);
        QueuedDialogs dialogs;
        CapturingPrinter printer;
        AppContext ctx(link, clock, dialogs, printer);
        const bool loaded = frame.MDIForm_Load(ctx, port);
        QDir::setCurrent(oldFolder);
        QVERIFY(loaded);
        const QString file = QDir::toNativeSeparators(folder.filePath(QLatin1String(databaseFileName)));
        QCOMPARE(frame.db_state->text(), QStringLiteral("Database: %1").arg(file));
        QVERIFY(!frame.windowTitle().contains(file));
        frame.cmdinglese_Click();
        QCOMPARE(frame.db_state->text(), QStringLiteral("Database: %1").arg(file));
        QCOMPARE(ctx.db->engine(), DbEngine::File);
        frame.unloadAll();
    }

    // The program started on a server: the status strip says which database is in use; a server
    // that cannot be used gets its own message with the offer of the local file (Yes opens the
    // file, No ends the program), and nothing on the server changes.
    void startUpOnAServer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // own message key; empty: opens
        QTest::addColumn<bool>("useFile");
        QTest::newRow("the server") << "ours"
                                    << "" << false;
        QTest::newRow("unreachable, the local file") << "unreachable"
                                                     << "db_server_unreachable" << true;
        QTest::newRow("unreachable, end") << "unreachable"
                                          << "db_server_unreachable" << false;
        QTest::newRow("not ours, end") << "other tables"
                                       << "db_server_not_ours" << false;
        QTest::newRow("another version, the local file") << "version"
                                                         << "db_other_version" << true;
        QTest::newRow("address with a password, end") << "password"
                                                      << "db_address_invalid" << false;
    }
    void startUpOnAServer()
    {
        if (place_.engine() != DbEngine::Server)
            QSKIP("the start on a server");
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, useFile);
        DatabaseTarget target = place_.target();
        QTemporaryDir empty;
        QString address = target.shown();
        if (kind == QLatin1String("ours")) {
            Database::open(target).reset();
        } else if (kind == QLatin1String("unreachable")) {
            target.socketFolder = empty.path();
            address = target.shown();
        } else if (kind == QLatin1String("other tables")) {
            place_.sql({QStringLiteral("CREATE TABLE invoices (id INTEGER)")});
        } else if (kind == QLatin1String("version")) {
            Database::open(target).reset();
            place_.sql({QStringLiteral("UPDATE zt7_schema SET version = 7")});
        } else {
            address = QStringLiteral("postgresql://postgres:secret@/%1?host=%2")
                          .arg(target.database, target.socketFolder);
        }
        const QString tablesBefore =
            place_
                .sql({QStringLiteral("SELECT string_agg(table_name, ',' ORDER BY table_name) FROM "
                                     "information_schema.tables WHERE table_schema = 'public'")})
                .toString();

        QTemporaryDir folder;
        const QString oldFolder = QDir::currentPath();
        QDir::setCurrent(folder.path());
        bool loaded = false;
        QString strip;
        QVector<QueuedDialogs::Question> asked;
        DbEngine engine = DbEngine::File;
        {
            FakeClock clock;
            ScriptedPort port(clock);
            ZT7MDI frame;
            Modulo1 link(port, clock, frame, command_needs);
            QueuedDialogs dialogs;
            CapturingPrinter printer;
            AppContext ctx(link, clock, dialogs, printer);
            if (!message.isEmpty())
                dialogs.queueMessage(useFile ? MsgResult::Yes : MsgResult::No);
            frame.setDatabaseAddress(address, QStringLiteral("--database"));
            loaded = frame.MDIForm_Load(ctx, port);
            strip = frame.db_state->text();
            asked = dialogs.messages();
            if (ctx.db)
                engine = ctx.db->engine();
            QVERIFY(!dialogs.unexpected());
            frame.unloadAll();
        }
        QDir::setCurrent(oldFolder);
        const QString localFile = QDir::toNativeSeparators(folder.filePath(QLatin1String(databaseFileName)));

        if (message.isEmpty()) {
            QVERIFY(loaded);
            QVERIFY(asked.isEmpty());
            QCOMPARE(engine, DbEngine::Server);
            QCOMPARE(strip, QStringLiteral("Database sul server: %1").arg(target.shown()));
            QVERIFY(!QFile::exists(localFile));
            return;
        }
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].buttons, MsgButtons::YesNo);
        const QString own =
            own_message(message.toLatin1().constData(), Language::Italian).section(u'%', 0, 0);
        QVERIFY2(asked[0].text.startsWith(own), qPrintable(asked[0].text));
        QVERIFY2(asked[0].text.endsWith(own_message("db_offer_local_file", Language::Italian).arg(localFile)),
                 qPrintable(asked[0].text));
        QVERIFY2(!asked[0].text.contains(QLatin1String("secret")), qPrintable(asked[0].text));
        QCOMPARE(loaded, useFile);
        if (useFile) {
            QCOMPARE(engine, DbEngine::File);
            QCOMPARE(strip, own_message("db_shown_file", Language::Italian).arg(localFile));
            QVERIFY(QFile::exists(localFile));
        } else {
            QVERIFY(!QFile::exists(localFile));
        }
        QCOMPARE(place_
                     .sql({QStringLiteral("SELECT string_agg(table_name, ',' ORDER BY table_name) FROM "
                                          "information_schema.tables WHERE table_schema = 'public'")})
                     .toString(),
                 tablesBefore);
    }
};

QTEST_MAIN(tst_db_stations)
#include "tst_db_stations.moc"
