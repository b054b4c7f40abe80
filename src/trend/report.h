#pragma once
// The handover report: a PDF, written with Qt's own PDF writer, of what was measured on a job.
// A title block (plan, date and time span, the instrument's firmware answer, the operator's
// note), a summary (rows, PASS, FAIL), the alarm limits now in the Real Time window's fields
// (labelled as such: a row keeps the STATUS it was stored with, never judged again), every row
// with its values and its STATUS in colour, a section of the failed rows only, and the trend
// chart when there is one. Its texts follow the language.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

namespace zt7 {

struct ReportLimit
{
    QString name; // "DCP", "MER", ...
    QString min;
    QString max;
    bool enabled = false; // its alarm box is ticked now
};

struct ReportData
{
    QString plan;              // the plan in use; empty: none
    QString source;            // where the rows come from: empty for the measurement page, else the log file
    QString firmware;          // the instrument's answer to the firmware query; empty: not connected
    QString note;              // the operator's note; empty: none
    QStringList titles;        // the page's eleven column titles
    QVector<QStringList> rows; // the stored rows, eleven cells each
    std::vector<ReportLimit> limits;
    QImage chart;      // the trend chart; null: no trend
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

// Writes the report; false, with *error, when the file cannot be written. language: 4 Italian,
// anything else English.
bool write_report(const ReportData &data, const QString &fileName, int language, QString *error = nullptr);

} // namespace zt7
