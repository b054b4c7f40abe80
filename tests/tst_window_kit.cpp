// The window kit the child windows are built on: controls placed at their twips rectangles,
// plain text and accessible names by default, tooltip and toolbar tables in both languages,
// the Language type over the message table, and the base window's load and activation order
// inside the main frame.

#include "core/language.h"
#include "core/messages.h"
#include "fixtures/scripted_frame.h"
#include "frame/zt7mdi.h"
#include "instrument/command_rules.h"
#include "kit/app_context.h"
#include "kit/keyed_toolbar.h"
#include "kit/layout.h"
#include "kit/toolbar_table.h"
#include "kit/tooltip_table.h"
#include "kit/twips.h"
#include "kit/window_base.h"
#include "link/modulo1.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <cmath>
#include <functional>

using namespace zt7;

namespace {

// The toolbar of the plan window: 17 places, separators at 3, 6, 12 and 16.
constexpr ToolbarEntry planToolbar[] = {
    toolbar_button("previous", "Move to Previous Plan", "Seleziona il piano precedente",
                   QStyle::SP_ArrowBack),
    toolbar_button("next", "Move to Next Plan", "Seleziona il piano sucessivo", QStyle::SP_ArrowForward),
    toolbar_separator(),
    toolbar_button("new", "Create New Plan", "Crea un nuovo piano di programmi"),
    toolbar_button("delete", "Delete Plan", "Cancella il piano selezionato"),
    toolbar_separator(),
    toolbar_button("store_new", "New Program", "Crea un nuovo programma"),
    toolbar_button("store", "Update Program", "Memorizza programma"),
    toolbar_button("programma_delete", "Delete Program from Plan",
                   "Cancella il programma selezionato dal piano"),
    toolbar_button("previous_prog", "Move to Previous Program", "Seleziona il programma precedente"),
    toolbar_button("next_prog", "Move to Next Program", "Seleziona il programma sucessivo"),
    toolbar_separator(),
    toolbar_button("accoda", "Append the new Plan of program", "Aggiunge il nuovo piano di programmi"),
    toolbar_button("sostituisci", "Disable all and append the new Plan of program",
                   "Disabilita i programmi ed aggiunge il nuovo piano"),
    toolbar_button("nuovo", "Replace with the new Plan of program",
                   "Cancella e rimpiazza con il nuovo piano"),
    toolbar_separator(),
    toolbar_button("monitor", "Monitor acquisition options", "Opzioni per il monitoraggio con il piano"),
};

// A toolbar that opens as the measuring window's does: a button with no Italian text (its
// tooltip tells the log state), a spacing button, a separator, then an ordinary button.
constexpr ToolbarEntry stateToolbar[] = {
    toolbar_button("save", "Open / Close file"),
    toolbar_spacer(),
    toolbar_separator(),
    toolbar_button("single", "Single Element", "Elemento singolo"),
};

// The program as the main frame runs it, on a scripted port: enough for child windows to open.
using Rig = zt7::test::ScriptedFrame;

// A window on the kit that logs its load steps, with the tooltip its box shows at each step.
class ProbeWindow : public ChildWindow
{
public:
    ProbeWindow(AppContext &app, QStringList &log, bool showsItself, QWidget *parent)
        : ChildWindow(app, QStringLiteral("Probe"), 4500, 3000, parent), log_(log), showsItself_(showsItself)
    {
        menu = build_unit_menu(QStringLiteral("Menu"), {0, 0, 900, 420});
        bar = build_toolbar(planToolbar, {900, 0, 3600, 420});
        box = make_text_box(this, QString(), 10, {1320, 600, 2775, 285});
        frame = make_frame(this, QStringLiteral("Satellite Opts"), {120, 1320, 3975, 1200});
        tooltip(box, "Program's Group name", "Nome del gruppo di programmi");
        tooltip(frame, "Satellite options"); // the same in both languages
    }

    TextBox *box = nullptr;
    QGroupBox *frame = nullptr;
    KeyedToolBar *bar = nullptr;
    UnitMenu menu;

