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
//
// The plan's record sets are shared with the Real Time window (AppContext::plans): whichever
// window opened a plan last decides what both work on. Before it writes (a store, a program
// deletion, a transfer) this window makes sure the sets still hold the plan and program it
// shows, and puts them back when the other window moved them.

#include "plans/plan_tables.h"
#include "shell/controls.h"
#include "shell/dbengine.h"
#include "shell/window_base.h"

#include <QGroupBox>
#include <QLabel>

#include <array>
#include <memory>

namespace zt7 {

class program_set : public ChildWindow
{
    Q_OBJECT
public:
    explicit program_set(AppContext &app, QWidget *parent = nullptr);
    ~program_set() override;

    // ---- editing (program_set_edit.cpp)
    // What a store came to: written; refused by the duplicate checks (the operator was told);
    // failed, on a limit that is no number or a database error, with the operator told and the
    // fields left as typed for the operator to mend; or refused before anything, because the
    // shared sets could not be brought back to the shown program.
    enum class StoreResult { Stored, Refused, Failed, SetsRefused };
    void crea_records();
    void mostra_record();
    StoreResult store_record(bool update);
    void add_new(const QString &qry);
    void del_old();
    void barracomando_ButtonClick(const QString &key);

    // ---- transfer (program_set_transfer.cpp): modo 0 append, 1 disable all and append,
    // 2 delete all and replace; messaggio heads the confirmation.
    void download_group(int modo, const QString &messaggio);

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
    // True when the shared sets still hold the shown plan and program, or were put back on them;
    // false (the operator told why) when they could not be.
    bool sets_hold_shown();
    // Runs a handler of a box when the focus moves from it to another control of this window.
    void focus_moved(QWidget *from, QWidget *to);
    void tell(const char *key, const QString &arg = QString(),
              const QString &title = QStringLiteral("Error"));

    std::unique_ptr<PlanTables> plans_;
    QString openedPlan_;
    Bookmark shown_;      // the shown program's record
    QString shownNumber_; // and its number as stored
    bool showing_ = false;
};

} // namespace zt7
