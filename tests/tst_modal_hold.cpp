// The windows' timers wait while a handler asks something: a tick that falls due while a message
// box, an input box, a file dialog or the print preview is open is delivered once, after the
// handler has returned. Checked on the kit's timer alone, with each real Qt dialog, and with the
// plan run of the Real Time window ticking while Plan Setup asks which program to delete.

#include "fixtures/plan_setup_rig.h"
#include "fixtures/realtime_fixture.h"
#include "kit/qt_dialogs.h"
#include "kit/qt_printer.h"
#include "kit/window_timer.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zt7;
using zt7::test::PlanOnFile;
using zt7::test::PlanSetupRig;
using zt7::test::RealtimeFixture;
using zt7::test::startProgram;

using ShowDialog = std::function<void(QtDialogs &, const QString &folder)>;
Q_DECLARE_METATYPE(ShowDialog)

namespace {

// Runs an event loop for ms milliseconds, as a dialog's own loop runs while it is open.
void nestedLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts a timer's ticks, and those that came while a modal dialog was on screen.
struct TickCounter
{
    explicit TickCounter(WindowTimer &timer)
    {
        QObject::connect(&timer, &WindowTimer::timeout, [this] {
            ++ticks;
            if (QApplication::activeModalWidget())
                ++inside;
        });
    }
    int ticks = 0;
    int inside = 0;
};

// Closes the next modal dialog when done() says so, or after timeoutMs at the latest, and notes
// which dialog it was and what it said.
class Closer
{
public:
    Closer(std::function<bool()> done, int timeoutMs, std::function<void(QDialog *)> close)
        : done_(std::move(done)), close_(std::move(close))
    {
        deadline_.start();
        QObject::connect(&poll_, &QTimer::timeout, [this, timeoutMs] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || (!done_() && deadline_.elapsed() < timeoutMs))
                return;
            poll_.stop();
            shown = QString::fromLatin1(dialog->metaObject()->className());
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                text = box->text();
            close_(dialog);
        });
        poll_.start(5);
    }
    QString shown; // class of the dialog closed; empty when none was shown
    QString text;  // a message box's text

private:
    std::function<bool()> done_;
    std::function<void(QDialog *)> close_;
    QTimer poll_; // a Qt timer of the test's own: it runs inside the dialogs
    QElapsedTimer deadline_;
};

} // namespace

class TstModalHold : public QObject
{
    Q_OBJECT

private slots:
    void ticksHeldInsideAScope();
    void realDialogsHoldTheTimers_data();
    void realDialogsHoldTheTimers();
    void deleteAsksAndDeletesTheSameProgramDuringARun();
};

void TstModalHold::ticksHeldInsideAScope()
{
    WindowTimer timer;
    timer.setInterval(5);
    TickCounter count(timer);

    // Many ticks fall due inside; none runs there, none right after the scope, one afterwards.
    timer.start();
    {
        const ModalScope modal;
        nestedLoop(60);
        QCOMPARE(count.ticks, 0);
        QVERIFY(timer.tickHeld());
    }
    QCOMPARE(count.ticks, 0); // the handler that showed the dialog has not returned yet
    QCoreApplication::sendPostedEvents();
    QCOMPARE(count.ticks, 1);
    QVERIFY(!timer.tickHeld());
    QTRY_VERIFY(count.ticks > 1); // and it runs on as before
    timer.stop();

    // Stopped after its tick was held: a stopped timer delivers nothing.
    count.ticks = 0;
    timer.start();
    {
        const ModalScope modal;
        nestedLoop(30);
        timer.stop();
    }
    QCoreApplication::sendPostedEvents();
    nestedLoop(20);
    QCOMPARE(count.ticks, 0);

    // Scopes nest: the held tick waits for the outermost one, also when the queued delivery is
    // reached inside another dialog shown by the same handler.
    timer.start();
    {
        const ModalScope outer;
        {
            const ModalScope inner;
            nestedLoop(30);
        }
        nestedLoop(30);
        QCOMPARE(count.ticks, 0);
    }
    {
        const ModalScope second;
        nestedLoop(30); // the delivery queued by the first dialog comes up in here
        QCOMPARE(count.ticks, 0);
    }
    QCoreApplication::sendPostedEvents();
    QCOMPARE(count.ticks, 1);
    timer.stop();

    // A single-shot timer whose tick fell due inside stays active until it has delivered it.
    count.ticks = 0;
    timer.setSingleShot(true);
    timer.start();
    {
        const ModalScope modal;
        nestedLoop(30);
        QVERIFY(timer.isActive());
    }
    QVERIFY(timer.isActive());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(count.ticks, 1);
    QVERIFY(!timer.isActive());
    nestedLoop(20);
    QCOMPARE(count.ticks, 1);
    QCOMPARE(count.inside, 0);
    QCOMPARE(ModalScope::depth(), 0);
}

