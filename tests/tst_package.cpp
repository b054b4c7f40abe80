// The program as it installs and as it is packaged: this build installed into a temporary
// prefix, and the Debian package made from it by cpack and unpacked: its control fields, its
// files (program, command-line program, simulator, the trend module, desktop entry, icons, man
// pages, bash completion, copyright and changelog), the
// hardening of its binaries, and lintian's verdict; the command line of the installed
// programs on a terminal without a desktop; and the folder the program works in as the desktop
// entry and a shell start it.

#include "fixtures/env_guard.h"
#include "frame/trend_loader.h"
#include "frame/work_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace zt7;
using namespace zt7::test;

namespace {

// exitCode stays -1 when the program did not start, ran out of time or crashed, so no comparison
// with 0, 1, 2 or 5 in the tests below can take such a run for an orderly exit.
struct Run
{
    int exitCode = -1;
    QByteArray out; // standard output, with the errors too unless they were asked apart
    // Filled with Channels::Apart; with Merged it stays empty and the error text stands in out.
    QByteArray err;
};

// Merged suits a tool whose messages are shown when a check fails; Apart suits output that is
// parsed or compared, where a stray warning would spoil the result.
enum class Channels { Merged, Apart };

// Runs a program to its end and gathers what it wrote. A failure to run is no error of its own
// here: the caller sees it as exitCode -1, with the reason in out.
Run run(const QString &program, const QStringList &arguments, Channels channels = Channels::Merged,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
        const QString &folder = QString())
{
    QProcess p;
    // The channel mode, environment and folder are set before start(), since the child takes them
    // over when it is launched.
    p.setProcessChannelMode(channels == Channels::Merged ? QProcess::MergedChannels
                                                         : QProcess::SeparateChannels);
    p.setProcessEnvironment(env);
    // An empty folder leaves the child in the test's own current folder.
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, arguments);
    Run r;
    // The wait ends after 120 s. On a timeout, a failed start or a crash, out carries the
    // program's name and Qt's error text, so that QVERIFY2 has something to print; a child still
    // running is killed when p is destroyed.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        r.out = program.toLocal8Bit() + ": " + p.errorString().toLocal8Bit();
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    if (channels == Channels::Apart)
        r.err = p.readAllStandardError();
    return r;
}

// Unpacks through the gzip program. A missing or damaged file gives an empty array, which the
// callers notice because their check of the first characters then fails. The errors are kept apart
// so that they cannot mix with the text.
QByteArray gunzip(const QString &path)
{
    const Run r = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path}, Channels::Apart);
    return r.exitCode == 0 ? r.out : QByteArray();
}

// The key=value lines of the [Desktop Entry] group.
QMap<QString, QString> desktopEntry(const QString &path)
{
    QMap<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    // A line is cut at its first '=', so a value may hold more of them: "Exec=zt7remote
    // --app-data-folder" gives the key Exec and the rest as its value. Group headers without '='
    // and blank lines fall out through eq > 0. An unreadable file gives an empty map, and the
    // lookups in it then yield empty strings.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

// The paragraphs of a deb822 file (the copyright file): field name to value, continuation
// lines kept after a newline.
QList<QMap<QString, QString>> paragraphs(const QString &text)
{
    QList<QMap<QString, QString>> all;
    QMap<QString, QString> current;
    // The field read last, to which a continuation line is added.
    QString last;
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed().isEmpty()) {
            // Several blank lines in a row, or blank lines at the start, add no empty paragraph.
            if (!current.isEmpty())
                all << current;
            current.clear();
        } else if (line.startsWith(u' ') || line.startsWith(u'\t')) {
            current[last] += u'\n' + line.trimmed();
        } else {
            const qsizetype colon = line.indexOf(u':');
            last = line.left(colon);
            current[last] = line.mid(colon + 1).trimmed();
        }
    }
    // The last paragraph is stored here when no blank line follows it.
    if (!current.isEmpty())
        all << current;
    return all;
}

// The options a program's --help lists: every --word in it.
QStringList optionsIn(const QByteArray &help)
{
    QStringList options;
    // The look-behind refuses a "--" that follows a letter, a digit, an underscore or another
    // hyphen, so a dash inside a word is no option. "[--tcp PORT]" gives "--tcp", and
    // "--app-data-folder" is taken whole because the hyphen belongs to the repeated set.
    const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z0-9-]*"));
    // Usage line and description may both name an option; it is kept once, in the order of first
    // appearance.
    for (const QRegularExpressionMatch &m : option.globalMatch(QString::fromUtf8(help)))
        if (!options.contains(m.captured()))
            options << m.captured();
    return options;
}