    using ChildWindow::refresh;

protected:
    void load_lists() override { step(QStringLiteral("lists")); }
    void on_load() override
    {
        if (showsItself_)
            showNow(); // on screen while it talks to the instrument
        step(QStringLiteral("load"));
    }
    void on_activate() override { step(QStringLiteral("activate")); }

private:
    void step(const QString &name) { log_ << name + QLatin1Char(' ') + box->toolTip(); }

    QStringList &log_;
    bool showsItself_;
};

// Counts the paint events of the widgets it watches.
class PaintCount : public QObject
{
public:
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
        return false;
    }
};

} // namespace

class TstWindowKit : public QObject
{
    Q_OBJECT

private slots:
    void builderPlacesControl_data();
    void builderPlacesControl();
    void nestedContainers();
    void layoutScaleConversion_data();
    void layoutScaleConversion();
    void windowFollowsItsFont();
    void tightCaptionWidensTheWholeLayout();
    void labelsArePlainText_data();
    void labelsArePlainText();
    void accessible_caption_data();
    void accessible_caption();

    void tooltipTable_data();
    void tooltipTable();

    void toolbarFromTable_data();
    void toolbarFromTable();
    void toolbarTooltipsKeepStateAndNames();

    void languageColumn_data();
    void languageColumn();

    void loadActivateOrder_data();
    void loadActivateOrder();
    void tooltipsFollowTheOpeningLanguage();
    void activationWaitsForTheLoad();
    void unitMenuAndExit();
    void refreshPaintsWhatChanged();
};

// ---- builders

using Builder = std::function<QWidget *(QWidget *in, const QString &caption, const Twips &at)>;
Q_DECLARE_METATYPE(Builder)
Q_DECLARE_METATYPE(Twips)

void TstWindowKit::builderPlacesControl_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Twips>("at");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("shown"); // the caption or text the control shows
    QTest::addColumn<QString>("accessibleName");

    const Builder label = [](QWidget *in, const QString &c, const Twips &at) {
        return make_label(in, c, at);
    };
    const Builder box = [](QWidget *in, const QString &c, const Twips &at) {
        return make_text_box(in, c, 6, at);
    };
    const Builder combo = [](QWidget *in, const QString &, const Twips &at) {
        return make_combo_list(in, {QStringLiteral("OFF"), QStringLiteral("13V")}, at);
    };
    const Builder frame = [](QWidget *in, const QString &c, const Twips &at) {
        return make_frame(in, c, at);
    };
    const Builder check = [](QWidget *in, const QString &c, const Twips &at) {
        return make_check_box(in, c, at, BoxSide::Right);
    };
    const Builder option = [](QWidget *in, const QString &c, const Twips &at) {
        return make_option_button(in, c, at);
    };
    const Builder button = [](QWidget *in, const QString &c, const Twips &at) {
        return make_button(in, c, at);
    };
    const Builder lamp = [](QWidget *in, const QString &, const Twips &at) { return make_lamp(in, at); };
    const Builder list = [](QWidget *in, const QString &, const Twips &at) {
        return make_list_box(in, {}, at);
    };
    const Builder listing = [](QWidget *in, const QString &, const Twips &at) {
        return make_listing(in, at);
    };

    // 15 twips make a pixel at 96 dpi; half a pixel rounds up.
    QTest::newRow("label") << label << "Plan Name:" << Twips{120, 650, 975, 255} << QRect(8, 43, 65, 17)
                           << "Plan Name:"
                           << "Plan Name:";
    QTest::newRow("text box, named by its tooltip later")
        << box << "27500" << Twips{1080, 240, 975, 285} << QRect(72, 16, 65, 19) << "27500"
        << "";
    QTest::newRow("combo box") << combo << "" << Twips{3360, 960, 735, 315} << QRect(224, 64, 49, 21) << ""
                               << "";
    QTest::newRow("frame") << frame << "Satellite Opts" << Twips{120, 1320, 3975, 2775}
                           << QRect(8, 88, 265, 185) << "Satellite Opts"
                           << "Satellite Opts";
    QTest::newRow("check box, box right") << check << "Logger Status:" << Twips{4200, 960, 1575, 195}
                                          << QRect(280, 64, 105, 13) << "Logger Status:"
                                          << "Logger Status:";
    QTest::newRow("option button") << option << "1\u00b0IF" << Twips{120, 240, 855, 255}
                                   << QRect(8, 16, 57, 17) << "1\u00b0IF"
                                   << "1\u00b0IF";
    QTest::newRow("button with access key")
        << button << "&Start" << Twips{120, 240, 975, 315} << QRect(8, 16, 65, 21) << "&Start"
        << "Start";
    QTest::newRow("lamp") << lamp << "" << Twips{2070, 270, 255, 255} << QRect(138, 18, 17, 17) << ""
                          << "";
    QTest::newRow("list box") << list << "" << Twips{120, 120, 3000, 2000} << QRect(8, 8, 200, 133) << ""
                              << "";
    QTest::newRow("listing") << listing << "" << Twips{0, 0, 11655, 2895} << QRect(0, 0, 777, 193) << ""
                             << "";
    QTest::newRow("rounding: 7 twips is no pixel, 8 is one")
        << label << "" << Twips{7, 8, 22, 23} << QRect(0, 1, 1, 2) << ""
        << "";
    QTest::newRow("parked out of sight on the left")
        << label << "" << Twips{-1200, 300, 600, 195} << QRect(-80, 20, 40, 13) << ""
        << "";
}

