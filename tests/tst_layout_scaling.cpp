// Every window laid out for the font it is shown in: with the application font at its default
// size and at 1.25 and 1.5 times it, in English and in Italian, no visible control of any window
// covers a sibling (a frame holds its own controls as children, which is no covering; the few
// strips of 15 twips that Plan Setup's drawing itself lets two controls share stay that thin),
// and no fixed caption, shown or still hidden, is wider than the room its control draws it in.
// At the default font each window fits inside the main window on a 1366x768 laptop screen.
//
// The windows are opened as the main window opens them, from its toolbar keys, on the simulated
// instrument of a Real Time fixture; the screen is the offscreen platform's, made 1366x768 at
// 96 dpi. With ZT7_LAYOUT_SHOTS naming a folder, each window is also saved there as a picture.

#include "asl/asl.h"
#include "config/config_set.h"
#include "fixtures/every_window.h"
#include "fixtures/realtime_fixture.h"
#include "frame/port_setting.h"
#include "frame/zt7mdi.h"
#include "kit/keyed_toolbar.h"
#include "kit/twips.h"
#include "lines/qt_port_info.h"
#include "link/port_caption.h"
#include "link/port_map.h"
#include "logger/download.h"
#include "plansetup/program_set.h"
#include "realtime/realtime.h"
#include "trend/trend.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace zt7;
using namespace zt7::test;

namespace {

// The windows by their keys on the main window's toolbar; "trend" opens from the Tools menu.
const char *const windowKeys[] = {"program",        "download", "realtime", "asl",
                                  "configurazione", "setport",  "trend"};

QString describe(const QWidget *w)
{
    QString text;
    if (const auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (const auto *g = qobject_cast<const QGroupBox *>(w))
        text = g->title();
    return QStringLiteral("%1 %2 '%3' %4,%5 %6x%7")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height());
}

// A widget whose children it lays out and draws itself (the pieces of a list, a combo box, a
// toolbar or a menu bar): its children are not controls of the window.
bool buildsItsOwnChildren(const QWidget *w)
{
    return qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QToolBar *>(w) ||
           qobject_cast<const QMenuBar *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QMdiSubWindow *>(w);
}

// The containers of a window whose children are its controls: the window itself and every
// frame or panel inside it, not the insides of composite widgets.
QList<QWidget *> containersOf(QWidget *window)
{
    QList<QWidget *> containers{window};
    for (int i = 0; i < containers.size(); ++i) {
        const QList<QWidget *> children = containers[i]->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *c : children)
            if (!c->isWindow() && !buildsItsOwnChildren(c))
                containers.push_back(c);
    }
    return containers;
}

// Two controls the drawing itself lets share a strip of 15 twips, a pixel where it was drawn.
struct DrawnOverlap
{
    const QWidget *a;
    const QWidget *b;
};

// Plan Setup's drawing: the symbol rate's label runs 15 twips into its box (120 + 975 against
// 1080), the "1°IF" option 15 twips into the row of the other option and the oscillator list
// (240 + 255 against 480), and that option 15 twips into the list (120 + 255 against 360).
QList<DrawnOverlap> drawnOverlaps(QWidget *window)
{
    const auto *p = qobject_cast<const program_set *>(window);
    if (!p)
        return {};
    return {{p->Label12, p->srqpsk_txt},
            {p->ol_opt[0], p->ol_opt[1]},
            {p->ol_opt[0], p->ol_optval},
            {p->ol_opt[1], p->ol_optval}};
}

// Pairs of visible sibling controls whose rectangles share a pixel, beyond the strips the drawing
// gives them (as wide as its 15 twips at the window's scale, and the pixel rounding may add).
QStringList coverings(QWidget *window)
{
    const QList<DrawnOverlap> drawn = drawnOverlaps(window);
    const LayoutScale scale = layout_scale_of(window);
    const int strip = std::max(scale.across(15), scale.down(15)) + 1;
    QStringList found;
    for (QWidget *container : containersOf(window)) {
        QList<QWidget *> shown;
        for (QWidget *c : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!c->isWindow() && c->isVisibleTo(window) && !c->geometry().isEmpty())
                shown.push_back(c);
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j) {
                const QRect common = shown[i]->geometry().intersected(shown[j]->geometry());
                if (common.isEmpty())
                    continue;
                const bool inDrawing = std::any_of(drawn.begin(), drawn.end(), [&](const DrawnOverlap &d) {
                    return (d.a == shown[i] && d.b == shown[j]) || (d.a == shown[j] && d.b == shown[i]);
                });
                if (!inDrawing || std::min(common.width(), common.height()) > strip)
                    found << QStringLiteral("%1 covers %2").arg(describe(shown[i]), describe(shown[j]));
            }
    }
    return found;
}

