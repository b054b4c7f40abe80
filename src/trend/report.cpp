#include "trend/report.h"

#include "core/own_messages.h"
#include "core/text_files.h"
#include "engine/page_snapshot.h"
#include "kit/dialogs.h"
#include "trend/pdf_info.h"
#include "trend/trend.h"
#include "trend/trend_rules.h"
#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>
#include <QSettings>
#include <QTextLayout>

#include <algorithm>
#include <deque>
#include <vector>

namespace zt7 {

namespace {

constexpr int status_column = 10;
// The painter works in points (1/72 inch) on an A4 page with 15 mm margins. Fonts are sized in
// pixels of that scale: a point size would be resolved against the writer's 300 dpi first and
// then scaled once more.
constexpr qreal dpi = 300;
constexpr qreal footer_room = 14;  // under the text of each page: its number
constexpr qreal row_step = 9;      // one row of a table
constexpr qreal cell_gap = 8;      // between two columns of a table
constexpr qreal section_gap = 8;   // after each section
constexpr qreal signing_room = 36; // above each signature line
constexpr int note_chars = 1000;

QFont point_font(int points, bool bold = false)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(points);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting); // the metrics of the PDF, not of a screen
    return f;
}

// Every colour of the report is opaque: the archive form of PDF has no transparency.
const QColor pass_colour{0, 128, 0};
const QColor fail_colour{200, 0, 0};
const QColor rule_colour{128, 128, 128};

const char *const kept_keys[] = {"report/customer", "report/site", "report/technician", "report/job"};

// A field as the report takes it: one line (control characters made blanks), trimmed, at most
// `chars` characters.
QString one_line(QString text, int chars)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text.trimmed().left(chars).trimmed();
}

QString *header_field(ReportHeader &h, int k)
{
    QString *fields[] = {&h.customer, &h.site, &h.technician, &h.job};
    return fields[k];
}

// A text laid out once, as the painter would lay it out in drawText(): its glyphs, each run in
// the font that has them, placed from the text's origin on the top of its line.
struct Shaped
{
    struct Run
    {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    QList<Run> runs;
    qreal advance = 0;  // the width the text takes
    qreal baseline = 0; // under the top of its line
};

// The cells of a table in one font. A page holds thousands of rows, most of their texts many
// times over: each text is laid out once, and drawn from its glyphs each time it is shown, in
// place of drawText() laying it out again on every call.
class CellFont
{
public:
    // `device`: the one the painter draws on, whose resolution the painter resolves its font for.
    CellFont(const QFont &font, const QPaintDevice *device) : font_(font), device_(device) {}

    // The text laid out; it stays where it is for as long as this does.
    const Shaped &operator()(const QString &text)
    {
        auto it = known_.constFind(text);
        if (it == known_.cend()) {
            shaped_.push_back(shape(text));
            it = known_.insert(text, &shaped_.back());
        }
        return **it;
    }

private:
    Shaped shape(const QString &text)
    {
        Shaped s;
        QTextLayout layout(text, font_, device_);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(QGuiApplication::layoutDirection()); // the painter's own
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return s;
        s.advance = line.horizontalAdvance();
        s.baseline = line.ascent();
        for (const QGlyphRun &run : line.glyphRuns()) {
            // The texts share the few fonts there are.
            const QRawFont raw = run.rawFont();
            auto font = std::find(fonts_.cbegin(), fonts_.cend(), raw);
            if (font == fonts_.cend())
                font = fonts_.insert(fonts_.cend(), raw);
            s.runs.append({*font, run.glyphIndexes(), run.positions()});
        }
        return s;
    }

    QFont font_;
    const QPaintDevice *device_;
    std::deque<Shaped> shaped_;
    QHash<QString, const Shaped *> known_;
    QList<QRawFont> fonts_;
};

// The glyphs of table rows, gathered across a row's cells and drawn in as few runs as the fonts
// and colours allow: one for the plain cells, one for the STATUS. A run drawn is one text
// object in the page, where a cell drawn alone would be one for each cell.
class RowGlyphs
{
public:
    explicit RowGlyphs(QPainter *painter) : painter_(painter) {}

