/*
 * Gathers what the handover report and the CSV export need, then leaves the layout to
 * write_report() and page_csv(). Both handlers run straight through a chain of dialogs, and a
 * cancelled dialog ends them before any output file is written. The report takes its rows either
 * from the page snapshot or from a log file; both paths fill the same ReportData, to which the
 * firmware answer, header block, time and chart are then added. Failures to read or write are
 * shown to the operator in the program's language.
 */
#include "trend/tools.h"

#include "core/own_messages.h"
#include "core/text_files.h"
#include "engine/measure_rules.h"
#include "engine/measurement_page.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "link/clock.h"
#include "trend/trend.h"
#include "trend/trend_rules.h"

#include <QFileInfo>
#include <QLocale>

namespace zt7 {

namespace {

const QString log_filter = QStringLiteral("(*.log)|*.log");

} // namespace

// Looks each limit up by its Quantity, so the order of the list below is the report's own and need
// not follow that of AlarmSet. The limits stay text, as the alarm set holds them.
std::vector<ReportLimit> report_limits(const AlarmSet &alarms)
{
    const auto limit = [&alarms](const char *name, Quantity q) {
        const AlarmLimits &a = alarms[size_t(index_of(q))];
        return ReportLimit{QString::fromLatin1(name), a.min, a.max, a.enabled};
    };
    return {limit("LEV", Quantity::CarrierLevel), limit("C/N (analog)", Quantity::AnalogCn),
            limit("DCP", Quantity::ChannelPower), limit("C/N (digital)", Quantity::DigitalCn),
            limit("CHBER", Quantity::Chber),      limit("MER", Quantity::Mer)};
}

ReportData page_report(const PageSnapshot &page)
{
    ReportData data;
    data.plan = page_plans(page);
    data.titles = page.titles;
    data.rows = page.rows;
    data.levelUnits = page.level_units;
    data.limits = report_limits(page.alarms);
    return data;
}

// Fills only titles, rows and source, and only once the file has passed both checks, so on failure
// data is as the caller left it. levelUnits stays untouched: with no entries, the level unit of
// every row counts as not known.
QString log_report(const QString &fileName, ReportData &data, Language language)
{
    // The page's own reader: what a log holds is read as the "save" key loads it.
    const TextLines file = read_text_lines(fileName, MeasurementPage::MaxRows - 2, log_line_bytes);
    if (!file.opened)
        return own_message("report_log_unreadable", language).arg(fileName);
    if (file.overlong > 0)
        return own_message("report_log_line_too_long", language).arg(fileName).arg(file.overlong);
    data.titles = page_titles();
    data.rows = log_rows(file.lines);
    data.source = QFileInfo(fileName).fileName();
    return {};
}

void report_Click(AppContext &app, const std::optional<PageSnapshot> &page, trend *chart,
                  const QString &firmware)
{
    Dialogs &dialogs = app.dialogs;
    const Language lang = app.language;
    ReportData data;
    bool fromPage = false;
    // The question is put only when the page has rows; with no page, an empty one, or the answer
    // No, the report goes on to ask for a log file.
    if (page && !page->rows.isEmpty())
        fromPage = dialogs.messageBox(own_message("report_from_page", lang), QStringLiteral("Report"),
                                      MsgButtons::YesNo) == MsgResult::Yes;
    if (fromPage) {
        data = page_report(*page);
    } else {
        QString logFile;
        if (!dialogs.openFile(log_filter, logFile) || logFile.isEmpty())
            return;
        // A log does not say which plan its rows were measured in.
        if (page)
            data.limits = report_limits(page->alarms);
        const QString unread = log_report(logFile, data, lang);
        if (!unread.isEmpty()) {
            dialogs.messageBox(unread, QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
    }
    // Set after the branches because page_report() replaces the whole of data.
    data.firmware = firmware;
    // OK also keeps the header block for the next report, even if the save dialog further down is
    // then cancelled.
    if (!ask_report_header(dialogs, app.settings, lang, data))
        return;
    data.written = app.clock.now();
    if (chart && chart->hasData())
        data.chart = report_chart(*chart);

    QString pdf;
    if (!dialogs.saveFile(QStringLiteral("(*.pdf)|*.pdf"), pdf) || pdf.isEmpty())
        return;
    QString error;
    if (!write_report(data, pdf, lang, &error))
        dialogs.messageBox(error, QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
}

void export_csv_Click(AppContext &app, const std::optional<PageSnapshot> &page, const QLocale &locale)
{
    Dialogs &dialogs = app.dialogs;
    const Language lang = app.language;
    if (!page) {
        dialogs.messageBox(own_message("csv_no_page", lang), QStringLiteral("CSV"), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return;
    }
    const QString proposed(default_csv_separator(locale));
    const QString typed =
        dialogs.inputBox(own_message("csv_separator_prompt", lang), QStringLiteral("CSV"), proposed)
            .trimmed();
    // A blank or all-space entry ends here too, without a message.
    if (typed.isEmpty())
        return; // cancelled
    // The whole trimmed text must match: " ; " is accepted as ";", while ";;" is refused. This
    // leaves typed.front() below as the complete separator.
    if (typed != QLatin1String(",") && typed != QLatin1String(";")) {
        dialogs.messageBox(own_message("csv_bad_separator", lang), QStringLiteral("CSV"), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return;
    }
    QString name;
    if (!dialogs.saveFile(QStringLiteral("(*.csv)|*.csv"), name) || name.isEmpty())
        return;
    QVector<CsvRow> rows;
    rows.reserve(page->rows.size());
    // Rows and units are paired by index; a row beyond the end of level_units gets -1, unit not
    // known. With 3 rows and 2 units, row 2 gets -1.
    for (qsizetype r = 0; r < page->rows.size(); ++r)
        rows.append({page->rows[r], page->level_units.value(r, -1)});
    const QString text = page_csv(page->titles, rows, typed.front());
    QString why;
    if (!save_text_file(name, text.toUtf8(), &why))
        dialogs.messageBox(own_message("file_not_written", lang).arg(name, why), QStringLiteral("Error"),
                           MsgButtons::Ok, MsgIcon::Exclamation);
}

} // namespace zt7
