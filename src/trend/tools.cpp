#include "trend/tools.h"

#include "link/clock.h"
#include "realtime/measure_rules.h"
#include "realtime/measurement_page.h"
#include "realtime/realtime.h"
#include "shell/app_context.h"
#include "shell/dialogs.h"
#include "shell/own_messages.h"
#include "shell/text_files.h"
#include "trend/trend.h"
#include "trend/trend_rules.h"

#include <QFileInfo>
#include <QLocale>

namespace zt7 {

namespace {

const QString log_filter = QStringLiteral("(*.log)|*.log");

bool ticked(const CheckBox *box)
{
    return box->value() == 1;
}

} // namespace

QVector<QStringList> page_rows(realtime &window)
{
    const MeasurementPage &page = window.page();
    QVector<QStringList> rows;
    const int last = page.pageRows() - 1; // the empty row the next measurement goes into
    rows.reserve(qMax(0, last - 1));
    for (int r = 1; r < last; ++r)
        rows.append(page.rowTexts(r));
    return rows;
}

ReportData page_report(realtime &w)
{
    ReportData data;
    if (!w.grp_name->isHidden())
        data.plan = w.grp_name->text().trimmed();
    data.titles = w.page().rowTexts(0);
    data.rows = page_rows(w);
    data.limits = {
        {QStringLiteral("LEV"), w.lev_mina->text(), w.lev_maxa->text(), ticked(w.alarm_statea[0])},
        {QStringLiteral("C/N (analog)"), w.cn_mina->text(), w.cn_maxa->text(), ticked(w.alarm_statea[1])},
        {QStringLiteral("DCP"), w.lev_mind->text(), w.lev_maxd->text(), ticked(w.alarm_stated[0])},
        {QStringLiteral("C/N (digital)"), w.cn_mind->text(), w.cn_maxd->text(), ticked(w.alarm_stated[1])},
        {QStringLiteral("CHBER"), w.chber_mind->text(), w.chber_maxd->text(), ticked(w.alarm_stated[2])},
        {QStringLiteral("MER"), w.mer_mind->text(), w.mer_maxd->text(), ticked(w.alarm_stated[3])},
    };
    return data;
}

bool log_report(const QString &fileName, ReportData &data)
{
    // The page's own reader: what a log holds is read as the "save" key loads it.
    const TextLines file = read_text_lines(fileName, MeasurementPage::MaxRows - 2);
    if (!file.opened)
        return false;
    data.titles = page_titles();
    data.rows = log_rows(file.lines);
    data.source = QFileInfo(fileName).fileName();
    return true;
}

void report_Click(AppContext &app, realtime *window, trend *chart, const QString &firmware)
{
    Dialogs &dialogs = app.dialogs;
    const int lang = app.language;
    ReportData data;
    bool fromPage = false;
    if (window && window->page().pageRows() > 2)
        fromPage = dialogs.messageBox(own_message("report_from_page", lang), QStringLiteral("Report"),
                                      MsgButtons::YesNo) == MsgResult::Yes;
    if (fromPage) {
        data = page_report(*window);
    } else {
        QString logFile;
        if (!dialogs.openFile(log_filter, logFile) || logFile.isEmpty())
            return;
        if (window) {
            const ReportData now = page_report(*window);
            data.limits = now.limits;
            data.plan = now.plan;
        }
        if (!log_report(logFile, data)) {
            dialogs.messageBox(own_message("report_log_unreadable", lang).arg(logFile),
                               QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
    }
    data.firmware = firmware;
    data.note = dialogs.inputBox(own_message("report_note_prompt", lang), QStringLiteral("Report"), QString())
                    .trimmed();
    data.written = app.clock.now();
    if (chart && chart->hasData())
        data.chart = chart->chart_image();

    QString pdf;
    if (!dialogs.saveFile(QStringLiteral("(*.pdf)|*.pdf"), pdf) || pdf.isEmpty())
        return;
    if (QFileInfo(pdf).suffix().isEmpty())
        pdf += QLatin1String(".pdf");
    QString error;
    if (!write_report(data, pdf, lang, &error))
        dialogs.messageBox(error, QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
}

void export_csv_Click(AppContext &app, realtime *window)
{
    Dialogs &dialogs = app.dialogs;
    const int lang = app.language;
    if (!window) {
        dialogs.messageBox(own_message("csv_no_page", lang), QStringLiteral("CSV"), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return;
    }
    const QString proposed(default_csv_separator(QLocale::system()));
    const QString typed =
        dialogs.inputBox(own_message("csv_separator_prompt", lang), QStringLiteral("CSV"), proposed)
            .trimmed();
    if (typed.isEmpty())
        return; // cancelled
    if (typed != QLatin1String(",") && typed != QLatin1String(";")) {
        dialogs.messageBox(own_message("csv_bad_separator", lang), QStringLiteral("CSV"), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return;
    }
    QString name;
    if (!dialogs.saveFile(QStringLiteral("(*.csv)|*.csv"), name) || name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(".csv");
    const QString text = csv_text(window->page().rowTexts(0), page_rows(*window), typed.front());
    if (!save_text_file(name, text.toUtf8()))
        dialogs.messageBox(own_message("csv_not_written", lang).arg(name), QStringLiteral("Error"),
                           MsgButtons::Ok, MsgIcon::Exclamation);
}

} // namespace zt7
