#pragma once
// The Real Time window: tunes the instrument by hand (frequency, oscillator, LNB supply, 22 kHz
// tone, symbol rate, bandwidth, unit, DiSEqC switches and positioner), takes measurement passes
// on the tuned channel or over a plan, once or on a timer, checks alarm limits, and keeps the
// measurement page, the log file and printouts.
//
// The controls are the state: handlers read and write them directly, as the instrument's
// operator sees them. They are this folder's own: only src/realtime and the tests include this
// header; the frame and the Tools entries go through realtime_window.h. The measurement pass
// itself is the engine's (engine/measure_engine.h): the window gives it its settings and draws
// what it reports. Each group of handlers lives in its own source file:
//   realtime.cpp          layout, tooltips, what the window does when it opens and activates
//   realtime_tuning.cpp   tuning controls, DiSEqC panel, positioner
//   realtime_measure.cpp  the measurement pass: settings for the engine, what it reports
//   realtime_page.cpp     measurement page, log file, printing, limit-field key filters
//   realtime_acq.cpp      toolbar, plan browsing, plan runs, timers

#include "engine/measure_engine.h"
#include "engine/page_snapshot.h"
#include "instrument/tuning_rules.h"
#include "kit/controls.h"
#include "kit/keyed_toolbar.h"
#include "kit/lamp.h"
#include "kit/printer.h"
#include "kit/window_base.h"
#include "kit/window_timer.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <array>
#include <memory>
#include <stdexcept>

class QAction;
class QMenu;
class QMenuBar;

namespace zt7 {

struct AppContext;
class Modulo1;
class PlanTables;
class MeasurementPage;

class realtime : public ChildWindow, public PrintableWindow, private PassObserver
{
    Q_OBJECT
public:
    explicit realtime(AppContext &app, QWidget *parent = nullptr);
    ~realtime() override;

    // ---- tuning (realtime_tuning.cpp)
    void fsat_KeyPress(int &key);
    void noise_freq_KeyPress(int &key);
    void ol_freq_KeyPress(int &key);
    void locopt_Click(int index);
    void satlnb_state_Click();
    void satlnb_state_KeyPress(int &key);
    void k22_state_Click();
    void srqpsk_txt_KeyPress(int &key);
    void chbws_KeyPress(int &key);
    void cmdlev_Click(int index);
    void analogmode();
    void digitalmode();
    void configurazione_prmt();

    // ---- DiSEqC panel
    enum class DiseqcLayout { Closed, Protocol11, Protocol12 };
    void add_diseqc_command();
    void diseqc_cmd_Click();
    void dsqopt_Click(int index);
    void diseqc_MouseMove();
    void sat_opt_MouseMove();
    void set_diseqc_layout(DiseqcLayout layout);
    DiseqcLayout diseqc_layout() const { return diseqcLayout_; }

    // ---- positioner
    void storesat_KeyPress(int &key);
    void recallsat_KeyPress(int &key);
    void starteast_s_KeyPress(int &key);
    void starteast_t_KeyPress(int &key);
    void startwest_s_KeyPress(int &key);
    void startwest_t_KeyPress(int &key);
    void starteast_s_Click();
    void starteast_t_Click();
    void startwest_s_Click();
    void startwest_t_Click();
    void dsqmtr_Click(int index);

    // ---- measurement pass (realtime_measure.cpp)
    void measure();
    bool measure_activestate(bool &stato);
    // The engine's settings as the controls hold them now.
    PassSettings pass_settings();

    // ---- page, log and printing (realtime_page.cpp)
    void storemeas();
    bool alarm_activestate(bool &stato);
    void intestazione_file();
    void datamenagment();
    void createdoc();
    void print_lines(Printer &printer) override; // the lines createdoc prints
    void clear_page();
    // The key filter of one of the twelve alarm limit fields.
    void limit_KeyPress(TextBox *field, int &key);
    void load_log_file(const QString &fileName);

    // ---- acquisition control (realtime_acq.cpp)
    void barracomandi_ButtonClick(const QString &key);
    void crea_records_realtime();
    void mostra_record_realtime();
    bool acq_multi();
    void rewind_plan_run(); // a plan run starts again from the plan's first program
    void cmdstart_Click();
    void time_delay_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    // ---- controls (names as the operator's manual and the handlers use them)
    KeyedToolBar *barracomandi = nullptr;
    QMenuBar *menubar = nullptr;
    QMenu *cmdmenu = nullptr;
    QMenu *cmdmeaunit = nullptr;
    std::array<QAction *, 3> cmdlev{};
    QAction *cmdexit = nullptr;

    QLabel *grp_label = nullptr;
    TextBox *grp_name = nullptr;
    QLabel *pglabel = nullptr;
    QLabel *prog_num = nullptr;
    QLabel *file_label = nullptr;
    QLabel *file_name = nullptr;
    QTableView *measgrid = nullptr;

    QGroupBox *sat_opt = nullptr;
    QLabel *Label18 = nullptr;
    TextBox *fsat = nullptr;
    QLabel *noise_label = nullptr; // the noise frequency for the noise-level readings
    TextBox *noise_freq = nullptr;
    QLabel *Label6 = nullptr;
    ComboList *satlnb_state = nullptr;
    QLabel *Label7 = nullptr;
    ComboList *k22_state = nullptr;
    QGroupBox *locosc = nullptr;
    std::array<OptionButton *, 2> locopt{};
    TextBox *ol_freq = nullptr;
    QGroupBox *satdigmea = nullptr;
    QLabel *Label13 = nullptr;
    TextBox *chbws = nullptr;
    QLabel *Label19 = nullptr;
    TextBox *srqpsk_txt = nullptr;