    // The text with its line's top-left corner at `origin`.
    void add(const Shaped &text, QPointF origin, const QColor &colour)
    {
        origin.ry() -= text.baseline;
        for (const Shaped::Run &run : text.runs) {
            if (run.glyphs.isEmpty())
                continue;
            if (!(run.font == font_) || colour != colour_)
                flush();
            font_ = run.font;
            colour_ = colour;
            glyphs_.insert(glyphs_.end(), run.glyphs.cbegin(), run.glyphs.cend());
            for (const QPointF &at : run.positions)
                positions_.push_back(origin + at);
        }
    }

    // Draws what was gathered; at the end of each row.
    void flush()
    {
        if (glyphs_.empty())
            return;
        painter_->setPen(colour_); // the painter leaves it be when it is the pen already
        QGlyphRun run;
        run.setRawFont(font_);
        run.setRawData(glyphs_.data(), positions_.data(), int(glyphs_.size()));
        painter_->drawGlyphRun(QPointF(0, 0), run);
        glyphs_.clear();
        positions_.clear();
    }

private:
    QPainter *painter_;
    QRawFont font_;
    QColor colour_;
    std::vector<quint32> glyphs_;
    std::vector<QPointF> positions_;
};

// The table's columns: the row number, the page's eleven with their units, and the level's
// unit beside LEV when the rows were measured in more than one.
struct Table
{
    QStringList titles;
    QVector<QStringList> rows; // the cells of each row as the table shows them, number first
    // The texts as drawn: the titles in bold, the STATUS in bold when PASS or FAIL.
    QVector<const Shaped *> titleTexts;
    QVector<QVector<const Shaped *>> rowTexts;
    QVector<qreal> left;
    QVector<qreal> width;
    int status = -1;       // the STATUS column
    bool narrowed = false; // the columns were narrowed to the page: a text may need cutting
};

// A STATUS shown in its colour.
bool is_status(const QString &cell)
{
    return cell == QLatin1String("PASS") || cell == QLatin1String("FAIL");
}

Table make_table(const ReportData &data, CellFont &cell, CellFont &cellBold, qreal room)
{
    QVector<CsvRow> rows;
    rows.reserve(data.rows.size());
    for (qsizetype r = 0; r < data.rows.size(); ++r)
        rows.append({data.rows[r], data.levelUnits.value(r, -1)});
    const PageHeader header = page_header(data.titles, rows);
    Table t;
    t.titles << QStringLiteral("#");
    for (int c = 0; c < int(header.titles.size()); ++c) {
        t.titles << header.titles[c];
        if (c == page_level_column && header.levelUnitColumn)
            t.titles << QLatin1String(level_unit_title);
    }
    t.status = int(t.titles.size()) - 1;
    t.rows.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList cells{QString::number(r + 1)};
        for (int c = 0; c < int(header.titles.size()); ++c) {
            cells << rows[r].cells.value(c);
            if (c == page_level_column && header.levelUnitColumn)
                cells << level_unit_cell(rows[r]);
        }
        t.rows << cells;
    }
    // Each column as wide as its widest text, the STATUS measured in bold; narrowed alike when
    // the page is too narrow for them all (the texts are then cut to their column with an
    // ellipsis). The texts are laid out here, once each, for the drawing as well.
    t.width.resize(t.titles.size());
    for (qsizetype c = 0; c < t.titles.size(); ++c) {
        const Shaped &title = cellBold(t.titles[c]);
        t.titleTexts << &title;
        t.width[c] = title.advance;
    }
    t.rowTexts.reserve(t.rows.size());
    for (const QStringList &cells : t.rows) {
        QVector<const Shaped *> texts(cells.size());
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const bool status = c == t.status;
            texts[c] = &(status && is_status(cells[c]) ? cellBold : cell)(cells[c]);
            t.width[c] = std::max(t.width[c], status ? cellBold(cells[c]).advance : texts[c]->advance);
        }
        t.rowTexts << texts;
    }
    qreal total = 0;
    for (qreal &w : t.width) {
        w += cell_gap;
        total += w;
    }
    t.narrowed = total > room;
    const qreal scale = t.narrowed ? room / total : 1;
    qreal x = 0;
    for (qreal &w : t.width) {
        w *= scale;
        t.left << x;
        x += w;
    }
    return t;
}

