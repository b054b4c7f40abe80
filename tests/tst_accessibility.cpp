// Every window as a screen reader and a keyboard see it: each control a user can reach carries an
// accessible name that is its caption (access keys removed), the label it is a buddy of, or its
// tooltip; and Tab, from the window's first control, visits every enabled, visible control that
// takes the focus exactly once, in the order of the layout.
//
// The windows are opened as the main window opens them: registered with the frame and opened
// from its toolbar keys, on the simulated instrument of a Real Time fixture.

#include "asl/asl.h"
#include "config/config_set.h"
#include "fixtures/every_window.h"
#include "fixtures/realtime_fixture.h"
#include "frame/port_setting.h"
#include "frame/zt7mdi.h"
#include "kit/keyed_toolbar.h"
#include "kit/layout.h"
#include "lines/qt_port_info.h"
#include "link/port_map.h"
#include "logger/download.h"
#include "plansetup/program_set.h"
#include "realtime/realtime.h"
#include "trend/trend.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace zt7;
using namespace zt7::test;

namespace {

// Controls a user can reach: buttons of every kind, text boxes, lists, combo boxes, tables and
// listings. The pieces other controls build for themselves (the edit line of a combo box, the
// buttons of a scroll bar or of a toolbar's overflow, a sub-window's title buttons) are not
// controls of the window.
bool isControl(const QWidget *w)
{
    if (w->objectName() == QLatin1String("qt_toolbar_ext_button") ||
        w->objectName() == QLatin1String("qt_menubar_ext_button"))
        return false;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QScrollBar *>(p) ||
            qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QAbstractItemView *>(p) ||
            qobject_cast<const QPlainTextEdit *>(p) || qobject_cast<const QTextEdit *>(p))
            return false;
        if (qobject_cast<const QMdiSubWindow *>(p))
            break;
    }
    if (qobject_cast<const QMdiSubWindow *>(w->parentWidget()) && qobject_cast<const QAbstractButton *>(w))
        return false; // the sub-window's own title buttons
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w);
}

QList<QWidget *> controlsOf(QWidget *window)
{
    QList<QWidget *> all;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *w : children)
        if (isControl(w))
            all.push_back(w);
    return all;
}

// What a control shows a sighted user: its own caption, or the caption of the label that
// names it (its buddy).
QString captionOf(const QWidget *w)
{
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return accessible_caption(b->text());
    if (const QWidget *parent = w->parentWidget()) {
        const QList<QLabel *> labels = parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        for (const QLabel *l : labels)
            if (l->buddy() == w)
                return accessible_caption(l->text());
    }
    return QString();
}

// The Real Time window's log key is named by the tooltip it is built with; its tooltip then
// tells the log's state ("Open file", "Close file").
QString stateTooltipName(const QWidget *w)
{
    const auto *b = qobject_cast<const QToolButton *>(w);
    if (b && b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("save"))
        return QStringLiteral("Open / Close file");
    return QString();
}

QString describe(const QWidget *w)
{
    return QStringLiteral("%1 '%2' in '%3'")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->accessibleName(),
             w->parentWidget() ? w->parentWidget()->accessibleName() : QString());
}

// The names that fail: empty, or neither the caption nor the tooltip.
QStringList badNames(const QList<QWidget *> &controls)
{
    QStringList bad;
    for (QWidget *w : controls) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        if (!a) {
            bad << describe(w) + QStringLiteral(": no accessible interface");
            continue;
        }
        const QString name = a->text(QAccessible::Name);
        const QString caption = captionOf(w);
        const QString tip = w->toolTip();
        // A control that shows neither caption nor tooltip (an option button beside a list)
        // must have been given a name of its own, not one Qt borrows from its frame's title.
        const bool shown = !caption.isEmpty() || !tip.isEmpty();
        const bool ok = shown ? (name == caption || name == tip || name == stateTooltipName(w))
                              : !w->accessibleName().isEmpty() && name == w->accessibleName();
        if (name.isEmpty() || !ok)
            bad << QStringLiteral("%1: name '%2', caption '%3', tooltip '%4'")
                       .arg(describe(w), name, caption, tip);
    }
    return bad;
}

