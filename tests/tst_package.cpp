// The program as it installs: this build installed into a temporary prefix, the desktop entry
// validated, the icon, the man page and the simulator in their places, the Debian package's
// settings, and the folder the program works in as the desktop entry and a shell start it.

#include "fixtures/env_guard.h"
#include "shell/work_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using namespace zt7;
using namespace zt7::test;

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        r.out = program.toLocal8Bit() + ": " + p.errorString().toLocal8Bit();
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = p.readAll();
    return r;
}

// The key=value lines of the [Desktop Entry] group.
QMap<QString, QString> desktopEntry(const QString &path)
{
    QMap<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

} // namespace

class tst_package : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installTree_data();
    void installTree();
    void desktopEntry();
    void icon();
    void manPage();
    void installedSimulatorRuns();
    void debianPackage();
    void workFolder_data();
    void workFolder();
    void desktopEntryWorksInTheDataFolder();

private:
    QTemporaryDir prefix_;
};

void tst_package::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("zt7remote"));
    QVERIFY(prefix_.isValid());
    const Run install =
        run(QStringLiteral(ZT7_CMAKE), {QStringLiteral("--install"), QStringLiteral(ZT7_BUILD_DIR),
                                        QStringLiteral("--prefix"), prefix_.path()});
    QVERIFY2(install.exitCode == 0, install.out.constData());
}

void tst_package::installTree_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << "bin/zt7remote" << true;
    QTest::newRow("simulator") << "bin/zt7sim" << true;
    QTest::newRow("desktop entry") << "share/applications/zt7remote.desktop" << false;
    QTest::newRow("icon") << "share/icons/hicolor/scalable/apps/zt7remote.svg" << false;
    QTest::newRow("man page") << "share/man/man1/zt7remote.1.gz" << false;
}

void tst_package::installTree()
{
    QFETCH(QString, file);
    QFETCH(bool, executable);
    const QFileInfo info(prefix_.filePath(file));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QVERIFY(info.size() > 0);
    QCOMPARE(info.isExecutable(), executable);
}

void tst_package::desktopEntry()
{
    const QString path = prefix_.filePath(QStringLiteral("share/applications/zt7remote.desktop"));
    const Run validate = run(QStringLiteral("desktop-file-validate"), {path});
    QVERIFY2(validate.exitCode == 0, validate.out.constData());
    QVERIFY2(validate.out.isEmpty(), validate.out.constData()); // not even a hint

    const QMap<QString, QString> keys = ::desktopEntry(path);
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("zt7remote --app-data-folder"));
    QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("zt7remote"));
    QCOMPARE(keys.value(QStringLiteral("Terminal")), QStringLiteral("false"));
}