// The report laid out on its pages. It runs twice: first without a painter, only counting the
// pages (every height comes from the fonts' metrics, so both runs break the pages alike), then
// drawing, with the count for "Page n of m".
class Sheet
{
public:
    Sheet(QPainter *painter, QPdfWriter *writer, QSizeF room, int pages, Language language)
        : painter_(painter), writer_(writer), width_(room.width()), height_(room.height() - footer_room),
          pages_(pages), language_(language)
    {
    }

    QPainter *painter() const { return painter_; }
    qreal width() const { return width_; }
    qreal height() const { return height_; }
    int page() const { return page_; }
    qreal y = 0;

    // Makes room for `h` points, on a new page when this one cannot take them; true when a
    // new page was begun.
    bool need(qreal h)
    {
        if (y + h <= height_ || y == 0)
            return false;
        footer();
        if (writer_)
            writer_->newPage();
        ++page_;
        y = 0;
        return true;
    }
    void finish() { footer(); }

private:
    void footer()
    {
        if (!painter_)
            return;
        painter_->setFont(point_font(7));
        painter_->setPen(Qt::black);
        painter_->drawText(QRectF(0, height_ + 4, width_, footer_room - 4), Qt::AlignRight | Qt::AlignBottom,
                           own_message("report_page", language_).arg(page_).arg(pages_));
    }

    QPainter *painter_;
    QPdfWriter *writer_;
    qreal width_;
    qreal height_;
    int pages_;
    Language language_;
    int page_ = 1;
};

