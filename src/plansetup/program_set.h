#pragma once
// The Plan Setup window: one plan at a time, one program of it shown, with the program's
// tuning, DiSEqC, logger entry and alarm limits; its toolbar browses, creates, stores and
// deletes plans and programs and writes the plan into the instrument.
//
// The controls are the state; the rules that need no control come from program_rules.h,
// plan_transfer.h and the instrument layer. Handlers by file:
//   program_set.cpp           layout, tooltips, load, field rules
//   program_set_edit.cpp      showing, storing, creating and deleting, browsing, the toolbar
//   program_set_transfer.cpp  the transfer into the instrument (download_group)
//   program_set_files.cpp     plan files: export and import
//
// The plan's record sets are shared with the Real Time window (AppContext::plans): whichever
// window opened a plan last decides what both work on. Before it writes (a store, a program
// deletion, a transfer) this window makes sure the sets still hold the plan and program it
// shows, and puts them back when the other window moved them.

#include "db/dbengine.h"
#include "kit/controls.h"
#include "kit/window_base.h"
#include "plans/plan_tables.h"

#include <QGroupBox>
#include <QLabel>

class QAction;

#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace zt7 {

class program_set : public ChildWindow
{
    Q_OBJECT
public:
    explicit program_set(AppContext &app, QWidget *parent = nullptr);
    ~program_set() override;

    // ---- editing (program_set_edit.cpp)
    // What a store came to: written; refused by the duplicate checks (the operator was told);
    // failed, on a limit that is no number or a database error (the server lost among them),
    // with the operator told and the fields left as typed for the operator to mend; or refused
    // before anything, because the shared sets could not be brought back to the shown program.
    // Another station may stand in the way: it changed the program or the plan's oscillators
    // since they were shown (Changed: refused, the operator chose whether to reload them), or
    // deleted the program or the whole plan (Gone: refused, and the window moved to a program
    // or plan that is there).
    enum class StoreResult { Stored, Refused, Failed, SetsRefused, Changed, Gone };
    void crea_records();
    void mostra_record();
    StoreResult store_record(bool update);
    void add_new(const QString &qry);
    void del_old();
    void barracomando_ButtonClick(const QString &key);

    // ---- transfer (program_set_transfer.cpp): modo 0 append, 1 disable all and append,
    // 2 delete all and replace; messaggio heads the confirmation.
    void download_group(int modo, const QString &messaggio);

    // ---- plan files (program_set_files.cpp): the shown plan written to a file as it is stored,
    // and a plan read from a file (refused whole at its first problem, an existing plan of the
    // same name replaced only when the operator agrees), then shown.
    void cmdexport_Click();
    void cmdimport_Click();

    // ---- field rules (program_set.cpp)
    void check_prog_num();
    void prog_num_KeyPress(int &key);
    void prog_num_LostFocus();
    void sat_freq_txt_KeyPress(int &key);
    void sat_freq_txt_LostFocus();
    void srqpsk_txt_KeyPress(int &key);
    void srqpsk_txt_LostFocus();
    void chbw_txt_KeyPress(int &key);
    void chbw_txt_LostFocus();
    void ol_opt_Click(int index);
    void ol_optval_Change();
    void ol_optval_Click();
    void ol_optval_KeyPress(int &key);
    void ol_optval_LostFocus();
    void diseqc_cmd_KeyPress(int &key);
    void k22_state_KeyPress(int &key);
    void lnb_state_KeyPress(int &key);
    void logger_pos_KeyPress(int &key);
    void cmd_dig_Click();
    void cmdlev_Click(int index);
    // Writes the oscillator list's value, after the 3070..12000 rule, as oscillator lo_index of
    // the plan's configuration (one transaction). DbError when it cannot.
    void store_oscloc();
    // Refills the oscillator list with the plan's four oscillators. DbError when the plan's
    // configuration cannot be read.
    void read_oscillators();

    // ---- controls
    KeyedToolBar *barracomando = nullptr;
    UnitMenu menu;
    QAction *cmdexport = nullptr; // "Export plan...", after the menu's own entries
    QAction *cmdimport = nullptr; // "Import plan..."
    QLabel *Label15 = nullptr;
    TextBox *grp_name = nullptr;
    QLabel *Label1 = nullptr;
    TextBox *prog_num = nullptr;
    QLabel *Label31 = nullptr;
    ComboList *logger_pos = nullptr;
    CheckBox *logger_state = nullptr;