void TstWindowKit::builderPlacesControl()
{
    QFETCH(Builder, build);
    QFETCH(QString, caption);
    QFETCH(Twips, at);
    QFETCH(QRect, pixels);
    QFETCH(QString, shown);
    QFETCH(QString, accessibleName);

    QWidget container;
    QWidget *w = build(&container, caption, at);
    QCOMPARE(w->parentWidget(), &container);
    // Outside a window that set a layout scale, twips are the pixels of the layouts' own font; a
    // caption never moves its control's edges (the window's scale gives it its room).
    QCOMPARE(w->geometry(), pixels);
    QCOMPARE(w->accessibleName(), accessibleName);

    QString text;
    if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        text = b->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        text = g->title();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        text = e->text();
    QCOMPARE(text, shown);
}

void TstWindowKit::nestedContainers()
{
    // Positions are within the container: a box in a frame in a window.
    QWidget window;
    QGroupBox *sat_opt = make_frame(&window, QStringLiteral("Satellite Opts"), {120, 1320, 3975, 2775});
    QGroupBox *dig_opt = make_frame(sat_opt, QStringLiteral("Digital Opts"), {1080, 2040, 2175, 560});
    TextBox *srqpsk_txt = make_text_box(dig_opt, QStringLiteral("27500"), 6, {1080, 240, 975, 285});

    QCOMPARE(srqpsk_txt->parentWidget(), dig_opt);
    QCOMPARE(srqpsk_txt->geometry(), QRect(72, 16, 65, 19));
    QCOMPARE(srqpsk_txt->mapTo(&window, QPoint(0, 0)), QPoint(8 + 72 + 72, 88 + 136 + 16));
    QCOMPARE(srqpsk_txt->maxChars(), 6);

    ComboList *lnb = make_combo_list(
        sat_opt, {QStringLiteral("OFF"), QStringLiteral("13V"), QStringLiteral("18V")}, {960, 650, 855, 315});
    QCOMPARE(lnb->count(), 3);
    QCOMPARE(lnb->currentIndex(), -1); // nothing chosen until the window's load chooses
}

void TstWindowKit::layoutScaleConversion_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<Twips>("at");
    QTest::addColumn<QRect>("pixels");

    QTest::newRow("the layouts' own font") << 1.0 << 1.0 << Twips{120, 650, 975, 255} << QRect(8, 43, 65, 17);
    QTest::newRow("wider and taller") << 1.5 << 2.0 << Twips{150, 300, 1500, 15} << QRect(15, 40, 150, 2);
    // 5 twips at 1.5 are half a pixel: away from zero, on both sides.
    QTest::newRow("half a pixel") << 1.5 << 1.5 << Twips{5, -5, 5, 10} << QRect(1, -1, 1, 1);
    QTest::newRow("parked out of sight stays out")
        << 1.25 << 1.1 << Twips{-1200, 300, 600, 195} << QRect(-100, 22, 50, 14);
}

