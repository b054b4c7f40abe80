// The main window: start-up, the message table and the language menu, the toolbar and the
// child windows it opens, what the link shows on the frame, and the printer's PDF fallback.

#include "core/own_messages.h"
#include "db/db_schema.h"
#include "db/dbengine.h"
#include "fixtures/env_guard.h"
#include "fixtures/full_disk.h"
#include "fixtures/scripted_frame.h"
#include "frame/port_setting.h"
#include "frame/zt7mdi.h"
#include "instrument/command_rules.h"
#include "kit/app_context.h"
#include "kit/form.h"
#include "kit/keyed_toolbar.h"
#include "kit/program_icon.h"
#include "kit/qt_printer.h"
#include "link/modulo1.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>

#include <stdexcept>

using namespace zt7;
using zt7::test::EnvGuard;
using zt7::test::FullDisk;

namespace {

// Runs the real main window under Qt Test, with a scripted port and queued dialogs standing in for
// the hardware and the operator. Most tests build a Rig, call load(), act through the toolbar, the
// menu actions or the interfaces the link uses, and then compare what the frame, the context and
// the dialog queue hold. Probe windows registered under toolbar keys write what happens to them
// into a log, so the order of load and activation can be compared as a list. The printing tests
// need no frame and work on files in temporary folders. The current folder and the override cursor
// belong to the whole process, so a test has to leave them as it found them.
const QColor red{255, 0, 0};
const QColor green{0, 255, 0};

// The program as main() puts it together, on a scripted port and queued dialogs, started in
// a folder of its own.
struct Rig : zt7::test::ScriptedFrame
{
    // The folder changes before load() because the program looks for its database in the current
    // folder. Without an argument the base's own folder serves; a test that passes one can put a
    // database there first, and has to keep that folder alive longer than the rig.
    explicit Rig(const QString &folder = QString())
    {
        oldFolder = QDir::currentPath();
        QDir::setCurrent(folder.isEmpty() ? dir.path() : folder);
    }
    ~Rig()
    {
        // The windows are unloaded while the current folder is still the rig's and the base's
        // members still exist: a destructor's body runs before the base is taken down. Going back
        // to the old folder comes last, so that the next test starts from there.
        frame.unloadAll();
        QDir::setCurrent(oldFolder);
    }
    // Gives false when the database is refused. That path shows a message box, so a test expecting
    // it queues an answer before the call.
    bool load() { return frame.MDIForm_Load(ctx, port); }
    // Worked out from the current folder at each call, so it names the rig's database as long as
    // the rig lives and nothing else changes the folder.
    QString dbFile() const
    {
        return QDir::currentPath() + QLatin1Char('/') + QLatin1String(databaseFileName);
    }

    QString oldFolder;
};

// A child window that logs what the frame does to it.
class ProbeForm : public Form
{
public:
    // What the window does within its own load: nothing more, put itself on screen, or close
    // itself. The last two happen while the frame is still in the middle of opening it.
    enum Load { Plain, ShowsItself, ClosesItself };

    ProbeForm(QStringList &log, const QString &name, Load load, const QSize &size, QWidget *parent)
        : Form(parent), log_(log), name_(name), load_(load)
    {
        setWindowTitle(name);
        // A default QSize() is -1 by -1 and so not valid, which picks the second shape. The text
        // editor in the layout then gives the form a size hint, and the frame has to take the size
        // from there.
        if (size.isValid()) {
            resize(size); // laid out at fixed places
        } else {
            auto *layout = new QVBoxLayout(this); // laid out by a layout, no size of its own
            layout->addWidget(new QTextEdit(this));
        }
    }

    void Form_Load() override
    {
        // Written before the branch, so the load entry stands ahead of whatever the window goes on
        // to do to itself.
        log_ << name_ + QLatin1String(" load");
        if (load_ == ShowsItself) {
            showNow();
            // Visibility is read straight after showNow(), with the load still running. Were the
            // showing put off until the load returned, the entry would say "not on screen" and
            // windowLoadShowingItself would fail.
            log_ << name_ + (isVisible() ? QLatin1String(" on screen") : QLatin1String(" not on screen"));
        } else if (load_ == ClosesItself) {
            // Closes the window from inside the call that is opening it. The frame then has to
            // drop it without activating it, which windowClosingItselfInLoad reads from the log.
            closeForm();
        }
    }
    void Form_Activate() override { log_ << name_ + QLatin1String(" activate"); }

private:
    QStringList &log_;
    QString name_;
    Load load_;
};

// The key is also the probe's name, so its log entries begin with the toolbar key, as in "program
// load". Registering builds nothing: the lambda runs when the frame opens the window, and again
// after that window was closed, with the parent the frame hands in.
void registerProbe(ZT7MDI &frame, const QString &key, QStringList &log,
                   ProbeForm::Load load = ProbeForm::Plain, const QSize &size = QSize(300, 200))
{
    frame.registerWindow(key, [&log, key, load, size](QWidget *parent) {
        return new ProbeForm(log, key, load, size, parent);
    });
}

// openForm() looks up a window that is already open and gives null for a key without one; it does
// not open it. The sub-window is the form's parent widget, and the cast gives null if the parent
// is of another type.
QMdiSubWindow *frameOf(ZT7MDI &frame, const QString &key)
{
    Form *form = frame.openForm(key);
    return form ? qobject_cast<QMdiSubWindow *>(form->parentWidget()) : nullptr;
}

// Counts the paint events of the widgets it watches.
class PaintCount : public QObject
{
public:
    // Watching starts here, so paints from before are not counted. Counts are kept by widget, and
    // a test sets one back to 0 to begin a new measurement. Qt drops the filter by itself when
    // this object is destroyed.
    explicit PaintCount(std::initializer_list<QWidget *> watched)
    {
        for (QWidget *w : watched) {
            counts[w] = 0;
            w->installEventFilter(this);
        }
    }
    QHash<QObject *, int> counts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        // False lets the event go on to the widget. True would swallow the paint, and the widget
        // under test would stay undrawn.
        return false;
    }
};

