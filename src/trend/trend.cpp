#include "trend/trend.h"

#include "core/own_messages.h"
#include "core/text_files.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "kit/layout.h"
#include "kit/window_timer.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace zt7 {

namespace {

// Four redraws a second follow a turning dish closely enough; more would only cost the passes.
constexpr int redraw_ms = 250;
// A minute of chart at least, so the first few points of a run do not fill it edge to edge.
constexpr qint64 min_span_ms = 60 * 1000;

QString axisTitle(TrendAxis axis, int levelUnit)
{
    switch (axis) {
    case TrendAxis::Level:
        return level_unit_name(levelUnit == 1 || levelUnit == 2 ? levelUnit : 0);
    case TrendAxis::Db:
        return QStringLiteral("dB");
    case TrendAxis::Ber:
        return QStringLiteral("BER");
    case TrendAxis::Cfo:
        return QStringLiteral("CFO");
    }
    return {};
}

// A colour as it shows over the chart's white background; none for one fully transparent.
// Drawn into a PDF/A file a translucent colour would otherwise come out at its full strength
// (the format has no transparency, and Qt's writer drops the alpha).
std::optional<QColor> over_white(const QColor &c)
{
    if (c.alpha() == 255)
        return c;
    if (c.alpha() == 0)
        return std::nullopt;
    const float a = c.alphaF();
    const auto mix = [a](float v) { return v * a + (1 - a); };
    return QColor::fromRgbF(mix(c.redF()), mix(c.greenF()), mix(c.blueF()));
}

QBrush opaque(QBrush brush)
{
    if (brush.style() == Qt::NoBrush)
        return brush;
    if (const QGradient *g = brush.gradient()) {
        QGradient copy = *g;
        QGradientStops stops = copy.stops();
        for (QGradientStop &stop : stops)
            stop.second = over_white(stop.second).value_or(Qt::white);
        copy.setStops(stops);
        QBrush out(copy);
        out.setTransform(brush.transform());
        return out;
    }
    const std::optional<QColor> c = over_white(brush.color());
    if (!c)
        return Qt::NoBrush;
    brush.setColor(*c);
    return brush;
}

QPen opaque(QPen pen)
{
    if (pen.style() == Qt::NoPen)
        return pen;
    const QBrush b = opaque(pen.brush());
    if (b.style() == Qt::NoBrush)
        return Qt::NoPen;
    pen.setBrush(b);
    return pen;
}

// Every pen, brush and colour of the chart made opaque (see over_white), and nothing drawn
// half see-through: what Qt's PDF writer would otherwise write as transparency.
void make_opaque(QChart *chart)
{
    chart->setOpacity(1);
    chart->setDropShadowEnabled(false); // a shadow is drawn as a blurred picture
    chart->setBackgroundBrush(opaque(chart->backgroundBrush()));
    chart->setBackgroundPen(opaque(chart->backgroundPen()));
    chart->setPlotAreaBackgroundBrush(opaque(chart->plotAreaBackgroundBrush()));
    chart->setPlotAreaBackgroundPen(opaque(chart->plotAreaBackgroundPen()));
    chart->setTitleBrush(opaque(chart->titleBrush()));
    QLegend *legend = chart->legend();
    legend->setOpacity(1);
    legend->setBrush(opaque(legend->brush()));
    legend->setPen(opaque(legend->pen()));
    legend->setLabelBrush(opaque(legend->labelBrush()));
    for (QAbstractAxis *a : chart->axes()) {
        a->setLinePen(opaque(a->linePen()));
        a->setGridLinePen(opaque(a->gridLinePen()));
        a->setMinorGridLinePen(opaque(a->minorGridLinePen()));
        a->setLabelsBrush(opaque(a->labelsBrush()));
        a->setTitleBrush(opaque(a->titleBrush()));
        a->setShadesBrush(opaque(a->shadesBrush()));
        a->setShadesPen(opaque(a->shadesPen()));
    }
    for (QAbstractSeries *s : chart->series()) {
        s->setOpacity(1);
        if (auto *xy = qobject_cast<QXYSeries *>(s)) {
            xy->setPen(opaque(xy->pen()));
            xy->setBrush(opaque(xy->brush()));
            if (xy->pointLabelsVisible())
                xy->setPointLabelsColor(over_white(xy->pointLabelsColor()).value_or(Qt::white));
        }
    }
}

void hideFromLegend(QChart *chart, QAbstractSeries *series)
{
    for (QLegendMarker *m : chart->legend()->markers(series))
        m->setVisible(false);
}

} // namespace

