#include "trend/report.h"

#include "shell/own_messages.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>

namespace zt7 {

namespace {

constexpr int status_column = 10;
// The painter works in points (1/72 inch) on an A4 page with 15 mm margins. Fonts are sized in
// pixels of that scale: a point size would be resolved against the writer's 300 dpi first and
// then scaled once more.
constexpr qreal dpi = 300;

QFont pointFont(int points, bool bold = false)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(points);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting); // the metrics of the PDF, not of a screen
    return f;
}
// The table's columns: the row number, then the page's eleven, in points.
constexpr std::array<qreal, 12> column_width = {34, 46, 46, 48, 40, 40, 50, 54, 38, 38, 28, 44};

const QColor pass_colour{0, 128, 0};
const QColor fail_colour{200, 0, 0};

class Pages
{
public:
    Pages(QPdfWriter &writer, QPainter &painter, int language)
        : writer_(writer), painter_(painter), language_(language)
    {
        painter_.scale(dpi / 72.0, dpi / 72.0);
        const QRectF page = writer.pageLayout().paintRect(QPageLayout::Point);
        width_ = page.width();
        height_ = page.height() - 14; // room for the page number
    }

    qreal width() const { return width_; }
    qreal y = 0;

    // Makes room for `h` points, on a new page when this one cannot take them.
    void need(qreal h)
    {
        if (y + h <= height_)
            return;
        footer();
        writer_.newPage();
        y = 0;
    }
    void footer()
    {
        const QFont keep = painter_.font();
        painter_.setFont(pointFont(7));
        painter_.setPen(Qt::black);
        painter_.drawText(QPointF(0, height_ + 10), own_message("report_page", language_).arg(++page_));
        painter_.setFont(keep);
    }

private:
    QPdfWriter &writer_;
    QPainter &painter_;
    int language_;
    qreal width_ = 0;
    qreal height_ = 0;
    int page_ = 0;
};

} // namespace

ReportSummary report_summary(const QVector<QStringList> &rows)
{
    ReportSummary s;
    s.rows = int(rows.size());
    for (const QStringList &row : rows) {
        const QString status = row.value(status_column);
        if (status == QLatin1String("PASS"))
            ++s.pass;
        else if (status == QLatin1String("FAIL"))
            ++s.fail;
    }
    return s;
}

QString report_span(const QVector<QStringList> &rows)
{
    if (rows.isEmpty())
        return {};
    const auto stamp = [](const QStringList &row) {
        return (row.value(0) + QLatin1Char(' ') + row.value(1)).trimmed();
    };
    return stamp(rows.front()) + QLatin1String(" - ") + stamp(rows.back());
}