// Counts what is visible and not what is listed, because a closed sub-window can stay in the
// area's list until its deferred deletion has run.
int visibleChildren(ZT7MDI &frame)
{
    int n = 0;
    for (const QMdiSubWindow *w : frame.mdi->subWindowList())
        n += w->isVisible() ? 1 : 0;
    return n;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot whose name ends in
// _data is not a test: it fills the table for the slot of the same name, which then runs once for
// each row. There is no shared fixture, so each run builds its own objects and can be started
// alone.
class TstShell : public QObject
{
    Q_OBJECT

private slots:
    void messageTable_data();
    void messageTable();
    void messageTableShape();

    void startUp();
    void startUpOpensTheFolderDatabase();
    void emptyDatabaseFileIsCreatedAgain();
    void unusableDatabase_data();
    void unusableDatabase();
    void startUpRefusalsInItalian_data();
    void startUpRefusalsInItalian();
    void noDisplay();

    void toolbarButtons_data();
    void toolbarButtons();
    void languageMenu_data();
    void languageMenu();
    void portChoiceMovesTheTick();
    void linkViewOnTheFrame();
    void stripPaintedAFewTimesASecond();

    void windowOpensOnceAndComesToFront();
    void windowLoadShowingItself();
    void windowClosingItselfInLoad();
    void closedWindowIsBuiltAnew();
    void unregisteredKeyDoesNothing();
    void closingTheFrameClosesChildren();
    void windowsFitTheScreen();
    void windowsCarryTheProgramIcon();

    void pdfWhenThereIsNoPrinter();
    void pdfOnAFullDisk_data();
    void pdfOnAFullDisk();
    void previewPdfOnAFullDisk();
    void wholePdf();
};

void TstShell::messageTable_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("english");       // column 0
    QTest::addColumn<QString>("englishOthers"); // columns 1 to 3
    QTest::addColumn<QString>("italian");       // column 4

    // For the rows whose four English columns agree: the English text goes in twice, as column 0
    // and as columns 1 to 3. The texts pass through fromUtf8 because some of the Italian ones hold
    // accented letters.
    auto same = [](int row, const char *en, const char *it) {
        QTest::addRow("row %d", row) << row << QString::fromUtf8(en) << QString::fromUtf8(en)
                                     << QString::fromUtf8(it);
    };
    same(0, "Download is too long.Data are saved in '",
         "Download e' troppo lungo.I dati sono stati salvati in '");
    same(1, "Define a Temporary file name.", "Definire Nome per un file temporaneo");
    same(4, "Do you want to continue?", "Vuoi continuare?");
    same(5, "The Programme in the data base already exist.", "Il programma esiste già nel database.");
    same(6, "The Programme in the logger status table already exist.",
         "Il programma nella tabella del datalogger già esiste.");
    same(7, "Remove program: ", "Rimuovi il programma: ");
    same(9, "Turn off the instuments!", "Spegnere lo strumento!");
    // Written out because its English columns differ: column 0 ends in a full stop, columns 1 to 3
    // in a comma. The carriage return inside the Italian text is part of what is expected.
    QTest::addRow("row 11") << 11 << "Select file '*.upg', turn on the instruments and press 'Download'."
                            << "Select file '*.upg', turn on the instruments and press 'Download',"
                            << "Selezionare il file '*.upg',\raccendere lo strumento e premere 'Download'";
    same(15, "Satellite already exist! Do you want restore it?",
         "Il nome del satellite esiste! vuoi risalvarlo?");
    same(18, "(Add)Program plan code.", "Aggiungi un piano di programmi");
    same(19, "Do you want delete satellite from list? ", "Vuoi cancellare il satellite dalla lista? ");
    same(21, "Insert Satellite name:", "Inserire il nome del Satellite:");
    same(22, "Invalid Satellite name!", "Nome non valido del Satellite!");
}

void TstShell::messageTable()
{
    QFETCH(int, row);
    QFETCH(QString, english);
    QFETCH(QString, englishOthers);
    QFETCH(QString, italian);

    Messages m;
    m.load_messages();
    QCOMPARE(m.text(0, row), english);
    for (int column = 1; column <= 3; ++column)
        QCOMPARE(m.text(column, row), englishOthers);
    QCOMPARE(m.text(4, row), italian);
    // Column 5 exists but holds nothing, so reading it gives an empty string; column 6 would
    // throw, as messageTableShape checks.
    QCOMPARE(m.text(5, row), QString());
}

void TstShell::messageTableShape()
{
    Messages m;
    m.load_messages();
    QStringList english;
    for (int row = 0; row < Messages::Rows; ++row) {
        QVERIFY2(!m.text(0, row).isEmpty() && !m.text(4, row).isEmpty(), qPrintable(QString::number(row)));
        QVERIFY(m.text(5, row).isEmpty());
        // Equal texts in columns 0 and 4 would mean a row left untranslated, or loaded into the
        // wrong column.
        QVERIFY2(m.text(0, row) != m.text(4, row), qPrintable(QString::number(row)));
        english << m.text(0, row);
    }
    english.removeDuplicates();
    QCOMPARE(english.size(), Messages::Rows); // no row copied into another's place

    // The first values outside each range. Columns run from 0 to 5 and rows from 0 to 22, so 6 and
    // 23 are one too far and -1 one too low. The table throws here and does not hand back an empty
    // text, which would look like column 5.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.text(6, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.text(-1, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.text(0, 23));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.text(4, -1));
}

void TstShell::startUp()
{
    Rig rig;
    QVERIFY(rig.load());

    QCOMPARE(rig.frame.windowTitle(), QStringLiteral("QEV ZT7_03 REMOTE CONTROL"));
    QCOMPARE(rig.frame.port_state->text(), QString());
    QCOMPARE(rig.frame.port_state->textFormat(), Qt::PlainText); // it names the device in use
    // Red stands for no connection: the frame begins with it before any port has been tried, and
    // with an empty label beside it.
    QCOMPARE(rig.frame.portStateColour(), red);
    QCOMPARE(rig.frame.pbar1->value(), 0);
    QVERIFY(rig.frame.cmditaliano->isChecked());
    QVERIFY(!rig.frame.cmdinglese->isChecked());
    QCOMPARE(rig.ctx.language, Language::Italian);
    QCOMPARE(rig.ctx.message(MessageRow::continue_question), QStringLiteral("Vuoi continuare?"));

    // Start-up sends nothing and does not even open the port; it only sets the line.
    QCOMPARE(rig.port.eventNames(), QStringList());
    QCOMPARE(rig.port.settings(), QStringLiteral("38400,n,8,2"));
    QVERIFY(!rig.link.port_connected);

    // The path keeps its closing slash, so a file name can be appended as it stands.
    QCOMPARE(rig.ctx.app_path, QDir::currentPath() + QLatin1Char('/'));
    QVERIFY(QFile::exists(rig.dbFile()));
    // Compares pointers: the context has to refer to the very database object the frame gives out,
    // not to a second one opened on the same file.
    QCOMPARE(rig.ctx.db, rig.frame.database());
    QCOMPARE(rig.ctx.plans.plan_list.table(), QStringLiteral("gruppo"));
    // The folder was empty, so the counts show what a newly created database holds: one starter
    // record each in gruppo, programmi and configurazione, and none in asl.
    QCOMPARE(rig.ctx.plans.plan_list.recordCount(), 1);
    QCOMPARE(rig.ctx.plans.plan_list.field(QStringLiteral("nome")).toString(),
             QLatin1String(starterPlanName));
    QCOMPARE(rig.ctx.plans.program_table.table(), QStringLiteral("programmi"));
    QCOMPARE(rig.ctx.plans.program_table.recordCount(), 1);
    QCOMPARE(rig.ctx.plans.config_table.table(), QStringLiteral("configurazione"));
    QCOMPARE(rig.ctx.plans.config_table.recordCount(), 1);
    QCOMPARE(rig.ctx.asl_set.table(), QStringLiteral("asl"));
    QCOMPARE(rig.ctx.asl_set.recordCount(), 0);

    QVERIFY(rig.dialogs.questions().isEmpty());
}