// The entries of a menu bar and of its menus, as the accessibility tree gives them.
QStringList badMenuNames(QMenuBar *bar)
{
    QStringList bad;
    QList<QMenu *> menus;
    const auto check = [&bad](QWidget *owner, const QList<QAction *> &actions) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(owner);
        int child = 0;
        for (QAction *action : actions) {
            if (!action->isVisible())
                continue;
            QAccessibleInterface *item = a ? a->child(child) : nullptr;
            ++child;
            if (action->isSeparator())
                continue;
            const QString name = item ? item->text(QAccessible::Name) : QString();
            if (name.isEmpty() || name != accessible_caption(action->text()))
                bad << QStringLiteral("menu entry '%1': name '%2'").arg(action->text(), name);
        }
    };
    check(bar, bar->actions());
    for (QAction *action : bar->actions())
        if (action->menu())
            menus << action->menu();
    while (!menus.isEmpty()) {
        QMenu *m = menus.takeFirst();
        check(m, m->actions());
        for (QAction *action : m->actions())
            if (action->menu())
                menus << action->menu();
    }
    return bad;
}

// An option button that shares its container with other exclusive option buttons: Tab stops
// once on the group (on its chosen button), the arrow keys move within it.
bool inOptionGroup(const QWidget *w)
{
    const auto *r = qobject_cast<const QRadioButton *>(w);
    if (!r || !r->autoExclusive())
        return false;
    const QList<QRadioButton *> group =
        r->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    return std::count_if(group.begin(), group.end(), [](const QRadioButton *o) {
               return o->autoExclusive() && o->isVisible() && o->isEnabled();
           }) > 1;
}

// The controls Tab should reach: enabled, shown, and taking the focus from the keyboard; of an
// option group the one button Tab stops on.
QList<QWidget *> tabStops(const QList<QWidget *> &controls)
{
    QList<QWidget *> stops;
    QList<QWidget *> groups;
    for (QWidget *w : controls) {
        if (!w->isEnabled() || !w->isVisible() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        if (inOptionGroup(w)) {
            if (groups.contains(w->parentWidget()))
                continue;
            groups.push_back(w->parentWidget());
            const QList<QRadioButton *> group =
                w->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
            const auto chosen = std::find_if(group.begin(), group.end(),
                                             [](const QRadioButton *o) { return o->isChecked(); });
            stops.push_back(chosen != group.end() ? *chosen : w);
            continue;
        }
        stops.push_back(w);
    }
    return stops;
}

// The control among stops that w is, or lies inside of (a table's viewport, a combo's edit line).
QWidget *stopOf(QWidget *w, const QList<QWidget *> &stops)
{
    for (; w; w = w->parentWidget())
        if (stops.contains(w))
            return w;
    return nullptr;
}

// Presses Tab from the window's first control and returns the controls it reached, in order,
// until it comes back to one already reached or leaves the window.
QList<QWidget *> tabWalk(QWidget *window, const QList<QWidget *> &stops)
{
    QList<QWidget *> visited;
    QWidget *first = nullptr;
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (stops.contains(w)) {
            first = w;
            break;
        }
    if (!first)
        return visited;
    first->setFocus(Qt::TabFocusReason);
    QWidget *at = stopOf(QApplication::focusWidget(), stops);
    for (int press = 0; at && !visited.contains(at) && press <= stops.size(); ++press) {
        visited.push_back(at);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        at = stopOf(QApplication::focusWidget(), stops);
    }
    return visited;
}

// Places are compared with this slack: a label and its box on one row differ by a pixel or two.
constexpr int rowSlack = 8;

// The child of ancestor that holds w (w itself when it is a direct child).
QWidget *branchOf(QWidget *w, QWidget *ancestor)
{
    while (w->parentWidget() && w->parentWidget() != ancestor)
        w = w->parentWidget();
    return w;
}

QWidget *commonAncestor(QWidget *a, QWidget *b)
{
    for (QWidget *p = a->parentWidget(); p; p = p->parentWidget())
        if (p->isAncestorOf(b))
            return p;
    return nullptr;
}

// The order rule. From one control to the next, compare the two as their common container
// sees them (a frame counts as one block there): the next one is never above-left of the one
// before, that is neither above it without lying to its right nor on the same row to its left.
// And a frame is a group: once Tab has left a frame it does not come back into it.
QStringList orderFaults(const QList<QWidget *> &walk, QWidget *window)
{
    QStringList faults;
    for (int i = 1; i < walk.size(); ++i) {
        QWidget *a = walk[i - 1];
        QWidget *b = walk[i];
        QWidget *c = commonAncestor(a, b);
        const QRect ra = branchOf(a, c)->geometry();
        const QRect rb = branchOf(b, c)->geometry();
        const bool above = rb.top() < ra.top() - rowSlack;
        const bool sameRow = !above && rb.top() <= ra.top() + rowSlack;
        const bool notRight = rb.left() <= ra.left() + rowSlack;
        const bool left = rb.left() < ra.left() - rowSlack;
        if ((above && notRight) || (sameRow && left))
            faults << QStringLiteral("%1 -> %2 goes back up or left").arg(describe(a), describe(b));
    }
    const QList<QWidget *> containers = window->findChildren<QWidget *>();
    for (QWidget *frame : containers) {
        int first = -1;
        int last = -1;
        int inside = 0;
        for (int i = 0; i < walk.size(); ++i)
            if (frame->isAncestorOf(walk[i])) {
                if (first < 0)
                    first = i;
                last = i;
                ++inside;
            }
        if (inside > 0 && last - first + 1 != inside)
            faults << QStringLiteral("Tab leaves %1 and comes back into it").arg(describe(frame));
    }
    return faults;
}

QStringList names(const QList<QWidget *> &widgets)
{
    QStringList n;
    for (const QWidget *w : widgets)
        n << (w->objectName().isEmpty() ? describe(w) : w->objectName());
    return n;
}

} // namespace

class TstAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void every_control_is_named_and_reached_in_layout_order_data();
    void every_control_is_named_and_reached_in_layout_order();
    // Not a matter of access, but it needs every window open as this test has them: no label of
    // any window reads markup, since any of them may show instrument or file text.
    void every_label_is_plain_text_data() { every_control_is_named_and_reached_in_layout_order_data(); }
    void every_label_is_plain_text();
    void main_window_toolbar_and_menus_are_named();
    void configuration_tab_order_written_out();
    void positioner_boxes_are_named_by_what_stands_beside_them();

private:
    // Opens the window of a toolbar key (or the Tools menu's trend) in the main window.
    Form *open(const QString &key);

    std::unique_ptr<RealtimeFixture> f;
    // The port window as the program builds it: with the list of the serial devices present.
    QtPortInfoService portInfo;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<PortMap> ports;
    std::unique_ptr<ZT7MDI> frame;
};

void TstAccessibility::initTestCase()
{
    QAccessible::setActive(true);
}

void TstAccessibility::cleanup()
{
    if (frame)
        frame->unloadAll();
    frame.reset();
    ports.reset();
    settings.reset();
    f.reset();
}

Form *TstAccessibility::open(const QString &key)
{
    f = std::make_unique<RealtimeFixture>();
    if (!f->connect()) {
        qWarning("%s", qPrintable(f->error()));
        return nullptr;
    }
    frame = std::make_unique<ZT7MDI>();
    settings =
        std::make_unique<QSettings>(f->dir.filePath(QStringLiteral("zt7remote.ini")), QSettings::IniFormat);
    ports = std::make_unique<PortMap>(portInfo, *settings);
    register_every_window(*frame, *f, *ports);
    // The firmware answer of a port choice enables the locator's key.
    frame->setLocatorButtonEnabled(true);
    frame->show();
    frame->activateWindow();
    if (!QTest::qWaitForWindowActive(frame.get()))
        return nullptr;
    if (key == QLatin1String("trend"))
        frame->cmdtrend->trigger();
    else
        frame->barracomandi->click(key);
    return frame->openForm(key);
}