void TstWindowKit::layoutScaleConversion()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(Twips, at);
    QFETCH(QRect, pixels);

    const LayoutScale scale{x, y};
    QCOMPARE(scale.rect(at.left, at.top, at.width, at.height), pixels);
    QCOMPARE(scale.size(at.width, at.height), pixels.size());

    // A control in a window of that scale, however deep in its frames, is placed so.
    QWidget window;
    set_layout_scale(&window, scale);
    QGroupBox *frame = make_frame(&window, QString(), {0, 0, 4500, 3000});
    QWidget *box = make_text_box(frame, QString(), 0, at);
    QCOMPARE(box->geometry(), pixels);
    QCOMPARE(layout_scale_of(box).x, x);
    QCOMPARE(layout_scale_of(box).y, y);
}

void TstWindowKit::windowFollowsItsFont()
{
    // The same window in the application's font and in one of twice its pixel size.
    const QFont normal = QApplication::font();
    QFont twice = normal;
    twice.setPixelSize(2 * QFontInfo(normal).pixelSize());
    std::array<QSize, 2> sizes;
    std::array<LayoutScale, 2> scales;
    std::array<QRect, 2> frames;
    for (int i = 0; i < 2; ++i) {
        QApplication::setFont(i == 0 ? normal : twice);
        QStringList steps;
        Rig rig;
        ProbeWindow w(rig.ctx, steps, false, nullptr);
        QCOMPARE(QFontInfo(w.font()).pixelSize(), QFontInfo(i == 0 ? normal : twice).pixelSize());
        sizes[size_t(i)] = w.size();
        scales[size_t(i)] = layout_scale_of(&w);
        frames[size_t(i)] = w.frame->geometry();
    }
    QApplication::setFont(normal);

    // Twice the font, about twice the layout (the hinting of a face is not quite linear), the
    // proportions as drawn: the frame at {120, 1320, 3975, 1200} of a 4500 x 3000 window.
    QVERIFY2(std::abs(scales[1].x / scales[0].x - 2.0) < 0.15,
             qPrintable(QString::number(scales[1].x / scales[0].x)));
    QVERIFY2(std::abs(scales[1].y / scales[0].y - 2.0) < 0.15,
             qPrintable(QString::number(scales[1].y / scales[0].y)));
    for (int i = 0; i < 2; ++i) {
        const QSize size = sizes[size_t(i)];
        const QRect frame = frames[size_t(i)];
        QVERIFY(std::abs(frame.left() - size.width() * 120 / 4500) <= 1);
        QVERIFY(std::abs(frame.top() - size.height() * 1320 / 3000) <= 1);
        QVERIFY(std::abs(frame.width() - size.width() * 3975 / 4500) <= 1);
        QVERIFY(std::abs(frame.height() - size.height() * 1200 / 3000) <= 1);
    }
}

void TstWindowKit::tightCaptionWidensTheWholeLayout()
{
    // A window at the scale 1 with a box, a menu bar and a frame placed, then a caption far too
    // long for the 600 twips its drawing gives it.
    QWidget window;
    set_layout_scale(&window, {});
    set_layout_size(&window, 4500, 3000);
    QCOMPARE(window.size(), QSize(300, 200));
    TextBox *box = make_text_box(&window, QString(), 0, {1320, 600, 975, 285});
    auto *menubar = new QMenuBar(&window);
    place_at(menubar, {0, 0, 900, 420});
    QGroupBox *frame = make_frame(&window, QStringLiteral("Opts"), {120, 1320, 3975, 1200});
    QLabel *inFrame = make_label(frame, QStringLiteral("LNB:"), {120, 240, 900, 255});
    const QRect inFrameBefore = inFrame->geometry();
    QLabel *label =
        make_label(&window, QStringLiteral("A caption far too long for its box:"), {120, 600, 600, 255});

    // The caption fits: the whole layout widened across, every control with it, the window too;
    // nothing moved down, and the label still ends before the box.
    QVERIFY(label->width() >= label->sizeHint().width());
    const double across = label->width() / 40.0; // 600 twips are 40 pixels at scale 1
    QVERIFY(across > 1.5);
    QVERIFY(std::abs(box->x() - 88 * across) <= 1);
    QVERIFY(std::abs(box->width() - 65 * across) <= 1);
    QVERIFY(std::abs(menubar->width() - 60 * across) <= 1);
    QVERIFY(std::abs(frame->width() - 265 * across) <= 1);
    QVERIFY(std::abs(inFrame->x() - inFrameBefore.x() * across) <= 1);
    QVERIFY(std::abs(window.width() - 300 * across) <= 1);
    QCOMPARE(window.minimumWidth(), window.width());
    QCOMPARE(box->y(), 40);
    QCOMPARE(window.height(), 200);
    QVERIFY(label->geometry().right() < box->geometry().left());

    // Outside a window that has a scale, a caption changes nothing: it is cut as drawn.
    QWidget bare;
    QLabel *cut =
        make_label(&bare, QStringLiteral("A caption far too long for its box:"), {120, 600, 600, 255});
    QCOMPARE(cut->geometry(), QRect(8, 40, 40, 17));
}