void TstShell::startUpOpensTheFolderDatabase()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QLatin1String(databaseFileName));
    {
        // The block ends before the rig starts, so the record set and then the database are closed
        // and the frame opens the file afresh. Opening the new file already puts the starter plan
        // in it; with ASTRA added the frame has to find 2 plans. A count of 1 would mean the file
        // was made anew or another one was opened.
        std::unique_ptr<Database> db = Database::open(file);
        RecordSet plans = db->openTable(QStringLiteral("gruppo"));
        plans.addNew();
        plans.setField(QStringLiteral("nome"), QStringLiteral("ASTRA"));
        plans.update();
    }
    Rig rig(folder.path());
    QVERIFY(rig.load());
    QCOMPARE(rig.ctx.app_path, folder.path() + QLatin1Char('/'));
    QCOMPARE(rig.ctx.plans.plan_list.recordCount(), 2);
    QVERIFY(rig.ctx.plans.plan_list.findFirst(QStringLiteral("nome"), QStringLiteral("ASTRA")));
}

void TstShell::unusableDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a text file") << QByteArray("programmi;configurazione\r\nnot a database\r\n");
    // The length is given because the bytes hold a zero after the first 15 characters, where
    // QByteArray would otherwise stop. Header text and zero make 16 bytes, the garbage 24 and the
    // literal's own closing zero 1, which gives 41. The file thus begins like a real database and
    // fails further in.
    QTest::newRow("a damaged database") << QByteArray("SQLite format 3\0garbage after the header", 41);
}

// An empty file is what a start cut short while it created the database leaves: it is
// created again, without a word.
void TstShell::emptyDatabaseFileIsCreatedAgain()
{
    Rig rig;
    // The rig has to exist before this line, since dbFile() depends on the folder it switched to.
    // The file is closed again before load(), so that the frame meets an ordinary file of zero
    // length.
    QFile f(rig.dbFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(rig.load());
    QVERIFY(rig.dialogs.messages().isEmpty());
    QCOMPARE(rig.ctx.plans.plan_list.recordCount(), 1);
    QCOMPARE(rig.ctx.plans.plan_list.field(QStringLiteral("nome")).toString(), QStringLiteral("DEFAULT"));
}

void TstShell::unusableDatabase()
{
    QFETCH(QByteArray, content);

    Rig rig;
    QFile f(rig.dbFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // Queued ahead because load() does not return until its message box has been answered. The box
    // is checked afterwards from the record, and unexpected() shows whether anything was asked
    // that had no answer waiting.
    rig.dialogs.queueMessage(MsgResult::Ok);

    QVERIFY(!rig.load()); // main() ends the program with a failure status

    const QVector<QueuedDialogs::Question> asked = rig.dialogs.messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, QStringLiteral("Error"));
    QCOMPARE(asked[0].icon, MsgIcon::Stop);
    QCOMPARE(asked[0].buttons, MsgButtons::Ok);
    QVERIFY2(asked[0].text.contains(rig.dbFile()), qPrintable(asked[0].text));
    QVERIFY(!rig.dialogs.unexpected());

    // The refused file is compared byte for byte: it may be the operator's data, and an attempt to
    // open it must neither repair nor overwrite it. The folder listing includes hidden files, to
    // catch anything SQLite might put beside it.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QLatin1String(databaseFileName)}); // no journal left behind
    // A refused start leaves the context without a database and the port untouched, so there is
    // nothing half set up to take back.
    QCOMPARE(rig.ctx.db, nullptr);
    QCOMPARE(rig.port.eventNames(), QStringList());
}

void TstShell::startUpRefusalsInItalian_data()
{
    // The tag tells the test how to prepare the file. "text" writes plain bytes, while "readOnly"
    // and "inUse" begin with a good database and then make its folder read-only or lock it. The
    // expected wording is compared whole, with the full path put in for %1.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text"); // %1: the database file
    QTest::newRow("not an SQLite database")
        << "text"
        << "Il file database %1 non puo' essere usato: non e' un database SQLite. Spostarlo altrove e "
           "riavviare: il file non e' stato modificato.";
    QTest::newRow("read-only") << "readOnly"
                               << "Il file database %1 non puo' essere usato: e' di sola lettura. Renderlo "
                                  "scrivibile e riavviare: il file non e' stato modificato.";
    QTest::newRow("in use") << "inUse"
                            << "Il file database %1 e' in uso da un altro programma. Chiudere quel "
                               "programma e riavviare: il file non e' stato modificato.";
}

// The program starts in Italian: the database refusals right after start-up are Italian too.
void TstShell::startUpRefusalsInItalian()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    FullDisk disk(FullDisk::Tmpfs); // a folder that can be made read-only, also for root
    QTemporaryDir plain;
    const QString folder = file == QLatin1String("readOnly") ? disk.folder() : plain.path();
    // Skips the read-only row alone; the other two use an ordinary temporary folder and run
    // without a mounted disk.
    if (file == QLatin1String("readOnly") && !disk.available())
        QSKIP("no tmpfs can be mounted here (that needs root)");
    const QString dbFile = QDir(folder).filePath(QLatin1String(databaseFileName));
    if (file == QLatin1String("text")) {
        QFile f(dbFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("programmi;configurazione\r\n");
    } else {
        // Opening creates a valid database, and the reset closes it at once. It has to be complete
        // and closed before the disk turns read-only or the other connection takes its lock.
        Database::open(dbFile).reset();
    }
    if (file == QLatin1String("readOnly"))
        QVERIFY(disk.readOnly());
    // Another connection in the middle of a write holds the file for the whole busy time-out.
    const QString holder = QStringLiteral("tst_shell_holder");
    if (file == QLatin1String("inUse")) {
        // The handle lives in this block, but the named connection stays open in Qt's list and
        // keeps its transaction, and so the lock, after the block ends. No handle may be left when
        // removeDatabase() is called, or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
        db.setDatabaseName(dbFile);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    {
        // The block takes the rig down before the locking connection is removed and before the
        // temporary folders go, which are declared outside and outlive it.
        Rig rig(folder);
        QCOMPARE(rig.ctx.language, Language::Italian);
        rig.dialogs.queueMessage(MsgResult::Ok);
        QVERIFY(!rig.load());
        const QVector<QueuedDialogs::Question> asked = rig.dialogs.messages();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, text.arg(dbFile));
        QCOMPARE(asked[0].icon, MsgIcon::Stop);
    }
    // Closing the connection ends its open transaction and releases the file, so the temporary
    // folder can be deleted.
    if (file == QLatin1String("inUse"))
        QSqlDatabase::removeDatabase(holder);
}

void TstShell::noDisplay()
{
    // Run as a process of its own, because this test program already has an application object and
    // a display platform; how a start without a display ends can be seen only from outside.
    const QString program = QCoreApplication::applicationDirPath() + QLatin1String("/../zt7remote");
    if (!QFile::exists(program))
        QSKIP("zt7remote is not built next to the tests");
    QTemporaryDir folder;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A test run often sets this to a platform such as offscreen, with which the program would
    // start without any display and the case would not arise.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.start(program, {});
    QVERIFY(p.waitForFinished(10000));
    // Qt on its own aborts when it finds no display, and that would be reported as CrashExit. A
    // normal exit with code 1 shows that the program noticed the lack itself and ended in order.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromLocal8Bit(p.readAllStandardError()).contains(QLatin1String("display")));
    QVERIFY(QDir(folder.path()).isEmpty()); // ended before it touched anything
}

// Buttons are numbered from 1. The keys are the ones windows are registered under, so a changed
// key would leave its button without a window.
void TstShell::toolbarButtons_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("1") << 1 << "program"
                       << "Plan Setup";
    QTest::newRow("2") << 2 << "download"
                       << "Download Data Logged";
    QTest::newRow("3") << 3 << "realtime"
                       << "Real Time Function Mode";
    QTest::newRow("4") << 4 << "asl"
                       << "Automatic Satellite Locator";
    QTest::newRow("5") << 5 << "configurazione"
                       << "Configuration";
    QTest::newRow("6") << 6 << "setport"
                       << "RS232 Port Selection";
}

