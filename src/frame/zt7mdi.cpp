#include "frame/zt7mdi.h"

#include "core/own_messages.h"
#include "db/db_schema.h"
#include "jobs/port_probe.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "kit/form.h"
#include "kit/keyed_toolbar.h"
#include "kit/printer.h"
#include "kit/program_icon.h"
#include "kit/qt_printer.h"
#include "kit/toolbar_icon.h"
#include "link/serial_port_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace zt7 {

namespace {

const QString frameTitle = QStringLiteral("QEV ZT7_03 REMOTE CONTROL");
const QString locatorKey = QStringLiteral("asl");
const QColor red{255, 0, 0};

// The size the frame asks for on a roomy screen; a smaller screen gets a smaller frame.
constexpr QSize preferredFrameSize{1200, 860};
// Room left around the frame for its title bar and border and the desktop's panels.
constexpr QSize decorationRoom{32, 64};

// The status strip is painted at most this often while an exchange runs: the bar moves in steps
// the eye follows, and a paint (with its trip to the display) costs time in the pause between
// two characters on the line and CPU while an answer is awaited. The last value is painted once
// the exchange is over and the event loop runs again.
constexpr qint64 stripPaintIntervalMs = 250;

} // namespace

ZT7MDI::ZT7MDI(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ZT7MDI"));
    setWindowTitle(frameTitle);

    mdi = new QMdiArea(this);
    mdi->setObjectName(QStringLiteral("mdi"));
    // A child larger than the area is scrolled, not cut.
    mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi);
    connect(mdi, &QMdiArea::subWindowActivated, this, &ZT7MDI::onSubWindowActivated);

    buildToolbar();
    buildMenu();
    buildToolsMenu();
    buildStatusStrip();
    fitToScreen();
}

ZT7MDI::~ZT7MDI()
{
    if (busy_)
        QApplication::restoreOverrideCursor();
}

void ZT7MDI::buildToolbar()
{
    barracomandi = new KeyedToolBar(this);
    barracomandi->setObjectName(QStringLiteral("barracomandi"));
    addToolBar(Qt::TopToolBarArea, barracomandi);

    struct Button
    {
        const char *key;
        const char *tooltip;
        QStyle::StandardPixmap icon;
    };
    static constexpr Button buttons[] = {
        {"program", "Plan Setup", QStyle::SP_FileDialogDetailedView},
        {"download", "Download Data Logged", QStyle::SP_ArrowDown},
        {"realtime", "Real Time Function Mode", QStyle::SP_MediaPlay},
        {"asl", "Automatic Satellite Locator", QStyle::SP_FileDialogListView},
        {"configurazione", "Configuration", QStyle::SP_ComputerIcon},
        {"setport", "RS232 Port Selection", QStyle::SP_DriveNetIcon},
    };
    for (const Button &b : buttons)
        barracomandi->addButton(QString::fromLatin1(b.key), QString::fromLatin1(b.tooltip),
                                toolbar_icon(b.icon));
    connect(barracomandi, &KeyedToolBar::buttonClick, this,
            [this](const QString &key, int) { barracomandi_ButtonClick(key); });
}

void ZT7MDI::buildMenu()
{
    cmdmenu = menuBar()->addMenu(QStringLiteral("Menu"));
    cmdlanguage = cmdmenu->addMenu(QStringLiteral("&Language"));
    cmdinglese = cmdlanguage->addAction(QStringLiteral("&English"));
    cmdinglese->setObjectName(QStringLiteral("cmdinglese"));
    cmdinglese->setCheckable(true);
    cmditaliano = cmdlanguage->addAction(QStringLiteral("&Italiano"));
    cmditaliano->setObjectName(QStringLiteral("cmditaliano"));
    cmditaliano->setCheckable(true);
    cmdexit = cmdmenu->addAction(QStringLiteral("&Exit"));
    cmdexit->setObjectName(QStringLiteral("cmdexit"));

    // A checkable entry toggles itself before triggered() arrives; the handlers then set both
    // ticks, so choosing the language already ticked leaves it ticked.
    connect(cmdinglese, &QAction::triggered, this, &ZT7MDI::cmdinglese_Click);
    connect(cmditaliano, &QAction::triggered, this, &ZT7MDI::cmditaliano_Click);
    connect(cmdexit, &QAction::triggered, this, &ZT7MDI::cmdexit_Click);
}