    QGroupBox *sat_opt = nullptr;
    QLabel *Label2 = nullptr;
    TextBox *sat_freq_txt = nullptr;
    QLabel *Label3 = nullptr;
    ComboList *lnb_state = nullptr;
    QLabel *Label6 = nullptr;
    ComboList *k22_state = nullptr;
    QLabel *Label10 = nullptr;
    TextBox *chbw_txt = nullptr;
    QLabel *Label4 = nullptr;
    ComboList *diseqc_cmd = nullptr;
    QLabel *Label38 = nullptr;
    ComboList *diseqc_cmd2 = nullptr;
    CheckBox *cmd_dig = nullptr;
    QGroupBox *dig_opt = nullptr;
    QLabel *Label12 = nullptr;
    TextBox *srqpsk_txt = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<OptionButton *, 2> ol_opt{};
    ComboList *ol_optval = nullptr;

    QGroupBox *monitor_opt = nullptr;
    CheckBox *monitor_state = nullptr;
    QLabel *lev_label = nullptr;
    TextBox *lev_mintxt = nullptr;
    TextBox *lev_maxtxt = nullptr;
    QLabel *n_lbel = nullptr;
    TextBox *cn_mintxt = nullptr;
    TextBox *cn_maxtxt = nullptr;
    QLabel *chber_label = nullptr;
    TextBox *chber_mintxt = nullptr;
    TextBox *chber_maxtxt = nullptr;
    QLabel *mer_label = nullptr;
    TextBox *mer_mintxt = nullptr;
    TextBox *mer_maxtxt = nullptr;

    // ---- window state
    int lo_index = 0; // the oscillator list entry in use and edited (0..3)

    // The plan the shared sets were opened on by this window, in capitals.
    QString opened_plan() const { return openedPlan_; }

protected:
    void load_lists() override;
    void on_load() override;

private:
    void build_layout();
    void set_tooltips();
    void connect_handlers();
    // The frequency rule against the oscillator in use (the option and the list's text).
    void frequency_rule();
    // The level unit checked in the Unit menu (none checked counts as dBuV).
    int checked_unit() const;
    // Shows a program's fields; throws DbError or a field that has no entry in its list.
    void show_fields();
    // What an operation needs of the shared sets: the opened plan (adding a program, writing an
    // oscillator), or also the program shown (updating, deleting, transferring).
    enum class Need { Plan, ShownProgram };
    // True when the shared sets still hold what the operation needs, or were put back on it;
    // false when they could not be (the operator told why), and, without a word, when the
    // operation needs the program shown and the window shows none (a plan without programs).
    // A plan another station deleted meanwhile refuses the operation too: the operator is told
    // with the message `planGone` and the window moves to a plan that is there.
    bool sets_hold_shown(Need need = Need::ShownProgram, const char *planGone = "ps_plan_deleted_elsewhere");
    // Why a store wrote nothing: the minimum level limit (its text) is no number, or the
    // database refused (its words).
    enum class NotStored { LevelMinimum, Database };
    // Tells the operator that the program was not stored and why; after Enter in the oscillator
    // list has written the oscillator on its own, also that the oscillator was written.
    void tell_not_stored(NotStored why, const QString &detail);
    // A write the database refused: another station's change (the operator may reload what is
    // stored), a program or plan another station deleted (the window moves to one that is
    // there), the server lost (the fields stay as typed), or any other failure. `oscillators`:
    // the refused write was the plan's configuration.
    StoreResult refused_by_database(const DbError &e, bool oscillators);
    // The plan shown was deleted by another station: says so (`what` the message's key) and
    // shows the first plan there is.
    void leave_deleted_plan(const char *what);
    // Runs a handler of a box when the focus moves from it to another control of this window.
    void focus_moved(QWidget *from, QWidget *to);
    void tell(const char *key, const QString &arg = QString(),
              const QString &title = QStringLiteral("Error"));

    std::unique_ptr<PlanTables> plans_;
    QString openedPlan_;
    // The record the window last began to show, noted before its fields are filled, so that a
    // program shown half (a field with no entry in its list) still knows its record; none when
    // the plan shown has no program.
    Bookmark shown_;
    // The row versions of the program shown and of the plan's configuration when the window
    // read them: a store writes only onto what it showed, never over another station's save.
    qint64 shownVersion_ = -1;
    std::optional<qint64> configVersion_;
    // The plan's oscillators as read with configVersion_: a store writes the oscillator in use
    // only when the operator changed it, and otherwise only holds the plan, so that stations
    // editing other programs of one plan do not refuse each other's stores.
    std::array<double, 4> shownOscillators_{};
    bool showing_ = false;
    // Set while Enter in the oscillator list updates the program after writing the oscillator:
    // the oscillator (0..3) and the value written.
    std::optional<std::pair<int, QString>> oscillatorWritten_;
};

} // namespace zt7