void TstShell::toolbarButtons()
{
    QFETCH(int, number);
    QFETCH(QString, key);
    QFETCH(QString, tooltip);

    // A bare frame, without MDIForm_Load: the buttons, their icons and their enabled state have to
    // be there from construction.
    ZT7MDI frame;
    QCOMPARE(frame.barracomandi->count(), 6);
    QCOMPARE(frame.barracomandi->key(number), key);
    QCOMPARE(frame.barracomandi->tooltip(number), tooltip);
    QVERIFY(!frame.barracomandi->button(number)->icon().isNull());
    QVERIFY(frame.barracomandi->isButtonEnabled(number));
}

void TstShell::languageMenu_data()
{
    QTest::addColumn<QStringList>("chosen"); // menu entries, or "port" for a port choice
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("shown"); // message row 4 as a box would show it

    const QString en = QStringLiteral("Do you want to continue?");
    const QString it = QStringLiteral("Vuoi continuare?");
    QTest::newRow("start") << QStringList{} << Language::Italian << it;
    QTest::newRow("English") << QStringList{"en"} << Language::English << en;
    // Triggering a checkable action that is already ticked would normally untick it. This row and
    // the next make sure that choosing the current language again leaves one tick in place.
    QTest::newRow("English when ticked") << QStringList{"en", "en"} << Language::English << en;
    QTest::newRow("Italiano when ticked") << QStringList{"it"} << Language::Italian << it;
    QTest::newRow("back to Italiano") << QStringList{"en", "it"} << Language::Italian << it;
    QTest::newRow("port choice") << QStringList{"port"} << Language::English << en;
    QTest::newRow("port choice, then Italiano") << QStringList{"port", "it"} << Language::Italian << it;
}

void TstShell::languageMenu()
{
    QFETCH(QStringList, chosen);
    QFETCH(Language, language);
    QFETCH(QString, shown);

    Rig rig;
    QVERIFY(rig.load());
    for (const QString &c : chosen) {
        if (c == QLatin1String("en"))
            rig.frame.cmdinglese->trigger();
        else if (c == QLatin1String("it"))
            rig.frame.cmditaliano->trigger();
        else
            static_cast<PortHost &>(rig.frame).setLanguage(Language::English);
    }
    QCOMPARE(rig.ctx.language, language);
    QCOMPARE(rig.ctx.message(MessageRow::continue_question), shown);
    // The ticks tell the truth: exactly the language the messages are in.
    QCOMPARE(rig.frame.cmdinglese->isChecked(), language == Language::English);
    QCOMPARE(rig.frame.cmditaliano->isChecked(), language == Language::Italian);
}

