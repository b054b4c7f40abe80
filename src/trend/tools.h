#pragma once
// The main window's Tools entries that work on the Real Time window's measurement page: the
// handover report and the CSV export. They read a snapshot of the page (its rows, its plan, the
// alarms set now), never the window's controls, and send nothing to the instrument.

#include "engine/page_snapshot.h"
#include "trend/report.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace zt7 {

struct AppContext;
class trend;

// The alarm limits of the report: LEV, C/N (analog), DCP, C/N (digital), CHBER and MER as set.
std::vector<ReportLimit> report_limits(const AlarmSet &alarms);
// The report of the page: its plan, its rows and the alarms set now.
ReportData page_report(const PageSnapshot &page);
// The report of a log file's rows. Empty when read, otherwise why not, in `language`: the file
// cannot be read, or a line of it is longer than a page row can be (a file that is no log).
QString log_report(const QString &fileName, ReportData &data, Language language);

// "Report...": from the page (when the Real Time window is open, `page` is its snapshot, and it
// holds rows; the operator may choose a log file instead) or from a log file, with the header
// block and the note of the report dialog (Cancel there makes no report), the trend chart when
// the trend window holds data, into the PDF file the operator names. firmware: the instrument's
// answer to the firmware query, empty when none was read.
void report_Click(AppContext &app, const std::optional<PageSnapshot> &page, trend *chart,
                  const QString &firmware);

// "Export page as CSV...": the page with its header row, values as shown, the separator chosen
// by the operator ("," or ";", proposed from `locale`, the system's), numbers with the decimal
// mark that goes with it, as page_csv() writes them.
// No page (the Real Time window is not open): the operator is told so.
void export_csv_Click(AppContext &app, const std::optional<PageSnapshot> &page,
                      const QLocale &locale = QLocale::system());

} // namespace zt7
