#pragma once
// The main window's Tools entries that work on the Real Time window's measurement page: the
// handover report and the CSV export. They read the page and the limit fields as the operator
// sees them and send nothing to the instrument.

#include "trend/report.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace zt7 {

struct AppContext;
class realtime;
class trend;

// The stored rows of the Real Time window's page (title row and empty last row left out).
QVector<QStringList> page_rows(realtime &window);
// The report of the page as the window holds it: its plan, its rows and its limit fields.
ReportData page_report(realtime &window);
// The report of a log file's rows; false when the file cannot be read.
bool log_report(const QString &fileName, ReportData &data);

// "Report...": from the page (when the Real Time window is open and holds rows; the operator
// may choose a log file instead) or from a log file, with the operator's note, the trend chart
// when the trend window holds data, into the PDF file the operator names. firmware: the
// instrument's answer to the firmware query, empty when none was read.
void report_Click(AppContext &app, realtime *window, trend *chart, const QString &firmware);

// "Export page as CSV...": the page with its header row, values exactly as shown, the separator
// chosen by the operator ("," or ";", proposed from the system's locale).
void export_csv_Click(AppContext &app, realtime *window);

} // namespace zt7