// Shared by packagedFiles() and iconSizes_data(): a size added here is expected as a file in the
// package and is also checked as an image.
const QList<int> kIconSizes{16, 32, 48, 64, 128, 256};

// Every file the package holds, under /usr.
QStringList packagedFiles()
{
    // The paths are relative to usr in the package and to the prefix of an installation.
    // installTree() requires each of them and packageHoldsNothingElse() allows no other, so a
    // change to what is installed has to be made here too.
    QStringList files{"bin/zt7remote",
                      "bin/zt7ctl",
                      "bin/zt7sim",
                      "lib/zt7remote/modules/zt7trend.so",
                      "lib/zt7remote/modules/zt7lines.so",
                      "share/bash-completion/completions/zt7ctl",
                      "share/applications/zt7remote.desktop",
                      "share/icons/hicolor/scalable/apps/zt7remote.svg",
                      "share/man/man1/zt7remote.1.gz",
                      "share/man/man1/zt7ctl.1.gz",
                      "share/man/man1/zt7sim.1.gz",
                      "share/doc/zt7remote/copyright",
                      "share/doc/zt7remote/changelog.gz"};
    // One arg() fills both places marked %1: size 16 gives "16x16".
    for (const int size : kIconSizes)
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/zt7remote.png").arg(size);
    return files;
}

} // namespace

// Qt Test calls initTestCase() first and then the other slots in the order of their declaration,
// each _data slot ahead of the test it feeds. The tests read the folders and the package that
// initTestCase() prepares; if it fails, none of them runs.
class tst_package : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installTree_data();
    void installTree();
    void packageHoldsNothingElse();
    void desktopEntry();
    void icon();
    void iconSizes_data();
    void iconSizes();
    void manPage_data();
    void manPage();
    void installedSimulatorRuns();
    void commandLine_data();
    void commandLine();
    void controlFields();
    void dependsOnce();
    void copyright();
    void changelog();
    void modulesWhereTheProgramLooks_data();
    void modulesWhereTheProgramLooks();
    void hardening_data();
    void hardening();
    void lintian();
    void workFolder_data();
    void workFolder();
    void desktopEntryWorksInTheDataFolder();

private:
    // The value of one control field, read from the .deb itself; empty if dpkg-deb fails.
    QString field(const QString &name) const;
    // A file of the package, unpacked.
    QString inPackage(const QString &file) const { return unpacked_.filePath(QStringLiteral("usr/") + file); }

    // The three temporary folders are removed with the test object: the installation, cpack's
    // working and output folder, and the unpacked package.
    QTemporaryDir prefix_;
    QTemporaryDir packageDir_;
    QTemporaryDir unpacked_;
    // The full path of the package, set once its name has been checked.
    QString deb_;
};

// Builds up everything the tests share: install, pack, check the package's name, unpack. Each step
// is verified before the next one uses its result, and a failing tool's output becomes the failure
// message.
void tst_package::initTestCase()
{
    // Qt forms an application's data path from this name. The work folder tests run inside this
    // process and expect a folder called zt7remote, not one named after the test program.
    QCoreApplication::setApplicationName(QStringLiteral("zt7remote"));
    QVERIFY(prefix_.isValid());
    QVERIFY(packageDir_.isValid());
    QVERIFY(unpacked_.isValid());
    // The ZT7_ macros have to be string literals given by the build, since QStringLiteral accepts
    // nothing else and some are joined to further text, such as "/CPackConfig.cmake".
    const Run install =
        run(QStringLiteral(ZT7_CMAKE), {QStringLiteral("--install"), QStringLiteral(ZT7_BUILD_DIR),
                                        QStringLiteral("--prefix"), prefix_.path()});
    QVERIFY2(install.exitCode == 0, install.out.constData());

    // The package as the README makes it, into a folder of the test's own.
    const Run cpack =
        run(QStringLiteral(ZT7_CPACK),
            {QStringLiteral("--config"), QStringLiteral(ZT7_BUILD_DIR "/CPackConfig.cmake"),
             QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packageDir_.path()});
    QVERIFY2(cpack.exitCode == 0, cpack.out.constData());
    // Exactly one package must come out; first() below depends on it.
    const QStringList debs = QDir(packageDir_.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    // The architecture is asked of dpkg, so the test is not tied to one machine type. On amd64 the
    // output "amd64\n" is trimmed and the name has to end in "_amd64.deb".
    const Run arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, Channels::Apart);
    QCOMPARE(arch.exitCode, 0);
    // Named the Debian way.
    QCOMPARE(debs.first(), QStringLiteral("zt7remote_" ZT7_VERSION "_") +
                               QString::fromLatin1(arch.out.trimmed()) + QStringLiteral(".deb"));
    deb_ = packageDir_.filePath(debs.first());
    // The option -x unpacks the files alone; the control fields do not land in the folder, which
    // is why field() goes back to the .deb.
    const Run unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, unpacked_.path()});
    QVERIFY2(unpack.exitCode == 0, unpack.out.constData());
}