trend::trend(AppContext &app, QWidget *parent)
    : ChildWindow(app, QStringLiteral("Trend"), 11400, 7200, parent)
{
    setObjectName(QStringLiteral("trend"));
    make_label(this, QStringLiteral("Series:"), {120, 120, 700, 300});
    series_state = make_combo_list(this, {}, {840, 90, 1300, 315});
    series_state->setObjectName(QStringLiteral("series_state"));
    tooltip(series_state, "Series shown in the readout and held at its maximum",
            "Serie mostrata nella lettura e tenuta al massimo");
    readout = make_label(this, QString(), {2300, 30, 3600, 480});
    readout->setObjectName(QStringLiteral("readout"));
    QFont big = layout_font(this, readout->font(), 20);
    big.setBold(true);
    readout->setFont(big);
    maxhold_label = make_label(this, QString(), {6000, 120, 3000, 300});
    maxhold_label->setObjectName(QStringLiteral("maxhold_label"));
    cmdclear = make_button(this, QStringLiteral("Clear"), {9100, 90, 1000, 345});
    cmdclear->setObjectName(QStringLiteral("cmdclear"));
    tooltip(cmdclear, "Clear the chart", "Cancella il grafico");
    cmdsavepng = make_button(this, QStringLiteral("PNG..."), {10200, 90, 1080, 345});
    cmdsavepng->setObjectName(QStringLiteral("cmdsavepng"));
    tooltip(cmdsavepng, "Save the chart as a PNG picture", "Salva il grafico come immagine PNG");

    chart_ = new QChart();
    chart_->legend()->setAlignment(Qt::AlignBottom);
    // The time axis goes on the chart with the first line (linesOf): put on a chart on screen
    // before any series is attached to it, it stays hidden once series attach (Qt 6.4).
    time_axis_ = new QDateTimeAxis(chart_);
    time_axis_->setFormat(QStringLiteral("HH:mm:ss"));
    time_axis_->setTitleText(QStringLiteral("Time"));
    maxhold_marker = new QScatterSeries(chart_);
    maxhold_marker->setName(QStringLiteral("Max hold"));
    maxhold_marker->setMarkerSize(11);
    maxhold_marker->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    chart_->addSeries(maxhold_marker);
    hideFromLegend(chart_, maxhold_marker);
    chartview = new QChartView(chart_, this); // the view owns the chart
    chartview->setObjectName(QStringLiteral("chartview"));
    chartview->setAccessibleName(QStringLiteral("Trend chart"));
    place_at(chartview, {120, 540, 11160, 6540});

    redrawTimer_ = new WindowTimer(this);
    redrawTimer_->setSingleShot(true);
    redrawTimer_->setInterval(redraw_ms);
    connect(redrawTimer_, &WindowTimer::timeout, this, &trend::redraw);
    connect(cmdclear, &QPushButton::clicked, this, &trend::cmdclear_Click);
    connect(cmdsavepng, &QPushButton::clicked, this, &trend::cmdsavepng_Click);
    connect(series_state, &QComboBox::activated, this, &trend::series_state_Click);
}

trend::~trend() = default;

void trend::on_load()
{
    connect(&app().passes, &PassNotifier::passTaken, this, &trend::pass_taken);
}

void trend::pass_taken(const PassRecord &pass)
{
    if (store_.add(pass) && !redrawTimer_->isActive())
        redrawTimer_->start();
}

bool trend::redrawPending() const
{
    return redrawTimer_->isActive();
}

QAbstractAxis *trend::axisOf(TrendAxis axis)
{
    if (QAbstractAxis *a = axes_[axis])
        return a;
    QAbstractAxis *a = nullptr;
    if (axis == TrendAxis::Ber) {
        auto *log = new QLogValueAxis(chart_);
        log->setBase(10);
        log->setLabelFormat(QStringLiteral("%.0e"));
        a = log;
    } else {
        a = new QValueAxis(chart_);
    }
    a->setTitleText(axisTitle(axis, app().level_unit));
    chart_->addAxis(a, axis == TrendAxis::Level || axis == TrendAxis::Ber ? Qt::AlignLeft : Qt::AlignRight);
    axes_[axis] = a;
    return a;
}