void TstWindowKit::labelsArePlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << "<b>FAIL</b>";
    QTest::newRow("an image that never ends") << "<img src=\"/dev/zero\">";
    QTest::newRow("a file off the disk") << "<img src=\"/etc/shadow\">";
    QTest::newRow("an ordinary reading") << " 52.3";
}

void TstWindowKit::labelsArePlainText()
{
    QFETCH(QString, text);

    QWidget window;
    // Built with the text as its caption, and empty then written, as a reading label is.
    QLabel *caption = make_label(&window, text, {120, 120, 1200, 255});
    QLabel *reading = make_label(&window, QString(), {120, 480, 1200, 255});
    reading->setText(text);
    for (QLabel *l : {caption, reading}) {
        QCOMPARE(l->textFormat(), Qt::PlainText);
        QCOMPARE(l->text(), text);
    }
    // Text areas and lists hold the characters as they came.
    QPlainTextEdit *listing = make_listing(&window, {0, 0, 3000, 1500});
    listing->setPlainText(text);
    QCOMPARE(listing->toPlainText(), text);
    QVERIFY(listing->isReadOnly());
    QListWidget *list = make_list_box(&window, {text}, {0, 0, 3000, 1500});
    QCOMPARE(list->item(0)->text(), text);
}

void TstWindowKit::accessible_caption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::newRow("access key") << "&Exit"
                                << "Exit";
    QTest::newRow("access key inside") << "&6) Store Sat Pos "
                                       << "6) Store Sat Pos ";
    QTest::newRow("doubled ampersand") << "Open && Close"
                                       << "Open & Close";
    QTest::newRow("none") << "Freq MHz:"
                          << "Freq MHz:";
    QTest::newRow("trailing ampersand") << "Save&"
                                        << "Save";
}

void TstWindowKit::accessible_caption()
{
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QCOMPARE(zt7::accessible_caption(caption), name);
}

// ---- tooltip tables

void TstWindowKit::tooltipTable_data()
{
    QTest::addColumn<bool>("italianFirst"); // Italian applied before the language
    QTest::addColumn<Language>("language");
    QTest::addColumn<QStringList>("tooltips"); // box, frame, check box after apply

    QTest::newRow("English") << false << Language::English
                             << QStringList{"Select Frequency", "Satellite options", ""};
    QTest::newRow("Italian") << false << Language::Italian
                             << QStringList{"Selezione frequenza", "Satellite options", "Abilita misura MER"};
    QTest::newRow("Italian, then English again")
        << true << Language::English << QStringList{"Select Frequency", "Satellite options", ""};
}