// A caption as the style draws it: an access-key ampersand is not drawn, "&&" draws one.
QString drawnText(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

int widestLine(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// What a control's caption needs beside its text: the box of a check box or the circle of an
// option button with the gap to the text, the frame and margins of a push button. -1 when the
// control shows no fixed caption of its own.
struct Need
{
    int text = -1; // the caption's own width
    int room = 0;  // the width the control has for it
};

Need captionNeed(const QWidget *w)
{
    const QFontMetrics fm(w->font());
    const QStyle *style = w->style();
    Need n;
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || l->wordWrap())
            return n;
        n.text = widestLine(fm, l->text());
        const int indent = l->indent() > 0 ? l->indent() : 0;
        n.room = l->contentsRect().width() - 2 * l->margin() - indent;
        return n;
    }
    if (const auto *c = qobject_cast<const QCheckBox *>(w)) {
        if (c->text().isEmpty())
            return n;
        n.text = fm.horizontalAdvance(drawnText(c->text())) +
                 style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                 style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        n.room = c->width();
        return n;
    }
    if (const auto *r = qobject_cast<const QRadioButton *>(w)) {
        if (r->text().isEmpty())
            return n;
        n.text = fm.horizontalAdvance(drawnText(r->text())) +
                 style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                 style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        n.room = r->width();
        return n;
    }
    if (const auto *b = qobject_cast<const QPushButton *>(w)) {
        if (b->text().isEmpty())
            return n;
        // The style draws the caption inside the button's contents, within its frame (and the
        // padding a style sheet gives it).
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.rect = b->rect();
        n.text = fm.horizontalAdvance(drawnText(b->text()));
        n.room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        return n;
    }
    if (const auto *t = qobject_cast<const QToolButton *>(w)) {
        if (t->toolButtonStyle() != Qt::ToolButtonTextOnly || t->text().isEmpty())
            return n;
        n.text = fm.horizontalAdvance(drawnText(t->text())) +
                 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        n.room = t->width();
        return n;
    }
    if (const auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->title().isEmpty())
            return n;
        // The title as the style places it on the frame's top edge, from its left end.
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.rect = g->rect();
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        n.text = label.right() + 1;
        n.room = g->width();
        return n;
    }
    return n;
}

// Every fixed caption of the window, shown or not yet shown, that its control cannot hold.
QStringList cutCaptions(QWidget *window)
{
    QStringList found;
    for (QWidget *container : containersOf(window))
        for (QWidget *c : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (c->isWindow())
                continue;
            const Need n = captionNeed(c);
            if (n.text >= 0 && n.text > n.room)
                found
                    << QStringLiteral("%1 needs %2 pixels, has %3").arg(describe(c)).arg(n.text).arg(n.room);
        }
    return found;
}

} // namespace

class TstLayoutScaling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windows_hold_their_captions_data();
    void windows_hold_their_captions();
    void windows_fit_a_laptop_screen_at_the_default_font();

private:
    Form *open(const QString &key, Language language);
    // The main window as the program shows it, without its children's area.
    QStringList frameFaults();

    QFont defaultFont;
    std::unique_ptr<RealtimeFixture> f;
    QtPortInfoService portInfo;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<PortMap> ports;
    std::unique_ptr<ZT7MDI> frame;
};

void TstLayoutScaling::initTestCase()
{
    defaultFont = QApplication::font();
    QVERIFY(defaultFont.pointSizeF() > 0);
    // The screen the test main made: a laptop's.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 768));
}

void TstLayoutScaling::cleanup()
{
    if (frame)
        frame->unloadAll();
    frame.reset();
    ports.reset();
    settings.reset();
    f.reset();
    QApplication::setFont(defaultFont);
}