void ZT7MDI::buildToolsMenu()
{
    // After "Menu": the tools beyond the instrument's own controls have a menu of their own, so
    // that the entries operators know from the other menus keep their places.
    cmdtools = menuBar()->addMenu(QStringLiteral("&Tools"));
    cmdtools->setObjectName(QStringLiteral("cmdtools"));
    cmdtrend = cmdtools->addAction(QStringLiteral("Trend"));
    cmdtrend->setObjectName(QStringLiteral("cmdtrend"));
    cmdreport = cmdtools->addAction(QStringLiteral("Report..."));
    cmdreport->setObjectName(QStringLiteral("cmdreport"));
    cmdcsv = cmdtools->addAction(QStringLiteral("Export page as CSV..."));
    cmdcsv->setObjectName(QStringLiteral("cmdcsv"));
    cmdpreview = cmdtools->addAction(QStringLiteral("Print preview..."));
    cmdpreview->setObjectName(QStringLiteral("cmdpreview"));
    cmdpreview->setEnabled(false);
    connect(cmdtrend, &QAction::triggered, this, &ZT7MDI::cmdtrend_Click);
    connect(cmdpreview, &QAction::triggered, this, &ZT7MDI::cmdpreview_Click);
    connect(cmdtools, &QMenu::aboutToShow, this, &ZT7MDI::refreshTools);
    previewer_ = [this](const QStringList &lines, qreal wrapPoints) {
        const QString error =
            show_print_preview(lines, this, wrapPoints, ctx_ ? ctx_->language : Language::Italian);
        if (!error.isEmpty() && ctx_)
            ctx_->dialogs.messageBox(error, QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
    };
}

void ZT7MDI::cmdtrend_Click()
{
    barracomandi_ButtonClick(QStringLiteral("trend"));
}

PrintableWindow *ZT7MDI::printableWindow() const
{
    const auto printable = [](QMdiSubWindow *frame) -> PrintableWindow * {
        if (!frame || frame->isHidden())
            return nullptr;
        auto *form = qobject_cast<Form *>(frame->widget());
        return form && form->isLoaded() ? dynamic_cast<PrintableWindow *>(form) : nullptr;
    };
    if (PrintableWindow *p = printable(mdi->activeSubWindow()))
        return p;
    // The menu is used with the trend in front as often as not: then the open window that
    // prints, the one activated last first.
    const QList<QMdiSubWindow *> frames = mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (PrintableWindow *p = printable(*it))
            return p;
    return nullptr;
}

void ZT7MDI::refreshTools()
{
    cmdpreview->setEnabled(printableWindow() != nullptr);
}

void ZT7MDI::cmdpreview_Click()
{
    PrintableWindow *window = printableWindow();
    if (!window)
        return;
    LineCollector job;
    window->print_lines(job);
    if (previewer_)
        previewer_(job.lines(), job.wrapPoints());
}

void ZT7MDI::buildStatusStrip()
{
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto *row = new QHBoxLayout(Picture1);
    row->setContentsMargins(4, 0, 4, 0);

    port_state = new QLabel(Picture1);
    port_state->setObjectName(QStringLiteral("port_state"));
    port_state->setTextFormat(Qt::PlainText); // the caption carries the device name
    QPalette p = port_state->palette();
    p.setColor(QPalette::WindowText, red);
    port_state->setPalette(p);
    row->addWidget(port_state, 1);

    db_state = new QLabel(Picture1);
    db_state->setObjectName(QStringLiteral("db_state"));
    db_state->setTextFormat(Qt::PlainText); // it names a file or a server
    row->addWidget(db_state);

    cmdreconnect = new QToolButton(Picture1);
    cmdreconnect->setObjectName(QStringLiteral("cmdreconnect"));
    cmdreconnect->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cmdreconnect->hide(); // until a chosen port's link is lost
    connect(cmdreconnect, &QToolButton::clicked, this, &ZT7MDI::cmdreconnect_Click);
    row->addWidget(cmdreconnect);
    showReconnectText();

    pbar1 = new QProgressBar(Picture1);
    pbar1->setObjectName(QStringLiteral("pbar1"));
    pbar1->setRange(0, 100);
    pbar1->setValue(0);
    pbar1->setTextVisible(false);
    pbar1->setFixedWidth(200);
    pbar1->hide(); // the first exchange shows it
    row->addWidget(pbar1);

    stripCatchUp_ = new QTimer(this);
    stripCatchUp_->setSingleShot(true);
    stripCatchUp_->setInterval(0);
    connect(stripCatchUp_, &QTimer::timeout, this, &ZT7MDI::paintStrip);

    pointerRestore_ = new QTimer(this);
    pointerRestore_->setSingleShot(true);
    pointerRestore_->setInterval(0);
    connect(pointerRestore_, &QTimer::timeout, this, [this] {
        if (busy_) {
            busy_ = false;
            QApplication::restoreOverrideCursor();
        }
    });

    statusBar()->setSizeGripEnabled(false);
    statusBar()->addPermanentWidget(Picture1, 1);
}

void ZT7MDI::fitToScreen()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) {
        resize(preferredFrameSize);
        return;
    }
    const QRect room = s->availableGeometry();
    resize(preferredFrameSize.boundedTo(room.size() - decorationRoom));
    move(room.center() - QPoint(width() / 2, height() / 2));
}