void TstWindowKit::tooltipTable()
{
    QFETCH(bool, italianFirst);
    QFETCH(Language, language);
    QFETCH(QStringList, tooltips);

    QWidget window;
    TextBox *sat_freq_txt = make_text_box(&window, QString(), 6, {960, 360, 975, 285});
    QGroupBox *sat_opt = make_frame(&window, QStringLiteral("Satellite Opts"), {120, 1320, 3975, 2775});
    CheckBox *mer = make_check_box(&window, QStringLiteral("MER:"), {120, 1890, 1320, 255});

    TooltipTable table;
    table.add(sat_freq_txt, "Select Frequency", "Selezione frequenza");
    table.add(sat_opt, "Satellite options");  // keeps its English text in Italian
    table.add(mer, "", "Abilita misura MER"); // no English tooltip, an Italian one
    QCOMPARE(table.size(), 3);

    // English first, as every window starts; then the language it opens in.
    table.apply(Language::English);
    if (italianFirst)
        table.apply(Language::Italian);
    table.apply(language);
    QCOMPARE(sat_freq_txt->toolTip(), tooltips.at(0));
    QCOMPARE(sat_opt->toolTip(), tooltips.at(1));
    QCOMPARE(mer->toolTip(), tooltips.at(2));

    // Names stay in whatever language: the caption, or the English tooltip for a box.
    QCOMPARE(sat_freq_txt->accessibleName(), QStringLiteral("Select Frequency"));
    QCOMPARE(sat_opt->accessibleName(), QStringLiteral("Satellite Opts"));
    QCOMPARE(mer->accessibleName(), QStringLiteral("MER:"));
}

// ---- toolbar tables

void TstWindowKit::toolbarFromTable_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("italian");

    QTest::newRow("1") << 1 << "previous"
                       << "Move to Previous Plan"
                       << "Seleziona il piano precedente";
    QTest::newRow("3 separator") << 3 << ""
                                 << ""
                                 << "";
    QTest::newRow("4 after the first separator") << 4 << "new"
                                                 << "Create New Plan"
                                                 << "Crea un nuovo piano di programmi";
    QTest::newRow("6 separator") << 6 << ""
                                 << ""
                                 << "";
    QTest::newRow("9") << 9 << "programma_delete"
                       << "Delete Program from Plan"
                       << "Cancella il programma selezionato dal piano";
    QTest::newRow("13 transfer") << 13 << "accoda"
                                 << "Append the new Plan of program"
                                 << "Aggiunge il nuovo piano di programmi";
    QTest::newRow("15 transfer") << 15 << "nuovo"
                                 << "Replace with the new Plan of program"
                                 << "Cancella e rimpiazza con il nuovo piano";
    QTest::newRow("16 separator") << 16 << ""
                                  << ""
                                  << "";
    QTest::newRow("17 last") << 17 << "monitor"
                             << "Monitor acquisition options"
                             << "Opzioni per il monitoraggio con il piano";
}

void TstWindowKit::toolbarFromTable()
{
    QFETCH(int, number);
    QFETCH(QString, key);
    QFETCH(QString, english);
    QFETCH(QString, italian);

    KeyedToolBar bar;
    build_keyed_toolbar(bar, planToolbar);
    bar.show();
    QCOMPARE(bar.count(), 17);
    QCOMPARE(bar.key(number), key);
    QCOMPARE(bar.tooltip(number), english);
    QCOMPARE(bar.button(number) == nullptr, key.isEmpty());
    if (key.isEmpty())
        return;

    QCOMPARE(bar.indexOf(key), number);
    QCOMPARE(!bar.button(number)->icon().isNull(), number <= 2); // pictures where the table gives one
    QSignalSpy spy(&bar, &KeyedToolBar::buttonClick);
    bar.click(key);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toInt(), number);

    apply_toolbar_tooltips(bar, planToolbar, Language::Italian);
    QCOMPARE(bar.tooltip(number), italian);
    QCOMPARE(bar.widgetForAction(bar.button(number))->accessibleName(), english);
    apply_toolbar_tooltips(bar, planToolbar, Language::English);
    QCOMPARE(bar.tooltip(number), english);
}

void TstWindowKit::toolbarTooltipsKeepStateAndNames()
{
    KeyedToolBar bar;
    build_keyed_toolbar(bar, stateToolbar);
    QCOMPARE(bar.count(), 4);
    QCOMPARE(bar.key(1), QStringLiteral("save"));
    QVERIFY(bar.button(2));           // the spacing button counts and is a button
    QVERIFY(!bar.isButtonEnabled(2)); // but does nothing
    QVERIFY(!bar.button(3));          // the separator counts too
    QCOMPARE(bar.indexOf(QStringLiteral("single")), 4);

    // The window switches button 1 by itself; Italian leaves it as it stands.
    bar.setTooltip(1, QStringLiteral("Close file"));
    apply_toolbar_tooltips(bar, stateToolbar, Language::Italian);
    QCOMPARE(bar.tooltip(1), QStringLiteral("Close file"));
    QCOMPARE(bar.tooltip(4), QStringLiteral("Elemento singolo"));
    QCOMPARE(bar.widgetForAction(bar.button(1))->accessibleName(), QStringLiteral("Open / Close file"));
    QCOMPARE(bar.widgetForAction(bar.button(4))->accessibleName(), QStringLiteral("Single Element"));
}