QString tst_package::field(const QString &name) const
{
    const Run r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, name}, Channels::Apart);
    // dpkg-deb ends the value with a newline. One is cut, "zt7remote\n" becoming "zt7remote",
    // while the newlines inside a long value such as the description stay.
    return r.exitCode == 0 ? QString::fromUtf8(r.out).chopped(r.out.endsWith('\n') ? 1 : 0) : QString();
}

void tst_package::installTree_data()
{
    // One row for each file, named by its path, so a missing file shows up by name and the others
    // are still checked.
    QTest::addColumn<QString>("file");
    for (const QString &file : packagedFiles())
        QTest::newRow(qPrintable(file)) << file;
}

// The same files land in a prefix of one's own and in the package.
void tst_package::installTree()
{
    QFETCH(QString, file);
    const bool executable = file.startsWith(QLatin1String("bin/"));
    // The path is looked for under both roots, so an install rule that works in one of them alone
    // is noticed.
    for (const QString &path : {prefix_.filePath(file), inPackage(file)}) {
        const QFileInfo info(path);
        QVERIFY2(info.isFile(), qPrintable(path));
        QVERIFY(info.size() > 0);
        // The comparison works both ways: what lies in bin/ must be executable, and everything
        // else, the modules included, must not be.
        QCOMPARE(info.isExecutable(), executable);
    }
}