bool write_report(const ReportData &data, const QString &fileName, int language, QString *error)
{
    const auto msg = [language](const char *key) { return own_message(key, language); };
    QPdfWriter writer(fileName);
    writer.setResolution(int(dpi));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(msg("report_title"));
    writer.setCreator(QStringLiteral("zt7remote"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = own_message("report_not_written", language).arg(fileName);
        return false;
    }
    Pages pages(writer, painter, language);

    const QFont title = pointFont(16, true);
    const QFont heading = pointFont(11, true);
    const QFont body = pointFont(9);
    const QFont bold = pointFont(9, true);
    const QFont cell = pointFont(7);
    const QFont cellBold = pointFont(7, true);

    const auto line = [&](const QFont &font, const QString &text, const QColor &colour = Qt::black) {
        painter.setFont(font);
        painter.setPen(colour);
        // In the painter's units (points): a long note wraps onto as many lines as it needs.
        const QRectF box = painter.boundingRect(QRectF(0, 0, pages.width(), 1e6), Qt::TextWordWrap, text);
        pages.need(box.height() + 2);
        painter.drawText(QRectF(0, pages.y, pages.width(), box.height() + 1), Qt::TextWordWrap, text);
        pages.y += box.height() + 2;
    };
    const auto field = [&](const char *labelKey, const QString &value) {
        line(body, msg(labelKey) + QLatin1Char(' ') + (value.isEmpty() ? QStringLiteral("-") : value));
    };

    line(title, msg("report_title"));
    pages.y += 6;
    field("report_plan", data.plan);
    field("report_span", report_span(data.rows));
    field("report_instrument", data.firmware.isEmpty() ? msg("report_no_instrument") : data.firmware);
    field("report_source", data.source.isEmpty() ? msg("report_page_source") : data.source);
    field("report_written", data.written.toString(QStringLiteral("dd/MM/yy HH:mm:ss")));
    if (!data.note.isEmpty())
        field("report_note", data.note);
    pages.y += 8;

    const ReportSummary sum = report_summary(data.rows);
    line(heading, msg("report_summary"));
    line(bold, msg("report_counts").arg(sum.rows).arg(sum.pass).arg(sum.fail));
    pages.y += 8;

    line(heading, msg("report_limits"));
    for (const ReportLimit &l : data.limits)
        line(body, msg(l.enabled ? "report_limit_on" : "report_limit_off").arg(l.name, l.min, l.max));
    pages.y += 8;

    // The table: one line per row, each cell cut to its column; STATUS in its colour as stored.
    const QFontMetricsF cellMetrics(cell); // in points, as the font is sized
    const qreal step = 9;
    QVector<qreal> left(column_width.size());
    qreal x = 0;
    for (size_t c = 0; c < column_width.size(); ++c) {
        left[qsizetype(c)] = x;
        x += column_width[c];
    }
    const auto tableRow = [&](const QString &number, const QStringList &cells, bool header) {
        pages.need(step);
        const qreal base = pages.y + cellMetrics.ascent();
        painter.setFont(header ? cellBold : cell);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0, base), number);
        for (int c = 0; c < int(column_width.size()) - 1; ++c) {
            QString text = cells.value(c);
            const qreal room = column_width[size_t(c) + 1] - 3;
            if (text.size() > 6 && cellMetrics.horizontalAdvance(text) > room)
                text = cellMetrics.elidedText(text, Qt::ElideRight, room);
            if (!header && c == status_column &&
                (text == QLatin1String("PASS") || text == QLatin1String("FAIL"))) {
                painter.setFont(cellBold);
                painter.setPen(text == QLatin1String("PASS") ? pass_colour : fail_colour);
            }
            painter.drawText(QPointF(left[c + 1], base), text);
        }
        pages.y += step;
    };
    const auto table = [&](const char *headingKey, bool failedOnly) {
        line(heading, msg(headingKey));
        tableRow(QStringLiteral("#"), data.titles, true);
        int shown = 0;
        for (qsizetype r = 0; r < data.rows.size(); ++r) {
            if (failedOnly && data.rows[r].value(status_column) != QLatin1String("FAIL"))
                continue;
            tableRow(QString::number(r + 1), data.rows[r], false);
            ++shown;
        }
        if (shown == 0)
            line(body, msg(failedOnly ? "report_none_failed" : "report_no_rows"));
        pages.y += 8;
    };
    table("report_all_rows", false);
    table("report_failed_only", true);

    if (!data.chart.isNull()) {
        const qreal h = pages.width() * data.chart.height() / std::max(1, data.chart.width());
        line(heading, msg("report_trend"));
        pages.need(h);
        painter.drawImage(QRectF(0, pages.y, pages.width(), h), data.chart);
        pages.y += h;
    }
    pages.footer();
    if (!painter.end()) {
        if (error)
            *error = own_message("report_not_written", language).arg(fileName);
        return false;
    }
    QFile written(fileName);
    if (!written.exists() || written.size() == 0) {
        if (error)
            *error = own_message("report_not_written", language).arg(fileName);
        return false;
    }
    return true;
}

} // namespace zt7
