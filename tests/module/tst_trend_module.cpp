// The trend module as the program loads it: this test program is linked as zt7remote is (the
// libraries below the windows kept whole, only the program's own namespace exported, no trend
// code inside), and loads the built zt7trend.so through the program's loader. The charts come in
// with the module, not before; the window it makes follows the passes; a module that cannot be
// loaded is told to the operator, and no window opens.

#include "core/own_messages.h"
#include "fixtures/capturing_printer.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/scripted_port.h"
#include "frame/trend_loader.h"
#include "instrument/command_rules.h"
#include "kit/app_context.h"
#include "kit/window_base.h"
#include "link/modulo1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zt7;
using namespace zt7::test;

namespace {

bool chartsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Charts");
}

struct Context
{
    FakeClock clock;
    ScriptedPort port{clock};
    RecordingLinkView view;
    Modulo1 link{port, clock, view, command_needs};
    QueuedDialogs dialogs;
    CapturingPrinter printer;
    AppContext app{link, clock, dialogs, printer};
    Context() { app.language = Language::English; }
};

} // namespace

class tst_trend_module : public QObject
{
    Q_OBJECT
private slots:
    void chartsComeWithTheModule();
    void trendWindowFollowsThePasses();
    void toolsThroughTheModule();
    void moduleThatCannotBeLoaded_data();
    void moduleThatCannotBeLoaded();
};

// Nothing of the charts is in the process until the module is loaded; the module is found in
// the build tree beside the program, as the program looks for it.
void tst_trend_module::chartsComeWithTheModule()
{
    QVERIFY(!chartsLoaded());
    TrendModuleLoader loader(trend_module_places(QStringLiteral(ZT7_BUILD_DIR)));
    QString error;
    const TrendModule *module = loader.module(&error);
    QVERIFY2(module, qPrintable(error));
    QVERIFY(chartsLoaded());
    QVERIFY(module->new_trend && module->report_click && module->export_csv_click);
    // Loaded once: the same entry again.
    QCOMPARE(loader.module(), module);
}

void tst_trend_module::trendWindowFollowsThePasses()
{
    Context c;
    TrendModuleLoader loader(trend_module_places(QStringLiteral(ZT7_BUILD_DIR)));
    const TrendModule *module = trend_module_or_tell(loader, c.app);
    QVERIFY(module);
    std::unique_ptr<Form> window(module->new_trend(c.app, nullptr));
    QVERIFY(window);
    // The module's class derives from the program's: the casts cross the boundary.
    QVERIFY(window->inherits("zt7::trend"));
    QVERIFY(qobject_cast<ChildWindow *>(window.get()));
    QVERIFY(dynamic_cast<ChildWindow *>(window.get()));
    window->Form_Load();
    window->show();

    PassReading dcp;
    dcp.key = QStringLiteral("dcp");
    dcp.shown = QStringLiteral("62.5");
    PassRecord pass;
    pass.time = QDateTime::currentDateTime();
    pass.frequency = QStringLiteral("1450.0");
    pass.readings = {dcp};
    c.app.passes.tell(pass);

    auto *readout = window->findChild<QLabel *>(QStringLiteral("readout"));
    QVERIFY(readout);
    QTRY_VERIFY2(readout->text().endsWith(QLatin1String(" 62.5")), qPrintable(readout->text()));
    QVERIFY2(!c.dialogs.unexpected(), qPrintable(c.dialogs.unexpectedText()));
}

// The Tools entries run the module's code: without a page the CSV export says so.
void tst_trend_module::toolsThroughTheModule()
{
    Context c;
    TrendModuleLoader loader(trend_module_places(QStringLiteral(ZT7_BUILD_DIR)));
    const TrendModule *module = trend_module_or_tell(loader, c.app);
    QVERIFY(module);
    c.dialogs.queueMessage(MsgResult::Ok);
    module->export_csv_click(c.app, nullptr);
    QCOMPARE(c.dialogs.messages().size(), 1);
    QCOMPARE(c.dialogs.messages().first().text, own_message("csv_no_page", Language::English));
}

void tst_trend_module::moduleThatCannotBeLoaded_data()
{
    QTest::addColumn<QByteArray>("content"); // of the file where the module should be; empty: none
    QTest::addColumn<QString>("told");       // in the message, besides its own words
    QTest::newRow("missing") << QByteArray() << "lib/zt7remote/modules/zt7trend.so";
    QTest::newRow("not a library") << QByteArray("not a library\n") << "zt7trend.so";
}

void tst_trend_module::moduleThatCannotBeLoaded()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    if (!content.isEmpty()) {
        QFile f(dir.filePath(QStringLiteral("bin/zt7trend.so")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Context c;
    TrendModuleLoader loader(trend_module_places(dir.filePath(QStringLiteral("bin"))));
    c.dialogs.queueMessage(MsgResult::Ok);
    QVERIFY(!trend_module_or_tell(loader, c.app));
    QCOMPARE(c.dialogs.messages().size(), 1);
    const QString text = c.dialogs.messages().first().text;
    const QString own = own_message("trend_module_missing", Language::English);
    QVERIFY2(text.startsWith(own.left(own.indexOf(QLatin1String("%1")))), qPrintable(text));
    QVERIFY2(text.contains(told), qPrintable(text));
    QCOMPARE(c.dialogs.messages().first().icon, MsgIcon::Exclamation);
    // Asked again, it tries again, and tells again.
    c.dialogs.queueMessage(MsgResult::Ok);
    QVERIFY(!trend_module_or_tell(loader, c.app));
    QCOMPARE(c.dialogs.messages().size(), 2);
}

QTEST_MAIN(tst_trend_module)
#include "tst_trend_module.moc"
