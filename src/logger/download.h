#pragma once
// The Download window: drives the instrument's data logger (download all or the last entry, a
// manual log entry, clearing), keeps the listing in the temporary file in the working folder
// and shows it, keeps listings as .dwl files (save, open, delete) and prints the listing.
//
// The listing box shows the listing; the listing's own text, byte for byte as the instrument
// sent it (line ends and all), is listing(): saving and printing use that text, never what the
// box would give back.

#include "shell/controls.h"
#include "shell/keyed_toolbar.h"
#include "shell/printer.h"
#include "shell/window_base.h"

#include <QLabel>
#include <QPlainTextEdit>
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

    // The listing's text, as the box holds it: lines, each followed by CR LF.
    const QString &listing() const { return listing_; }
    // The full name of the temporary file: app_path and temp_file_name.
    QString temp_file_path();

    // The name of the temporary file, from tmpfile in upper case at each download.
    QString temp_file_name;
    // The most characters the listing box takes; a longer listing shows its first lines and
    // the operator is told.
    qsizetype listing_limit = 256 * 1024 * 1024;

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
    QPlainTextEdit *dwl_txt = nullptr;

protected:
    void on_activate() override;

private:
    // Downloads with a logger command into the temporary file and the listing.
    void download_with(const QString &command);
    void show_listing(const QString &text);
    void clear_listing();
    void error_box(int row);

    QString listing_;
};

} // namespace zt7