QAbstractAxis *trend::valueAxis(TrendAxis axis) const
{
    const auto it = axes_.find(axis);
    return it == axes_.end() ? nullptr : it->second;
}

trend::Lines &trend::linesOf(const TrendSeries &s)
{
    Lines &l = lines_[s.key];
    if (l.values)
        return l;
    // The series first, then the axes it is drawn on, attached at once: an axis the chart lays
    // out while no series is attached to it is not drawn when series attach later.
    l.values = new QLineSeries(chart_);
    l.values->setName(trend_series_name(s.key));
    chart_->addSeries(l.values);
    if (!chart_->axes(Qt::Horizontal).contains(time_axis_))
        chart_->addAxis(time_axis_, Qt::AlignBottom);
    QAbstractAxis *y = axisOf(trend_axis(s.key));
    l.values->attachAxis(time_axis_);
    l.values->attachAxis(y);
    for (QLineSeries **limit : {&l.min, &l.max}) {
        *limit = new QLineSeries(chart_);
        (*limit)->setName(trend_series_name(s.key) +
                          (limit == &l.min ? QStringLiteral(" min") : QStringLiteral(" max")));
        QPen pen(l.values->color());
        pen.setStyle(Qt::DashLine);
        (*limit)->setPen(pen);
        chart_->addSeries(*limit);
        (*limit)->attachAxis(time_axis_);
        (*limit)->attachAxis(y);
        hideFromLegend(chart_, *limit);
    }
    series_state->addItem(trend_series_name(s.key), s.key);
    if (series_state->currentIndex() < 0)
        series_state->setCurrentIndex(0);
    return l;
}

QLineSeries *trend::line(const QString &key) const
{
    const auto it = lines_.find(key);
    return it == lines_.end() ? nullptr : it->second.values;
}

std::pair<QLineSeries *, QLineSeries *> trend::limitLines(const QString &key) const
{
    const auto it = lines_.find(key);
    if (it == lines_.end() || it->second.min->count() == 0)
        return {nullptr, nullptr};
    return {it->second.min, it->second.max};
}

void trend::redraw()
{
    redrawTimer_->stop();
    double x0 = std::numeric_limits<double>::max();
    double x1 = std::numeric_limits<double>::lowest();
    for (const TrendSeries &s : store_.series()) {
        if (s.points().empty())
            continue;
        x0 = std::min(x0, s.points().front().x());
        x1 = std::max(x1, s.points().back().x());
    }
    if (x0 > x1) {
        showChosen();
        return; // nothing drawable yet: the readout still shows what was read
    }
    x1 = std::max(x1, x0 + double(min_span_ms));
    // A chart a few hundred pixels wide shows no more than two points a pixel.
    const int buckets = std::max(400, int(chart_->plotArea().width()));
    for (const TrendSeries &s : store_.series()) {
        if (s.points().empty() && !line(s.key))
            continue;
        Lines &l = linesOf(s);
        const TrendAxis axis = trend_axis(s.key);
        QList<QPointF> drawn = decimate(s.points(), buckets);
        for (QPointF &p : drawn)
            p.setY(trend_plotted(p.y(), axis));
        l.values->replace(drawn);
        if (s.alarm) {
            const double min = trend_plotted(s.min, axis);
            const double max = trend_plotted(s.max, axis);
            l.min->replace(QList<QPointF>{{x0, min}, {x1, min}});
            l.max->replace(QList<QPointF>{{x0, max}, {x1, max}});
        } else {
            l.min->clear();
            l.max->clear();
        }
    }
    fitAxes(x0, x1);
    showChosen();
}

void trend::fitAxes(double x0, double x1)
{
    time_axis_->setRange(QDateTime::fromMSecsSinceEpoch(qint64(x0)),
                         QDateTime::fromMSecsSinceEpoch(qint64(x1)));
    std::map<TrendAxis, std::pair<double, double>> ranges;
    const auto take = [&ranges](TrendAxis axis, double y) {
        if (axis == TrendAxis::Ber && !(y > 0))
            return;
        y = trend_plotted(y, axis);
        auto [it, fresh] = ranges.try_emplace(axis, y, y);
        if (!fresh) {
            it->second.first = std::min(it->second.first, y);
            it->second.second = std::max(it->second.second, y);
        }
    };
    for (const TrendSeries &s : store_.series()) {
        const TrendAxis axis = trend_axis(s.key);
        for (const QPointF &p : s.points())
            take(axis, p.y());
        if (s.alarm && !s.points().empty()) {
            take(axis, s.min);
            take(axis, s.max);
        }
    }
    for (const auto &[axis, range] : ranges) {
        QAbstractAxis *a = valueAxis(axis);
        if (!a)
            continue;
        if (axis == TrendAxis::Ber) {
            a->setRange(range.first / 2, range.second * 2);
        } else {
            const double pad = std::max((range.second - range.first) * 0.05, 0.5);
            a->setRange(range.first - pad, range.second + pad);
        }
    }
}

