// The measurement page, the log file, printing and the key filters of the alarm limit fields.

#include "realtime/realtime.h"

#include "core/own_messages.h"
#include "core/text_files.h"
#include "engine/measure_log.h"
#include "engine/measure_rules.h"
#include "engine/measurement_page.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "kit/printer.h"
#include "kit/twips.h"
#include "link/clock.h"
#include "link/modulo1.h"

#include <QPalette>
#include <QStyle>

#include <algorithm>

namespace zt7 {

namespace {

const QString log_filter = QStringLiteral("(*.log)|*.log");
constexpr MessageRow log_name_message = MessageRow::filename_error;

} // namespace

MeasurementPage &realtime::page_model()
{
    if (!page_) {
        page_ = new MeasurementPage(this);
        measgrid->setModel(page_);
    }
    return *page_;
}

bool realtime::alarm_activestate(bool &stato)
{
    stato = any_alarm_enabled(pass_settings());
    return stato;
}

std::array<QString, quantity_count> realtime::shown_readings() const
{
    std::array<QString, quantity_count> shown;
    for (int i = 0; i < quantity_count; ++i)
        shown[size_t(i)] = reading_label(Quantity(i))->text();
    return shown;
}

void realtime::storemeas()
{
    if (!link_.port_connected)
        return;
    // The row is made of what the window shows: the controls as they stand after the pass and
    // the readings' labels.
    const PassSettings settings = pass_settings();
    if (!any_ticked(settings))
        return;

    const QDateTime now = app().clock.now();
    const StoredPass stored = stored_pass(settings, signal_mode, shown_readings(), alarm_raised, now);

    MeasurementPage &page = page_model();
    const int target = page.pageRows() - 1;
    // A row of a plan run keeps its plan's name, for the report.
    const QString plan = acq_mode == 2 ? grp_name->text().trimmed() : QString();
    const bool shown = page.appendRow(stored.cells, app().level_unit, &settings.alarms, plan);
    if (shown) {
        page.setCurrentRow(target);
        measgrid->scrollToBottom();
    }

    // The row goes to the log before any message box: a box lets a timed acquisition's next
    // tick run, and the log must keep the rows in the order they were measured.
    if (log_open)
        append_log_line(stored.cells);
    // Then to those who follow the measurements (the trend) without this window knowing them.
    app().passes.tell(stored.record);
    if (!shown)
        tell_page_full();
}

void realtime::append_log_line(const QStringList &cells)
{
    if (append_log_row(log_file, cells, field_sep)) {
        file_name->setPalette(QPalette()); // back to the window's colours
        return;
    }
    // The row stays on the page, but the operator must know the log misses it: the name turns
    // red, and the box comes once per opening of the log, not at every row of a timed run.
    QPalette red = file_name->palette();
    red.setColor(QPalette::WindowText, lamp_colour::red);
    file_name->setPalette(red);
    if (!log_error_told) {
        log_error_told = true;
        app().dialogs.messageBox(app().message(log_name_message), QStringLiteral("Error"), MsgButtons::Ok,
                                 MsgIcon::Exclamation);
    }
}

void realtime::tell_page_full()
{
    if (page_full_told)
        return;
    page_full_told = true;
    app().dialogs.messageBox(own_message("page_full", app().language), QStringLiteral("Measurement page"),
                             MsgButtons::Ok, MsgIcon::Exclamation);
}

void realtime::intestazione_file()
{
    MeasurementPage &page = page_model();
    page.setTitles(page_titles());
    page.clear();
    page.setCurrentRow(1);
    page_full_told = false;
    // The page's columns are 750 twips wide; where the screen's font would not fit a time such
    // as 23:59:59 in that, they widen just enough, so no cell ever shows a cut value.
    const int fit = measgrid->fontMetrics().horizontalAdvance(QStringLiteral("23:59:59")) +
                    2 * measgrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, measgrid) + 6;
    for (int c = 1; c < MeasurementPage::Columns; ++c)
        measgrid->setColumnWidth(c, std::max(layout_scale_of(this).across(750), fit));
}

void realtime::clear_page()
{
    MeasurementPage &page = page_model();
    page.clear();
    page.setCurrentRow(0);
    page_full_told = false;
}

void realtime::show_log_state()
{
    barracomandi->setTooltip(1, log_open ? QStringLiteral("Close file") : QStringLiteral("Open file"));
    file_name->setText(log_file);
    file_label->setVisible(log_open);
    file_name->setVisible(log_open);
}

void realtime::datamenagment()
{
    if (log_open) {
        // The file is not held open between rows: closing the log only stops the writing.
        log_open = false;
        show_log_state();
        return;
    }
    QString chosen = log_file;
    // A new name starts a new log: the first stored row creates the file.
    if (!app().dialogs.openOrNewFile(log_filter, chosen))
        return;
    log_file = chosen;
    log_open = true;
    log_error_told = false;
    file_name->setPalette(QPalette());
    show_log_state();
    load_log_file(chosen);
}

void realtime::load_log_file(const QString &fileName)
{
    // Only what the page can hold is read: a timed run keeps logging after the page is full,
    // so a log can be far bigger than what the page shows.
    MeasurementPage &page = page_model();
    // Kept as the file's bytes: the page holds its rows as UTF-8, so a log goes in without being
    // made into text first.
    const TextBytes file = read_text_bytes(fileName, qMax(0, page.maxRows() - 2), log_line_bytes);
    // A new name typed into the dialog: nothing to load, the first stored row creates the file.
    if (!file.opened)
        return;

    // A line with more fields than the page has columns ends the loading; the rows before it stay.
    qsizetype stoppedAt = 0;
    page_full_told = false;
    const int taken = page.loadLogBytes(file.bytes, file.utf8, &stoppedAt);
    page.setCurrentRow(taken + 1);
    measgrid->scrollToBottom();
    if (stoppedAt > 0) {
        app().dialogs.messageBox(own_message("log_stopped_at_line", app().language).arg(stoppedAt),
                                 QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
    } else if (file.overlong > 0) {
        app().dialogs.messageBox(own_message("log_line_too_long", app().language).arg(file.overlong),
                                 QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
    } else if (file.more) {
        app().dialogs.messageBox(own_message("log_rest_not_loaded", app().language).arg(taken),
                                 QStringLiteral("Measurement page"), MsgButtons::Ok, MsgIcon::Exclamation);
    }
}

PageSnapshot realtime::page_snapshot()
{
    PageSnapshot snapshot = snapshot_of(page_model());
    if (!grp_name->isHidden())
        snapshot.plan = grp_name->text().trimmed();
    snapshot.alarms = pass_settings().alarms;
    return snapshot;
}

void realtime::print_lines(Printer &printer)
{
    MeasurementPage &page = page_model();
    printer.printLine(QString());
    printer.printLine(QString());
    const QString tab(QLatin1Char('\t'));
    for (int r = 0; r < page.pageRows(); ++r)
        printer.printLine(tab + page.rowTexts(r).join(tab));
}

void realtime::createdoc()
{
    Printer &printer = app().printer;
    print_lines(printer);
    if (!printer.endJob())
        app().dialogs.messageBox(printer.errorText(), QStringLiteral("Error"), MsgButtons::Ok,
                                 MsgIcon::Exclamation);
}

void realtime::limit_KeyPress(TextBox *field, int &key)
{
    QString extra;
    if (field == lev_mina || field == lev_mind || field == mer_mind || field == mer_maxd)
        extra = QStringLiteral("-");
    else if (field == chber_mind || field == chber_maxd)
        extra = QStringLiteral("eE-");
    key = filter_limit_key(key, extra);
}

} // namespace zt7