void TstShell::portChoiceMovesTheTick()
{
    // The real port window on a port where no instrument answers.
    Rig rig;
    QVERIFY(rig.load());
    rig.frame.registerWindow(QStringLiteral("setport"), [&rig](QWidget *parent) {
        return new port_setting(rig.link, rig.port, rig.frame, rig.frame, parent);
    });
    rig.frame.show();
    rig.frame.barracomandi->click(QStringLiteral("setport"));
    auto *window = qobject_cast<port_setting *>(rig.frame.openForm(QStringLiteral("setport")));
    QVERIFY(window);

    window->porta->setCurrentIndex(0);
    // Called directly, because setting the index from code does not make a combo box emit
    // activated(), the signal for a choice made by the operator. Index 0 is the entry reported as
    // ComPort 1 below.
    window->porta_Click();

    QCOMPARE(rig.frame.port_state->text(), QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QCOMPARE(rig.frame.portStateColour(), red);
    // The caption now ends in a space with nothing after it, unlike after start-up. The comparison
    // is exact, so the space counts.
    QCOMPARE(rig.frame.windowTitle(), QStringLiteral("QEV ZT7_03 REMOTE CONTROL "));
    QCOMPARE(rig.ctx.language, Language::English);
    QVERIFY(rig.frame.cmdinglese->isChecked());
    QVERIFY(!rig.frame.cmditaliano->isChecked());
    QCOMPARE(rig.frame.pbar1->value(), 0);
    QVERIFY(rig.frame.pbar1->isVisible()); // the first exchange showed it for good
    // Waited for, since the hourglass is taken down from the event loop and not at the moment the
    // exchange ends.
    QTRY_VERIFY(!QApplication::overrideCursor());
}

void TstShell::linkViewOnTheFrame()
{
    Rig rig;
    QVERIFY(rig.load());
    rig.frame.show();
    // The frame is used through the two interfaces the link and the port window know it by, and
    // each effect is then read from the widgets themselves.
    LinkView &view = rig.frame;
    PortHost &host = rig.frame;

    QVERIFY(!rig.frame.pbar1->isVisible());
    view.showProgress();
    QVERIFY(rig.frame.pbar1->isVisible());
    view.setProgressValue(7);
    QCOMPARE(view.progressValue(), 7);
    QCOMPARE(rig.frame.pbar1->value(), 7);
    QCOMPARE(view.progressMaximum(), rig.frame.pbar1->maximum());
    QVERIFY(view.progressMaximum() > 0);

    // The hourglass is set once however often it is asked, so one "default" undoes it; it goes
    // when the event loop runs, and an exchange before that keeps it up without a second one.
    view.setBusyPointer(true);
    // Qt keeps override cursors on a stack, where each one set needs its own restore. Were this
    // second request passed on, a single release would leave the hourglass up.
    view.setBusyPointer(true);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    view.setBusyPointer(false);
    QVERIFY(QApplication::overrideCursor());
    // Asked for again before the event loop has run, so the pending restore has to be dropped.
    // Otherwise processEvents() would take the cursor down in the middle of the new exchange.
    view.setBusyPointer(true);
    QCoreApplication::processEvents();
    QVERIFY(QApplication::overrideCursor());
    view.setBusyPointer(false);
    // A second release without a request between them. The next checks wait for the cursor to go
    // and run the loop once more, and then a new request has to put the hourglass up again, which
    // shows that the bookkeeping is back at its start.
    view.setBusyPointer(false);
    QTRY_VERIFY(!QApplication::overrideCursor());
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::overrideCursor()); // undone once, not twice
    view.setBusyPointer(true);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    view.setBusyPointer(false);
    QTRY_VERIFY(!QApplication::overrideCursor());

    view.setPortState(QStringLiteral("RS232 ComPort 3 Connected"), green);
    QCOMPARE(rig.frame.port_state->text(), QStringLiteral("RS232 ComPort 3 Connected"));
    QCOMPARE(rig.frame.portStateColour(), green);

    // Setting the caption replaces the whole of it, so the old text is read first and the addition
    // joined to it.
    host.setFrameCaption(host.frameCaption() + QStringLiteral(" V3.00 PLUS"));
    QCOMPARE(rig.frame.windowTitle(), QStringLiteral("QEV ZT7_03 REMOTE CONTROL V3.00 PLUS"));

    host.setLocatorButtonEnabled(false);
    QVERIFY(!host.isLocatorButtonEnabled());
    // The locator is button 4, with the key "asl". Its neighbour 3 is checked too, so that an
    // index off by one would show.
    QVERIFY(!rig.frame.barracomandi->isButtonEnabled(4));
    QVERIFY(rig.frame.barracomandi->isButtonEnabled(3));
    host.setLocatorButtonEnabled(true);
    QVERIFY(rig.frame.barracomandi->isButtonEnabled(4));

    rig.dialogs.queueMessage(MsgResult::Ok);
    host.tellOperator(QStringLiteral("Access to /dev/ttyS0 was refused."),
                      QStringLiteral("RS232 Port Setting"));
    QCOMPARE(rig.dialogs.messages().size(), 1);
    QCOMPARE(rig.dialogs.messages()[0].text, QStringLiteral("Access to /dev/ttyS0 was refused."));
    QCOMPARE(rig.dialogs.messages()[0].title, QStringLiteral("RS232 Port Setting"));
    QVERIFY(!rig.dialogs.unexpected());
}

void TstShell::stripPaintedAFewTimesASecond()
{
    // No event loop runs during an exchange: the strip is painted from the transport's calls,
    // which step the bar for every character and every wait for data. It is painted a few times
    // a second, whatever the number of steps, and shows the last value once the loop runs.
    constexpr int intervalMs = 250;
    Rig rig;
    QVERIFY(rig.load());
    rig.frame.show();
    // A window that is not yet exposed gets no paint events, and every upper limit below would
    // then hold without proving anything.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.frame));
    LinkView &view = rig.frame;
    view.showProgress();
    QTest::qWait(intervalMs + 50); // shown, painted, and the interval over
    // One paint for each full interval that has passed and two to spare, for the paint at the
    // first step and one at the edge of an interval. After 620 ms that is 620 / 250 = 2, plus 2,
    // so 4 paints.
    const auto allowed = [&](const QElapsedTimer &t) { return int(t.elapsed() / intervalMs) + 2; };

    // 300 exchanges answered at once, one after the other, as a plan transfer runs them.
    rig.link.port_connected = true;
    // All the answers are queued before the first command, so no exchange has to wait and the
    // steps come as fast as the code can run. The link is marked connected by hand, without going
    // through the port window.
    for (int i = 0; i < 300; ++i)
        rig.port.answer("OK\r");
    PaintCount paints{rig.frame.pbar1, rig.frame.port_state};
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 300; ++i) {
        rig.link.cmd_text = QStringLiteral("FREQ 11778");
        rig.link.send_command();
        QVERIFY(rig.link.last_exchange_done());
    }
    QVERIFY2(
        paints.counts[rig.frame.pbar1] <= allowed(burst),
        qPrintable(
            QStringLiteral("%1 paints in %2 ms").arg(paints.counts[rig.frame.pbar1]).arg(burst.elapsed())));

    // A wait for an answer steps the bar every 20 ms.
    paints.counts[rig.frame.pbar1] = 0;
    QElapsedTimer wait;
    wait.start();
    for (int i = 1; i <= 50; ++i) {
        view.setProgressValue(i);
        // Sleeping blocks the thread and runs no events, so whatever is painted here comes from
        // setProgressValue() itself. Fifty steps of 20 ms last at least a second: about 6 paints
        // are allowed where one for each step would be 50.
        QThread::msleep(20);
    }
    QVERIFY2(
        paints.counts[rig.frame.pbar1] <= allowed(wait),
        qPrintable(
            QStringLiteral("%1 paints in %2 ms").arg(paints.counts[rig.frame.pbar1]).arg(wait.elapsed())));
    QVERIFY(paints.counts[rig.frame.pbar1] >= 1); // it moves while the answer is awaited

    // The connection label alike: a burst of changes is one paint or two.
    paints.counts[rig.frame.port_state] = 0;
    QElapsedTimer captions;
    captions.start();
    for (int i = 0; i < 200; ++i)
        view.setPortState(QStringLiteral("RS232 ComPort %1 Connected").arg(i % 10 + 1), green);
    QVERIFY(paints.counts[rig.frame.port_state] <= allowed(captions));

    // The last value and caption show once the event loop runs again.
    view.setProgressValue(37);
    view.setPortState(QStringLiteral("RS232 ComPort 3 NOT Connected"), red);
    // The view gives the new value at once, though the bar may still be showing an older one. The
    // link can therefore count on from progressValue() without waiting for a paint.
    QCOMPARE(view.progressValue(), 37);
    // Set to zero after the last change, so the paint waited for below is one that came once the
    // event loop ran.
    paints.counts[rig.frame.pbar1] = 0;
    QTRY_COMPARE(rig.frame.pbar1->value(), 37);
    QTRY_VERIFY(paints.counts[rig.frame.pbar1] >= 1);
    QCOMPARE(rig.frame.port_state->text(), QStringLiteral("RS232 ComPort 3 NOT Connected"));
    QCOMPARE(rig.frame.portStateColour(), red);
}