QString trend::chosenKey() const
{
    return series_state->currentIndex() < 0 ? QString() : series_state->currentData().toString();
}

void trend::series_state_Click()
{
    showChosen();
}

void trend::showChosen()
{
    const TrendSeries *s = store_.find(chosenKey());
    if (!s && !store_.series().empty())
        s = &store_.series().front();
    for (QAbstractAxis *a : maxhold_marker->attachedAxes())
        maxhold_marker->detachAxis(a);
    maxhold_marker->clear();
    if (!s) {
        readout->clear();
        maxhold_label->clear();
        return;
    }
    readout->setText(trend_series_name(s->key) + QLatin1Char(' ') + s->latest);
    if (!s->maxHold) {
        maxhold_label->clear();
        return;
    }
    const QString at =
        QDateTime::fromMSecsSinceEpoch(qint64(s->maxHold->x())).toString(QStringLiteral("HH:mm:ss"));
    maxhold_label->setText(QStringLiteral("Max %1 at %2").arg(s->maxShown, at));
    if (line(s->key)) {
        maxhold_marker->attachAxis(time_axis_);
        const TrendAxis axis = trend_axis(s->key);
        maxhold_marker->attachAxis(axes_[axis]);
        maxhold_marker->append(s->maxHold->x(), trend_plotted(s->maxHold->y(), axis));
        maxhold_marker->setColor(line(s->key)->color());
    }
}

void trend::cmdclear_Click()
{
    store_.clear();
    for (auto &[key, l] : lines_) {
        chart_->removeSeries(l.values);
        chart_->removeSeries(l.min);
        chart_->removeSeries(l.max);
        delete l.values;
        delete l.min;
        delete l.max;
    }
    lines_.clear();
    for (auto &[axis, a] : axes_) {
        if (a) {
            chart_->removeAxis(a);
            delete a;
        }
    }
    axes_.clear();
    series_state->clear();
    redrawTimer_->stop();
    showChosen();
}

void trend::layOut()
{
    redraw();
    // A view never shown has not yet sized its chart to itself: it does so when its viewport
    // is resized, which waits for the first show (grab() sends that event, a drawing onto
    // another device does not).
    if (chart_->size() != QSizeF(chartview->size())) {
        QWidget *viewport = chartview->viewport();
        QResizeEvent resized(viewport->size(), viewport->size());
        QCoreApplication::sendEvent(viewport, &resized);
    }
    // The chart lays out new axes and the legend's entries at the event loop's next turn; the
    // picture is taken now, from within a handler, so their layout requests are carried out
    // here first (the axes and the legend of a first redraw would be missing from it). Only
    // those: no other event runs meanwhile.
    QCoreApplication::sendPostedEvents(chart_->legend(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(chart_, QEvent::LayoutRequest);
}

QImage trend::chart_image()
{
    layOut();
    return chartview->grab().toImage();
}

QSizeF trend::chart_size()
{
    layOut();
    return chart_->size();
}

void trend::render_chart(QPainter &painter, const QRectF &target)
{
    layOut();
    make_opaque(chart_);
    QGraphicsScene *scene = chart_->scene();
    scene->render(&painter, target, chart_->sceneBoundingRect(), Qt::KeepAspectRatio);
}

void trend::cmdsavepng_Click()
{
    QString name;
    if (!app().dialogs.saveFile(QStringLiteral("(*.png)|*.png"), name) || name.isEmpty())
        return;
    // Through a temporary file, renamed only when the whole image is in it.
    QSaveFile file(name);
    QString why;
    bool saved = false;
    if (!file.open(QIODevice::WriteOnly) || !chart_image().save(&file, "PNG"))
        why = write_error_text(file); // the unsaved temporary goes with `file`
    else
        saved = commit_save_file(file, &why);
    if (!saved)
        app().dialogs.messageBox(own_message("file_not_written", app().language).arg(name, why),
                                 QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
}

} // namespace zt7