void TstModalHold::realDialogsHoldTheTimers_data()
{
    QTest::addColumn<ShowDialog>("show");
    QTest::addColumn<QString>("dialog");

    QTest::newRow("message box") << ShowDialog([](QtDialogs &d, const QString &) {
        d.messageBox(QStringLiteral("Remove program: 000"), QStringLiteral("QEVZT7"), MsgButtons::OkCancel);
    }) << "QMessageBox";
    QTest::newRow("input box") << ShowDialog([](QtDialogs &d, const QString &) {
        d.inputBox(QStringLiteral("Insert Satellite name:"), QString(), QStringLiteral("ASTRA"));
    }) << "QInputDialog";
    QTest::newRow("form box") << ShowDialog([](QtDialogs &d, const QString &) {
        QVector<FormLine> lines = {{QStringLiteral("Customer"), QString(), 200}};
        d.formBox(QStringLiteral("Report"), lines);
    }) << "QDialog";
    QTest::newRow("open dialog") << ShowDialog([](QtDialogs &d, const QString &folder) {
        QString name = folder + QStringLiteral("/run.log");
        d.openFile(QStringLiteral("(*.log)|*.log"), name);
    }) << "QFileDialog";
    QTest::newRow("save dialog") << ShowDialog([](QtDialogs &d, const QString &folder) {
        QString name = folder + QStringLiteral("/page.dwl");
        d.saveFile(QStringLiteral("(*.dwl)|*.dwl"), name);
    }) << "QFileDialog";
    QTest::newRow("open-or-new dialog") << ShowDialog([](QtDialogs &d, const QString &folder) {
        QString name = folder + QStringLiteral("/run.log");
        d.openOrNewFile(QStringLiteral("(*.log)|*.log"), name);
    }) << "QFileDialog";
    QTest::newRow("print preview") << ShowDialog([](QtDialogs &, const QString &) {
        show_print_preview({QStringLiteral("01/02/24\t10:11:12\t1450.0")}, nullptr);
    }) << "QPrintPreviewDialog";
}

void TstModalHold::realDialogsHoldTheTimers()
{
    QFETCH(ShowDialog, show);
    QFETCH(QString, dialog);

    QTemporaryDir dir;
    QtDialogs dialogs;
    WindowTimer timer;
    timer.setInterval(5);
    TickCounter count(timer);
    timer.start();
    // The dialog stays open for 150 ms: thirty ticks' worth.
    Closer closer([] { return false; }, 150, [](QDialog *d) { d->reject(); });
    show(dialogs, dir.path());

    QCOMPARE(closer.shown, dialog);
    QCOMPARE(count.inside, 0);
    QCOMPARE(count.ticks, 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(count.ticks, 1);
    timer.stop();
}

void TstModalHold::deleteAsksAndDeletesTheSameProgramDuringARun()
{
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    // The windows share a context whose questions are Qt's own message boxes.
    QtDialogs dialogs;
    AppContext app(f.link, f.clock, dialogs, f.printer);
    app.app_path = f.app.app_path;
    app.language = Language::English;
    app.messages.load_messages();
    app.db = f.db.get();
    PlanOnFile plan{QStringLiteral("SAT"), {9750, 10600, 10000, 10000}, {}};
    for (int i = 0; i < 6; ++i)
        plan.programs << startProgram(QStringLiteral("SAT"), QStringLiteral("00%1").arg(i));
    PlanSetupRig::replacePlans(*f.db, app.plans, {plan});

    PlanSetupRig rig;
    program_set &setup = rig.open(app);
    QCOMPARE(setup.prog_num->text(), QStringLiteral("000"));
    realtime rt(app);
    rt.Form_Load();
    rt.markLoaded();
    rt.Form_Activate();
    rt.barracomandi_ButtonClick(QStringLiteral("group"));
    rt.barracomandi_ButtonClick(QStringLiteral("multiple_acq")); // a plan run, from program 000
    QVERIFY(rt.Timer2->isActive());
    rt.Timer2->setInterval(10);
    int runTicks = 0;
    connect(rt.Timer2, &WindowTimer::timeout, [&] { ++runTicks; });

    // The operator reads the question while the run would take two programs, or half a second.
    Closer closer([&] { return runTicks >= 2; }, 500,
                  [](QDialog *d) { static_cast<QMessageBox *>(d)->button(QMessageBox::Ok)->click(); });
    setup.barracomando->click(QStringLiteral("programma_delete"));

    QCOMPARE(closer.shown, QStringLiteral("QMessageBox"));
    QCOMPARE(closer.text, app.message(MessageRow::remove_program) + QStringLiteral("000"));
    QStringList left;
    for (const ProgramRecord &p : PlanSetupRig::programsOf(f, QStringLiteral("SAT")))
        left << p.pg_num;
    QCOMPARE(left, QStringList({"001", "002", "003", "004", "005"}));
    QCOMPARE(runTicks, 0);
    // The run goes on once the handler has returned.
    QTRY_VERIFY(runTicks >= 1);
    rt.barracomandi_ButtonClick(QStringLiteral("stop"));
}

QTEST_MAIN(TstModalHold)
#include "tst_modal_hold.moc"