void TstShell::windowOpensOnceAndComesToFront()
{
    Rig rig;
    QVERIFY(rig.load());
    QStringList log;
    registerProbe(rig.frame, QStringLiteral("program"), log);
    registerProbe(rig.frame, QStringLiteral("download"), log);
    rig.frame.show();

    rig.frame.barracomandi->click(QStringLiteral("program"));
    QCOMPARE(log, (QStringList{"program load", "program activate"}));
    QMdiSubWindow *program = frameOf(rig.frame, QStringLiteral("program"));
    QVERIFY(program);
    QVERIFY(program->isVisible());
    QCOMPARE(rig.frame.mdi->activeSubWindow(), program);

    // A window already in front is neither loaded nor activated again, so the log stays at its 2
    // entries.
    rig.frame.barracomandi_ButtonClick(QStringLiteral("program")); // already in front
    QCOMPARE(log.size(), 2);
    QCOMPARE(rig.frame.mdi->subWindowList().size(), 1);

    rig.frame.barracomandi_ButtonClick(QStringLiteral("download"));
    // The log is read in slices. Entries 0 and 1 belong to the first opening, 2 and 3 to this one,
    // 4 to bringing "program" forward and 5 to the last change of window.
    QCOMPARE(log.mid(2), (QStringList{"download load", "download activate"}));
    QCOMPARE(rig.frame.mdi->activeSubWindow(), frameOf(rig.frame, QStringLiteral("download")));

    rig.frame.barracomandi_ButtonClick(QStringLiteral("program")); // behind: brought forward
    QCOMPARE(log.mid(4), QStringList{"program activate"});
    QCOMPARE(rig.frame.mdi->activeSubWindow(), program);
    QCOMPARE(rig.frame.mdi->subWindowList().size(), 2);
    QCOMPARE(log.count(QStringLiteral("program load")), 1);

    // The operator going from one window to the other activates them too.
    rig.frame.mdi->setActiveSubWindow(frameOf(rig.frame, QStringLiteral("download")));
    QCOMPARE(log.mid(5), QStringList{"download activate"});
}

void TstShell::windowLoadShowingItself()
{
    Rig rig;
    QVERIFY(rig.load());
    QStringList log;
    registerProbe(rig.frame, QStringLiteral("realtime"), log, ProbeForm::ShowsItself);
    rig.frame.show();

    rig.frame.barracomandi_ButtonClick(QStringLiteral("realtime"));
    // On screen while it loads, activated once and only after the load.
    QCOMPARE(log, (QStringList{"realtime load", "realtime on screen", "realtime activate"}));
    QCOMPARE(rig.frame.mdi->activeSubWindow(), frameOf(rig.frame, QStringLiteral("realtime")));
    QCoreApplication::processEvents(); // activation that arrives late adds nothing
    QCOMPARE(log.size(), 3);
}

void TstShell::windowClosingItselfInLoad()
{
    Rig rig;
    QVERIFY(rig.load());
    QStringList log;
    registerProbe(rig.frame, QStringLiteral("asl"), log, ProbeForm::ClosesItself);
    rig.frame.show();

    rig.frame.barracomandi_ButtonClick(QStringLiteral("asl"));
    QCOMPARE(log, QStringList{"asl load"});
    // The frame must not keep a window that closed during its load, or the next click on the
    // button would bring forward a closed one.
    QCOMPARE(rig.frame.openForm(QStringLiteral("asl")), nullptr);
    QCOMPARE(visibleChildren(rig.frame), 0);
}

void TstShell::closedWindowIsBuiltAnew()
{
    Rig rig;
    QVERIFY(rig.load());
    QStringList log;
    registerProbe(rig.frame, QStringLiteral("configurazione"), log);
    rig.frame.show();

    rig.frame.barracomandi_ButtonClick(QStringLiteral("configurazione"));
    // A QPointer turns null when its object is deleted, so the end of this test can tell a form
    // that was destroyed from one merely hidden.
    QPointer<Form> first = rig.frame.openForm(QStringLiteral("configurazione"));
    QVERIFY(first);
    first->closeForm();
    QCOMPARE(rig.frame.openForm(QStringLiteral("configurazione")), nullptr); // closed at once

    rig.frame.barracomandi_ButtonClick(QStringLiteral("configurazione"));
    QCOMPARE(log.count(QStringLiteral("configurazione load")), 2);
    Form *second = rig.frame.openForm(QStringLiteral("configurazione"));
    QVERIFY(second);
    QVERIFY(second != first);
    QCOMPARE(visibleChildren(rig.frame), 1);
    // Deferred deletions are sent by hand, because the test runs inside one long call and they
    // would otherwise wait for control to return to an event loop. Until then the old form may
    // still exist beside the new one, which is why the frame must have forgotten it already.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first); // the closed one is gone
}

void TstShell::unregisteredKeyDoesNothing()
{
    Rig rig;
    QVERIFY(rig.load());
    QStringList log;
    registerProbe(rig.frame, QStringLiteral("program"), log);
    rig.frame.show();

    // Two different cases: "download" is a real button whose window was not registered, while
    // "nothing" is not a button at all. Neither may build a window or touch the one that is
    // registered.
    rig.frame.barracomandi->click(QStringLiteral("download"));
    rig.frame.barracomandi_ButtonClick(QStringLiteral("nothing"));
    QVERIFY(rig.frame.mdi->subWindowList().isEmpty());
    QVERIFY(log.isEmpty());
    QCOMPARE(rig.frame.openForm(QStringLiteral("download")), nullptr);
}

void TstShell::closingTheFrameClosesChildren()
{
    Rig rig;
    QVERIFY(rig.load());
    QStringList log;
    registerProbe(rig.frame, QStringLiteral("program"), log);
    registerProbe(rig.frame, QStringLiteral("download"), log);
    rig.frame.show();
    rig.frame.barracomandi_ButtonClick(QStringLiteral("program"));
    rig.frame.barracomandi_ButtonClick(QStringLiteral("download"));
    QPointer<Form> a = rig.frame.openForm(QStringLiteral("program"));
    QPointer<Form> b = rig.frame.openForm(QStringLiteral("download"));
    QVERIFY(a && b);

    // Leaves by the exit entry of the menu. The children have to be closed and forgotten at once,
    // while their objects go with the deferred deletions sent below.
    rig.frame.cmdexit->trigger();
    QVERIFY(!rig.frame.isVisible());
    QCOMPARE(visibleChildren(rig.frame), 0);
    QCOMPARE(rig.frame.openForm(QStringLiteral("program")), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!a);
    QVERIFY(!b);
}