void tst_package::icon()
{
    QFile f(prefix_.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/zt7remote.svg")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QStringLiteral("svg"));
    QCOMPARE(xml.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
    QCOMPARE(xml.attributes().value(QStringLiteral("viewBox")), QStringLiteral("0 0 64 64"));
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

void tst_package::manPage()
{
    const Run page =
        run(QStringLiteral("gzip"),
            {QStringLiteral("-dc"), prefix_.filePath(QStringLiteral("share/man/man1/zt7remote.1.gz"))});
    QCOMPARE(page.exitCode, 0);
    QVERIFY(page.out.startsWith(".TH ZT7REMOTE 1 "));
    QVERIFY(page.out.contains(".SH NAME\nzt7remote \\- "));
    QVERIFY(page.out.contains("\\-\\-app\\-data\\-folder"));
    QVERIFY(page.out.contains("tcp://"));
}

// Installed, the simulator runs from its new place, without the build tree.
void tst_package::installedSimulatorRuns()
{
    const Run help = run(prefix_.filePath(QStringLiteral("bin/zt7sim")), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.out.startsWith("usage: zt7sim"), help.out.constData());
    QVERIFY(help.out.contains("--tcp PORT"));
}

// The .deb itself is made by cpack; its settings are checked here, where a test can afford it.
void tst_package::debianPackage()
{
    QFile f(QStringLiteral(ZT7_BUILD_DIR "/CPackConfig.cmake"));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray config = f.readAll();
    QVERIFY(config.contains("set(CPACK_GENERATOR \"DEB\")"));
    QVERIFY(config.contains("set(CPACK_PACKAGE_NAME \"zt7remote\")"));
    QVERIFY(config.contains("set(CPACK_DEBIAN_FILE_NAME \"DEB-DEFAULT\")"));
    QVERIFY(config.contains("set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS \"ON\")"));
    QVERIFY(config.contains(
        "set(CPACK_DEBIAN_PACKAGE_DEPENDS \"libqt6sql6-sqlite, qt6-qpa-plugins, libqt6charts6\")"));
    QVERIFY(config.contains("set(CPACK_PACKAGING_INSTALL_PREFIX \"/usr\")"));
}

void tst_package::workFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("madeBefore");
    QTest::addColumn<bool>("dataHomeIsAFile");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("folder"); // under the temporary folder; "." the start folder
    QTest::addColumn<QString>("error");
    QTest::newRow("from a shell: the current folder") << QStringList{} << false << false << true << "."
                                                      << "";
    QTest::newRow("from the menu: the data folder, made")
        << QStringList{"--app-data-folder"} << false << false << true << "data/zt7remote"
        << "";
    QTest::newRow("from the menu: the data folder, already there")
        << QStringList{"--app-data-folder"} << true << false << true << "data/zt7remote"
        << "";
    QTest::newRow("unknown option") << QStringList{"--data"} << false << false << false << "."
                                    << "unknown option: --data (the only option is --app-data-folder)";
    QTest::newRow("data folder cannot be made")
        << QStringList{"--app-data-folder"} << false << true << false << "."
        << "cannot make or enter the data folder ";
}

void tst_package::workFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, madeBefore);
    QFETCH(bool, dataHomeIsAFile);
    QFETCH(bool, ok);
    QFETCH(QString, folder);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(root).mkdir(QStringLiteral("start")));
    const QString start = root + QStringLiteral("/start");
    const EnvGuard dataHome("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    if (madeBefore)
        QVERIFY(QDir(root).mkpath(QStringLiteral("data/zt7remote")));
    if (dataHomeIsAFile) {
        QFile blocker(root + QStringLiteral("/data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(start));

    const WorkFolderChoice choice = enter_work_folder(arguments);
    const QString now = QDir::currentPath();
    QDir::setCurrent(before);

    QCOMPARE(choice.ok, ok);
    const QString expected = folder == QLatin1String(".") ? start : root + QLatin1Char('/') + folder;
    QCOMPARE(now, expected);
    if (ok) {
        QCOMPARE(choice.folder, expected);
        QVERIFY(choice.error.isEmpty());
    } else {
        QVERIFY2(choice.error.startsWith(error), qPrintable(choice.error));
    }
}

// What the installed menu entry passes is what the program takes as its data-folder option.
void tst_package::desktopEntryWorksInTheDataFolder()
{
    const QMap<QString, QString> keys =
        ::desktopEntry(prefix_.filePath(QStringLiteral("share/applications/zt7remote.desktop")));
    QStringList arguments = keys.value(QStringLiteral("Exec")).split(u' ', Qt::SkipEmptyParts);
    QVERIFY(!arguments.isEmpty());
    QCOMPARE(arguments.takeFirst(), QStringLiteral("zt7remote"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    const EnvGuard dataHome("XDG_DATA_HOME", (root + QStringLiteral("/share")).toLocal8Bit());
    const QString before = QDir::currentPath();
    const WorkFolderChoice choice = enter_work_folder(arguments);
    const QString now = QDir::currentPath();
    QDir::setCurrent(before);
    QVERIFY2(choice.ok, qPrintable(choice.error));
    QCOMPARE(now, root + QStringLiteral("/share/zt7remote"));
}

QTEST_MAIN(tst_package)
#include "tst_package.moc"