// The counterpart of installTree(): that test finds missing files, this one finds extra ones.
void tst_package::packageHoldsNothingElse()
{
    // At the top there may be usr and nothing else, so a file put into /etc or /opt fails here
    // before the walk through usr.
    QCOMPARE(QDir(unpacked_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"usr"});
    const QDir usr(unpacked_.filePath(QStringLiteral("usr")));
    QStringList found;
    // Hidden and System bring in dot files and special entries such as broken links, which a plain
    // listing would pass over. Folders themselves are not listed.
    QDirIterator it(usr.path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << usr.relativeFilePath(it.next());
    QStringList expected = packagedFiles();
    // The iterator promises no order, so both lists are sorted before they are compared.
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
}

void tst_package::desktopEntry()
{
    const QString path = prefix_.filePath(QStringLiteral("share/applications/zt7remote.desktop"));
    const Run validate = run(QStringLiteral("desktop-file-validate"), {path});
    QVERIFY2(validate.exitCode == 0, validate.out.constData());
    // The validator can print hints and warnings and still exit with 0, so the output is checked
    // as well as the exit code.
    QVERIFY2(validate.out.isEmpty(), validate.out.constData()); // not even a hint

    // The leading :: is needed: inside the class the plain name means the test slot, which hides
    // the free function that reads the file.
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
    // Moves to the root element; the name, the namespace and the attributes read below are those
    // of that element.
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QStringLiteral("svg"));
    QCOMPARE(xml.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
    QCOMPARE(xml.attributes().value(QStringLiteral("viewBox")), QStringLiteral("0 0 64 64"));
    // Reads to the end because the reader reports a fault only when it gets there. atEnd() also
    // becomes true on an error, so a broken file ends the loop and hasError() then tells of it.
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

void tst_package::iconSizes_data()
{
    QTest::addColumn<int>("size");
    for (const int size : kIconSizes)
        QTest::addRow("%dx%d", size, size) << size;
}

// Each drawn at its size from the SVG: the meter's dark case below its keys, the corners clear.
void tst_package::iconSizes()
{
    QFETCH(int, size);
    // A missing or unreadable file gives a null image, caught before a pixel is asked for.
    const QImage image(inPackage(QStringLiteral("share/icons/hicolor/%1x%1/apps/zt7remote.png").arg(size)));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    // The bottom left and top right corners must be fully transparent; pixels count from 0, so the
    // last one is size - 1.
    QCOMPARE(qAlpha(image.pixel(0, size - 1)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, 0)), 0);
    // A point in the middle, seven eighths of the way down: (8, 14) at size 16 and (128, 224) at
    // 256. It must be opaque and darker than 100 on the lightness scale of 0 to 255.
    const QColor c = image.pixelColor(size / 2, size * 7 / 8);
    QCOMPARE(c.alpha(), 255);
    QVERIFY2(c.lightness() < 100, qPrintable(c.name()));
}

void tst_package::manPage_data()
{
    QTest::addColumn<QString>("program");
    // These texts are sought in the page's roff source, not in the formatted page, so a hyphen may
    // have to be written as roff does: "plan\\-file.schema.json" stands for
    // plan\-file.schema.json.
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("zt7remote") << "zt7remote" << QStringList{"tcp://", "ZT7_COM1"};
    QTest::newRow("zt7sim") << "zt7sim" << QStringList{"zt7remote (1)", "pseudo-terminal"};
    QTest::newRow("zt7ctl") << "zt7ctl"
                            << QStringList{"tcp://", "ZT7_COM1", "plan\\-file.schema.json", "EXIT STATUS"};
}

// Each installed program has its page, and the page names every option the program's --help
// lists.
void tst_package::manPage()
{
    QFETCH(QString, program);
    QFETCH(QStringList, mentions);
    const QByteArray page = gunzip(inPackage(QStringLiteral("share/man/man1/%1.1.gz").arg(program)));
    // The title line holds the name in capitals, ".TH ZT7CTL 1 " for zt7ctl. A page that could not
    // be unpacked is empty and fails here.
    QVERIFY(page.startsWith(".TH " + program.toUpper().toLatin1() + " 1 "));
    QVERIFY(page.contains(".SH NAME\n" + program.toLatin1() + " \\- "));
    const QString text = QString::fromUtf8(page);
    for (const QString &m : mentions)
        QVERIFY2(text.contains(m), qPrintable(m));

    // The help comes from the program unpacked from the same package as the page, so the two are
    // compared as they are delivered.
    const Run help = run(inPackage(QStringLiteral("bin/") + program), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    const QStringList options = optionsIn(help.out);
    // Without a lower bound, a help text in which no option was recognised would leave the loop
    // empty and the test would pass.
    QVERIFY(options.size() >= 3);
    for (const QString &option : options) {
        QString roff = option;
        // roff writes a minus sign as \-, so --app-data-folder is sought as \-\-app\-data\-folder.
        roff.replace(u'-', QStringLiteral("\\-"));
        QVERIFY2(text.contains(roff), qPrintable(option + QStringLiteral(" is not in the man page")));
    }
}

// Installed, the simulator runs from its new place, without the build tree.
void tst_package::installedSimulatorRuns()
{
    const Run help = run(prefix_.filePath(QStringLiteral("bin/zt7sim")), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.out.startsWith("usage: zt7sim"), help.out.constData());
    QVERIFY(help.out.contains("--tcp PORT"));
}

// The exit codes expected here are 0 for success, 1 for a missing display, 2 for an unknown option
// and 5 for a missing database.
void tst_package::commandLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // the whole standard output, or its start when it ends in "..."
    // A text ending in "..." is here too the start of the whole stream, as in the row for the
    // missing database.
    QTest::addColumn<QString>("err"); // a line the error stream holds; empty: nothing there
    const QString version = QStringLiteral(ZT7_VERSION);
    QTest::newRow("zt7remote --help") << "zt7remote" << QStringList{"--help"} << 0 << "usage: zt7remote ..."
                                      << "";
    QTest::newRow("zt7remote -h") << "zt7remote" << QStringList{"-h"} << 0 << "usage: zt7remote ..."
                                  << "";
    QTest::newRow("zt7remote --version")
        << "zt7remote" << QStringList{"--version"} << 0 << "zt7remote " + version + "\n"
        << "";
    // commandLine() puts the data home inside the folder it later requires to be empty, so a data
    // folder made before the version is printed would fail this row.
    QTest::newRow("zt7remote --app-data-folder --version: nothing made")
        << "zt7remote" << QStringList{"--app-data-folder", "--version"} << 0 << "zt7remote " + version + "\n"
        << "";
    // The option -platform and its value belong to Qt, so the complaint has to name --data and not
    // them.
    QTest::newRow("zt7remote, an unknown option")
        << "zt7remote" << QStringList{"-platform", "offscreen", "--data"} << 2 << ""
        << "zt7remote: unknown option: --data";
    QTest::newRow("zt7remote, no display") << "zt7remote" << QStringList{} << 1 << ""
                                           << "zt7remote needs a graphical desktop, but no display was found "
                                              "(DISPLAY and WAYLAND_DISPLAY are not set).";
    QTest::newRow("zt7ctl --version")
        << "zt7ctl" << QStringList{"--version"} << 0 << "zt7ctl " + version + "\n"
        << "";
    QTest::newRow("zt7ctl --help") << "zt7ctl" << QStringList{"--help"} << 0 << "usage: zt7ctl ..."
                                   << "";
    // Without a database where it runs it makes none: the folder stays empty.
    QTest::newRow("zt7ctl plan list, no database") << "zt7ctl" << QStringList{"plan", "list"} << 5 << ""
                                                   << "zt7ctl: There is no database ...";
    QTest::newRow("zt7ctl, an unknown option") << "zt7ctl" << QStringList{"--data"} << 2 << ""
                                               << "zt7ctl: unknown option: --data";
    QTest::newRow("zt7sim --version")
        << "zt7sim" << QStringList{"--version"} << 0 << "zt7sim " + version + "\n"
        << "";
    QTest::newRow("zt7sim, an unknown option") << "zt7sim" << QStringList{"--data"} << 2 << ""
                                               << "zt7sim: unknown option or missing value: --data";
}

// The installed programs on a terminal without a desktop (no DISPLAY, no QT_QPA_PLATFORM), in an
// empty folder that they leave empty.
void tst_package::commandLine()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Serves as the child's current folder and as the parent of its data home.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QTemporaryDir runtime; // keeps Qt's note on a missing XDG_RUNTIME_DIR out of the error stream
    QVERIFY(runtime.isValid());
    // Qt expects the runtime folder to be open to its owner alone and otherwise writes a warning,
    // which would break the rows that expect an empty error stream.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Taken out of the child's copy of the environment. The test itself may run with a display or
    // with QT_QPA_PLATFORM set, and the row without a display depends on their absence.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    const Run r = run(prefix_.filePath(QStringLiteral("bin/") + program), arguments, Channels::Apart, env,
                      folder.path());
    QVERIFY2(r.exitCode == exitCode, r.out.constData() + r.err);
    const QString stdOut = QString::fromLocal8Bit(r.out);
    const QString stdErr = QString::fromLocal8Bit(r.err);
    // Cuts the three dots and keeps the blank before them: "usage: zt7remote ..." requires the
    // output to start with "usage: zt7remote ".
    if (out.endsWith(QLatin1String("...")))
        QVERIFY2(stdOut.startsWith(out.chopped(3)), qPrintable(stdOut));
    else
        QCOMPARE(stdOut, out);
    // Three cases: an empty text wants a silent error stream, one ending in "..." wants the stream
    // to start with it, and any other must be a complete line somewhere in the stream.
    if (err.isEmpty())
        QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
    else if (err.endsWith(QLatin1String("...")))
        QVERIFY2(stdErr.startsWith(err.chopped(3)), qPrintable(stdErr));
    else
        QVERIFY2(stdErr.split(u'\n').contains(err), qPrintable(stdErr));
    // Neither the program's current folder nor its data home may have gained anything.
    QVERIFY(QDir(folder.path()).isEmpty());

    // The list of the options comes with --help and after an unknown option; zt7ctl, whose list
    // is long, names its --help after an unknown option.
    const QString list = exitCode == 0 ? stdOut : stdErr;
    // The runs that print a version and the one that exits with 5 for want of a database take
    // neither branch, as they owe no list of options. zt7ctl --help exits with 0 and goes on to
    // the second branch.
    if (program == QLatin1String("zt7ctl") && exitCode == 2) {
        QVERIFY2(stdErr.contains(QLatin1String("Try 'zt7ctl --help'.")), qPrintable(stdErr));
    } else if (out.startsWith(QLatin1String("usage:")) || exitCode == 2) {
        // The options are written out by hand, so one that disappears from the help text is
        // noticed here; manPage() takes its list from that same text and could not tell.
        const QStringList options = program == QLatin1String("zt7remote")
                                        ? QStringList{"--app-data-folder", "--help", "--version"}
                                    : program == QLatin1String("zt7ctl")
                                        ? QStringList{"--port", "--database", "--json", "--help", "--version"}
                                        : QStringList{"--log", "--tcp", "--help", "--version"};
        for (const QString &option : options)
            QVERIFY2(list.contains(option), qPrintable(option));
    }
}