    QGroupBox *diseqc = nullptr;
    std::array<OptionButton *, 2> dsqopt{};
    QGroupBox *dsq11opt = nullptr;
    ComboList *diseqc_cmd = nullptr;
    QGroupBox *dsq12opt = nullptr;
    std::array<QPushButton *, 12> dsqmtr{};
    TextBox *storesat = nullptr;
    TextBox *recallsat = nullptr;
    TextBox *starteast_s = nullptr;
    TextBox *starteast_t = nullptr;
    TextBox *startwest_s = nullptr;
    TextBox *startwest_t = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;

    QGroupBox *timer_opt = nullptr;
    QPushButton *cmdstart = nullptr;
    QLabel *Label17 = nullptr;
    ComboList *time_delay = nullptr;
    Lamp *time_state = nullptr;
    QLabel *time_act = nullptr;

    QGroupBox *analogresults = nullptr;
    QGroupBox *meas_optta = nullptr;
    std::array<CheckBox *, 3> meas_statea{};
    QLabel *leva = nullptr;
    QLabel *cnalev = nullptr;
    QLabel *noisealev = nullptr;
    QGroupBox *alarm_optta = nullptr;
    std::array<CheckBox *, 2> alarm_statea{};
    TextBox *lev_mina = nullptr;
    TextBox *lev_maxa = nullptr;
    TextBox *cn_mina = nullptr;
    TextBox *cn_maxa = nullptr;

    QGroupBox *digitalresults = nullptr;
    QGroupBox *meas_opttd = nullptr;
    std::array<CheckBox *, 8> meas_stated{};
    QLabel *dcplev = nullptr;
    QLabel *cndlev = nullptr;
    QLabel *noisedlev = nullptr;
    QLabel *bercomune = nullptr;
    QLabel *pvbercomune = nullptr;
    QLabel *cfcomune = nullptr;
    QLabel *mercomune = nullptr;
    QLabel *rucomune = nullptr;
    QGroupBox *alarm_opttd = nullptr;
    std::array<CheckBox *, 4> alarm_stated{};
    TextBox *lev_mind = nullptr;
    TextBox *lev_maxd = nullptr;
    TextBox *cn_mind = nullptr;
    TextBox *cn_maxd = nullptr;
    TextBox *chber_mind = nullptr;
    TextBox *chber_maxd = nullptr;
    TextBox *mer_mind = nullptr;
    TextBox *mer_maxd = nullptr;

    // alarm_light(0..3) sit in the digital frame, alarm_light(4..5) in the analog frame.
    std::array<Lamp *, 6> alarm_light{};

    WindowTimer *Timer1 = nullptr;
    WindowTimer *Timer2 = nullptr;
    WindowTimer *Timer3 = nullptr;

    // ---- window state
    bool loading_controls = false;
    int signal_mode = 2; // 2 analog, 3 digital
    QString field_sep;
    bool log_open = false;
    QString log_file; // full name of the log file in use
    int acq_mode = 1; // 1 single element, 2 plan
    bool acq_busy = false;
    bool plan_run_done = false; // a plan run has passed its last program
    int timer_countdown = 1;
    bool east_mode_t = false;
    bool west_mode_t = false;
    bool alarm_raised = false;
    bool log_error_told = false; // "Filename Error." shown once per opening of the log
    bool page_full_told = false; // the operator was told once that the page is full

    MeasurementPage &page() { return *page_; }
    // The page as the report and the CSV export read it: its rows, the plan shown on the plan
    // line (none in single mode), the alarms set in the limit fields now.
    PageSnapshot page_snapshot();

protected:
    // ---- window (realtime.cpp): opening in the base's order, then each activation
    void load_lists() override;
    void on_load() override;
    void on_activate() override;
    // Pointer moves over the satellite and DiSEqC frames, clicks in the positioner's drive boxes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_layout();           // realtime.cpp
    void connect_handlers();       // realtime.cpp
    void build_positioner_panel(); // realtime.cpp
    void build_result_frames();    // realtime.cpp
    void add_tooltips();           // realtime.cpp
    // The frequency band for the oscillator now chosen and the LO now in its box.
    FrequencyBand current_band() const;                    // realtime_tuning.cpp
    void set_drive_boxes(TextBox *active, TextBox *other); // red active box, green other one

    Modulo1 &link_;
    MeasureEngine engine_{link_};
    std::unique_ptr<PlanTables> plans_;
    MeasurementPage *page_ = nullptr;
    DiseqcLayout diseqcLayout_ = DiseqcLayout::Closed;

    // ---- the pass's reports (realtime_measure.cpp)
    void lamps_reset() override;
    void level_limits_clamped(const QString &min, const QString &max) override;
    void readings_cleared(const std::array<QString, quantity_count> &texts) override;
    void frequency_entered(const QString &text) override;
    void bandwidth_entered(const QString &text) override;
    void symbol_rate_entered(const QString &text) override;
    void unit_restored(int unit) override;
    // The reading's label, its alarm lamp (red: alarm_raised) and a repaint.
    void reading_taken(Quantity reading, const QString &shown, AlarmState alarm) override;
    QLabel *reading_label(Quantity r) const;
    Lamp *alarm_lamp(Quantity r) const; // nullptr for a reading without an alarm
    // The check mark of the Unit menu on `unit` (0..2), and the program's level unit.
    void show_unit(int unit);        // realtime_tuning.cpp
    QString noise_frequency() const; // the noise-frequency box, or the band's upper bound
    MeasurementPage &page_model();   // the page, set on measgrid at first use
    void append_log_line(const QStringList &cells);
    // The readings' labels as they stand, by Quantity.
    std::array<QString, quantity_count> shown_readings() const;
    void show_log_state();
    void tell_page_full();
};

} // namespace zt7