Form *TstLayoutScaling::open(const QString &key, Language language)
{
    if (frame)
        frame->unloadAll();
    frame.reset();
    ports.reset();
    settings.reset();
    f = std::make_unique<RealtimeFixture>(language);
    if (!f->connect()) {
        qWarning("%s", qPrintable(f->error()));
        return nullptr;
    }
    frame = std::make_unique<ZT7MDI>();
    settings =
        std::make_unique<QSettings>(f->dir.filePath(QStringLiteral("zt7remote.ini")), QSettings::IniFormat);
    ports = std::make_unique<PortMap>(portInfo, *settings);
    register_every_window(*frame, *f, *ports);
    frame->setLocatorButtonEnabled(true);
    frame->show();
    frame->activateWindow();
    if (!QTest::qWaitForWindowExposed(frame.get()))
        return nullptr;
    if (key == QLatin1String("trend"))
        frame->cmdtrend->trigger();
    else
        frame->barracomandi->click(key);
    Form *w = frame->openForm(key);
    if (w && !qEnvironmentVariableIsEmpty("ZT7_LAYOUT_SHOTS")) {
        const QString name =
            QStringLiteral("%1-%2-%3.png")
                .arg(key, language == Language::Italian ? QStringLiteral("it") : QStringLiteral("en"))
                .arg(QApplication::font().pointSizeF() / defaultFont.pointSizeF(), 0, 'f', 2);
        w->grab().save(QDir(qEnvironmentVariable("ZT7_LAYOUT_SHOTS")).filePath(name));
    }
    return w;
}

QStringList TstLayoutScaling::frameFaults()
{
    QStringList faults = coverings(frame.get()) + cutCaptions(frame.get());
    // The status strip at its fullest: the longest port caption, red, with its Reconnect key.
    frame->setPortState(port_caption(10, false), QColor(255, 0, 0));
    QApplication::processEvents();
    if (!frame->cmdreconnect->isVisibleTo(frame.get()))
        faults << QStringLiteral("the Reconnect key is not offered");
    faults += coverings(frame->Picture1) + cutCaptions(frame->Picture1);
    return faults;
}

void TstLayoutScaling::windows_hold_their_captions_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<double>("scale");
    for (const auto &[name, language] :
         {std::pair{"English", Language::English}, std::pair{"Italian", Language::Italian}})
        for (const double scale : {1.0, 1.25, 1.5})
            QTest::addRow("%s, font x%.2f", name, scale) << language << scale;
}

void TstLayoutScaling::windows_hold_their_captions()
{
    QFETCH(Language, language);
    QFETCH(double, scale);
    QFont font = defaultFont;
    font.setPointSizeF(defaultFont.pointSizeF() * scale);
    QApplication::setFont(font);

    QStringList faults;
    for (const char *key : windowKeys) {
        Form *w = open(QString::fromLatin1(key), language);
        QVERIFY2(w, key);
        // The window is in the application's font, not in one of its own.
        if (QFontInfo(w->font()).pointSizeF() != QFontInfo(font).pointSizeF())
            faults << QStringLiteral("%1: in a %2-point font, the application's is %3")
                          .arg(QString::fromLatin1(key))
                          .arg(QFontInfo(w->font()).pointSizeF())
                          .arg(QFontInfo(font).pointSizeF());
        for (const QString &fault : coverings(w) + cutCaptions(w))
            faults << QString::fromLatin1(key) + QLatin1String(": ") + fault;
        if (key == windowKeys[0])
            for (const QString &fault : frameFaults())
                faults << QStringLiteral("main window: ") + fault;
    }
    for (const QString &fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
}

void TstLayoutScaling::windows_fit_a_laptop_screen_at_the_default_font()
{
    QStringList outside;
    for (const char *key : windowKeys) {
        Form *w = open(QString::fromLatin1(key), Language::English);
        QVERIFY2(w, key);
        // The main window takes what the screen leaves it; each window with its title bar and
        // border lies inside the main window's area for windows, with no scrolling.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(frame->geometry()));
        const QWidget *sub = w->parentWidget();
        QVERIFY(qobject_cast<const QMdiSubWindow *>(sub));
        const QRect area = frame->mdi->viewport()->rect();
        if (!area.contains(sub->geometry()))
            outside << QStringLiteral("%1: %2x%3 in an area of %4x%5")
                           .arg(QString::fromLatin1(key))
                           .arg(sub->width())
                           .arg(sub->height())
                           .arg(area.width())
                           .arg(area.height());
    }
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
}

// The offscreen platform's screen, made the size of a common laptop's at 96 dpi.
int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TstLayoutScaling test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_layout_scaling.moc"