// ---- language

void TstWindowKit::languageColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("italian");
    QTest::addColumn<QString>("row2");
    QTest::addColumn<QString>("row11");

    QTest::newRow("0 English") << 0 << false << "Filename Error."
                               << "Select file '*.upg', turn on the instruments and press 'Download'.";
    QTest::newRow("4 Italian") << 4 << true << "Nome file errato."
                               << "Selezionare il file '*.upg',\raccendere lo strumento e premere 'Download'";
}

void TstWindowKit::languageColumn()
{
    QFETCH(int, column);
    QFETCH(bool, italian);
    QFETCH(QString, row2);
    QFETCH(QString, row11);

    const Language language = italian ? Language::Italian : Language::English;
    QCOMPARE(zt7::column(language), column);
    QCOMPARE(language_of_column(column), language);

    Messages m;
    m.load_messages();
    QCOMPARE(m.text(language, 2), row2);
    QCOMPARE(m.text(language, 11), row11);

    // The English copies in columns 1 to 3 read as English.
    for (int other : {1, 2, 3})
        QCOMPARE(language_of_column(other), Language::English);
}

// ---- the base window in the main frame

void TstWindowKit::loadActivateOrder_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<bool>("showsItself");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("Italian") << Language::Italian << false
                             << QStringList{"lists Program's Group name", "load Nome del gruppo di programmi",
                                            "activate Nome del gruppo di programmi"};
    QTest::newRow("English") << Language::English << false
                             << QStringList{"lists Program's Group name", "load Program's Group name",
                                            "activate Program's Group name"};
    QTest::newRow("on screen during its load")
        << Language::Italian << true
        << QStringList{"lists Program's Group name", "load Nome del gruppo di programmi",
                       "activate Nome del gruppo di programmi"};
}

void TstWindowKit::loadActivateOrder()
{
    QFETCH(Language, language);
    QFETCH(bool, showsItself);
    QFETCH(QStringList, log);

    // The logs outlive the frame: closing one window at the end activates the other.
    QStringList steps;
    QStringList other;
    Rig rig;
    rig.ctx.language = language;
    rig.frame.registerWindow(QStringLiteral("program"), [&](QWidget *parent) {
        return new ProbeWindow(rig.ctx, steps, showsItself, parent);
    });
    rig.frame.registerWindow(QStringLiteral("download"),
                             [&](QWidget *parent) { return new ProbeWindow(rig.ctx, other, false, parent); });

    rig.frame.barracomandi_ButtonClick(QStringLiteral("program"));
    QCOMPARE(steps, log);

    // Another window and back: activated again, never loaded again.
    rig.frame.barracomandi_ButtonClick(QStringLiteral("download"));
    rig.frame.barracomandi_ButtonClick(QStringLiteral("program"));
    QCOMPARE(steps.size(), 4);
    QCOMPARE(steps.last(), log.last());
}

void TstWindowKit::tooltipsFollowTheOpeningLanguage()
{
    QStringList steps;
    Rig rig;
    rig.ctx.language = Language::Italian;
    rig.frame.registerWindow(QStringLiteral("program"),
                             [&](QWidget *parent) { return new ProbeWindow(rig.ctx, steps, false, parent); });
    rig.frame.barracomandi_ButtonClick(QStringLiteral("program"));
    auto *w = static_cast<ProbeWindow *>(rig.frame.openForm(QStringLiteral("program")));
    QVERIFY(w);
    QCOMPARE(w->opened_language(), Language::Italian);
    QCOMPARE(w->bar->tooltip(5), QStringLiteral("Cancella il piano selezionato"));
    QCOMPARE(w->frame->toolTip(), QStringLiteral("Satellite options"));

    // English chosen while it is open: the messages follow at once, the tooltips do not.
    rig.ctx.language = Language::English;
    QCOMPARE(w->language(), Language::English);
    QCOMPARE(w->box->toolTip(), QStringLiteral("Nome del gruppo di programmi"));
    QCOMPARE(w->box->accessibleName(), QStringLiteral("Program's Group name"));

    // Opened again, it takes the language now in force.
    w->cmdexit_Click();
    QVERIFY(!rig.frame.openForm(QStringLiteral("program")));
    rig.frame.barracomandi_ButtonClick(QStringLiteral("program"));
    w = static_cast<ProbeWindow *>(rig.frame.openForm(QStringLiteral("program")));
    QVERIFY(w);
    QCOMPARE(w->opened_language(), Language::English);
    QCOMPARE(w->box->toolTip(), QStringLiteral("Program's Group name"));
    QCOMPARE(w->bar->tooltip(5), QStringLiteral("Delete Plan"));
}

