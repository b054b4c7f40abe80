#include "logger/download.h"

#include "core/own_messages.h"
#include "core/text_files.h"
#include "db/db_schema.h"
#include "instrument/commands.h"
#include "jobs/logger_job.h"
#include "jobs/logger_rules.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "kit/printer.h"
#include "kit/toolbar_table.h"
#include "link/modulo1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

#include <utility>

namespace zt7 {

namespace {

// Button by button from number 1, separators counted. The download keys have one tooltip in
// both languages; the four conversion and logging keys have no action.
constexpr ToolbarEntry toolButtons[] = {
    toolbar_separator(),                                                              // 1
    toolbar_button("open", "Open file", "Apri file", QStyle::SP_DialogOpenButton),    // 2
    toolbar_button("save", "Save file", "Salva file", QStyle::SP_DialogSaveButton),   // 3
    toolbar_button("delete", "Delete file", "Cancella file", QStyle::SP_TrashIcon),   // 4
    toolbar_separator(),                                                              // 5
    toolbar_button("dwl", "Download", nullptr, QStyle::SP_ArrowDown),                 // 6
    toolbar_button("dwl_c", "Download and clear", nullptr, QStyle::SP_BrowserReload), // 7
    toolbar_button("dwl_m", "Start manual log", nullptr, QStyle::SP_MediaPlay),       // 8
    toolbar_button("to_ana", "Analogic Conversion", nullptr, QStyle::SP_MediaVolume), // 9
    toolbar_button("to_dig", "Digital Conversion", nullptr, QStyle::SP_DriveCDIcon),  // 10
    toolbar_separator(),                                                              // 11
    toolbar_button("stampa", "Print measures", "Stampa pagina misure",
                   QStyle::SP_FileDialogDetailedView), // 12
};

const QString dwl_filter()
{
    return QStringLiteral("(*.dwl)|*.dwl");
}

// Reads a plain file whole: as many bytes as it held when it was opened, so that a file that is
// swapped for a device meanwhile can never be read for ever.
bool read_bytes(const QString &fileName, QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes.resize(qsizetype(file.size()));
    const qint64 read = file.read(bytes.data(), bytes.size());
    if (read < 0)
        return false;
    bytes.truncate(qsizetype(read));
    return file.error() == QFileDevice::NoError;
}

// Which own message says why a download brought nothing.
const char *nothing_key(ExchangeOutcome outcome, bool muted)
{
    switch (outcome) {
    case ExchangeOutcome::NotSent:
        return muted ? "download_not_sent_muted" : "download_not_sent_link";
    case ExchangeOutcome::Refused:
        return "download_refused";
    case ExchangeOutcome::NoEcho:
    case ExchangeOutcome::Silent:
        return "download_no_answer";
    case ExchangeOutcome::TooLong:
        return "download_too_long";
    case ExchangeOutcome::LinkLost:
    case ExchangeOutcome::Answered:
        break;
    }
    return "download_cut";
}

} // namespace

download::download(AppContext &app, QWidget *parent)
    : ChildWindow(app, QStringLiteral("Download Data Logged"), 11400, 7185, parent)
{
    menubar = new QMenuBar(this);
    place_at(menubar, {0, 0, 900, 420});
    cmdfile = menubar->addMenu(QStringLiteral("&Menu"));
    cmdsave = cmdfile->addAction(QStringLiteral("&Save"));
    cmdrecall = cmdfile->addAction(QStringLiteral("&Open"));
    cmddelete = cmdfile->addAction(QStringLiteral("&Delete"));
    linea00 = cmdfile->addSeparator();
    cmdexit = cmdfile->addAction(QStringLiteral("&Exit"));

    Toolbar1 = build_toolbar(toolButtons, {900, 0, 10500, 420});

    cmddatain = make_button(this, QStringLiteral("Start Log"), {120, 600, 1335, 375});
    cmddownload = make_button(this, QStringLiteral("Download"), {1560, 600, 1335, 375});
    cmddownloadlast = make_button(this, QStringLiteral("Download Last"), {3000, 600, 1335, 375});
    cmdclearlast = make_button(this, QStringLiteral("Clear Last"), {4440, 600, 1335, 375});
    cmdclearall = make_button(this, QStringLiteral("Clear All"), {5880, 600, 1335, 375});
    Label1 = make_label(this, QStringLiteral("File name:"), {120, 1200, 840, 255});
    nome_file = make_label(this, QString(), {960, 1200, 4095, 255});
    Label2 = make_label(this, QStringLiteral("Temporary File:"), {5400, 1200, 1400, 255});
    tmpfile = make_text_box(this, QStringLiteral("dwl.tmp"), 16, {6840, 1200, 1215, 285});
    dwl_txt = new ListingView(this);
    place_at(dwl_txt, {120, 1560, 11175, 5535});
    dwl_txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The instrument lines its columns up in a fixed pitch; the drawing asks for a 9-point one.
    dwl_txt->setFont(layout_font(this, QFontDatabase::systemFont(QFontDatabase::FixedFont), kListingPoints));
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
    // The box is read-only already (no editing, paste or drop); the hook drops what is typed
    // anyway (the list would jump to a line starting with it), as the listing is never edited.
    install_key_press(dwl_txt, [this](int &key) { dwl_txt_KeyPress(key); });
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
    download_with(LoggerJob::DownloadAll);
}

void download::cmddownloadlast_Click()
{
    download_with(LoggerJob::DownloadLast);
}

void download::download_with(LoggerJob job)
{
    temp_file_name = temp_file_name_of(tmpfile->text());
    if (!temp_file_name_usable(temp_file_name, QString::fromLatin1(databaseFileName))) {
        app().dialogs.messageBox(app().message(MessageRow::no_temporary_file_name),
                                 QStringLiteral("Data Error"));
        tmpfile->setFocus();
        return;
    }
    Modulo1 &link = app().link;
    if (!run_logger_listing(link, job)) {
        // With the link down, commands muted or the link lost in the listing, nothing came of
        // this download: the file and the box keep the last real one.
        app().dialogs.messageBox(nothing_downloaded(logger_command(job)), QStringLiteral("DOWNLOAD ERROR"));
        return;
    }
    show_download(temp_file_bytes(link.take_reply_bytes()));
}

QString download::nothing_downloaded(const QString &command)
{
    const Language language = app().language;
    const QString what =
        own_message(nothing_key(app().link.last_outcome(), app().link.mute_commands), language);
    const QString where = last_download_file_.isEmpty()
                              ? own_message("download_kept_nowhere", language)
                              : own_message("download_kept_in", language).arg(last_download_file_);
    return what.arg(command) + QLatin1Char(' ') + where;
}

void download::visualizza()
{
    show_download(temp_file_bytes(app().link.reply_text));
}

void download::show_download(QByteArray bytes)
{
    clear_listing();
    refresh();
    // The bytes of the temporary file are the listing: it is shown from them, not read back.
    const bool written = save_text_file(temp_file_path(), bytes);
    last_download_file_ = written ? temp_file_name : QString();
    bool complete = true;
    show_listing(Listing::fromBytes(std::move(bytes), listing_limit, &complete));
    if (!written) {
        // The file does not hold the download: say so; the box shows it from memory, so that it
        // can still be saved as a .dwl.
        app().dialogs.messageBox(app().message(MessageRow::filename_error) + QStringLiteral(" '") +
                                     temp_file_name + QStringLiteral("'"),
                                 QStringLiteral("DOWNLOAD ERROR"));
        return;
    }
    if (!complete)
        app().dialogs.messageBox(app().message(MessageRow::download_too_long) + temp_file_name +
                                     QStringLiteral("'."),
                                 QStringLiteral("DOWNLOAD ERROR"));
}

void download::cmddatain_Click()
{
    run_logger_job(app().link, LoggerJob::LogNow);
}

void download::cmdclearall_Click()
{
    run_logger_job(app().link, LoggerJob::DeleteAll);
}

void download::cmdclearlast_Click()
{
    run_logger_job(app().link, LoggerJob::DeleteLast);
}

void download::cmdsave_Click()
{
    if (listing_.isEmpty()) {
        error_box(MessageRow::no_data_download);
        return;
    }
    // A fresh name each time: a cancelled dialog never falls back on the last file chosen.
    QString chosen;
    if (!app().dialogs.saveFile(dwl_filter(), chosen) || chosen.isEmpty())
        return;
    // The dialog has given a name typed without an extension its ".dwl" and asked before
    // overwriting that file. A save that fails leaves the earlier file and the label as they were.
    if (!save_text_file(chosen, listing_.dwlBytes())) {
        error_box(MessageRow::filename_error, chosen);
        return;
    }
    nome_file->setText(chosen);
}

void download::cmdrecall_Click()
{
    QString chosen;
    if (!app().dialogs.openFile(dwl_filter(), chosen) || chosen.isEmpty())
        return;
    if (refuse_to_open(chosen))
        return;
    clear_listing();
    QByteArray bytes;
    if (!read_bytes(chosen, bytes)) {
        error_box(MessageRow::filename_error);
        return;
    }
    bool complete = true;
    show_listing(Listing::fromBytes(std::move(bytes), listing_limit, &complete));
    if (!complete) {
        error_box(MessageRow::filename_error);
        return;
    }
    nome_file->setText(chosen);
}

bool download::refuse_to_open(const QString &fileName)
{
    // A file that is gone or cannot be read is the open's own failure ("Filename Error.").
    const QFileInfo info(fileName);
    if (!info.exists())
        return false;
    const Language language = app().language;
    // A device, a pipe or a folder never ends, or blocks, or is no listing: it is not opened.
    if (!info.isFile()) {
        error_text(own_message("dwl_not_a_file", language).arg(QDir::toNativeSeparators(fileName)));
        return true;
    }
    // The box's text is never shorter than the file: a larger file can never be shown whole.
    if (info.size() > listing_limit) {
        const QLocale locale(language == Language::Italian ? QLocale::Italian : QLocale::English);
        error_text(own_message("dwl_too_big", language)
                       .arg(QDir::toNativeSeparators(fileName), locale.toString(info.size()),
                            locale.toString(qint64(listing_limit))));
        return true;
    }
    return false;
}

void download::cmddelete_Click()
{
    QString chosen;
    if (!app().dialogs.openFile(dwl_filter(), chosen) || chosen.isEmpty())
        return;
    clear_listing();
    // Only listings: the database, a log or any other file picked by mistake stays.
    if (!is_dwl_file(chosen) || !QFile::remove(chosen))
        error_box(MessageRow::filename_error);
}

void download::print_lines(Printer &printer)
{
    // The listing's lines are as long as the instrument makes them: they print at the size the
    // box shows them, and a long one goes on in the rows below it.
    printer.wrapLines(kListingPoints);
    printer.printLine(QString());
    printer.printLine(QString());
    for (qsizetype i = 0; i < listing_.lineCount(); ++i)
        printer.printLine(shown_line(listing_.line(i)));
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

void download::show_listing(Listing listing)
{
    dwl_txt->setListing(nullptr);
    listing_ = std::move(listing);
    dwl_txt->setListing(&listing_);
}

void download::clear_listing()
{
    dwl_txt->setListing(nullptr);
    listing_ = Listing();
}

void download::error_box(MessageRow row, const QString &fileName)
{
    QString text = app().message(row);
    if (!fileName.isEmpty())
        text += QStringLiteral(" '") + fileName + QStringLiteral("'");
    error_text(text);
}

void download::error_text(const QString &text)
{
    app().dialogs.messageBox(text, QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Stop);
}

} // namespace zt7
