#pragma once
// The Download window: drives the instrument's data logger (download all or the last entry, a
// manual log entry, clearing), keeps the listing in the temporary file in the working folder
// and shows it, keeps listings as .dwl files (save, open, delete) and prints the listing.
//
// The listing is held once, as the bytes that came (listing()): the box shows its lines through a
// view that lays out only those on screen, and saving, printing and copying read the same bytes,
// never what the box shows.

#include "core/messages.h"
#include "jobs/listing.h"
#include "jobs/logger_job.h"
#include "kit/controls.h"
#include "kit/keyed_toolbar.h"
#include "kit/printer.h"
#include "kit/window_base.h"
#include "link/modulo1.h"
#include "logger/listing_view.h"

#include <QLabel>
#include <QPushButton>

class QAction;
class QMenu;
class QMenuBar;

namespace zt7 {

class download : public ChildWindow, public PrintableWindow
{
    Q_OBJECT
public:
    explicit download(AppContext &app, QWidget *parent = nullptr);

    // ---- the logger
    void cmddownload_Click();
    void cmddownloadlast_Click();
    // Writes reply_text to the temporary file and shows it (a download shows the listing's own
    // bytes the same way).
    void visualizza();
    void cmddatain_Click();
    void cmdclearall_Click();
    void cmdclearlast_Click();

    // ---- files and printing
    void cmdsave_Click();
    void cmdrecall_Click();
    void cmddelete_Click();
    void createdoc();
    // The lines the print button prints, without ending the job: also what the print preview shows.
    void print_lines(Printer &printer) override;
    void Toolbar1_ButtonClick(const QString &key);
    void dwl_txt_KeyPress(int &key);

    // The listing the box shows.
    const Listing &listing() const { return listing_; }
    // The full name of the temporary file: app_path and temp_file_name.
    QString temp_file_path();

    // The name of the temporary file, from tmpfile in upper case at each download.
    QString temp_file_name;
    // The most characters the listing box takes (its lines, each with CR LF); a longer listing
    // shows its first lines and the operator is told, and a larger file is not opened. Every
    // answer the transport takes fits, even one whose every character is a CR, which the box
    // shows as a CR LF.
    qsizetype listing_limit = 2 * Modulo1::kMaxReplyCharacters + 2;
    // The size the listing is shown and printed at, in points.
    static constexpr qreal kListingPoints = 9;

    // ---- controls
    KeyedToolBar *Toolbar1 = nullptr;
    QMenuBar *menubar = nullptr;
    QMenu *cmdfile = nullptr;
    QAction *cmdsave = nullptr;
    QAction *cmdrecall = nullptr;
    QAction *cmddelete = nullptr;
    QAction *linea00 = nullptr;
    QAction *cmdexit = nullptr;
    QPushButton *cmddatain = nullptr;
    QPushButton *cmddownload = nullptr;
    QPushButton *cmddownloadlast = nullptr;
    QPushButton *cmdclearlast = nullptr;
    QPushButton *cmdclearall = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *nome_file = nullptr;
    QLabel *Label2 = nullptr;
    TextBox *tmpfile = nullptr;
    ListingView *dwl_txt = nullptr;

protected:
    void on_activate() override;

private:
    // Downloads with a logger command into the temporary file and the listing. The listing comes
    // from the transport as bytes and is never decoded: it is held once.
    void download_with(LoggerJob job);
    // Writes the temporary file's bytes and shows them as the listing, without reading them back.
    void show_download(QByteArray bytes);
    // What the operator is told when a download brought nothing: what happened, and which file
    // holds the last download.
    QString nothing_downloaded(const QString &command);
    // Refuses, with the reason, a chosen file the listing cannot be read from: one that is not a
    // plain file, or larger than the box holds. Before anything is read.
    bool refuse_to_open(const QString &fileName);
    void show_listing(Listing listing);
    void clear_listing();
    // A message row in a stop box titled "Error"; the file it concerns, when given, after it.
    void error_box(MessageRow row, const QString &fileName = QString());
    void error_text(const QString &text);

    Listing listing_;
    // The temporary file that holds the last download of this window; empty before the first,
    // and when that download could not be written.
    QString last_download_file_;
};

} // namespace zt7