void TstShell::windowsFitTheScreen()
{
    Rig rig;
    QVERIFY(rig.load());
    QStringList log;
    registerProbe(rig.frame, QStringLiteral("program"), log, ProbeForm::Plain, QSize(420, 260));
    // Chosen larger than the area inside the frame, so that scrolling is needed. The invalid size
    // on the next line gives the variant built on a layout.
    registerProbe(rig.frame, QStringLiteral("realtime"), log, ProbeForm::Plain, QSize(2400, 1800));
    registerProbe(rig.frame, QStringLiteral("setport"), log, ProbeForm::Plain, QSize());
    rig.frame.show();

    const QRect screen = rig.frame.screen()->availableGeometry();
    QVERIFY(rig.frame.frameGeometry().width() <= screen.width());
    QVERIFY(rig.frame.frameGeometry().height() <= screen.height());

    // A window keeps the size it was laid out for, inside its frame.
    rig.frame.barracomandi_ButtonClick(QStringLiteral("program"));
    // Measures the form and not its sub-window, whose border and title bar come on top. The
    // comparison is retried because the sizes settle with events that arrive after the click.
    QTRY_COMPARE(rig.frame.openForm(QStringLiteral("program"))->size(), QSize(420, 260));
    // One built on a layout gets what its layout asks for.
    rig.frame.barracomandi_ButtonClick(QStringLiteral("setport"));
    Form *laidOut = rig.frame.openForm(QStringLiteral("setport"));
    QTRY_COMPARE(laidOut->size(), laidOut->sizeHint());

    // One larger than the area is scrolled to, not cut.
    rig.frame.barracomandi_ButtonClick(QStringLiteral("realtime"));
    QTRY_COMPARE(rig.frame.openForm(QStringLiteral("realtime"))->size(), QSize(2400, 1800));
    // A scroll bar's maximum above 0 means that part of the content lies outside the view and can
    // be reached. Both directions are checked, since the window is larger in both.
    QTRY_VERIFY(rig.frame.mdi->horizontalScrollBar()->maximum() > 0);
    QTRY_VERIFY(rig.frame.mdi->verticalScrollBar()->maximum() > 0);
}

