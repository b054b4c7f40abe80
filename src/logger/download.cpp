#include "logger/download.h"

#include "instrument/commands.h"
#include "link/modulo1.h"
#include "logger/logger_rules.h"
#include "shell/app_context.h"
#include "shell/db_schema.h"
#include "shell/dialogs.h"
#include "shell/own_messages.h"
#include "shell/printer.h"
#include "shell/toolbar_table.h"

#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QStyle>

namespace zt7 {

namespace {

// Button by button from number 1, separators counted. The download keys have one tooltip in
// both languages; the four conversion and logging keys have no action.
constexpr ToolbarEntry toolButtons[] = {
    toolbarSeparator(),                                                              // 1
    toolbarButton("open", "Open file", "Apri file", QStyle::SP_DialogOpenButton),    // 2
    toolbarButton("save", "Save file", "Salva file", QStyle::SP_DialogSaveButton),   // 3
    toolbarButton("delete", "Delete file", "Cancella file", QStyle::SP_TrashIcon),   // 4
    toolbarSeparator(),                                                              // 5
    toolbarButton("dwl", "Download", nullptr, QStyle::SP_ArrowDown),                 // 6
    toolbarButton("dwl_c", "Download and clear", nullptr, QStyle::SP_BrowserReload), // 7
    toolbarButton("dwl_m", "Start manual log", nullptr, QStyle::SP_MediaPlay),       // 8
    toolbarButton("to_ana", "Analogic Conversion", nullptr, QStyle::SP_MediaVolume), // 9
    toolbarButton("to_dig", "Digital Conversion", nullptr, QStyle::SP_DriveCDIcon),  // 10
    toolbarSeparator(),                                                              // 11
    toolbarButton("stampa", "Print measures", "Stampa pagina misure",
                  QStyle::SP_FileDialogDetailedView), // 12
};

const QString dwlFilter()
{
    return QStringLiteral("(*.dwl)|*.dwl");
}

// Writes bytes into a file through a temporary one renamed over it, so that a write that fails
// leaves the file that was there as it was.
bool save_bytes(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

bool read_bytes(const QString &fileName, QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

} // namespace

download::download(AppContext &app, QWidget *parent)
    : ChildWindow(app, QStringLiteral("Download Data Logged"), 11400, 7185, parent)
{
    menubar = new QMenuBar(this);
    menubar->setGeometry(toPixels({0, 0, 900, 420}));
    cmdfile = menubar->addMenu(QStringLiteral("&Menu"));
    cmdsave = cmdfile->addAction(QStringLiteral("&Save"));
    cmdrecall = cmdfile->addAction(QStringLiteral("&Open"));
    cmddelete = cmdfile->addAction(QStringLiteral("&Delete"));
    linea00 = cmdfile->addSeparator();
    cmdexit = cmdfile->addAction(QStringLiteral("&Exit"));

    Toolbar1 = build_toolbar(toolButtons, {900, 0, 10500, 420});

    cmddatain = makeButton(this, QStringLiteral("Start Log"), {120, 600, 1335, 375});
    cmddownload = makeButton(this, QStringLiteral("Download"), {1560, 600, 1335, 375});
    cmddownloadlast = makeButton(this, QStringLiteral("Download Last"), {3000, 600, 1335, 375});
    cmdclearlast = makeButton(this, QStringLiteral("Clear Last"), {4440, 600, 1335, 375});
    cmdclearall = makeButton(this, QStringLiteral("Clear All"), {5880, 600, 1335, 375});
    Label1 = makeLabel(this, QStringLiteral("File name:"), {120, 1200, 840, 255});
    nome_file = makeLabel(this, QString(), {960, 1200, 4095, 255});
    Label2 = makeLabel(this, QStringLiteral("Temporary File:"), {5400, 1200, 1400, 255});
    tmpfile = makeTextBox(this, QStringLiteral("dwl.tmp"), 16, {6840, 1200, 1215, 285});
    dwl_txt = makeListing(this, {120, 1560, 11175, 5535});
    dwl_txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The instrument lines its columns up in a fixed pitch; the drawing asks for a 9-point one.
    QFont pitch = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    pitch.setPointSize(9);
    dwl_txt->setFont(pitch);
    // Its only tooltip is the Italian one, so that is its name in both languages.
    dwl_txt->setAccessibleName(QStringLiteral("Elenco misure"));

    tooltip(cmddatain, "Start Manual Log", "Inizia acquisizione manuale");
    tooltip(cmddownload, "Download data logged from instrument to PC", "Scarica i dati memorizzati");
    tooltip(cmddownloadlast, "Download last data logged from instrument to PC",
            "Scarica i dati memorizzati ultima loggata");
    tooltip(cmdclearlast, "Clear Last logged data", "Cancella l'ultima acquisizione");
    tooltip(cmdclearall, "Clear All logged data", "Cancella tutte le acquisizioni");
    tooltip(tmpfile, "Select name for a temporary download file.", "Selezione per file temporaneo");
    tooltip(dwl_txt, "", "Elenco misure");

    connect(cmdsave, &QAction::triggered, this, &download::cmdsave_Click);
    connect(cmdrecall, &QAction::triggered, this, &download::cmdrecall_Click);
    connect(cmddelete, &QAction::triggered, this, &download::cmddelete_Click);
    connect(cmdexit, &QAction::triggered, this, &download::cmdexit_Click);
    connect(Toolbar1, &KeyedToolBar::buttonClick, this, &download::Toolbar1_ButtonClick);
    connect(cmddatain, &QPushButton::clicked, this, &download::cmddatain_Click);
    connect(cmddownload, &QPushButton::clicked, this, &download::cmddownload_Click);
    connect(cmddownloadlast, &QPushButton::clicked, this, &download::cmddownloadlast_Click);
    connect(cmdclearlast, &QPushButton::clicked, this, &download::cmdclearlast_Click);
    connect(cmdclearall, &QPushButton::clicked, this, &download::cmdclearall_Click);
    // The box is read-only already (no typing, paste or drop); the hook drops what is typed
    // anyway, as the listing is never edited by hand.
    installKeyPress(dwl_txt, [this](int &key) { dwl_txt_KeyPress(key); });
}

void download::on_activate()
{
    send(cmd::device_0());
}

QString download::temp_file_path()
{
    return app().app_path + temp_file_name;
}

void download::cmddownload_Click()
{
    download_with(cmd::dataout());
}

void download::cmddownloadlast_Click()
{
    download_with(cmd::datalastout());
}

void download::download_with(const QString &command)
{
    temp_file_name = temp_file_name_of(tmpfile->text());
    if (!temp_file_name_usable(temp_file_name, QString::fromLatin1(databaseFileName))) {
        app().dialogs.messageBox(app().message(1), QStringLiteral("Data Error"));
        tmpfile->setFocus();
        return;
    }
    send(command);
    // With the link down, commands muted or the link lost in the listing, reply_text is not
    // this download: the file and the box keep the last real one.
    if (!app().link.last_exchange_done()) {
        app().dialogs.messageBox(own_message("download_nothing", app().language).arg(temp_file_name),
                                 QStringLiteral("DOWNLOAD ERROR"));
        return;
    }
    visualizza();
}

void download::visualizza()
{
    clear_listing();
    refresh();
    const QString &reply = app().link.reply_text;
    if (!save_bytes(temp_file_path(), temp_file_bytes(reply))) {
        // The file does not hold the download: say so, and show it from memory so that it can
        // still be saved as a .dwl.
        app().dialogs.messageBox(app().message(2) + QStringLiteral(" '") + temp_file_name +
                                     QStringLiteral("'"),
                                 QStringLiteral("DOWNLOAD ERROR"));
        const FittedListing shown =
            fit_listing(listing_lines(file_text(temp_file_bytes(reply))), listing_limit);
        show_listing(shown.text);
        return;
    }
    QByteArray bytes;
    const bool read = read_bytes(temp_file_path(), bytes);
    const FittedListing shown = fit_listing(listing_lines(file_text(bytes)), listing_limit);
    show_listing(shown.text);
    if (!read || !shown.complete)
        app().dialogs.messageBox(app().message(0) + temp_file_name + QStringLiteral("'."),
                                 QStringLiteral("DOWNLOAD ERROR"));
}

void download::cmddatain_Click()
{
    send(cmd::datain());
}

void download::cmdclearall_Click()
{
    send(cmd::datadelall());
}

void download::cmdclearlast_Click()
{
    send(cmd::datadellast());
}

void download::cmdsave_Click()
{
    if (listing_.isEmpty()) {
        error_box(3);
        return;
    }
    // A fresh name each time: a cancelled dialog never falls back on the last file chosen.
    QString chosen;
    if (!app().dialogs.saveFile(dwlFilter(), chosen) || chosen.isEmpty())
        return;
    chosen = dwl_save_name(chosen);
    if (!save_bytes(chosen, dwl_file_bytes(listing_))) {
        error_box(2);
        return;
    }
    nome_file->setText(chosen);
}

void download::cmdrecall_Click()
{
    QString chosen;
    if (!app().dialogs.openFile(dwlFilter(), chosen) || chosen.isEmpty())
        return;
    clear_listing();
    QByteArray bytes;
    if (!read_bytes(chosen, bytes)) {
        error_box(2);
        return;
    }
    const FittedListing shown = fit_listing(listing_lines(file_text(bytes)), listing_limit);
    show_listing(shown.text);
    if (!shown.complete) {
        error_box(2);
        return;
    }
    nome_file->setText(chosen);
}

void download::cmddelete_Click()
{
    QString chosen;
    if (!app().dialogs.openFile(dwlFilter(), chosen) || chosen.isEmpty())
        return;
    clear_listing();
    // Only listings: the database, a log or any other file picked by mistake stays.
    if (!is_dwl_file(chosen) || !QFile::remove(chosen))
        error_box(2);
}

void download::print_lines(Printer &printer)
{
    printer.printLine(QString());
    printer.printLine(QString());
    for (const QString &line : listing_lines(listing_)) {
        // A printed line cannot hold a line break: an LF inside an instrument line starts a new one.
        for (const QString &part : line.split(QChar(10)))
            printer.printLine(part);
    }
}

void download::createdoc()
{
    Printer &printer = app().printer;
    print_lines(printer);
    if (!printer.endJob())
        app().dialogs.messageBox(printer.errorText(), QStringLiteral("Error"), MsgButtons::Ok,
                                 MsgIcon::Exclamation);
}

void download::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("open"))
        cmdrecall_Click();
    else if (key == QLatin1String("save"))
        cmdsave_Click();
    else if (key == QLatin1String("delete"))
        cmddelete_Click();
    else if (key == QLatin1String("dwl"))
        cmddownload_Click();
    else if (key == QLatin1String("stampa"))
        createdoc();
}

void download::dwl_txt_KeyPress(int &key)
{
    key = 0;
}

void download::show_listing(const QString &text)
{
    listing_ = text;
    // One pass: a listing of megabytes goes in as one text, not a line at a time.
    dwl_txt->setPlainText(text);
}

void download::clear_listing()
{
    listing_.clear();
    dwl_txt->clear();
}

void download::error_box(int row)
{
    app().dialogs.messageBox(app().message(row), QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Stop);
}

} // namespace zt7