void TstWindowKit::activationWaitsForTheLoad()
{
    QStringList steps;
    Rig rig;
    rig.ctx.language = Language::Italian;
    ProbeWindow w(rig.ctx, steps, false, nullptr);
    // Built, not loaded: English tooltips, the window's own defaults.
    QCOMPARE(w.box->toolTip(), QStringLiteral("Program's Group name"));
    w.Form_Activate();
    QVERIFY(steps.isEmpty());
    w.Form_Load();
    w.Form_Activate();
    QCOMPARE(steps, (QStringList{"lists Program's Group name", "load Nome del gruppo di programmi",
                                 "activate Nome del gruppo di programmi"}));
}

void TstWindowKit::unitMenuAndExit()
{
    QStringList steps;
    Rig rig;
    rig.frame.registerWindow(QStringLiteral("program"),
                             [&](QWidget *parent) { return new ProbeWindow(rig.ctx, steps, false, parent); });
    rig.frame.barracomandi_ButtonClick(QStringLiteral("program"));
    auto *w = static_cast<ProbeWindow *>(rig.frame.openForm(QStringLiteral("program")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Probe"));
    // In the application's font, its 4500 x 3000 twips at the scale of that font.
    QCOMPARE(w->font(), QApplication::font());
    QCOMPARE(w->size(), layout_scale_of(w).size(4500, 3000));

    QCOMPARE(w->menu.cmdmenu->title(), QStringLiteral("Menu"));
    QCOMPARE(w->menu.cmdmeaunit->title(), QStringLiteral("&Unit"));
    const QStringList units{"dBuV", "dBmV", "dBm"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(w->menu.cmdlev[i]->text(), units.at(i));
        QCOMPARE(w->menu.cmdlev[i]->isChecked(), i == 0);
    }
    QCOMPARE(w->menu.cmdexit->text(), QStringLiteral("&Exit"));

    w->menu.cmdexit->trigger();
    QVERIFY(!rig.frame.openForm(QStringLiteral("program")));
}

void TstWindowKit::refreshPaintsWhatChanged()
{
    // A long handler (a plan transfer, a measurement pass) refreshes its window between
    // exchanges, with no event loop running: what it changed must show at once, and nothing
    // else may be painted again, for a whole window's paint costs milliseconds on a display.
    QStringList steps;
    Rig rig;
    rig.frame.registerWindow(QStringLiteral("program"),
                             [&](QWidget *parent) { return new ProbeWindow(rig.ctx, steps, false, parent); });
    rig.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.frame));
    rig.frame.barracomandi_ButtonClick(QStringLiteral("program"));
    auto *w = static_cast<ProbeWindow *>(rig.frame.openForm(QStringLiteral("program")));
    QVERIFY(w);
    QTRY_VERIFY(w->box->isVisible());
    QTest::qWait(50); // every first paint done

    PaintCount paints{w, w->box, w->frame};
    w->refresh();
    QCOMPARE(paints.counts[w], 0);
    QCOMPARE(paints.counts[w->box], 0);

    w->box->setText(QStringLiteral("changed"));
    w->refresh();
    QVERIFY(paints.counts[w->box] >= 1); // before the event loop runs again
    QCOMPARE(paints.counts[w->frame], 0);
}

QTEST_MAIN(TstWindowKit)
#include "tst_window_kit.moc"