void tst_package::controlFields()
{
    QCOMPARE(field(QStringLiteral("Package")), QStringLiteral("zt7remote"));
    QCOMPARE(field(QStringLiteral("Version")), QStringLiteral(ZT7_VERSION));

    // A maintainer address on a real domain, the one the copyright file and the changelog give.
    const QString maintainer = field(QStringLiteral("Maintainer"));
    // The form is "Name <user@domain>", where the domain has at least one dot and ends in two or
    // more small letters; a bare host name does not match.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^[^<>]+ <[^@<>]+@([a-z0-9-]+\\.)+[a-z]{2,}>$")).match(maintainer);
    QVERIFY2(m.hasMatch(), qPrintable(maintainer));
    QVERIFY2(!maintainer.contains(QLatin1String("localhost")) &&
                 !maintainer.contains(QLatin1String("example")),
             qPrintable(maintainer));

    // The summary, then the text of packaging/description as Debian writes it: each line
    // indented by a space, a blank line as " .".
    const QStringList description = field(QStringLiteral("Description")).split(u'\n');
    // Makes sure there is a summary for first() and a text of several lines after it.
    QVERIFY(description.size() > 3);
    QCOMPARE(description.first(),
             QStringLiteral("remote control of the ZT7 TV and satellite signal-level meter"));
    QFile source(QStringLiteral(ZT7_SOURCE_DIR "/packaging/description"));
    QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList expected;
    // trimmed() drops the file's last newline, which would otherwise give one more " ." at the
    // end. "A\n\nB\n" becomes " A", " ." and " B".
    for (const QString &line : QString::fromUtf8(source.readAll()).trimmed().split(u'\n'))
        expected << (line.isEmpty() ? QStringLiteral(" .") : u' ' + line);
    QCOMPARE(description.mid(1), expected);
}