qreal text_height(const QFont &font, const QString &text, qreal width)
{
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

// Lays the report out on `sheet`, drawing when it has a painter.
void lay_out(Sheet &sheet, const ReportData &data, const Table &table, CellFont &cellText,
             CellFont &cellBoldText, Language language)
{
    const auto msg = [language](const char *key) { return own_message(key, language); };
    QPainter *p = sheet.painter();
    const QFont title = point_font(16, true);
    const QFont heading = point_font(11, true);
    const QFont body = point_font(9);
    const QFont bold = point_font(9, true);
    const QFont cell = point_font(7);
    const QFont cellBold = point_font(7, true);
    const qreal width = sheet.width();

    const auto text = [&](const QFont &font, const QRectF &box, const QString &t, const QColor &colour) {
        if (!p)
            return;
        p->setFont(font);
        p->setPen(colour);
        p->drawText(box, Qt::TextWordWrap | Qt::TextDontClip, t);
    };
    // A paragraph: a long one wraps onto as many lines as it needs.
    const auto line = [&](const QFont &font, const QString &t, const QColor &colour = Qt::black) {
        const qreal h = text_height(font, t, width);
        sheet.need(h + 2);
        text(font, QRectF(0, sheet.y, width, h), t, colour);
        sheet.y += h + 2;
    };
    // A heading stays on the page of the first `keep` points of what it heads.
    const auto headingLine = [&](const QString &t, qreal keep) {
        const qreal h = text_height(heading, t, width) + 3;
        sheet.need(h + keep);
        text(heading, QRectF(0, sheet.y, width, h), t, Qt::black);
        sheet.y += h;
    };

    line(title, msg("report_title"));
    sheet.y += 6;

    // The header block: captions in a column of their own, each value beside its caption.
    QVector<std::pair<QString, QString>> fields = {
        {msg("report_customer") + QLatin1Char(':'), data.header.customer},
        {msg("report_site") + QLatin1Char(':'), data.header.site},
        {msg("report_technician") + QLatin1Char(':'), data.header.technician},
        {msg("report_job") + QLatin1Char(':'), data.header.job},
        {msg("report_plan"), data.plan},
        {msg("report_span"), report_span(data.rows)},
        {msg("report_instrument"), data.firmware.isEmpty() ? msg("report_no_instrument") : data.firmware},
        {msg("report_source"), data.source.isEmpty() ? msg("report_page_source") : data.source},
        // The page's own form, and ISO 8601 with the offset from UTC for an archive.
        {msg("report_written"),
         data.written.toString(QStringLiteral("dd/MM/yy HH:mm:ss")) + QStringLiteral(" (") +
             data.written.toOffsetFromUtc(data.written.offsetFromUtc()).toString(Qt::ISODate) +
             QLatin1Char(')')},
    };
    if (!data.note.isEmpty())
        fields.append({msg("report_note"), data.note});
    qreal captionWidth = 0;
    for (const auto &[caption, value] : fields)
        captionWidth = std::max(captionWidth, QFontMetricsF(bold).horizontalAdvance(caption) + 6);
    for (const auto &[caption, value] : fields) {
        const QString shown = value.isEmpty() ? QStringLiteral("-") : value;
        const qreal h = std::max(text_height(bold, caption, captionWidth),
                                 text_height(body, shown, width - captionWidth));
        sheet.need(h + 2);
        text(bold, QRectF(0, sheet.y, captionWidth, h), caption, Qt::black);
        text(body, QRectF(captionWidth, sheet.y, width - captionWidth, h), shown, Qt::black);
        sheet.y += h + 2;
    }
    if (p) {
        p->setPen(QPen(rule_colour, 0.5));
        p->drawLine(QPointF(0, sheet.y + 3), QPointF(width, sheet.y + 3));
    }
    sheet.y += section_gap;

    const ReportSummary sum = report_summary(data.rows);
    const QString counts = msg("report_counts").arg(sum.rows).arg(sum.pass).arg(sum.fail);
    headingLine(msg("report_summary"), text_height(bold, counts, width) + 2);
    line(bold, counts);
    sheet.y += section_gap;

    const auto limitText = [&](const ReportLimit &l) {
        return msg(l.enabled ? "report_limit_on" : "report_limit_off").arg(l.name, l.min, l.max);
    };
    headingLine(msg("report_limits"),
                data.limits.empty() ? 0 : text_height(body, limitText(data.limits.front()), width) + 2);
    for (const ReportLimit &l : data.limits)
        line(body, limitText(l));
    sheet.y += section_gap;

    // The tables: one line per row, each cell cut to its column; STATUS in its colour as stored.
    // A table that goes on over a page break repeats its titles.
    const QFontMetricsF cellMetrics(cell);
    const QFontMetricsF boldMetrics(cellBold);
    // The texts cut to a narrowed column, each once per column.
    QVector<QHash<QString, const Shaped *>> cut(table.left.size());
    RowGlyphs glyphs(p);
    // Row `r` of the table, or its titles when -1.
    const auto tableRow = [&](qsizetype r) {
        if (p) {
            const bool titles = r < 0;
            const QStringList &cells = titles ? table.titles : table.rows[r];
            const QVector<const Shaped *> &texts = titles ? table.titleTexts : table.rowTexts[r];
            for (qsizetype c = 0; c < cells.size() && c < table.left.size(); ++c) {
                const bool status = !titles && c == table.status && is_status(cells[c]);
                const Shaped *shown = texts[c];
                const qreal room = table.width[c] - cell_gap;
                if (table.narrowed && shown->advance > room + 0.01) {
                    auto it = cut[c].constFind(cells[c]);
                    if (it == cut[c].cend()) {
                        const bool bold = titles || status;
                        const QFontMetricsF &m = bold ? boldMetrics : cellMetrics;
                        CellFont &font = bold ? cellBoldText : cellText;
                        it = cut[c].insert(cells[c], &font(m.elidedText(cells[c], Qt::ElideRight, room)));
                    }
                    shown = *it;
                }
                const QColor colour = !status                             ? QColor(Qt::black)
                                      : cells[c] == QLatin1String("PASS") ? pass_colour
                                                                          : fail_colour;
                glyphs.add(*shown, QPointF(table.left[c], sheet.y + cellMetrics.ascent()), colour);
            }
            glyphs.flush();
            if (titles) {
                p->setPen(QPen(rule_colour, 0.5));
                p->drawLine(QPointF(0, sheet.y + row_step - 0.5), QPointF(width, sheet.y + row_step - 0.5));
            }
        }
        sheet.y += row_step;
    };
    const auto tableOf = [&](const char *headingKey, bool failedOnly) {
        QVector<qsizetype> shown;
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            if (!failedOnly || data.rows[r].value(status_column) == QLatin1String("FAIL"))
                shown << r;
        }
        const QString none = msg(failedOnly ? "report_none_failed" : "report_no_rows");
        // The heading, the titles and the first row (or the line that says there is none) stay
        // together.
        headingLine(msg(headingKey),
                    row_step + (shown.isEmpty() ? text_height(body, none, width) + 2 : row_step));
        tableRow(-1);
        for (const qsizetype r : shown) {
            if (sheet.need(row_step))
                tableRow(-1);
            tableRow(r);
        }
        if (shown.isEmpty())
            line(body, none);
        sheet.y += section_gap;
    };
    tableOf("report_all_rows", false);
    tableOf("report_failed_only", true);

    if (!data.chart.isNull()) {
        // As wide as the page, at most half a page high, in the chart's own proportions.
        const QSizeF size = data.chart.size;
        qreal h = width * size.height() / size.width();
        qreal w = width;
        if (h > sheet.height() / 2) {
            h = sheet.height() / 2;
            w = h * size.width() / size.height();
        }
        headingLine(msg("report_trend"), h);
        if (p) {
            p->save();
            data.chart.draw(*p, QRectF((width - w) / 2, sheet.y, w, h));
            p->restore();
        }
        sheet.y += h + section_gap;
    }

    // The signatures: a line for each, the technician's on the left, the customer's on the
    // right, each with its caption and the name from the header block under it.
    const qreal lineHeight = text_height(body, QStringLiteral("X"), width);
    headingLine(msg("report_signatures"), signing_room + 2 * lineHeight + 4);
    const qreal column = (width - 30) / 2;
    const qreal signLine = sheet.y + signing_room;
    const std::pair<const char *, QString> signers[] = {{"report_sign_technician", data.header.technician},
                                                        {"report_sign_customer", data.header.customer}};
    for (int k = 0; k < 2; ++k) {
        const qreal x = k * (column + 30);
        if (p) {
            p->setPen(QPen(Qt::black, 0.7));
            p->drawLine(QPointF(x, signLine), QPointF(x + column, signLine));
        }
        text(bold, QRectF(x, signLine + 3, column, lineHeight), msg(signers[k].first), Qt::black);
        text(body, QRectF(x, signLine + 3 + lineHeight, column, lineHeight), signers[k].second, Qt::black);
    }
    sheet.y = signLine + 3 + 2 * lineHeight;
    sheet.finish();
}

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