bool ZT7MDI::MDIForm_Load(AppContext &ctx, SerialPortService &seriale)
{
    ctx_ = &ctx;
    seriale_ = &seriale;
    // The child windows and the dialogs take the frame's icon as theirs, from here on, before any
    // of them opens. Not before the first paint: the icon reaches the desktop as a list of every
    // size's pixels, some 350 KB that the window's first appearance need not wait for.
    setWindowIcon(program_icon());

    QString path = QDir::currentPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    ctx.app_path = path;

    const QString dbFile = path + QLatin1String(databaseFileName);
    const Language language = ctx.language;
    bool onFile = databaseAddress_.isEmpty();
    if (!onFile) {
        // The server named at start-up. When it cannot be used the operator hears why, in words
        // of its own for each cause, and chooses the local file or the end of the program.
        QString text;
        const TargetParse address = parse_server_address(databaseAddress_);
        if (!address.target) {
            text = own_message("db_address_invalid", language).arg(databaseSource_, address.error);
        } else {
            try {
                openDatabase(ctx, *address.target);
            } catch (const DbError &e) {
                const QString shown = address.target->shown();
                const QString reason = e.reason().isEmpty() ? e.message() : e.reason();
                const char *key = e.kind() == DbError::Kind::Unreachable    ? "db_server_unreachable"
                                  : e.kind() == DbError::Kind::NotOurs      ? "db_server_not_ours"
                                  : e.kind() == DbError::Kind::OtherVersion ? "db_other_version"
                                                                            : "db_server_failed";
                text = own_message(key, language).arg(shown, reason);
            }
        }
        if (!text.isEmpty()) {
            text += QLatin1String("\n\n") +
                    own_message("db_offer_local_file", language).arg(QDir::toNativeSeparators(dbFile));
            if (ctx.dialogs.messageBox(text, QStringLiteral("Error"), MsgButtons::YesNo, MsgIcon::Stop) !=
                MsgResult::Yes)
                return false;
            onFile = true;
        }
    }
    if (onFile) {
        try {
            openDatabase(ctx, DatabaseTarget::file(dbFile));
        } catch (const DbError &e) {
            // A file held by another program is good: say so, so that no one deletes it.
            const QString shown = QDir::toNativeSeparators(dbFile);
            QString text = e.message();
            if (e.kind() == DbError::Kind::InUse) {
                text = e.holderPid() > 0
                           ? own_message("db_in_use_pid", language).arg(shown).arg(e.holderPid())
                           : own_message("db_in_use", language).arg(shown);
            } else if (e.kind() == DbError::Kind::NotDatabase) {
                text = own_message("db_not_sqlite", language).arg(shown);
            } else if (e.kind() == DbError::Kind::ReadOnly) {
                text = own_message("db_read_only", language).arg(shown);
            } else if (e.kind() == DbError::Kind::OtherVersion) {
                text = own_message("db_other_version", language).arg(shown, e.reason());
            } else if (!text.contains(dbFile)) {
                text = dbFile + QLatin1String(": ") + text;
            }
            ctx.dialogs.messageBox(text, QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Stop);
            return false;
        }
    }

    cmdinglese->setChecked(true);
    cmditaliano_Click();
    showDatabase();

    // Only the line settings: the port number comes from the port window, and the port is
    // opened for each exchange, never here.
    seriale.setSettings(QStringLiteral("38400,n,8,2"));

    ctx.messages.load_messages();
    return true;
}

void ZT7MDI::openDatabase(AppContext &ctx, const DatabaseTarget &target)
{
    try {
        db_ = Database::open(target);
        ctx.db = db_.get();
        ctx.plans.program_table = db_->openTable(QString(table::programmi));
        ctx.plans.config_table = db_->openTable(QString(table::configurazione));
        ctx.plans.plan_list = db_->openTable(QString(table::gruppo));
        ctx.asl_set = db_->openTable(QString(table::asl));
    } catch (const DbError &) {
        ctx.plans = PlanSets{};
        ctx.asl_set = RecordSet();
        ctx.db = nullptr;
        db_.reset();
        throw;
    }
}