// Each package once: what the program links, found by the scan, and what Qt loads at run time,
// named by hand; each a package this machine knows.
void tst_package::dependsOnce()
{
    QStringList names;
    // An entry such as "libc6 (>= x)" is cut at its first blank and leaves "libc6"; of
    // alternatives written "a | b" the first is kept.
    for (const QString &entry : field(QStringLiteral("Depends")).split(u',', Qt::SkipEmptyParts))
        names << entry.trimmed().section(u' ', 0, 0);
    // Removing the repeats from a copy and comparing the two lists shows a package named twice,
    // even if the version conditions differ.
    QStringList once = names;
    once.removeDuplicates();
    QCOMPARE(names, once);
    // A minimum, not the full list: further packages found by the scan are allowed.
    for (const char *needed :
         {"libqt6core6", "libqt6widgets6", "libqt6serialport6", "libqt6sql6", "libqt6charts6",
          "libqt6printsupport6", "libqt6sql6-sqlite", "qt6-qpa-plugins", "libc6"})
        QVERIFY2(names.contains(QLatin1String(needed)), needed);
    for (const QString &name : names) {
        // dpkg-query fails for a name it does not know, so the test has to run on a machine whose
        // package database holds these dependencies.
        const Run known = run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), name}, Channels::Apart);
        QVERIFY2(known.exitCode == 0,
                 qPrintable(name + QStringLiteral(": ") + QString::fromLocal8Bit(known.err)));
    }
}

