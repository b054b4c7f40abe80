#pragma once
// The main window: the frame that holds every child window, the toolbar that opens them, the
// status strip with the connection label and the progress bar of a running exchange, and the
// language menu. It also owns the database connection opened at start-up.

#include "db/dbengine.h"
#include "jobs/port_host.h"
#include "link/device_lock.h"
#include "link/link_view.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;

namespace zt7 {

struct AppContext;
class Form;
class KeyedToolBar;
class PortMap;
class SerialPortService;
class PrintableWindow;

class ZT7MDI final : public QMainWindow, public LinkView, public PortHost
{
    Q_OBJECT
public:
    // Builds the window for a toolbar key; parent is the frame it will live in.
    using FormFactory = std::function<Form *(QWidget *parent)>;

    explicit ZT7MDI(QWidget *parent = nullptr);
    ~ZT7MDI() override;

    // Start-up: the working folder, the database and its record sets, the language, the serial
    // settings and the messages. Returns false when the database cannot be opened; the operator
    // has then been told which file and why, and the program should end. Sends nothing.
    // With a server address set (setDatabaseAddress), the database is the server's; when that
    // one cannot be used the operator is told why and offered the local file instead.
    bool MDIForm_Load(AppContext &ctx, SerialPortService &seriale);
    // The database server to work on (postgresql://...), and where the address was given (the
    // command line's --database, the kept settings' file), for the messages. Empty: the local
    // file of the working folder, as always.
    void setDatabaseAddress(const QString &address, const QString &source)
    {
        databaseAddress_ = address;
        databaseSource_ = source;
    }

    // The window a toolbar key opens. Keys without a registered window do nothing.
    void registerWindow(const QString &key, FormFactory factory);
    // Opens the key's window (loading it on first use) or brings the open one to the front.
    void barracomandi_ButtonClick(const QString &key);
    // The key's window while it is open, else nullptr.
    Form *openForm(const QString &key) const;
    // Closes every child window and destroys it at once (before the shared objects go).
    void unloadAll();

    void cmdinglese_Click();
    void cmditaliano_Click();
    void cmdexit_Click();
    // The status strip's "Reconnect" after a lost link: probes the last chosen port again, as
    // choosing it in the port window would, but leaves the caption as it is.
    void cmdreconnect_Click();
    // Lets Reconnect name a missing adapter the way the port window does.
    void setPortMap(const PortMap *ports) { portMap_ = ports; }

    // The Tools menu (English only): the trend window, the report, the CSV export and the print
    // preview. The program wires the report and the export to their actions; the trend is the
    // window registered under the key "trend".
    void cmdtrend_Click();
    // The print of the active child window (or, when the active one prints nothing, of an open
    // one that does), exactly as its print button makes it, shown first in the print preview.
    void cmdpreview_Click();
    // The open child window whose print the preview shows; nullptr when none is open.
    PrintableWindow *printableWindow() const;
    // Enables the print preview when a window that prints is open.
    void refreshTools();
    // Where the preview's lines go, with the size the job wraps them at (0: it shrinks to its
    // widest line): Qt's print preview unless a test puts its own.
    using Previewer = std::function<void(const QStringList &lines, qreal wrapPoints)>;
    void setPreviewer(Previewer previewer) { previewer_ = std::move(previewer); }

    // LinkView
    void showProgress() override;
    int progressValue() const override;
    int progressMaximum() const override;
    void setProgressValue(int value) override;
    void setBusyPointer(bool busy) override;
    void setPortState(const QString &caption, const QColor &colour) override;
    void tellEndlessReply(EndlessReply why, const QString &command) override;

    // PortHost
    QString frameCaption() const override;
    void setFrameCaption(const QString &caption) override;
    void setLocatorButtonEnabled(bool on) override;
    bool isLocatorButtonEnabled() const override;
    // A port choice sets English. The message language follows at once, and the menu ticks
    // follow it too, so that the menu always shows the language the messages are in.
    void setLanguage(Language language) override;
    void setFirmwareAnswer(const QString &answer) override { firmware_ = answer; }
    void tellOperator(const QString &text, const QString &title) override;
    // Held from a port choice's probe until another port is chosen or the program ends.
    DeviceLock *deviceLock() override { return &deviceLock_; }

    QColor portStateColour() const;
    // What the last probe read from the firmware query, once: what the report names as the
    // instrument. Empty when that probe read none.
    QString firmwareAnswer() const { return firmware_; }
    Database *database() const { return db_.get(); }

    // The controls, under the names the other windows and the tests know them by.
    QMdiArea *mdi = nullptr;
    KeyedToolBar *barracomandi = nullptr;
    QWidget *Picture1 = nullptr;
    QLabel *port_state = nullptr;
    // Which database the program works on: the local file or a server (never the caption, which
    // carries the instrument's firmware answer).
    QLabel *db_state = nullptr;
    QProgressBar *pbar1 = nullptr;
    // Shown while the label is red after a port was chosen.
    QToolButton *cmdreconnect = nullptr;
    QMenu *cmdmenu = nullptr;
    QMenu *cmdlanguage = nullptr;
    QAction *cmdinglese = nullptr;
    QAction *cmditaliano = nullptr;
    QAction *cmdexit = nullptr;
    QMenu *cmdtools = nullptr;
    QAction *cmdtrend = nullptr;
    QAction *cmdreport = nullptr;
    QAction *cmdcsv = nullptr;
    QAction *cmdpreview = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Child
    {
        QPointer<QMdiSubWindow> frame;
        QPointer<Form> form;
    };

    void buildToolbar();
    void buildMenu();
    void buildToolsMenu();
    void buildStatusStrip();
    void fitToScreen();
    void placeInside(QMdiSubWindow *frame);
    void fitFrameToForm(QMdiSubWindow *frame, const QSize &formSize);
    void bringToFront(QMdiSubWindow *frame);
    void onSubWindowActivated(QMdiSubWindow *frame);

    void showReconnectText();
    void showDatabase();
    // Opens the database and the start-up sets into the context; DbError when it cannot.
    void openDatabase(AppContext &ctx, const DatabaseTarget &target);
    // The bar's value or the connection label changed: painted now when the strip was not
    // painted for a while, else once the interval has passed or the event loop runs again.
    void stripChanged();
    // Paints the bar at its value, and the connection label when it changed.
    void paintStrip();

    AppContext *ctx_ = nullptr;
    SerialPortService *seriale_ = nullptr;
    const PortMap *portMap_ = nullptr;
    std::unique_ptr<Database> db_;
    std::map<QString, FormFactory> factories_;
    std::map<QString, Child> children_;
    QPointer<QMdiSubWindow> lastActivated_;
    // The hourglass is shown (busy_), and an exchange has asked for it to go (pointerRestore_
    // pending): it goes once the event loop runs, so the exchanges of one handler or job keep
    // it up between them instead of trading two calls to the display for each.
    bool busy_ = false;
    QTimer *pointerRestore_ = nullptr;
    // The bar's value as the transport last set it: the bar shows it when it is next painted.
    int barValue_ = 0;
    // The connection label changed since the strip was last painted.
    bool labelStale_ = false;
    QElapsedTimer stripPainted_; // since the strip was last painted from an exchange
    // Paints the last value once the event loop runs again, after the exchange.
    QTimer *stripCatchUp_ = nullptr;
    Previewer previewer_;
    QString firmware_;
    QString databaseAddress_;
    QString databaseSource_;
    DeviceLock deviceLock_;
};

} // namespace zt7
