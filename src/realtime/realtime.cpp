// The Real Time window itself: its controls laid out in twips as the operator's manual draws
// them, the menu and the toolbar, the tooltips in both languages, and what happens when the
// window opens, becomes active and closes.

#include "realtime/realtime.h"

#include "instrument/commands.h"
#include "instrument/diseqc_commands.h"
#include "kit/app_context.h"
#include "kit/toolbar_table.h"
#include "kit/twips.h"
#include "link/formats.h"
#include "link/modulo1.h"
#include "plans/plan_tables.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>

#include <cmath>
#include <iterator>

namespace zt7 {

namespace {

// The toolbar, button by button from number 1, separators counted: key, English and Italian
// tooltip, picture. Button 2 is a spacing button without key. Button 1 has no Italian text: its
// tooltip tells the log state (Open file / Close file) in English in both languages.
constexpr ToolbarEntry toolButtons[] = {
    toolbar_button("save", "Open / Close file", nullptr, QStyle::SP_DialogSaveButton),
    toolbar_spacer(),
    toolbar_separator(),
    toolbar_button("single", "Single Element", "Elemento singolo", QStyle::SP_FileIcon),
    toolbar_button("group", "Multiple acquisition elements from selected Plan",
                   "Acquisizione multipla di elementi di un piano", QStyle::SP_DirIcon),
    toolbar_button("previous", "Move to Previous Plan", "Seleziona il piano precedente",
                   QStyle::SP_ArrowBack),
    toolbar_button("next", "Move to Next Plan", "Seleziona il piano sucessivo", QStyle::SP_ArrowForward),
    toolbar_button("previous_prog", "Move to Previous Program", "Seleziona il programma precedente",
                   QStyle::SP_ArrowUp),
    toolbar_button("next_prog", "Move to Next Program", "Seleziona il programma sucessivo",
                   QStyle::SP_ArrowDown),
    toolbar_separator(),
    toolbar_button("satellite", "Satellite Mode", "Modo satellite", QStyle::SP_DriveNetIcon),
    toolbar_button("terrestre", "Terrestrial Mode", "Modo terrestre", QStyle::SP_ComputerIcon),
    toolbar_button("analogico", "Analog Mode", "Modo analogico", QStyle::SP_MediaVolume),
    toolbar_button("qpsk", "QPSK Digital Satellite", "Modo QPSK", QStyle::SP_DriveCDIcon),
    toolbar_button("qam", "QAM Digital Terrestrial", "Modo QAM", QStyle::SP_DriveDVDIcon),
    toolbar_button("ofdm", "OFDM Digital Terrestrial", "Modo OFDM", QStyle::SP_DriveHDIcon),
    toolbar_separator(),
    toolbar_button("single_acq", "Single Acquisition Element", "Acquisizione singolo elemento",
                   QStyle::SP_MediaPlay),
    toolbar_button("multiple_acq", "Single Plan Acquisitions Elements",
                   "Acquisizione singola elementi del piano", QStyle::SP_MediaSeekForward),
    toolbar_button("start", "Timed Acquisition", "Timer acquisizioni", QStyle::SP_BrowserReload),
    toolbar_button("stop", "Stop Acquisition", "Stop acquisizioni", QStyle::SP_MediaStop),
    toolbar_separator(),
    toolbar_button("cancella", "Clear measurement page", "Cancella misure", QStyle::SP_TrashIcon),
    toolbar_button("stampa", "Print measurement page", "Stampa misure", QStyle::SP_FileDialogDetailedView),
};

// The plan browse keys and the plan run belong to plan mode; the window opens in single mode.
constexpr int planModeButtons[] = {6, 7, 8, 9, 19};

const char *const timeDelayEntries[] = {"5 sec",  "10 sec", "20 sec", "40 sec", "1 Min",
                                        "2 Min",  "4 Min",  "8 Min",  "10 Min", "20 Min",
                                        "30 Min", "40 Min", "50 Min", "1 Hour", "2 Hour"};

} // namespace

realtime::realtime(AppContext &app, QWidget *parent)
    : ChildWindow(app, QStringLiteral("Real Time Function Mode"), 11850, 7755, parent), link_(app.link)
{
    if (app.db)
        plans_ = std::make_unique<PlanTables>(*app.db, app.plans);
    build_layout();
    add_tooltips();
    connect_handlers();
    // Plan Setup asks this before it moves the shared plan sets back onto its own plan.
    app.plan_run_active = [this] { return Timer2->isActive() || (Timer1->isActive() && acq_mode == 2); };
}

realtime::~realtime()
{
    app().plan_run_active = nullptr;
}

// ---- layout

void realtime::build_layout()
{
    // Top edge: the menu and the toolbar share the first row, so that the plan line keeps its
    // place at 480 twips.
    const UnitMenu menu = build_unit_menu(QStringLiteral("&Menu"), {0, 0, 900, 420});
    menubar = menu.menubar;
    cmdmenu = menu.cmdmenu;
    cmdmeaunit = menu.cmdmeaunit;
    cmdlev = menu.cmdlev;
    cmdexit = menu.cmdexit;

    barracomandi = build_toolbar(toolButtons, {900, 0, 10950, 420});
    for (const int b : planModeButtons)
        barracomandi->setButtonVisible(b, false);

    // Plan line (shown in plan mode).
    grp_label = make_label(this, QStringLiteral("Plan Name:"), {120, 510, 975, 255});
    grp_name = make_text_box(this, QString(), 10, {1110, 480, 1335, 285});
    pglabel = make_label(this, QStringLiteral("Program:"), {2580, 510, 800, 255});
    prog_num = make_label(this, QString(), {3420, 510, 615, 255});
    for (QWidget *w : std::initializer_list<QWidget *>{grp_label, grp_name, pglabel, prog_num})
        w->hide();

    // ---- satellite frame: tuning, DiSEqC and positioner
    sat_opt = make_frame(this, QStringLiteral("Satellite Opts"), {120, 840, 4215, 3015});
    Label18 = make_label(sat_opt, QStringLiteral("Freq MHz:"), {120, 300, 900, 255});
    fsat = make_text_box(sat_opt, QStringLiteral("1000.0"), 6, {1080, 270, 975, 315});
    noise_label = make_label(sat_opt, QStringLiteral("Noise MHz:"), {2160, 300, 900, 255});
    noise_freq = make_text_box(sat_opt, QStringLiteral("2150.0"), 6, {3120, 270, 975, 315});
    Label6 = make_label(sat_opt, QStringLiteral("LNB:"), {120, 720, 900, 255});
    satlnb_state =
        make_combo_list(sat_opt, {QStringLiteral("OFF"), QStringLiteral("13V"), QStringLiteral("18V")},
                        {1080, 690, 975, 315});
    Label7 = make_label(sat_opt, QStringLiteral("22 kHz:"), {2160, 720, 900, 255});
    k22_state =
        make_combo_list(sat_opt, {QStringLiteral("ON"), QStringLiteral("OFF")}, {3120, 690, 975, 315});

    locosc = make_frame(sat_opt, QStringLiteral("Freq Opts"), {120, 1110, 1755, 900});
    locopt[0] = make_option_button(locosc, QStringLiteral("1IF"), {120, 270, 900, 255});
    locopt[0]->setChecked(true);
    locopt[1] = make_option_button(locosc, QString(), {120, 570, 255, 255});
    ol_freq = make_text_box(locosc, QStringLiteral("10600"), 5, {420, 540, 1215, 285});
    ol_freq->setEnabled(false);

    // The DiSEqC frame opens over the controls below and beside it, so it is kept on top.
    diseqc = make_frame(sat_opt, QStringLiteral("DiSEqC Opts"), {1980, 1110, 2115, 855});
    dsqopt[0] = make_option_button(diseqc, QStringLiteral("1.1"), {120, 300, 555, 255});
    dsqopt[0]->setChecked(true);
    dsqopt[1] = make_option_button(diseqc, QStringLiteral("1.2"), {720, 300, 555, 255});
    dsq11opt = make_frame(diseqc, QStringLiteral("DiSEqC Commands"), {1380, 120, 2220, 735});
    diseqc_cmd = make_combo_list(dsq11opt, {}, {120, 300, 1980, 315});
    dsq11opt->hide();
    dsq12opt = make_frame(diseqc, QStringLiteral("DiSEqC Motor Options"), {120, 600, 3480, 3450});
    build_positioner_panel();
    dsq12opt->hide();
    satdigmea = make_frame(sat_opt, QStringLiteral("Digital Measure Opts"), {120, 2130, 3975, 780});
    Label19 = make_label(satdigmea, QStringLiteral("Symbol Rate:"), {120, 330, 1080, 255});
    srqpsk_txt = make_text_box(satdigmea, QStringLiteral("27500"), 6, {1260, 300, 855, 285});
    Label13 = make_label(satdigmea, QStringLiteral("CHBW:"), {2280, 330, 600, 255});
    chbws = make_text_box(satdigmea, QStringLiteral("00"), 2, {2940, 300, 495, 285});
    satdigmea->hide();

    diseqc->raise();
    // Opened, the DiSEqC panel covers its neighbours instead of showing them through.
    sat_opt->setAutoFillBackground(true);
    diseqc->setAutoFillBackground(true);
    // Moves over the frames are what open and close the DiSEqC panel.
    sat_opt->setMouseTracking(true);
    diseqc->setMouseTracking(true);
    sat_opt->installEventFilter(this);
    diseqc->installEventFilter(this);
    // Moves over the satellite frame's own controls would not reach the frame: their entering
    // counts as the pointer moving over the rest of the frame.
    for (QWidget *child : sat_opt->findChildren<QWidget *>())
        if (child != diseqc && !diseqc->isAncestorOf(child))
            child->installEventFilter(this);

    build_result_frames();

    // ---- timer frame
    timer_opt = make_frame(this, QStringLiteral("Timer Options"), {4440, 3600, 5775, 615});
    cmdstart = make_button(timer_opt, QStringLiteral("&Start"), {120, 240, 975, 315});
    Label17 = make_label(timer_opt, QStringLiteral("Step:"), {1200, 270, 500, 255});
    time_delay = make_combo_list(timer_opt, {}, {1740, 240, 1215, 315});
    time_state = make_lamp(timer_opt, {3060, 270, 255, 255});
    time_act = make_label(timer_opt, QString(), {3420, 270, 2235, 255});
    timer_opt->hide();

    // ---- file line and measurement page
    file_label = make_label(this, QStringLiteral("Filename:"), {120, 4440, 855, 255});
    file_name = make_label(this, QString(), {1020, 4440, 10635, 255});
    file_label->hide();
    file_name->hide();
    measgrid = new QTableView(this);
    place_twips(measgrid, 120, 4800, 11655, 2895);
    measgrid->setSelectionMode(QAbstractItemView::NoSelection);
    // A table moves Tab from cell to cell and round again, and the keyboard could never leave
    // the page: Tab and Shift+Tab go to the next control, the arrow keys move inside.
    measgrid->setTabKeyNavigation(false);
    measgrid->verticalHeader()->hide();

    // The satellite frame grows over its neighbours when the positioner panel opens.
    sat_opt->raise();

    Timer1 = new WindowTimer(this);
    Timer2 = new WindowTimer(this);
    Timer3 = new WindowTimer(this);
    for (WindowTimer *t : {Timer1, Timer2, Timer3})
        t->setInterval(1000);
}

void realtime::build_positioner_panel()
{
    // The panel packs twelve captions into a frame drawn for a small system font: a smaller
    // font (7 points where the window's is 8) and narrow button margins keep them whole. Both
    // are set before the buttons, which are placed for the room their captions take in them.
    dsq12opt->setFont(layout_font(this, font(), 7));
    dsq12opt->setStyleSheet(QStringLiteral("QPushButton { padding: 1px 2px; }"));

    // Left column: the buttons that take no value; right column: those with their boxes.
    const char *const captions[12] = {
        "&0) Stop Motor",        "&1) Start Motor East",  "&2) Star Motor West",     "&3)Disable Limits",
        "&4) Delete East Limit", "&5) Delete West Limit", "&6) Store Sat Pos ",      "&7) Recall Sat Pos",
        "&8) Start East To:",    "&9) Start West To:",    "&.) Recalculate Sat Pos", "&Reset motor"};
    // Rows of the left column 0 to 5 and then 10 and 11; the right column's buttons stand over
    // or beside their boxes.
    const Twips places[12] = {{120, 270, 1620, 315},   {120, 660, 1620, 315},  {120, 1050, 1620, 315},
                              {120, 1440, 1620, 315},  {120, 1830, 1620, 315}, {120, 2220, 1620, 315},
                              {1830, 270, 1170, 315},  {1830, 660, 1170, 315}, {1830, 1080, 1560, 315},
                              {1830, 2085, 1560, 315}, {120, 2610, 1620, 315}, {120, 3000, 1620, 315}};
    for (int i = 0; i < 12; ++i)
        dsqmtr[i] = make_button(dsq12opt, QString::fromLatin1(captions[i]), places[i]);

    storesat = make_text_box(dsq12opt, QStringLiteral("01"), 3, {3030, 270, 390, 315});
    recallsat = make_text_box(dsq12opt, QStringLiteral("01"), 3, {3030, 660, 390, 315});

    Label1 = make_label(dsq12opt, QStringLiteral("S"), {1830, 1425, 495, 225});
    Label2 = make_label(dsq12opt, QStringLiteral("T"), {2430, 1425, 495, 225});
    starteast_s = make_text_box(dsq12opt, QStringLiteral("01"), 3, {1830, 1650, 495, 315});
    starteast_t = make_text_box(dsq12opt, QStringLiteral("01"), 3, {2430, 1650, 495, 315});

    Label3 = make_label(dsq12opt, QStringLiteral("S"), {1830, 2430, 495, 225});
    Label4 = make_label(dsq12opt, QStringLiteral("T"), {2430, 2430, 495, 225});
    startwest_s = make_text_box(dsq12opt, QStringLiteral("01"), 3, {1830, 2655, 495, 315});
    startwest_t = make_text_box(dsq12opt, QStringLiteral("01"), 3, {2430, 2655, 495, 315});

    // A screen reader reads each box by what stands beside it: the S and T labels over the
    // start boxes, the button caption beside the store and recall boxes.
    Label1->setBuddy(starteast_s);
    Label2->setBuddy(starteast_t);
    Label3->setBuddy(startwest_s);
    Label4->setBuddy(startwest_t);
    storesat->setAccessibleName(accessible_caption(dsqmtr[6]->text()).trimmed());
    recallsat->setAccessibleName(accessible_caption(dsqmtr[7]->text()).trimmed());

    // Keyboard order: down the left column, then the boxes with their buttons.
    QWidget *order[] = {dsqmtr[0],  dsqmtr[1],   dsqmtr[2],   dsqmtr[3], dsqmtr[4],   dsqmtr[5],
                        dsqmtr[10], dsqmtr[11],  dsqmtr[6],   storesat,  dsqmtr[7],   recallsat,
                        dsqmtr[8],  starteast_s, starteast_t, dsqmtr[9], startwest_s, startwest_t};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void realtime::build_result_frames()
{
    // ---- analog results
    analogresults = make_frame(this, QStringLiteral("Analog"), {4440, 840, 5415, 1430});
    meas_optta = make_frame(analogresults, QStringLiteral("Measures"), {120, 240, 2655, 1095});
    const char *const analogCaptions[3] = {"CarrierLev:", "CNAnalog:", "NoiseLev:"};
    QLabel **analogLabels[3] = {&leva, &cnalev, &noisealev};
    for (int i = 0; i < 3; ++i) {
        meas_statea[i] = make_check_box(meas_optta, QString::fromLatin1(analogCaptions[i]),
                                        {120, 270 + i * 270, 1200, 255});
        *analogLabels[i] = make_label(meas_optta, QString(), {1380, 270 + i * 270, 1155, 255});
    }
    meas_statea[1]->setEnabled(false);
    meas_statea[2]->setEnabled(false);
    cnalev->setEnabled(false);
    noisealev->setEnabled(false);

    alarm_optta = make_frame(analogresults, QStringLiteral("Alarm State"), {2880, 240, 2415, 1095});
    alarm_statea[0] = make_check_box(alarm_optta, QString(), {120, 300, 255, 255});
    const AlarmLimits level = starting_limits(Quantity::CarrierLevel);
    lev_mina = make_text_box(alarm_optta, level.min, 4, {420, 270, 615, 285});
    lev_maxa = make_text_box(alarm_optta, level.max, 4, {1095, 270, 615, 285});
    alarm_light[4] = make_lamp(alarm_optta, {1830, 300, 255, 255});
    alarm_statea[1] = make_check_box(alarm_optta, QString(), {120, 660, 255, 255});
    const AlarmLimits cn = starting_limits(Quantity::AnalogCn);
    cn_mina = make_text_box(alarm_optta, cn.min, 4, {420, 630, 615, 285});
    cn_maxa = make_text_box(alarm_optta, cn.max, 4, {1095, 630, 615, 285});
    alarm_light[5] = make_lamp(alarm_optta, {1830, 660, 255, 255});
    alarm_statea[1]->setEnabled(false);
    cn_mina->setEnabled(false);
    cn_maxa->setEnabled(false);
    analogresults->hide();

    // ---- digital results
    digitalresults = make_frame(this, QStringLiteral("Digital"), {4440, 840, 5775, 2775});
    meas_opttd = make_frame(digitalresults, QStringLiteral("Measures"), {120, 240, 2895, 2415});
    const char *const digitalCaptions[8] = {
        "DCPLev:", "CNDigital:", "NoiseLev:", "CHBER:", "PVBER:", "CFO:", "MER:", "RU:"};
    QLabel **digitalLabels[8] = {&dcplev,      &cndlev,   &noisedlev, &bercomune,
                                 &pvbercomune, &cfcomune, &mercomune, &rucomune};
    for (int i = 0; i < 8; ++i) {
        const int top = 270 + i * 270;
        meas_stated[i] =
            make_check_box(meas_opttd, QString::fromLatin1(digitalCaptions[i]), {120, top, 1320, 255});
        *digitalLabels[i] = make_label(meas_opttd, QString(), {1500, top, 1275, 255});
    }
    for (const int i : {1, 2, 7})
        meas_stated[i]->setEnabled(false);
    cndlev->setEnabled(false);
    noisedlev->setEnabled(false);
    rucomune->setEnabled(false);

    // Each alarm row sits beside the reading it watches: DCP, C/N, CHBER and MER.
    alarm_opttd = make_frame(digitalresults, QStringLiteral("Alarm Setup"), {3120, 240, 2535, 2415});
    const int alarmRow[4] = {0, 1, 3, 6};
    TextBox **mins[4] = {&lev_mind, &cn_mind, &chber_mind, &mer_mind};
    TextBox **maxs[4] = {&lev_maxd, &cn_maxd, &chber_maxd, &mer_maxd};
    const Quantity alarmed[4] = {Quantity::ChannelPower, Quantity::DigitalCn, Quantity::Chber, Quantity::Mer};
    for (int i = 0; i < 4; ++i) {
        const int top = 270 + alarmRow[i] * 270;
        alarm_stated[i] = make_check_box(alarm_opttd, QString(), {120, top, 255, 255});
        const AlarmLimits start = starting_limits(alarmed[i]);
        *mins[i] = make_text_box(alarm_opttd, start.min, 4, {420, top - 15, 735, 270});
        *maxs[i] = make_text_box(alarm_opttd, start.max, 4, {1215, top - 15, 735, 270});
        alarm_light[i] = make_lamp(alarm_opttd, {2070, top, 255, 255});
    }
    alarm_stated[1]->setEnabled(false);
    cn_mind->setEnabled(false);
    cn_maxd->setEnabled(false);
    digitalresults->hide();
}

// ---- tooltips

// The window's tooltips: control, English, Italian. A control without an Italian text keeps its
// English one in Italian.
void realtime::add_tooltips()
{
    tooltip(grp_name, "Gropu name recall from database");
    tooltip(prog_num, "Program number recall from database");
    tooltip(file_name, "File name for data rescue");
    tooltip(measgrid, "Measurement page", "Elenco misure");
    tooltip(sat_opt, "Satellite options", "Opzioni satellite");
    tooltip(fsat, "Select frequency", "Selezione frequenza");
    tooltip(noise_freq, "Noise frequency for the noise level measurements",
            "Frequenza del noise per le misure di livello del noise");
    tooltip(satlnb_state, "Select LNB options", "Selezione opzioni LNB");
    tooltip(k22_state, "Select 22kHz tone", "Selezione tono 22K");
    tooltip(locosc, "Select local oscillator", "Selezione oscillatore locale");
    tooltip(locopt[0], "1IF No Local Oscillator", "1°IF No oscillatore locale");
    tooltip(locopt[1], "Set Local Oscillator", "Selezione oscillatore locale");
    tooltip(ol_freq, "Local Oscillator Frequency", "Frequenza oscillatore locale");
    tooltip(satdigmea, "Digital measurement options", "Opzioni misura digitale");
    tooltip(chbws, "Select channel bandwidth for digital channel power measurement",
            "Selezione larghezza banda per misura DCP");
    tooltip(srqpsk_txt, "Select symbol rate", "Selezione SymbolRate");
    tooltip(diseqc, "Select DiSEqC Options", "Opzioni DiSEqC");
    tooltip(dsq11opt, "Select DiSEqC command protocol 1.1", "Selezione DiSEqC protocollo 1.1");
    tooltip(diseqc_cmd, "Select DiSEqC Command Type 1.1", "Selezione DiSEqC protocollo 1.1");
    tooltip(dsq12opt, "Select DiSEqC command protocol 1.2", "Selezione DiSEqC protocollo 1.2");
    tooltip(cmdstart, "Start Timing Acquisition");
    tooltip(time_delay, "Expected Time", "Tempo d'attesa ciclo");
    tooltip(time_act, "System Date and Time", "Data e ora del sistema");
    tooltip(meas_statea[0], "Enable level measurement", "Abilita misura livello");
    tooltip(meas_statea[1], "Enable CN analog measurement", "Abilita misura livello C/N");
    tooltip(meas_statea[2], "Enable noise level for analog CN", "Abilita misura livello del noise per C/N");
    tooltip(alarm_statea[0], "Enable level alarm", "Abilita allarme livello");
    tooltip(alarm_statea[1], "Enabled CN alarm", "Abilita allarme C/N");
    tooltip(lev_mina, "Minimum alarm level", "Livello minimo d'allarme");
    tooltip(lev_maxa, "Maximum alarm level", "Livello massimo d'allarme");
    tooltip(cn_mina, "Minimuml alarm NOISE level", "Livello minimo CN d'allarme");
    tooltip(cn_maxa, "Maximum alarm NOISE level", "Livello massimo CN d'allarme");
    tooltip(meas_stated[0], "Enable DCP measurement", "Abilita misura DCP");
    tooltip(meas_stated[1], "Enable CN digital measurement", "Abilita misura del C/N digitale");
    tooltip(meas_stated[2], "Enable DCP noise for digital CN", "Abilita misura DCP del noise per CN");
    tooltip(meas_stated[3], "Enable CHBER measurement", "Abilita misura CHBER");
    tooltip(meas_stated[4], "Enable PvBER measurement", "Abilita misura PvBER");
    tooltip(meas_stated[5], "Enable CFO measurement", "Abilita misura CFO");
    // meas_stated(6), MER, has no English tooltip.
    tooltip(meas_stated[6], "", "Abilita misura MER");
    tooltip(meas_stated[7], "Enable RU measurement", "Abilita misura Noise Margin");
    tooltip(alarm_stated[0], "Enable DCP alarm", "Abilita allarme DCP");
    tooltip(alarm_stated[1], "Enabled CN  alarm", "Abilita allarme C/N");
    tooltip(alarm_stated[2], "Enable CHBER alarm", "Abilita allarme CHBER");
    tooltip(alarm_stated[3], "Enable MER alarm", "Abilita allarme MER");
    tooltip(lev_mind, "Minimum alarm level", "Livello minimo d'allarme");
    tooltip(lev_maxd, "Maximum alarm level", "Livello massimo d'allarme");
    tooltip(cn_mind, "Minimum alarm NOISE level", "Livello minimo CN d'allarme");
    tooltip(cn_maxd, "Maximum alarm NOISE level", "Livello massimo CN d'allarme");
    tooltip(chber_mind, "Minimum alarm CHBER level", "Livello minimo CHBER d'allarme");
    tooltip(chber_maxd, "Maximum alarm CHBER level", "Livello massimo CHBER d'allarme");
    tooltip(mer_mind, "Minimum alarm MER level", "Livello minimo MER d'allarme");
    tooltip(mer_maxd, "Maximum alarm MER level", "Livello massimo MER d'allarme");
}

// ---- wiring

void realtime::connect_handlers()
{
    connect(barracomandi, &KeyedToolBar::buttonClick, this,
            [this](const QString &key, int) { barracomandi_ButtonClick(key); });
    for (int i = 0; i < 3; ++i)
        connect(cmdlev[i], &QAction::triggered, this, [this, i] { cmdlev_Click(i); });

    // Entry boxes act on Enter through their key hooks.
    const auto hook = [this](QWidget *w, void (realtime::*handler)(int &)) {
        install_key_press(w, [this, handler](int &key) { (this->*handler)(key); });
    };
    hook(fsat, &realtime::fsat_KeyPress);
    hook(noise_freq, &realtime::noise_freq_KeyPress);
    hook(ol_freq, &realtime::ol_freq_KeyPress);
    hook(satlnb_state, &realtime::satlnb_state_KeyPress);
    hook(srqpsk_txt, &realtime::srqpsk_txt_KeyPress);
    hook(chbws, &realtime::chbws_KeyPress);
    hook(storesat, &realtime::storesat_KeyPress);
    hook(recallsat, &realtime::recallsat_KeyPress);
    hook(starteast_s, &realtime::starteast_s_KeyPress);
    hook(starteast_t, &realtime::starteast_t_KeyPress);
    hook(startwest_s, &realtime::startwest_s_KeyPress);
    hook(startwest_t, &realtime::startwest_t_KeyPress);
    for (TextBox *field : {lev_mina, lev_maxa, cn_mina, cn_maxa, lev_mind, lev_maxd, cn_mind, cn_maxd,
                           chber_mind, chber_maxd, mer_mind, mer_maxd})
        install_key_press(field, [this, field](int &key) { limit_KeyPress(field, key); });

    for (int i = 0; i < 2; ++i) {
        connect(locopt[i], &OptionButton::Click, this, [this, i] { locopt_Click(i); });
        connect(dsqopt[i], &OptionButton::Click, this, [this, i] { dsqopt_Click(i); });
    }
    connect(satlnb_state, &ComboList::Click, this, &realtime::satlnb_state_Click);
    connect(k22_state, &ComboList::Click, this, &realtime::k22_state_Click);
    connect(diseqc_cmd, &ComboList::Click, this, &realtime::diseqc_cmd_Click);
    for (int i = 0; i < 12; ++i)
        connect(dsqmtr[i], &QPushButton::clicked, this, [this, i] { dsqmtr_Click(i); });
    // A click in a drive box makes it the active one (see eventFilter).
    for (TextBox *box : {starteast_s, starteast_t, startwest_s, startwest_t})
        box->installEventFilter(this);

    connect(cmdstart, &QPushButton::clicked, this, &realtime::cmdstart_Click);
    connect(time_delay, &ComboList::Click, this, &realtime::time_delay_Click);
    connect(Timer1, &WindowTimer::timeout, this, &realtime::Timer1_Timer);
    connect(Timer2, &WindowTimer::timeout, this, &realtime::Timer2_Timer);
    connect(Timer3, &WindowTimer::timeout, this, &realtime::Timer3_Timer);
}

bool realtime::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == diseqc && (type == QEvent::MouseMove || type == QEvent::Enter)) {
        diseqc_MouseMove();
        // A move over the DiSEqC frame is its own: it must not reach the satellite frame under it.
        return type == QEvent::MouseMove;
    }
    if (watched == sat_opt && type == QEvent::MouseMove) {
        sat_opt_MouseMove();
        return false;
    }
    if (type == QEvent::Enter && watched != sat_opt) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && sat_opt->isAncestorOf(w) && !diseqc->isAncestorOf(w))
            sat_opt_MouseMove();
    }
    if (type == QEvent::MouseButtonPress) {
        if (watched == starteast_s)
            starteast_s_Click();
        else if (watched == starteast_t)
            starteast_t_Click();
        else if (watched == startwest_s)
            startwest_s_Click();
        else if (watched == startwest_t)
            startwest_t_Click();
    }
    return ChildWindow::eventFilter(watched, event);
}