// Machine-readable (the Debian copyright format 1.0): a header naming the format, and every
// file covered by a paragraph with its copyright and a license whose text is there.
void tst_package::copyright()
{
    QFile f(inPackage(QStringLiteral("share/doc/zt7remote/copyright")));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QMap<QString, QString>> all = paragraphs(QString::fromUtf8(f.readAll()));
    // The header and at least one paragraph after it; this also makes first() valid.
    QVERIFY(all.size() >= 2);
    QCOMPARE(all.first().value(QStringLiteral("Format")),
             QStringLiteral("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    QCOMPARE(all.first().value(QStringLiteral("Upstream-Name")), QStringLiteral("zt7remote"));
    QCOMPARE(all.first().value(QStringLiteral("Upstream-Contact")), field(QStringLiteral("Maintainer")));
    // Gathered in a pass of its own ahead of the check, because the paragraph with a license's
    // text may stand after the files that refer to it.
    QSet<QString> licensed; // license names with their text in a paragraph of their own
    for (const auto &p : all)
        if (!p.contains(QStringLiteral("Files")) && p.contains(QStringLiteral("License")))
            licensed << p.value(QStringLiteral("License")).section(u'\n', 0, 0);
    bool everything = false;
    for (const auto &p : all.mid(1)) {
        if (!p.contains(QStringLiteral("Files")))
            continue;
        // Set once a paragraph covers "*"; the narrower ones beside it cannot fulfil this alone.
        everything |= p.value(QStringLiteral("Files")) == QLatin1String("*");
        QVERIFY(!p.value(QStringLiteral("Copyright")).isEmpty());
        const QString license = p.value(QStringLiteral("License"));
        const QString name = license.section(u'\n', 0, 0);
        QVERIFY(!name.isEmpty());
        // The text may follow the name directly, which shows as a newline in the value, or stand
        // in a separate paragraph under the same name.
        QVERIFY2(license.contains(u'\n') || licensed.contains(name), qPrintable(name + " has no text"));
    }
    QVERIFY(everything);
}

// A native version's changelog, in Debian's form, its latest entry the package's version.
void tst_package::changelog()
{
    const QString text =
        QString::fromUtf8(gunzip(inPackage(QStringLiteral("share/doc/zt7remote/changelog.gz"))));
    const QStringList lines = text.split(u'\n');
    // Splitting gives at least one element even for an empty text, so a changelog that could not
    // be unpacked fails at the check of the first line.
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().startsWith(QStringLiteral("zt7remote (" ZT7_VERSION ") ")),
             qPrintable(lines.first()));
    // The line that closes an entry: a blank, two hyphens, the maintainer, exactly two blanks and
    // then the date with its time zone. The maintainer is captured without the blanks around it.
    const QRegularExpression trailer(QStringLiteral("^ -- (.+ <.+>)  \\w{3}, \\d{1,2} \\w{3} \\d{4} "
                                                    "\\d{2}:\\d{2}:\\d{2} [+-]\\d{4}$"));
    QRegularExpressionMatch m;
    // Stops at the first closing line, which belongs to the topmost entry, the one whose version
    // was checked above.
    for (const QString &line : lines) {
        m = trailer.match(line);
        if (m.hasMatch())
            break;
    }
    QVERIFY2(m.hasMatch(), qPrintable(text));
    QCOMPARE(m.captured(1), field(QStringLiteral("Maintainer")));
}

void tst_package::modulesWhereTheProgramLooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("brings"); // the libraries it links, which the program does not
    // The file names come from the program's own constants, so the test looks for what the program
    // would load.
    QTest::newRow("trend") << QString::fromLatin1(zt7::trend_module_file) << QStringList{"libQt6Charts.so.6"};
    QTest::newRow("lines") << QString::fromLatin1(zt7::lines_module_file)
                           << QStringList{"libQt6Network.so.6", "libQt6SerialPort.so.6"};
}

// The installed program finds each of its modules where the package puts it, built as hardened
// as the programs and linked to the libraries it brings, which the program itself does not load
// at start.
void tst_package::modulesWhereTheProgramLooks()
{
    QFETCH(QString, file);
    QFETCH(QStringList, brings);
    for (const QString &root : {prefix_.path(), unpacked_.filePath(QStringLiteral("usr"))}) {
        const QString module = QDir(root).filePath(QStringLiteral("lib/zt7remote/modules/") + file);
        // The program's own search list, worked out from its bin folder, has to contain the path
        // where the module really lies. Both are compared as text, so they must be spelled alike.
        QVERIFY(zt7::module_places(QDir(root).filePath(QStringLiteral("bin")), file).contains(module));
        const Run dynamic =
            run(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), module});
        QCOMPARE(dynamic.exitCode, 0);
        // The module is bound at start like the programs; hardening() covers only the three
        // programs.
        QVERIFY(dynamic.out.contains("BIND_NOW"));
        const Run program =
            run(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"),
                                            QDir(root).filePath(QStringLiteral("bin/zt7remote"))});
        QCOMPARE(program.exitCode, 0);
        for (const QString &library : brings) {
            // readelf prints a needed library in square brackets, so "[libQt6Charts.so.6]" matches
            // the entire name. The program is searched without the brackets, which rules out the
            // name anywhere in its dynamic section.
            QVERIFY2(dynamic.out.contains(QStringLiteral("[%1]").arg(library).toLatin1()),
                     dynamic.out.constData());
            QVERIFY2(!program.out.contains(library.toLatin1()), program.out.constData());
        }
    }
}

void tst_package::hardening_data()
{
    QTest::addColumn<QString>("binary");
    QTest::newRow("zt7remote") << "bin/zt7remote";
    QTest::newRow("zt7ctl") << "bin/zt7ctl";
    QTest::newRow("zt7sim") << "bin/zt7sim";
}