void TstAccessibility::every_control_is_named_and_reached_in_layout_order_data()
{
    QTest::addColumn<QString>("key");
    for (const char *key : {"program", "download", "realtime", "asl", "configurazione", "setport", "trend"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TstAccessibility::every_label_is_plain_text()
{
    QFETCH(QString, key);
    Form *w = open(key);
    QVERIFY(w);
    QStringList rich;
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->textFormat() != Qt::PlainText)
            rich << l->objectName() + QLatin1String(" '") + l->text() + QLatin1Char('\'');
    for (QLabel *l : frame->findChildren<QLabel *>())
        if (l->textFormat() != Qt::PlainText && !w->isAncestorOf(l))
            rich << QStringLiteral("main window: ") + l->objectName() + QLatin1String(" '") + l->text() +
                        QLatin1Char('\'');
    QVERIFY2(rich.isEmpty(), qPrintable(rich.join(QLatin1Char('\n'))));
}

void TstAccessibility::every_control_is_named_and_reached_in_layout_order()
{
    QFETCH(QString, key);
    Form *w = open(key);
    QVERIFY(w);
    QVERIFY2(f->dialogs.questions().isEmpty() || !f->dialogs.unexpected(),
             qPrintable(f->dialogs.unexpectedText()));

    const QList<QWidget *> controls = controlsOf(w);
    QVERIFY(!controls.isEmpty());
    const QStringList bad = badNames(controls);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    for (QMenuBar *bar : w->findChildren<QMenuBar *>()) {
        const QStringList badMenu = badMenuNames(bar);
        QVERIFY2(badMenu.isEmpty(), qPrintable(badMenu.join(QLatin1Char('\n'))));
    }

    // Nothing the operator can press or fill is left to the mouse.
    QStringList mouseOnly;
    for (QWidget *c : controls)
        if (c->isEnabled() && c->isVisible() && !(c->focusPolicy() & Qt::TabFocus) && !c->focusProxy())
            mouseOnly << describe(c);
    QVERIFY2(mouseOnly.isEmpty(),
             qPrintable(QStringLiteral("Tab cannot reach:\n") + mouseOnly.join(QLatin1Char('\n'))));

    const QList<QWidget *> stops = tabStops(controls);
    QVERIFY(!stops.isEmpty());
    const QList<QWidget *> walk = tabWalk(w, stops);
    QStringList missed;
    for (QWidget *s : stops)
        if (!walk.contains(s))
            missed << describe(s);
    QVERIFY2(missed.isEmpty(),
             qPrintable(QStringLiteral("Tab never reaches:\n") + missed.join(QLatin1Char('\n')) +
                        QStringLiteral("\nwalk: ") + names(walk).join(QLatin1String(", "))));
    QCOMPARE(walk.size(), stops.size());
    const QStringList faults = orderFaults(walk, w);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n')) + QStringLiteral("\nwalk: ") +
                                          names(walk).join(QLatin1String(", "))));
}

void TstAccessibility::main_window_toolbar_and_menus_are_named()
{
    QVERIFY(open(QStringLiteral("realtime")));
    QList<QWidget *> controls;
    for (QToolButton *b : frame->barracomandi->findChildren<QToolButton *>())
        if (isControl(b))
            controls << b;
    QCOMPARE(controls.size(), 6);
    controls << frame->cmdreconnect;
    const QStringList bad = badNames(controls);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    QAccessibleInterface *planSetup = QAccessible::queryAccessibleInterface(
        frame->barracomandi->widgetForAction(frame->barracomandi->button(1)));
    QCOMPARE(planSetup->text(QAccessible::Name), QStringLiteral("Plan Setup"));
    const QStringList badMenu = badMenuNames(frame->menuBar());
    QVERIFY2(badMenu.isEmpty(), qPrintable(badMenu.join(QLatin1Char('\n'))));
}

void TstAccessibility::configuration_tab_order_written_out()
{
    // One window written out, as the rule above sees every window.
    Form *w = open(QStringLiteral("configurazione"));
    QVERIFY(w);
    const QList<QWidget *> walk = tabWalk(w, tabStops(controlsOf(w)));
    // The two toolbar keys first, then the logo box below them.
    QCOMPARE(names(walk),
             QStringList({"QToolButton 'Instrument Logo' in ''", "QToolButton 'Instrument Time e Date' in ''",
                          "zt7::LogoBox 'Instrument Logo' in ''"}));
}

void TstAccessibility::positioner_boxes_are_named_by_what_stands_beside_them()
{
    auto *w = qobject_cast<realtime *>(open(QStringLiteral("realtime")));
    QVERIFY(w);
    const auto nameOf = [](QWidget *c) {
        return QAccessible::queryAccessibleInterface(c)->text(QAccessible::Name);
    };
    // Not the frame's title, which Qt would read for every one of them.
    QCOMPARE(nameOf(w->starteast_s), QStringLiteral("S"));
    QCOMPARE(nameOf(w->startwest_t), QStringLiteral("T"));
    QCOMPARE(nameOf(w->storesat), QStringLiteral("6) Store Sat Pos"));
    QCOMPARE(nameOf(w->recallsat), QStringLiteral("7) Recall Sat Pos"));
    // A list is read by its tooltip, its chosen entry is its value.
    QAccessibleInterface *lnb = QAccessible::queryAccessibleInterface(w->satlnb_state);
    QCOMPARE(lnb->text(QAccessible::Name), QStringLiteral("Select LNB options"));
    QCOMPARE(lnb->text(QAccessible::Value), QStringLiteral("OFF"));
    QCOMPARE(lnb->role(), QAccessible::ComboBox);
}

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