// ---- opening, activation, closing

void realtime::load_lists()
{
    time_delay->clear();
    for (const char *entry : timeDelayEntries)
        time_delay->addItem(QString::fromLatin1(entry));
    time_delay->setCurrentIndex(-1);
}

// The base puts the Italian tooltips on between the lists and this.
void realtime::on_load()
{
    field_sep = QStringLiteral("\t");
    add_diseqc_command();
    showNow();

    loading_controls = true;
    send(cmd::measure());
    send(cmd::atten(6));
    satlnb_state->setListIndex(0);
    configurazione_prmt();

    send(cmd::unit_query());
    // With no answer (link down, commands muted) there is nothing to apply: the unit stays dBuV.
    cmdlev_Click(link_.last_exchange_done() ? int(std::lround(text_value(link_.reply_text))) : 0);
    refresh();

    send(cmd::locosc_off());
    send(cmd::freq_text(QStringLiteral("1000")));
    time_delay->setListIndex(0);
    refresh();

    barracomandi->setTooltip(1, QStringLiteral("Open file"));
    acq_mode = 1;
    loading_controls = false;
    log_open = false;
    intestazione_file();
}

void realtime::on_activate()
{
    send(cmd::atten(6));
    signal_mode = 2;
    digitalresults->hide();
    analogresults->show();
}

} // namespace zt7