// The frame and every child window show the program's icon, drawn in each size of the desktop's
// icon theme, not the emblem Qt gives a sub-window without one.
void TstShell::windowsCarryTheProgramIcon()
{
    const QList<QSize> sizes{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    const QIcon program = program_icon();
    QCOMPARE(program.availableSizes(), sizes);
    // Read once: the application and the main window ask for it at every start.
    QCOMPARE(program_icon().cacheKey(), program.cacheKey());
    const QImage drawn = program.pixmap(32).toImage();
    QCOMPARE(drawn.size(), QSize(32, 32));
    QCOMPARE(drawn.pixelColor(16, 28).name(), QStringLiteral("#2e3b4e")); // the meter's case

    Rig rig;
    QVERIFY(rig.load());
    QStringList log;
    registerProbe(rig.frame, QStringLiteral("program"), log);
    rig.frame.show();
    rig.frame.barracomandi_ButtonClick(QStringLiteral("program"));
    QMdiSubWindow *child = frameOf(rig.frame, QStringLiteral("program"));
    QVERIFY(child);
    // The picture Qt puts on a sub-window that has no icon, taken from the child's own style so
    // that it is the one which would really appear.
    const QImage qtEmblem =
        child->style()->standardIcon(QStyle::SP_TitleBarMenuButton, nullptr, child).pixmap(32).toImage();
    for (const QWidget *w : {static_cast<const QWidget *>(&rig.frame), static_cast<const QWidget *>(child)}) {
        QCOMPARE(w->windowIcon().availableSizes(), sizes);
        const QImage shown = w->windowIcon().pixmap(32).toImage();
        // Compares the pixels, since a window's icon could have the right sizes and still hold
        // another drawing. The check after it also guards against the program's picture happening
        // to equal Qt's emblem.
        QCOMPARE(shown, drawn);
        QVERIFY(shown != qtEmblem);
    }
}

void TstShell::pdfWhenThereIsNoPrinter()
{
    if (!QPrinterInfo::defaultPrinter().isNull() || !QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer: the PDF fallback is not used");

    QTemporaryDir folder;
    QueuedDialogs dialogs;
    QtPrinter printer(dialogs);

    // Counts the page objects in the raw file and gives -1 if it cannot be read or is not a PDF.
    // The pattern leaves out "/Type /Pages", the node above the pages, so a file with one page
    // counts as 1 and not 2. Latin-1 turns each byte into one character, so binary data does not
    // disturb the search.
    auto pagesOf = [](const QString &file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray pdf = f.readAll();
        if (!pdf.startsWith("%PDF"))
            return -1;
        return int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
    };

    // Cancelled: nothing printed, the reason given in the program's language, and the lines do
    // not reach the next job.
    Language language = Language::Italian;
    printer.followLanguage(&language);
    printer.printLine(QStringLiteral("dropped"));
    dialogs.queueFileCancel();
    QVERIFY(!printer.endJob());
    QCOMPARE(printer.errorText(), own_message("print_no_printer", Language::Italian));
    QVERIFY(QDir(folder.path()).isEmpty());
    // The lines are dropped even though the job failed. Kept, "dropped" would head the short
    // printout that follows.
    QVERIFY(printer.pendingLines().isEmpty());

    // A short job makes one page; the name gets its extension.
    printer.printLine(QStringLiteral("14/03/24\t10:00:00\t11778.0\t09750\t52.3"));
    printer.printLine(QString());
    dialogs.queueFile(folder.filePath(QStringLiteral("short")));
    QVERIFY2(printer.endJob(), qPrintable(printer.errorText()));
    QCOMPARE(pagesOf(folder.filePath(QStringLiteral("short.pdf"))), 1);

    // A long one breaks onto new pages.
    for (int i = 0; i < 300; ++i)
        printer.printLine(QStringLiteral("line %1").arg(i));
    dialogs.queueFile(folder.filePath(QStringLiteral("long.pdf")));
    QVERIFY2(printer.endJob(), qPrintable(printer.errorText()));
    // Four pages or more means that fewer than 100 of the 300 lines go on a page. The exact number
    // is left open, as it depends on the font and the paper.
    QVERIFY(pagesOf(folder.filePath(QStringLiteral("long.pdf"))) >= 4);

    // Every job asked once, for a PDF name.
    QCOMPARE(dialogs.questions().size(), 3);
    for (const QueuedDialogs::Question &q : dialogs.questions()) {
        QCOMPARE(q.kind, QueuedDialogs::Kind::SaveFile);
        QCOMPARE(q.filter, QStringLiteral("(*.pdf)|*.pdf"));
    }
    QVERIFY(!dialogs.unexpected());

    // An empty job prints nothing and asks nothing.
    QVERIFY(printer.endJob());
    QCOMPARE(dialogs.questions().size(), 3);
}

void TstShell::pdfOnAFullDisk_data()
{
    QTest::addColumn<int>("disk");
    QTest::addColumn<bool>("tempOnIt"); // the temporary folder is on the full disk too
    QTest::newRow("full tmpfs, the PDF's folder") << int(FullDisk::Tmpfs) << false;
    // With the temporary folder on the full disk as well, a PDF prepared there first already fails
    // at that stage. The operator's file has to be named in that case too, not the temporary one.
    QTest::newRow("full tmpfs, the temporary folder too") << int(FullDisk::Tmpfs) << true;
    QTest::newRow("file size limit") << int(FullDisk::SizeLimit) << false;
}

// A printout into a PDF that does not fit says so with the file's name and leaves no truncated
// PDF: an earlier file of that name stays as it was, a new name is not made, and nothing is left
// in the temporary folder.
void TstShell::pdfOnAFullDisk()
{
    if (!QPrinterInfo::defaultPrinter().isNull() || !QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer: the PDF fallback is not used");
    QFETCH(int, disk);
    QFETCH(bool, tempOnIt);
    FullDisk full{FullDisk::Kind(disk)};
    if (!full.available())
        QSKIP("no tmpfs can be mounted here (that needs root)");
    QTemporaryDir temp;
    // Qt takes its temporary folder from TMPDIR on Unix, so this has to be set before the printer
    // starts to write.
    EnvGuard tmpdir("TMPDIR", QFile::encodeName(tempOnIt ? full.folder() : temp.path()));
    const QString earlier = full.path(QStringLiteral("report.pdf"));
    {
        // The earlier file has to be written before fill(), as there is no room for it afterwards.
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    full.fill();
    // Listed once the disk is full and compared again at the end, hidden files included, so that a
    // new name or a leftover part of a printout shows as a difference.
    const QStringList entries = QDir(full.folder()).entryList(QDir::Files | QDir::Hidden);

    QueuedDialogs dialogs;
    QtPrinter printer(dialogs);
    Language language = Language::English;
    printer.followLanguage(&language);
    // The first target has no extension and becomes report.pdf, so it would replace the earlier
    // file. The second is a name that does not exist yet. One printer does both jobs, so a failure
    // must not spoil the job after it.
    for (const QString &target :
         {full.path(QStringLiteral("report")), full.path(QStringLiteral("new.pdf"))}) {
        for (int i = 0; i < 300; ++i)
            printer.printLine(QStringLiteral("line %1 of a printout that does not fit").arg(i));
        dialogs.queueFile(target);
        QVERIFY(!printer.endJob());
        const QString named =
            target.endsWith(QLatin1String(".pdf")) ? target : target + QLatin1String(".pdf");
        QVERIFY2(printer.errorText().contains(named), qPrintable(printer.errorText()));
        // The second job is told in Italian, as the program then speaks.
        QVERIFY2(printer.errorText().startsWith(language == Language::English ? QLatin1String("The PDF file")
                                                                              : QLatin1String("Il file PDF")),
                 qPrintable(printer.errorText()));
        // The printer was given a pointer to this variable, so the change takes effect without
        // telling it. The message is put into words when the job fails, not when the printer is
        // set up.
        language = Language::Italian;
    }
    full.release();
    QFile f(earlier);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier"));
    QCOMPARE(QDir(full.folder()).entryList(QDir::Files | QDir::Hidden), entries);
    // With its own temporary folder in use this shows that the failed jobs cleaned up after
    // themselves; in the other rows' place, the listing above covers the full disk.
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!dialogs.unexpected());
}

// The print preview paints its pages without writing a file; printed from it into a PDF, the file
// is written whole or not at all: on a full disk the earlier file stays and the failure names it.
void TstShell::previewPdfOnAFullDisk()
{
    FullDisk full(FullDisk::Tmpfs);
    if (!full.available())
        QSKIP("no tmpfs can be mounted here (that needs root)");
    const QString target = full.path(QStringLiteral("page.pdf"));
    const QString other = full.path(QStringLiteral("other.pdf"));
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(other);
    QPrintPreviewWidget preview(&printer);
    QString error;
    const QStringList lines{QStringLiteral("14/03/24\t10:00:00\t11778.0")};
    // Called both for drawing the preview and for printing from it, each time with the printer to
    // paint on. A failure comes back through the shared error string, as the widget's signal has
    // no return value.
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                     [&](QPrinter *p) { paint_preview_request(*p, lines, &error); });
    preview.show();
    preview.updatePreview();
    QTRY_VERIFY(preview.pageCount() == 1);
    QVERIFY(!QFile::exists(other)); // the preview's pages are no file
    preview.print();
    // Besides checking the first printout, this shows that the string is still empty, so any text
    // found after the second print comes from that one.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QFile whole(other);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QVERIFY(pdf_is_whole(whole.readAll()));

    full.fill();
    // The same preview and printer go on with a new file name, which counts from the next print.
    // The target already holds "earlier", so a writer that emptied the file first would lose it
    // here.
    printer.setOutputFileName(target);
    preview.print();
    QVERIFY2(error.contains(target), qPrintable(error));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier"));
}

// What Qt's PDF printer writes is whole only with every byte up to its trailer: a file cut
// anywhere is not, nor one with a byte lost before its cross-reference table.
void TstShell::wholePdf()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("whole.pdf"));
    {
        // The printer lives in this block so that the file is finished and closed before it is
        // read back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QVERIFY(paint_lines(printer, {QStringLiteral("14/03/24\t10:00:00\t11778.0"), QString()}));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf_is_whole(pdf));
    // From an empty file to one that lacks its last 7 bytes, so looking at the header alone is not
    // enough. The printout has to be longer than 4096 bytes: left() gives back the whole array
    // when asked for more than it holds, and that would count as whole.
    for (const qsizetype cut :
         {qsizetype(0), qsizetype(4096), pdf.size() / 2, pdf.size() - 40, pdf.size() - 7})
        QVERIFY2(!pdf_is_whole(pdf.left(cut)), qPrintable(QString::number(cut)));
    QByteArray lost = pdf;
    // Beginning and end stay intact, but what follows the gap moves up by one byte: an object
    // listed at 900 would now start at 899. The check therefore has to follow the offsets and not
    // just look for the closing marker.
    lost.remove(pdf.size() / 3, 1);
    QVERIFY(!pdf_is_whole(lost));
}

// Creates the application object and runs the slots. The class is declared in a source file, so
// the output of moc has to be included below it for its slots to be found.
QTEST_MAIN(TstShell)
#include "tst_shell.moc"
