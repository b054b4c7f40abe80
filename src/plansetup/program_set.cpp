// The Plan Setup window itself: its controls at their places in twips, the toolbar and the
// Unit menu, the tooltips in both languages, the load, and the rules of its fields.

#include "plansetup/program_set.h"

#include "core/own_messages.h"
#include "db/plan_sets.h"
#include "instrument/diseqc_commands.h"
#include "instrument/tuning_rules.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "link/formats.h"
#include "plans/plan_transfer.h"
#include "plans/program_record.h"
#include "plans/program_rules.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

namespace zt7 {

namespace {

// Buttons numbered from 1, separators at 3, 6, 12 and 16 counted in the numbering.
constexpr ToolbarEntry toolButtons[] = {
    toolbar_button("previous", "Move to Previous Plan", "Seleziona il piano precedente",
                   QStyle::SP_ArrowBack),
    toolbar_button("next", "Move to Next Plan", "Seleziona il piano sucessivo", QStyle::SP_ArrowForward),
    toolbar_separator(),
    toolbar_button("new", "Create New Plan", "Crea un nuovo piano di programmi",
                   QStyle::SP_FileDialogNewFolder),
    toolbar_button("delete", "Delete Plan", "Cancella il piano selezionato", QStyle::SP_TrashIcon),
    toolbar_separator(),
    toolbar_button("store_new", "New Program", "Crea un nuovo programma", QStyle::SP_FileIcon),
    toolbar_button("store", "Update Program", "Memorizza programma", QStyle::SP_DialogSaveButton),
    toolbar_button("programma_delete", "Delete Program from Plan",
                   "Cancella il programma selezionato dal piano", QStyle::SP_DialogDiscardButton),
    toolbar_button("previous_prog", "Move to Previous Program", "Seleziona il programma precedente",
                   QStyle::SP_ArrowUp),
    toolbar_button("next_prog", "Move to Next Program", "Seleziona il programma sucessivo",
                   QStyle::SP_ArrowDown),
    toolbar_separator(),
    toolbar_button("accoda", transferCaptions[0].english, transferCaptions[0].italian,
                   QStyle::SP_MediaSeekForward),
    toolbar_button("sostituisci", transferCaptions[1].english, transferCaptions[1].italian,
                   QStyle::SP_BrowserReload),
    toolbar_button("nuovo", transferCaptions[2].english, transferCaptions[2].italian,
                   QStyle::SP_DialogResetButton),
    toolbar_separator(),
    toolbar_button("monitor", "Monitor acquisition options", "Opzioni per il monitoraggio con il piano",
                   QStyle::SP_FileDialogDetailedView),
};

// Text colour of the two logger controls, logger_pos and logger_state, and of monitor_state.
const QColor red(255, 0, 0);

} // namespace

// Builds the window in three steps and reads nothing from the plan database itself; the lists and
// the first plan come later, in load_lists and on_load.
program_set::program_set(AppContext &app, QWidget *parent)
    : ChildWindow(app, QStringLiteral("Plan Setup"), 7300, 4300, parent)
{
    // Without a database plans_ stays null. on_load then tells the operator and stops, and
    // download_group returns at once, so new code that uses plans_ has to test it or run only
    // after such a test.
    if (app.db)
        plans_ = std::make_unique<PlanTables>(*app.db, app.plans);
    // Has to come first: the control pointers are null until build_layout sets them, and the two
    // calls after it use them.
    build_layout();
    set_tooltips();
    connect_handlers();
}

program_set::~program_set() = default;

// Positions are left, top, width and height in twips, relative to the parent given first. The
// lists created empty here are filled in load_lists; the texts put into the boxes are starting
// values.
void program_set::build_layout()
{
    // Built before the export and import entries, which are appended to its cmdmenu, and before
    // checked_unit and cmdlev_Click, which work on its three level unit actions.
    menu = build_unit_menu(QStringLiteral("Menu"), {0, 0, 900, 420});
    // Our own entries, after the window's: plans shared as files between technicians.
    cmdexport = menu.cmdmenu->addAction(QStringLiteral("Export plan..."));
    cmdimport = menu.cmdmenu->addAction(QStringLiteral("Import plan..."));
    // Starts at 900, where the Unit menu ends, and reaches 7200 of the window's 7300 twips. Each
    // button is known by its key, which is what barracomando_ButtonClick receives.
    barracomando = build_toolbar(toolButtons, {900, 0, 6300, 420});

    grp_name = make_text_box(this, QString(), 10, {1320, 600, 2775, 285});
    Label15 = make_label(this, QStringLiteral("Plan Name:"), {120, 650, 975, 255});
    prog_num = make_text_box(this, QString(), 3, {1320, 960, 735, 285});
    Label1 = make_label(this, QStringLiteral("Program:"), {120, 1005, 630, 195});
    logger_pos = make_combo_list(this, {}, {3360, 960, 735, 315});
    // Editable, so that it shows any stored position ("08", none at all); typing is dropped.
    logger_pos->setEditable(true);
    logger_pos->setInsertPolicy(QComboBox::NoInsert);
    set_text_colour(logger_pos, red);
    Label31 = make_label(this, QStringLiteral("DLPrg position:"), {2160, 960, 1080, 195});
    logger_state =
        make_check_box(this, QStringLiteral("Logger Status:"), {4200, 960, 1575, 195}, BoxSide::Right);
    set_text_colour(logger_state, red);

    // The controls parented to this frame move with it: sat_freq_txt at 960, 360 inside a frame at
    // 120, 1320 appears at 1080, 1680 in the window.
    sat_opt = make_frame(this, QStringLiteral("Satellite Opts"), {120, 1320, 3975, 2775});
    sat_freq_txt = make_text_box(sat_opt, QString(), 6, {960, 360, 975, 285});
    Label2 = make_label(sat_opt, QStringLiteral("Freq MHz:"), {120, 360, 735, 195});
    lnb_state = make_combo_list(
        sat_opt, {QStringLiteral("OFF"), QStringLiteral("13V"), QStringLiteral("18V")}, {960, 650, 855, 315});
    Label3 = make_label(sat_opt, QStringLiteral("LNB:"), {120, 645, 360, 195});
    k22_state = make_combo_list(sat_opt, {QStringLiteral("OFF"), QStringLiteral("ON")}, {960, 980, 855, 315});
    Label6 = make_label(sat_opt, QStringLiteral("22kHz:"), {120, 975, 510, 195});
    chbw_txt = make_text_box(sat_opt, QString(), 3, {960, 1320, 855, 285});
    Label10 = make_label(sat_opt, QStringLiteral("CHBW:"), {120, 1320, 540, 195});
    diseqc_cmd = make_combo_list(sat_opt, {}, {960, 1650, 2175, 315});
    Label4 = make_label(sat_opt, QStringLiteral("DiSEqC 1:"), {120, 1650, 735, 195});
    // The second DiSEqC list is filled, shown and stored, but never made visible.
    diseqc_cmd2 = make_combo_list(sat_opt, {}, {2640, 1200, 735, 315});
    diseqc_cmd2->hide();
    Label38 = make_label(sat_opt, QStringLiteral("DiSEqC 2:"), {2280, 1080, 735, 255});
    Label38->hide();
    cmd_dig = make_check_box(sat_opt, QStringLiteral("Digital:"), {120, 2160, 855, 195}, BoxSide::Right);
    dig_opt = make_frame(sat_opt, QStringLiteral("Digital Opts"), {1080, 2040, 2175, 560});
    srqpsk_txt = make_text_box(dig_opt, QStringLiteral("27500"), 6, {1080, 240, 975, 285});
    Label12 = make_label(dig_opt, QStringLiteral("Symbol Rate:"), {120, 240, 975, 255});
    Frame1 = make_frame(sat_opt, QStringLiteral("Freq Opts"), {2160, 120, 1695, 855});
    ol_opt[0] = make_option_button(Frame1, QStringLiteral("1°IF"), {120, 240, 855, 255});
    // No handler is connected yet, so this does not run ol_opt_Click; the matching state of
    // ol_optval, disabled, is set by hand below.
    ol_opt[0]->setChecked(true);
    // The caption is empty because the oscillator list, on the same row just to its right, stands
    // in for it. The accessible name gives screen readers the text that is missing.
    ol_opt[1] = make_option_button(Frame1, QString(), {120, 480, 255, 255});
    ol_opt[1]->setAccessibleName(QStringLiteral("Local oscillator"));
    QStringList nine;
    // Nine entries of 10000 only hold the place until read_oscillators clears the list and adds
    // the plan's four values. Meanwhile frequency_rule still finds a number to read.
    for (int i = 0; i < 9; ++i)
        nine << QStringLiteral("10000");
    ol_optval = make_combo_list(Frame1, nine, {360, 480, 1215, 315});
    ol_optval->setAccessibleName(QStringLiteral("Local oscillator value"));
    // Enter stores the typed value into its entry; it must never add the text as a new entry.
    ol_optval->setEditable(true);
    ol_optval->setInsertPolicy(QComboBox::NoInsert);
    // Matches the 1°IF option checked above: the list can be edited only while option 1 is chosen,
    // as ol_opt_Click keeps it from then on.
    ol_optval->setEnabled(false);

    monitor_opt = make_frame(this, QStringLiteral("Monitor Opts"), {4200, 1320, 2835, 1725});
    // Hiding the frame hides the limit boxes in it as well, but they exist and keep their texts,
    // so they can be filled and read while the operator does not see them.
    monitor_opt->hide();
    monitor_state =
        make_check_box(monitor_opt, QStringLiteral("Status:"), {120, 240, 975, 195}, BoxSide::Right);
    set_text_colour(monitor_state, red);
    lev_label = make_label(monitor_opt, QStringLiteral("Level Limit:"), {120, 480, 795, 195});
    lev_mintxt = make_text_box(monitor_opt, QStringLiteral("20"), 4, {1440, 480, 615, 285});
    lev_maxtxt = make_text_box(monitor_opt, QStringLiteral("130"), 4, {2100, 480, 615, 285});
    n_lbel = make_label(monitor_opt, QStringLiteral("Noise Limit dB:"), {120, 780, 1050, 195});
    cn_mintxt = make_text_box(monitor_opt, QStringLiteral("0"), 4, {1440, 780, 615, 285});
    cn_maxtxt = make_text_box(monitor_opt, QStringLiteral("99"), 4, {2100, 780, 615, 285});
    chber_label = make_label(monitor_opt, QStringLiteral("CHBER limit:"), {120, 1080, 900, 195});
    // Written with an exponent, a form is_decimal_number accepts: 1E-8 is 0.00000001, and the 3E-2
    // of the maximum is 0.03.
    chber_mintxt = make_text_box(monitor_opt, QStringLiteral("1E-8"), 4, {1440, 1080, 615, 285});
    chber_maxtxt = make_text_box(monitor_opt, QStringLiteral("3E-2"), 4, {2100, 1080, 615, 285});
    mer_label = make_label(monitor_opt, QStringLiteral("MER Limit dB:"), {120, 1380, 1005, 195});
    mer_mintxt = make_text_box(monitor_opt, QStringLiteral("0"), 3, {1440, 1380, 615, 285});
    mer_maxtxt = make_text_box(monitor_opt, QStringLiteral("30"), 3, {2100, 1380, 615, 285});
}

void program_set::set_tooltips()
{
    tooltip(grp_name, "Program's Group name", "Nome del gruppo di programmi");
    tooltip(prog_num, "Program number", "Numero del programma");
    tooltip(logger_pos, "Logger status table position", "Posizione nella tabella datalogger");
    tooltip(logger_state, "Logger status", "Stato attivazione");
    tooltip(sat_opt, "Satellite options"); // English in both languages
    tooltip(sat_freq_txt, "Select Frequency", "Selezione frequenza");
    tooltip(lnb_state, "Selection of LNB options", "Selezione opzioni LNB");
    tooltip(k22_state, "Selection of 22KHz tone", "Selezione tono 22KHz");
    tooltip(chbw_txt, "Select channel bandwidth for digital channel power measurement",
            "Selezione banda per misura DCP");
    tooltip(diseqc_cmd, "Select DiSEqC commad", "Selezione comando DiSEqC");
    tooltip(cmd_dig, "Select digital acquisition mode ", "Selezione acquisizione digitale");
    tooltip(dig_opt, "Digital satellite options", "Opzioni acquisizione QPSK");
    tooltip(srqpsk_txt, "Symbol Rate QPSK board", "Selezione SymbolRate");
    tooltip(Frame1, "Local oscillator options", "Opzioni oscillatore locale");
    tooltip(monitor_opt, "Monitor acquisition options", "Opzioni acquisizioni monitorate");
    tooltip(monitor_state, "Monitor Element State", "Stato monitor");
    tooltip(lev_mintxt, "Minimum alarm level", "Livello minimo d'allarme");
    tooltip(lev_maxtxt, "Maximum alarm level", "Livello massimo d'allarme");
    tooltip(cn_mintxt, "Minimum alarm level", "Livello minimo CN d'allarme");
    tooltip(cn_maxtxt, "Maximum alarm NOISE level", "Livello massimo CN d'allarme");
    tooltip(chber_mintxt, "Minimum alarm CHBER level", "Livello minimo CHBER d'allarme");
    tooltip(chber_maxtxt, "Maximum alarm CHBER level", "Livello massimo CHBER d'allarme");
    tooltip(mer_mintxt, "Minimum alarm MER level", "Livello minimo MER d'allarme");
    tooltip(mer_maxtxt, "Maximum alarm MER level", "Livello massimo MER d'allarme");
    // The second DiSEqC list has no tooltip; its name is its label's caption.
    diseqc_cmd2->setAccessibleName(QStringLiteral("DiSEqC 2:"));
}

// Wires three kinds of events: signals of the toolbar, menu and controls, key presses, and focus
// changes. The key handlers take the key by reference, so that a handler can set it to 0 to drop
// it.
void program_set::connect_handlers()
{
    connect(barracomando, &KeyedToolBar::buttonClick, this,
            [this](const QString &key, int) { barracomando_ButtonClick(key); });
    // The index is captured by value, so each action keeps its own number, 0 to 2, after the loop
    // has ended.
    for (int i = 0; i < 3; ++i)
        connect(menu.cmdlev[size_t(i)], &QAction::triggered, this, [this, i] { cmdlev_Click(i); });
    connect(cmdexport, &QAction::triggered, this, &program_set::cmdexport_Click);
    connect(cmdimport, &QAction::triggered, this, &program_set::cmdimport_Click);

    install_key_press(prog_num, [this](int &k) { prog_num_KeyPress(k); });
    install_key_press(sat_freq_txt, [this](int &k) { sat_freq_txt_KeyPress(k); });
    install_key_press(srqpsk_txt, [this](int &k) { srqpsk_txt_KeyPress(k); });
    install_key_press(chbw_txt, [this](int &k) { chbw_txt_KeyPress(k); });
    install_key_press(ol_optval, [this](int &k) { ol_optval_KeyPress(k); });
    install_key_press(diseqc_cmd, [this](int &k) { diseqc_cmd_KeyPress(k); });
    install_key_press(k22_state, [this](int &k) { k22_state_KeyPress(k); });
    install_key_press(lnb_state, [this](int &k) { lnb_state_KeyPress(k); });
    install_key_press(logger_pos, [this](int &k) { logger_pos_KeyPress(k); });

    connect(ol_opt[0], &OptionButton::Click, this, [this] { ol_opt_Click(0); });
    connect(ol_opt[1], &OptionButton::Click, this, [this] { ol_opt_Click(1); });
    connect(ol_optval, &ComboList::Click, this, &program_set::ol_optval_Click);
    // This signal also comes when code calls setEditText, so ol_optval_Change runs for texts the
    // program writes as well as for typed ones.
    connect(ol_optval, &QComboBox::editTextChanged, this, &program_set::ol_optval_Change);
    connect(cmd_dig, &CheckBox::Click, this, &program_set::cmd_dig_Click);
    // The signal covers the whole application, so focus_moved has to sort out the moves that
    // concern this window. Naming this as the receiver ends the connection when the window is
    // destroyed.
    connect(qApp, &QApplication::focusChanged, this, &program_set::focus_moved);
}

void program_set::load_lists()
{
    const QStringList &texts = diseqc_command_texts();
    diseqc_cmd->clear();
    diseqc_cmd->addItems(texts);
    diseqc_cmd2->clear();
    diseqc_cmd2->addItems(texts);
    logger_pos->clear();
    // Gives 42 entries, 0 to 41, the top being the highest position next_logger_position hands
    // out. They have no leading zero; stored_logger_position turns a chosen 8 into 08.
    for (int i = 0; i <= 41; ++i)
        logger_pos->addItem(QString::number(i));
    // QComboBox makes the first item added to an empty list the current one. Without these two
    // lines the box would show position 0 before any program is shown.
    logger_pos->setCurrentIndex(-1);
    logger_pos->setEditText(QString());
}

// Chooses the plan the window opens on: the one named in the first record of the program table, or
// a new plan TEST when that table is empty.
void program_set::on_load()
{
    if (!plans_) {
        tell("no_plan_database");
        return;
    }
    PlanSets &sets = app().plans;
    // The current configuration record is there only once some window has opened a plan; the
    // oscillator list is refilled from the plan this window opens just below in any case.
    try {
        // Both tests are needed before reading, since the set may be closed or may stand on no
        // record. A DbError is swallowed because this early fill is only provisional.
        if (sets.plan_config.isOpen() && !sets.plan_config.eof())
            read_oscillators();
    } catch (const DbError &) {
    }
    // A DbError from reading the table or from creating the TEST plan ends the load with one
    // message, and crea_records is not run.
    try {
        RecordSet &table = sets.program_table;
        // After moveFirst, eof can only mean that the table has no records, which is the test for
        // an empty file.
        table.moveFirst();
        if (table.eof()) {
            // Not a single program on file: start the plan the recovery would, in capitals as
            // plan names are kept, and open it.
            grp_name->setText(QStringLiteral("TEST"));
            add_new(QStringLiteral("TEST"));
            return;
        }
        grp_name->setText(trim_spaces(read_text(table, field::nome)));
    } catch (const DbError &e) {
        tell("ps_db_failed", e.message());
        return;
    }
    // Reached only when a program record was read and its plan name, trimmed, is in the name box.
    crea_records();
}

// ---- field rules

void program_set::frequency_rule()
{
    // Derives the allowed band from the 1°IF option and the oscillator text as they stand now,
    // then clamps the frequency to it. Since the band depends on all of these controls, the rule
    // runs again when the option, the oscillator or the frequency changes.
    const FrequencyBand band = frequency_band(ol_opt[0]->isChecked(), text_value(ol_optval->currentText()));
    sat_freq_txt->setText(clamp_program_frequency(sat_freq_txt->text(), band));
}

// Returns the index of the first checked unit, or -1 when none is. apply_limit_rules treats any
// value other than 0, 1 and 2 as dBuV, so callers can pass the -1 on.
int program_set::checked_unit() const
{
    for (int i = 0; i < 3; ++i) {
        if (menu.cmdlev[size_t(i)]->isChecked())
            return i;
    }
    return -1;
}

void program_set::check_prog_num()
{
    // The zt7:: prefix is required: inside the class the bare name finds this member, which takes
    // no argument, and hides the free function.
    prog_num->setText(zt7::check_prog_num(prog_num->text()));
}

void program_set::prog_num_KeyPress(int &key)
{
    if (key != 13)
        return;
    // Normalised before the store, so that the new program gets the number in its three-digit
    // form: 7 becomes 007 and 150 becomes 099.
    check_prog_num();
    barracomando_ButtonClick(QStringLiteral("store_new"));
}

void program_set::prog_num_LostFocus()
{
    check_prog_num();
}

void program_set::sat_freq_txt_KeyPress(int &key)
{
    // Enter applies the same rule as leaving the box, but stores nothing.
    if (key == 13)
        frequency_rule();
}

void program_set::sat_freq_txt_LostFocus()
{
    frequency_rule();
}

void program_set::srqpsk_txt_KeyPress(int &key)
{
    if (key == 13)
        srqpsk_txt_LostFocus();
}

void program_set::srqpsk_txt_LostFocus()
{
    srqpsk_txt->setText(clamp_program_symbol_rate(srqpsk_txt->text()));
}

void program_set::chbw_txt_KeyPress(int &key)
{
    // Enter and leaving the box use two different rules here, so the two handlers cannot be merged
    // the way those of the symbol rate are.
    if (key == 13)
        chbw_txt->setText(clamp_program_bandwidth_on_enter(chbw_txt->text()));
}

void program_set::chbw_txt_LostFocus()
{
    chbw_txt->setText(clamp_program_bandwidth_on_leave(chbw_txt->text()));
}

void program_set::ol_opt_Click(int index)
{
    ol_optval->setEnabled(index == 1);
    // While showing_ is set, a change of option leaves the frequency text alone. Otherwise a
    // stored frequency could be clamped against an oscillator that belongs to the program shown
    // before.
    if (!showing_)
        frequency_rule();
}

void program_set::ol_optval_Change()
{
    const QString text = ol_optval->currentText();
    // Cuts the text to six characters, so 10600.5 becomes 10600. with its point. setEditText
    // raises the change signal again, but the nested call finds six characters and does nothing.
    if (text.size() > 6)
        ol_optval->setEditText(text.left(6));
}

void program_set::ol_optval_Click()
{
    // Remembers which oscillator is being edited, because typing changes the text and not the
    // entry. Choosing the third entry gives 2, and a later Enter writes oscillator 2. No current
    // entry (-1) counts as the first.
    lo_index = ol_optval->currentIndex() < 0 ? 0 : ol_optval->currentIndex();
    if (!showing_)
        frequency_rule();
}

// On Enter the value is clamped, put into its list entry, written to the plan's configuration, and
// then the shown program is updated. If the oscillator cannot be written, the program is not
// stored either.
void program_set::ol_optval_KeyPress(int &key)
{
    if (key != 13)
        return;
    // Consumed: the list holds the plan's four oscillators, never the typed text as a fifth.
    key = 0;
    const QString value = clamp_oscillator(ol_optval->currentText());
    // Replaces the entry the value belongs to, so that choosing it again later shows the new
    // value. The range test covers a list that has fewer entries than lo_index expects.
    if (lo_index >= 0 && lo_index < ol_optval->count())
        ol_optval->setItemText(lo_index, value);
    // Must precede store_oscloc, which takes no argument and reads the value back from this text.
    ol_optval->setEditText(value);
    // The oscillator is the plan's: it is written also when the plan has no program to update.
    if (!sets_hold_shown(Need::Plan))
        return;
    try {
        store_oscloc();
    } catch (const DbError &e) {
        // Focus returns to the list only when the result is Failed, so that the operator can mend
        // the value; with any other result it stays where it is.
        if (refused_by_database(e, true) == StoreResult::Failed)
            ol_optval->setFocus();
        return;
    }
    // Written, in a transaction of its own: a program update that fails after it says so.
    struct Forget
    {
        // The destructor clears oscillatorWritten_ on every way out, also when store_record
        // throws, so that a later, unrelated store does not report this oscillator as just
        // written.
        std::optional<std::pair<int, QString>> &written;
        ~Forget() { written.reset(); }
    } forget{oscillatorWritten_};
    // Same range as in store_oscloc, which returns without writing outside 0 to 3; the note is
    // therefore made only when an oscillator really was written.
    if (lo_index >= 0 && lo_index <= 3)
        oscillatorWritten_.emplace(lo_index, plain_number(text_value(value)));
    store_record(true);
}

void program_set::ol_optval_LostFocus()
{
    // Checks the frequency against the text now in the list, but neither clamps nor stores the
    // oscillator; that takes Enter.
    frequency_rule();
}

void program_set::diseqc_cmd_KeyPress(int &key)
{
    // Setting the key to 0 drops it, so that typing a letter does not jump to another entry
    // through the list's keyboard search. The 22kHz and LNB lists do the same.
    key = 0;
}

void program_set::k22_state_KeyPress(int &key)
{
    key = 0;
}

void program_set::lnb_state_KeyPress(int &key)
{
    key = 0;
}

void program_set::logger_pos_KeyPress(int &key)
{
    // A position is chosen from the list; any key typed afterwards stores it.
    key = 0;
    logger_pos->setEditText(trim_spaces(logger_pos->currentText()));
    store_record(true);
}

void program_set::cmd_dig_Click()
{
    // The frame is hidden and disabled together, but the symbol rate inside it keeps its text, so
    // switching back to digital shows the same value again.
    const bool digital = cmd_dig->value() == 1;
    dig_opt->setVisible(digital);
    dig_opt->setEnabled(digital);
}

void program_set::cmdlev_Click(int index)
{
    // The units exclude each other by hand. Clearing all three and then checking one also keeps
    // the unit checked when the operator picks the one already in use, a click that would
    // otherwise uncheck it.
    for (QAction *a : menu.cmdlev)
        a->setChecked(false);
    if (index >= 0 && index < 3)
        menu.cmdlev[size_t(index)]->setChecked(true);
    // Kept in the application context and not in this window; download_group takes the unit it
    // sends to the instrument from there.
    app().level_unit = index;
}

void program_set::store_oscloc()
{
    if (lo_index < 0 || lo_index > 3)
        return;
    // Clamped here too, so the rule also holds for a caller that has not cleaned the text first,
    // as ol_optval_KeyPress does.
    const double value = text_value(clamp_oscillator(ol_optval->currentText()));
    // When the write throws, commit and the lines after it are skipped, so configVersion_ and
    // shownOscillators_ still describe the configuration as last read or saved.
    Transaction scope(*app().db);
    plans_->store_oscillator(lo_index, value, configVersion_);
    scope.commit();
    // Keeps the remembered version in step without reading again: read as 5, it is 6 after this
    // save, and the next store passes 6. With no version known there is nothing to raise.
    if (configVersion_)
        ++*configVersion_; // the save raised it by one
    shownOscillators_[size_t(lo_index)] = value;
}

void program_set::read_oscillators()
{
    RecordSet &config = app().plans.plan_config;
    config.moveFirst();
    // Everything is read before the list is cleared, so a DbError leaves the old entries and the
    // remembered values as they were.
    const PlanConfig plan = read_config(config);
    configVersion_ = config.version(); // read with the values, in one read
    shownOscillators_ = plan.loc_osc;
    ol_optval->clear();
    // Entry k of the list is oscillator k of the configuration. lo_index relies on this when it
    // writes, and download_group when it picks a program's oscillator by index.
    for (int k = 0; k < 4; ++k)
        ol_optval->addItem(oscillator_text(plan, k));
}

// The rules on leaving a box run when the focus goes to another control of this window: not
// when a dialog opens over it, nor when the window or the program loses the focus.
void program_set::focus_moved(QWidget *from, QWidget *to)
{
    // Qt passes null for from or to when the focus comes from or goes outside the application.
    // isAncestorOf is true only within one window, so a dialog does not count even when this
    // window is its parent.
    if (!from || !to || to == from || !isAncestorOf(to) || from->isAncestorOf(to) || to->isAncestorOf(from))
        return; // also a move between a list and its own text box
    // Only the boxes with a rule on leaving are listed. The oscillator list is tested twice
    // because, being editable, either the list or its inner line edit can be reported as losing
    // the focus.
    if (from == prog_num)
        prog_num_LostFocus();
    else if (from == sat_freq_txt)
        sat_freq_txt_LostFocus();
    else if (from == srqpsk_txt)
        srqpsk_txt_LostFocus();
    else if (from == chbw_txt)
        chbw_txt_LostFocus();
    else if (from == ol_optval || from == ol_optval->lineEdit())
        ol_optval_LostFocus();
}

void program_set::tell(const char *key, const QString &arg, const QString &title)
{
    QString text = own_message(key, app().language);
    // QString::arg prints a warning when the text has no place marker, so messages without %1, and
    // any argument given with them, skip it. Where the marker is present, the default empty
    // argument simply removes it.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(arg);
    app().dialogs.messageBox(text, title, MsgButtons::Ok, MsgIcon::Exclamation);
}

} // namespace zt7