void ZT7MDI::showDatabase()
{
    if (!db_) {
        db_state->clear();
        return;
    }
    const Language language = ctx_ ? ctx_->language : Language::Italian;
    const bool server = db_->engine() == DbEngine::Server;
    db_state->setText(
        own_message(server ? "db_shown_server" : "db_shown_file", language).arg(db_->target().shown()));
}

void ZT7MDI::registerWindow(const QString &key, FormFactory factory)
{
    factories_[key] = std::move(factory);
}

Form *ZT7MDI::openForm(const QString &key) const
{
    const auto it = children_.find(key);
    if (it == children_.end())
        return nullptr;
    const Child &c = it->second;
    // A closed frame is hidden at once and destroyed later; it no longer counts as open.
    if (!c.frame || !c.form || c.frame->isHidden() || !c.form->isLoaded())
        return nullptr;
    return c.form;
}

void ZT7MDI::barracomandi_ButtonClick(const QString &key)
{
    if (openForm(key)) {
        bringToFront(children_[key].frame);
        return;
    }
    const auto factory = factories_.find(key);
    if (factory == factories_.end())
        return;

    auto *frame = new QMdiSubWindow(mdi);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    mdi->addSubWindow(frame);
    Form *form = factory->second(frame);
    if (!form) {
        delete frame;
        return;
    }
    // A window laid out at fixed places sets its own size; one built on a layout takes the
    // size its layout asks for.
    const bool sized = form->testAttribute(Qt::WA_Resized) || !form->sizeHint().isValid();
    const QSize formSize = sized ? form->size() : form->sizeHint();
    frame->setWidget(form);
    // Shown with its frame, not before: a closed form is hidden, which is how a window that
    // closes itself while it loads is noticed below.
    form->show();
    fitFrameToForm(frame, formSize);
    placeInside(frame);
    children_[key] = {frame, form};

    QPointer<Form> alive(form);
    form->Form_Load();
    if (!alive || !children_[key].frame || form->isHidden()) {
        children_.erase(key);
        return;
    }
    form->markLoaded();
    frame->show();
    mdi->setActiveSubWindow(frame);
    frame->raise();
    // Its first activation belongs right after the load, once, whether or not showNow() during
    // the load already made it the active window.
    if (lastActivated_ != frame) {
        lastActivated_ = frame;
        form->Form_Activate();
    }
}

void ZT7MDI::fitFrameToForm(QMdiSubWindow *frame, const QSize &formSize)
{
    // The frame takes the window's size plus its title bar and border.
    frame->ensurePolished();
    const QMargins m = frame->contentsMargins();
    const QSize withFrame = formSize.grownBy(m);
    frame->resize(withFrame.expandedTo(frame->minimumSizeHint()));
}

void ZT7MDI::placeInside(QMdiSubWindow *frame)
{
    // Each new window goes a step down and right of the last one, but never so far that part of
    // it lies outside the area: a technician on a small laptop screen must see the whole window.
    int open = 0;
    for (const auto &[key, child] : children_)
        if (child.frame && child.frame != frame && !child.frame->isHidden())
            ++open;
    const QSize room = mdi->viewport()->size();
    const int step = 24 * open;
    const int x = std::max(0, std::min(step, room.width() - frame->width()));
    const int y = std::max(0, std::min(step, room.height() - frame->height()));
    frame->move(x, y);
}

void ZT7MDI::bringToFront(QMdiSubWindow *frame)
{
    if (frame->isMinimized())
        frame->showNormal();
    mdi->setActiveSubWindow(frame);
    frame->raise();
}

void ZT7MDI::onSubWindowActivated(QMdiSubWindow *frame)
{
    refreshTools();
    // nullptr comes when the whole program loses the focus; coming back to the same window is
    // no change of window.
    if (!frame || frame == lastActivated_)
        return;
    auto *form = qobject_cast<Form *>(frame->widget());
    if (!form || !form->isLoaded())
        return; // still in its Form_Load: its first activation follows the load
    lastActivated_ = frame;
    form->Form_Activate();
}

void ZT7MDI::unloadAll()
{
    mdi->closeAllSubWindows();
    const QList<QMdiSubWindow *> frames = mdi->subWindowList();
    for (QMdiSubWindow *frame : frames)
        delete frame;
    children_.clear();
}

void ZT7MDI::closeEvent(QCloseEvent *event)
{
    mdi->closeAllSubWindows();
    const QList<QMdiSubWindow *> frames = mdi->subWindowList();
    for (const QMdiSubWindow *frame : frames) {
        if (!frame->isHidden()) {
            event->ignore(); // a child refused to close: so does the frame
            return;
        }
    }
    event->accept();
}