// Built as Debian hardens its packages: relocations read-only and bound at start
// (-Wl,-z,relro,-z,now), the checked forms of the C library's string and print functions
// (-D_FORTIFY_SOURCE=2), a stack protector.
void tst_package::hardening()
{
    QFETCH(QString, binary);
    const QString path = inPackage(binary);
    // The option -W keeps each entry on one line, which the patterns here need.
    const Run dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), path});
    QCOMPARE(dynamic.exitCode, 0);
    // Binding at start can be recorded in either of two entries, as BIND_NOW in FLAGS or as NOW in
    // FLAGS_1; one of them is enough.
    QVERIFY2(QRegularExpression(QStringLiteral("\\(FLAGS\\)\\s+BIND_NOW|\\(FLAGS_1\\)\\s+Flags:.*\\bNOW\\b"))
                 .match(QString::fromLatin1(dynamic.out))
                 .hasMatch(),
             dynamic.out.constData());
    const Run segments = run(QStringLiteral("readelf"), {QStringLiteral("-l"), QStringLiteral("-W"), path});
    QVERIFY(segments.out.contains("GNU_RELRO"));
    const Run symbols =
        run(QStringLiteral("readelf"), {QStringLiteral("--dyn-syms"), QStringLiteral("-W"), path});
    QCOMPARE(symbols.exitCode, 0);
    const QString imported = QString::fromLatin1(symbols.out);
    // The checked functions carry names such as __printf_chk, followed by '@' and a symbol
    // version. One import of this kind is enough, since which of them appear depends on the calls
    // a program makes.
    QVERIFY2(QRegularExpression(QStringLiteral("\\b__\\w+_chk@")).match(imported).hasMatch(),
             "no checked function");
    QVERIFY(imported.contains(QLatin1String("__stack_chk_fail@")));
}

// No error and no warning at lintian's default level.
void tst_package::lintian()
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    // A machine without lintian skips this test and does not fail it.
    if (lintian.isEmpty())
        QSKIP("lintian is not installed (scripts/install-deps installs it)");
    const Run r = run(lintian, {deb_}, Channels::Apart);
    QStringList tags;
    // Both streams are searched, and lines of lower severity are passed over.
    for (const QString &line : QString::fromUtf8(r.out + r.err).split(u'\n'))
        if (line.startsWith(QLatin1String("E: ")) || line.startsWith(QLatin1String("W: ")))
            tags << line;
    QVERIFY2(tags.isEmpty(), qPrintable(tags.join(u'\n')));
    // Comes after the list of tags, so that a finding is reported by its own text; the exit code
    // then catches a run in which lintian itself failed.
    QVERIFY2(r.exitCode == 0, r.out.constData() + r.err);
}

void tst_package::workFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("madeBefore");
    QTest::addColumn<bool>("dataHomeIsAFile");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("folder"); // under the temporary folder; "." the start folder
    // The start of the expected message, since the full one may go on with a path or the rest of
    // the usage text; empty where ok is true.
    QTest::addColumn<QString>("error");
    QTest::newRow("from a shell: the current folder") << QStringList{} << false << false << true << "."
                                                      << "";
    QTest::newRow("from the menu: the data folder, made")
        << QStringList{"--app-data-folder"} << false << false << true << "data/zt7remote"
        << "";
    QTest::newRow("from the menu: the data folder, already there")
        << QStringList{"--app-data-folder"} << true << false << true << "data/zt7remote"
        << "";
    QTest::newRow("unknown option")
        << QStringList{"--data"} << false << false << false << "."
        << "unknown option: --data\nusage: zt7remote [--app-data-folder] [--database postgresql://";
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
    // The temporary folder may be reached through a link, while currentPath() gives the resolved
    // path. Without this the comparisons below could differ for the same folder.
    const QString root = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(root).mkdir(QStringLiteral("start")));
    const QString start = root + QStringLiteral("/start");
    // Puts the data home under root, so that the user's own data folder is not touched.
    const EnvGuard dataHome("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    if (madeBefore)
        QVERIFY(QDir(root).mkpath(QStringLiteral("data/zt7remote")));
    // A plain file where the data folder's parent should be makes creating the folder fail for
    // every user, root included, which taking away permissions would not do.
    if (dataHomeIsAFile) {
        QFile blocker(root + QStringLiteral("/data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // The current folder belongs to the whole process. It is put back before the checks, because a
    // failing QCOMPARE returns at once and would leave later tests in a folder about to be
    // removed.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(start));

    const WorkFolderChoice choice = enter_work_folder(arguments);
    const QString now = QDir::currentPath();
    QDir::setCurrent(before);

    QCOMPARE(choice.ok, ok);
    const QString expected = folder == QLatin1String(".") ? start : root + QLatin1Char('/') + folder;
    // Checked for the failing rows as well: after an error the process must still be in the folder
    // it started from.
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
    // "zt7remote --app-data-folder" is split at the blank; the program's name is taken off, and
    // what remains is passed on as the program would receive it.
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
    // The data home is called share here, and the folder entered must be zt7remote beneath it.
    QCOMPARE(now, root + QStringLiteral("/share/zt7remote"));
}

// Makes the main() that runs the slots. The moc file is included after it because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_package)
#include "tst_package.moc"