QString page_plans(const PageSnapshot &page)
{
    QStringList plans;
    for (const QString &plan : page.row_plans) {
        if (!plan.isEmpty() && !plans.contains(plan))
            plans << plan;
    }
    return plans.join(QLatin1String(", "));
}

ReportChart report_chart(trend &window)
{
    return {window.chart_size(),
            [&window](QPainter &painter, const QRectF &target) { window.render_chart(painter, target); }};
}

ReportHeader kept_report_header(const QSettings *settings)
{
    ReportHeader h;
    if (!settings)
        return h;
    for (int k = 0; k < 4; ++k) {
        const QVariant v = settings->value(QLatin1String(kept_keys[k]));
        // A text with a comma, written into the file by hand without quotes, reads as a list.
        const QString text =
            v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1String(", ")) : v.toString();
        *header_field(h, k) = one_line(text, report_field_chars);
    }
    return h;
}

void keep_report_header(QSettings *settings, const ReportHeader &header)
{
    if (!settings)
        return;
    ReportHeader h = header;
    for (int k = 0; k < 4; ++k)
        settings->setValue(QLatin1String(kept_keys[k]), one_line(*header_field(h, k), report_field_chars));
    settings->sync();
}

bool ask_report_header(Dialogs &dialogs, QSettings *settings, Language language, ReportData &data)
{
    const auto msg = [language](const char *key) { return own_message(key, language); };
    const ReportHeader kept = kept_report_header(settings);
    QVector<FormLine> lines = {
        {msg("report_customer"), kept.customer, report_field_chars},
        {msg("report_site"), kept.site, report_field_chars},
        {msg("report_technician"), kept.technician, report_field_chars},
        {msg("report_job"), kept.job, report_field_chars},
        {msg("report_note_caption"), QString(), note_chars},
    };
    if (!dialogs.formBox(msg("report_dialog_title"), lines))
        return false;
    for (int k = 0; k < 4; ++k)
        *header_field(data.header, k) = one_line(lines[k].text, report_field_chars);
    data.note = one_line(lines[4].text, note_chars);
    keep_report_header(settings, data.header);
    return true;
}