void ZT7MDI::cmdinglese_Click()
{
    if (ctx_)
        ctx_->language = Language::English;
    cmdinglese->setChecked(true);
    cmditaliano->setChecked(false);
    showReconnectText();
    showDatabase();
}

void ZT7MDI::cmditaliano_Click()
{
    if (ctx_)
        ctx_->language = Language::Italian;
    cmditaliano->setChecked(true);
    cmdinglese->setChecked(false);
    showReconnectText();
    showDatabase();
}

void ZT7MDI::showReconnectText()
{
    const QString text = own_message("reconnect", ctx_ ? ctx_->language : Language::Italian);
    cmdreconnect->setText(text);
    cmdreconnect->setToolTip(text);
    cmdreconnect->setAccessibleName(text);
}

void ZT7MDI::cmdreconnect_Click()
{
    if (!ctx_ || !seriale_)
        return;
    reconnect_port(ctx_->link, *seriale_, *this, *this, portMap_);
}

void ZT7MDI::cmdexit_Click()
{
    close();
}

void ZT7MDI::showProgress()
{
    if (pbar1->isHidden())
        pbar1->show();
}

int ZT7MDI::progressValue() const
{
    return barValue_;
}

int ZT7MDI::progressMaximum() const
{
    return pbar1->maximum();
}

void ZT7MDI::setProgressValue(int value)
{
    // The transport steps the bar for every character and every wait for data, and no event
    // loop runs during an exchange: the value is kept here, and the strip painted from this
    // call now and then, never by each step (QProgressBar repaints at once whenever its value
    // moves the bar by a pixel).
    barValue_ = value;
    stripChanged();
}

void ZT7MDI::stripChanged()
{
    if (!stripPainted_.isValid() || stripPainted_.elapsed() >= stripPaintIntervalMs)
        paintStrip();
    else if (!stripCatchUp_->isActive())
        stripCatchUp_->start();
}

void ZT7MDI::paintStrip()
{
    stripCatchUp_->stop();
    stripPainted_.start();
    // Repaints the bar by itself when the value moves it.
    pbar1->setValue(barValue_);
    if (labelStale_ && port_state->isVisible())
        port_state->repaint();
    labelStale_ = false;
}

void ZT7MDI::setBusyPointer(bool busy)
{
    if (!busy) {
        // The program is idle again only when the event loop runs: until then the next
        // exchange of the same handler keeps the hourglass that is up.
        if (busy_)
            pointerRestore_->start();
        return;
    }
    pointerRestore_->stop();
    if (!busy_) {
        busy_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void ZT7MDI::setPortState(const QString &caption, const QColor &colour)
{
    port_state->setText(caption);
    QPalette p = port_state->palette();
    p.setColor(QPalette::WindowText, colour);
    port_state->setPalette(p);
    // A red caption names the port that was chosen: offer to try it again.
    cmdreconnect->setVisible(colour == red && !caption.isEmpty());
    // Painted with the bar: from the exchange that follows, or once the event loop runs.
    labelStale_ = true;
    stripChanged();
}

void ZT7MDI::tellEndlessReply(EndlessReply why, const QString &command)
{
    if (!ctx_)
        return;
    const char *key = why == EndlessReply::Trickle   ? "link_reply_trickled"
                      : why == EndlessReply::TooLong ? "link_reply_too_long"
                                                     : "link_line_closed";
    ctx_->dialogs.messageBox(own_message(key, ctx_->language).arg(command), QStringLiteral("Error"),
                             MsgButtons::Ok, MsgIcon::Exclamation);
}

QColor ZT7MDI::portStateColour() const
{
    return port_state->palette().color(QPalette::WindowText);
}

QString ZT7MDI::frameCaption() const
{
    return windowTitle();
}

void ZT7MDI::setFrameCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void ZT7MDI::setLocatorButtonEnabled(bool on)
{
    barracomandi->setButtonEnabled(locatorKey, on);
}

bool ZT7MDI::isLocatorButtonEnabled() const
{
    return barracomandi->isButtonEnabled(barracomandi->indexOf(locatorKey));
}

void ZT7MDI::setLanguage(Language language)
{
    if (ctx_)
        ctx_->language = language;
    cmditaliano->setChecked(language == Language::Italian);
    cmdinglese->setChecked(language == Language::English);
    showReconnectText();
    showDatabase();
}

void ZT7MDI::tellOperator(const QString &text, const QString &title)
{
    if (ctx_)
        ctx_->dialogs.messageBox(text, title, MsgButtons::Ok, MsgIcon::Exclamation);
}

} // namespace zt7
