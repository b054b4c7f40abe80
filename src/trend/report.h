#pragma once
// The handover report: a PDF/A-1b file, written with Qt's own PDF writer, of what was measured
// on a job. A header block (the customer, the site's address, the technician and the job number
// as the report dialog took them, the plan the rows were measured in, the date and time span,
// the instrument's firmware answer, where the rows come from, when the report was made, the
// operator's note), a summary (rows, PASS, FAIL), the alarm limits now in the Real Time window's
// fields (labelled as such: a row keeps the STATUS it was stored with, never judged again), every
// row with its values and its STATUS in colour under column titles with their units, a section
// of the failed rows only, the trend chart drawn as lines and text when there is one, and lines
// for the technician's and the customer's signatures. Pages are numbered "Page n of m"; a
// heading stays on the page of what it heads. The file's document information (title, author,
// subject, creator) is filled in. Its texts follow the language.

#include "core/language.h"

#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class QPainter;
class QRectF;
class QSettings;

namespace zt7 {

class Dialogs;
struct PageSnapshot;
class trend;

struct ReportLimit
{
    QString name; // "DCP", "MER", ...
    QString min;
    QString max;
    bool enabled = false; // its alarm box is ticked now
};

// Who and where the job was for, as typed in the report dialog; kept for the next report.
struct ReportHeader
{
    QString customer;
    QString site; // the site's address
    QString technician;
    QString job; // the job number
};

// The trend chart as the report draws it: into a rectangle of the page, as vector drawing.
struct ReportChart
{
    QSizeF size; // as laid out on screen: the drawing keeps its proportions
    std::function<void(QPainter &painter, const QRectF &target)> draw;
    bool isNull() const { return !draw || size.isEmpty(); }
};

struct ReportData
{
    ReportHeader header;
    QString plan;              // the plan the rows were measured in; empty: none
    QString source;            // where the rows come from: empty for the measurement page, else the log file
    QString firmware;          // the instrument's answer to the firmware query; empty: not connected
    QString note;              // the operator's note; empty: none
    QStringList titles;        // the page's eleven column titles
    QVector<QStringList> rows; // the stored rows, eleven cells each
    // Beside rows: the level unit each row's LEV was measured in (0 dBuV, 1 dBmV, 2 dBm); -1, or
    // no entry, when not known (a row read from a log).
    QList<int> levelUnits;
    std::vector<ReportLimit> limits;
    ReportChart chart; // the trend chart; null: no trend
    QDateTime written; // when the report is made
};

struct ReportSummary
{
    int rows = 0;
    int pass = 0;
    int fail = 0;
};

// Rows counted by the STATUS they were stored with (column 10).
ReportSummary report_summary(const QVector<QStringList> &rows);
// "dd/mm/yy hh:mm:ss - dd/mm/yy hh:mm:ss": the first and the last row's date and time.
QString report_span(const QVector<QStringList> &rows);

// The plans the page's stored rows were measured in, each once in the order they first come,
// joined with ", "; empty when no row came from a plan run.
QString page_plans(const PageSnapshot &page);
// The trend window's chart, for ReportData::chart.
ReportChart report_chart(trend &window);

// The header block kept from the last report: each field one line of at most
// report_field_chars characters, whatever the settings file holds; empty fields without one.
constexpr int report_field_chars = 200;
ReportHeader kept_report_header(const QSettings *settings);
void keep_report_header(QSettings *settings, const ReportHeader &header);
// The report dialog: the header block, proposed as it was kept, and the note. On OK the fields
// go into data (trimmed) and the header block is kept for the next report; false on Cancel.
bool ask_report_header(Dialogs &dialogs, QSettings *settings, Language language, ReportData &data);

// Writes the report in the language; false, with *error, when the file cannot be written.
bool write_report(const ReportData &data, const QString &fileName, Language language,
                  QString *error = nullptr);

} // namespace zt7