bool write_report(const ReportData &data, const QString &fileName, Language language, QString *error)
{
    const auto msg = [language](const char *key) { return own_message(key, language); };
    const auto failed = [&] {
        if (error)
            *error = own_message("report_not_written", language).arg(fileName);
        return false;
    };
    PdfInfo info;
    info.title = data.header.job.isEmpty()
                     ? msg("report_title")
                     : msg("report_pdf_title").arg(msg("report_title"), data.header.job);
    info.author = data.header.technician;
    QStringList about;
    for (const QString &part : {data.header.customer, data.header.site}) {
        if (!part.isEmpty())
            about << part;
    }
    info.subject = about.isEmpty()
                       ? msg("report_pdf_subject")
                       : msg("report_pdf_subject") + QStringLiteral(": ") + about.join(QLatin1String(", "));
    info.creator = QStringLiteral("zt7remote");

    // Written in memory, then into place whole: a failed write leaves no half report.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setResolution(int(dpi));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(info.title);
    writer.setCreator(info.creator);
    const QSizeF room = writer.pageLayout().paintRect(QPageLayout::Point).size();

    CellFont cell(point_font(7), &writer);
    CellFont cellBold(point_font(7, true), &writer);
    const Table table = make_table(data, cell, cellBold, room.width());
    Sheet count(nullptr, nullptr, room, 0, language);
    lay_out(count, data, table, cell, cellBold, language);

    QPainter painter;
    if (!painter.begin(&writer))
        return failed();
    painter.scale(dpi / 72.0, dpi / 72.0);
    Sheet sheet(&painter, &writer, room, count.page(), language);
    lay_out(sheet, data, table, cell, cellBold, language);
    if (!painter.end())
        return failed();
    pdf.close();

    QByteArray bytes = pdf.data();
    fill_pdf_info(bytes, info); // a file Qt laid out otherwise keeps the information Qt gave it
    // Into a temporary file that takes the name only when the whole PDF is in it: a full disk
    // leaves no truncated report, and an earlier file of the name as it was.
    QString why;
    if (!save_text_file(fileName, bytes, &why)) {
        if (error)
            *error = own_message("file_not_written", language).arg(fileName, why);
        return false;
    }
    return true;
}

} // namespace zt7
