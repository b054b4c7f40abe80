// The trend: which readings go on the chart, the points kept (max-hold, the 24-hour cap, the
// points a chart draws), the window fed from real passes of the Real Time window, and the Real
// Time window sending exactly the same commands whether the trend is open or not.

#include "engine/measure_rules.h"
#include "engine/measurement_page.h"
#include "fixtures/capturing_printer.h"
#include "fixtures/fake_clock.h"
#include "fixtures/pdf_reading.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/realtime_fixture.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/scripted_port.h"
#include "fixtures/scripted_rig.h"
#include "kit/app_context.h"
#include "link/modulo1.h"
#include "realtime/realtime.h"
#include "trend/report.h"
#include "trend/tools.h"
#include "trend/trend.h"
#include "trend/trend_rules.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QLegend>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QValueAxis>
#include <QtTest>

#include <cmath>
#include <optional>

using namespace zt7;
using namespace zt7::test;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(zt7::TrendAxis)

namespace {

const QDateTime t0(QDate(2024, 5, 14), QTime(10, 0, 0));

PassRecord passAt(const QDateTime &time, std::vector<PassReading> readings, const QString &status = QString())
{
    PassRecord p;
    p.time = time;
    p.frequency = QStringLiteral("1450.0");
    p.readings = std::move(readings);
    p.status = status;
    return p;
}

PassReading reading(const char *key, const char *shown)
{
    PassReading r;
    r.key = QString::fromLatin1(key);
    r.shown = QString::fromLatin1(shown);
    return r;
}

// A trend window on a link that is down, fed by hand with passes: it sends nothing of its own.
struct TrendRig : ScriptedRig
{
    // In Italian, the context's own default.
    TrendRig() : ScriptedRig(Language::Italian) { t.Form_Load(); }
    // The window on screen, as the operator opens it before the first pass comes.
    bool show()
    {
        t.show();
        return QTest::qWaitForWindowExposed(&t);
    }
    // One pass a second from `from`, reading `key` with the values given.
    void feed(const QDateTime &from, const char *key, const QStringList &values)
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            PassReading r;
            r.key = QString::fromLatin1(key);
            r.shown = values[i];
            t.pass_taken(passAt(from.addSecs(i), {r}));
        }
    }
    trend t{app};
};

// The ink (dark pixels) of the time axis in a picture of the chart: the band between the plot's
// bottom edge and the legend, where the axis' labels and its title stand, counted in the left
// and in the right half of the plot's width. Without the axis the plot reaches down to the
// legend and the band is empty. `image` may be the view's picture at another scale (the one
// the report embeds).
std::pair<int, int> timeAxisInk(const QImage &image, const trend &t)
{
    const QChart *chart = t.chartview->chart();
    const QPoint origin = t.chartview->viewport()->geometry().topLeft();
    const auto toImage = [&](const QPointF &scene) {
        const QPointF p = QPointF(origin + t.chartview->mapFromScene(scene));
        return QPointF(p.x() * image.width() / t.chartview->width(),
                       p.y() * image.height() / t.chartview->height());
    };
    const QRectF plot = chart->plotArea();
    const QPointF topLeft = toImage(QPointF(plot.left(), plot.bottom() + 3));
    const QPointF bottomRight = toImage(QPointF(plot.right(), chart->legend()->geometry().top() - 1));
    const int middle = int((topLeft.x() + bottomRight.x()) / 2);
    int left = 0;
    int right = 0;
    for (int y = int(topLeft.y()); y < int(bottomRight.y()); ++y) {
        for (int x = int(topLeft.x()); x < int(bottomRight.x()); ++x) {
            if (qGray(image.pixel(x, y)) < 110)
                ++(x < middle ? left : right);
        }
    }
    return {left, right};
}

} // namespace

class tst_trend : public QObject
{
    Q_OBJECT
private slots:
    void chart_value_data();
    void chart_value();
    void passes_feed_one_series_per_reading();
    void max_hold_keeps_the_highest_since_clear();
    void keeps_the_last_24_hours();
    void keeps_at_most_86400_points();
    void decimation_keeps_peaks();
    void window_follows_real_passes();
    void time_axis_is_drawn();
    void report_draws_the_chart_as_vectors();
    void chart_drawn_opaque();
    void readings_beyond_a_double_stay_on_the_axis_data();
    void readings_beyond_a_double_stay_on_the_axis();
    void commands_unchanged_with_trend_open();
};

void tst_trend::chart_value_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<TrendAxis>("axis");
    QTest::addColumn<std::optional<double>>("expected");
    const std::optional<double> none;
    QTest::newRow("level") << "52.3" << TrendAxis::Level << std::optional<double>(52.3);
    QTest::newRow("level 0 is a value") << "0.0" << TrendAxis::Level << std::optional<double>(0.0);
    QTest::newRow("level below range") << "<20.0" << TrendAxis::Level << none;
    QTest::newRow("level above range") << ">120.0" << TrendAxis::Level << none;
    QTest::newRow("ber exponent") << "2.0E-05" << TrendAxis::Ber << std::optional<double>(2.0e-5);
    QTest::newRow("ber below range") << "<1.0E-08" << TrendAxis::Ber << none;
    QTest::newRow("ber zero off the log axis") << "0.0E+00" << TrendAxis::Ber << none;
    QTest::newRow("negative cfo") << "-0.4" << TrendAxis::Cfo << std::optional<double>(-0.4);
    QTest::newRow("mer with unit") << "9.1 dB" << TrendAxis::Db << std::optional<double>(9.1);
    QTest::newRow("empty label") << "" << TrendAxis::Db << none;
    QTest::newRow("blank label") << "      " << TrendAxis::Db << none;
    QTest::newRow("not a number") << "---" << TrendAxis::Db << none;
    QTest::newRow("sign alone") << "-" << TrendAxis::Cfo << none;
    QTest::newRow("text reply") << "ERROR" << TrendAxis::Level << none;
}

void tst_trend::chart_value()
{
    QFETCH(QString, shown);
    QFETCH(TrendAxis, axis);
    QFETCH(std::optional<double>, expected);
    const std::optional<double> got = trend_value(shown, axis);
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*got, *expected);
}

void tst_trend::passes_feed_one_series_per_reading()
{
    TrendStore store;
    PassReading mer = reading("mer", "9.1");
    mer.alarm = true;
    mer.min = QStringLiteral("3");
    mer.max = QStringLiteral("40");
    store.add(
        passAt(t0, {reading("dcp", "62.5"), reading("chber", "<1.0E-08"), mer}, QStringLiteral("PASS")));
    store.add(
        passAt(t0.addSecs(5), {reading("dcp", "63.0"), reading("chber", "2.0E-05"), reading("mer", "9.4")}));

    QCOMPARE(int(store.series().size()), 3);
    const TrendSeries *dcp = store.find(QStringLiteral("dcp"));
    QVERIFY(dcp);
    QCOMPARE(int(dcp->points().size()), 2);
    QCOMPARE(dcp->points()[0], QPointF(double(t0.toMSecsSinceEpoch()), 62.5));
    QCOMPARE(dcp->points()[1], QPointF(double(t0.addSecs(5).toMSecsSinceEpoch()), 63.0));
    QCOMPARE(dcp->latest, QStringLiteral("63.0"));

    // The "<" reading is left off, not drawn at its bound; the readout still shows it was read.
    const TrendSeries *ber = store.find(QStringLiteral("chber"));
    QCOMPARE(int(ber->points().size()), 1);
    QCOMPARE(ber->points()[0].y(), 2.0e-5);

    // Limits follow the latest pass: the second pass had the MER alarm off.
    const TrendSeries *m = store.find(QStringLiteral("mer"));
    QVERIFY(!m->alarm);
    store.add(passAt(t0.addSecs(10), {mer}));
    QVERIFY(m->alarm);
    QCOMPARE(m->min, 3.0);
    QCOMPARE(m->max, 40.0);

    // A pass with nothing ticked adds nothing.
    QVERIFY(!store.add(passAt(t0.addSecs(15), {})));
    QCOMPARE(int(dcp->points().size()), 2);
}

void tst_trend::max_hold_keeps_the_highest_since_clear()
{
    TrendStore store;
    store.add(passAt(t0, {reading("dcp", "50.0")}));
    store.add(passAt(t0.addSecs(1), {reading("dcp", "62.5")}));
    store.add(passAt(t0.addSecs(2), {reading("dcp", ">120.0")})); // no value: holds nothing
    store.add(passAt(t0.addSecs(3), {reading("dcp", "55.0")}));
    const TrendSeries *dcp = store.find(QStringLiteral("dcp"));
    QVERIFY(dcp->maxHold);
    QCOMPARE(*dcp->maxHold, QPointF(double(t0.addSecs(1).toMSecsSinceEpoch()), 62.5));
    QCOMPARE(dcp->maxShown, QStringLiteral("62.5"));
    QCOMPARE(dcp->latest, QStringLiteral("55.0"));

    store.clear();
    QVERIFY(store.isEmpty());
    store.add(passAt(t0.addSecs(4), {reading("dcp", "40.0")}));
    QCOMPARE(store.find(QStringLiteral("dcp"))->maxShown, QStringLiteral("40.0"));
}

void tst_trend::keeps_the_last_24_hours()
{
    // A pass an hour, for 26 hours: what is older than a day before the latest goes.
    TrendStore store;
    for (int h = 0; h <= 25; ++h)
        store.add(passAt(t0.addSecs(h * 3600), {reading("mer", "9.0")}));
    const auto points = store.find(QStringLiteral("mer"))->points();
    QCOMPARE(int(points.size()), 25); // hours 1 to 25: hour 1 is exactly 24 h before hour 25
    QCOMPARE(points.front().x(), double(t0.addSecs(3600).toMSecsSinceEpoch()));
    QCOMPARE(points.back().x(), double(t0.addSecs(25 * 3600).toMSecsSinceEpoch()));
}

void tst_trend::keeps_at_most_86400_points()
{
    // Faster than one pass a second: the count holds at 86,400 and the oldest go first.
    TrendStore store;
    const qint64 start = t0.toMSecsSinceEpoch();
    PassRecord p = passAt(t0, {reading("dcp", "60.0")});
    for (int i = 0; i < 86400 + 5000; ++i) {
        p.time = QDateTime::fromMSecsSinceEpoch(start + i * 500);
        p.readings[0].shown = QString::number(i);
        store.add(p);
    }
    const auto points = store.find(QStringLiteral("dcp"))->points();
    QCOMPARE(int(points.size()), 86400);
    QCOMPARE(points.front(), QPointF(double(start + 5000 * 500), 5000.0));
    QCOMPARE(points.back(), QPointF(double(start + 91399LL * 500), 91399.0));
}

void tst_trend::decimation_keeps_peaks()
{
    QList<QPointF> points;
    for (int i = 0; i < 10000; ++i)
        points.append(QPointF(i, 50.0));
    points[4321].setY(80.0);
    points[7000].setY(10.0);
    const QList<QPointF> drawn = decimate(points, 400);
    QVERIFY(drawn.size() <= 800);
    QVERIFY(drawn.contains(QPointF(4321, 80.0)));
    QVERIFY(drawn.contains(QPointF(7000, 10.0)));
    QCOMPARE(drawn.front(), QPointF(0, 50.0));
    for (qsizetype i = 1; i < drawn.size(); ++i)
        QVERIFY(drawn[i - 1].x() < drawn[i].x());
    // A short series is drawn as it is.
    QCOMPARE(decimate(std::span<const QPointF>(points.constData(), 10), 400).size(), 10);
}

void tst_trend::window_follows_real_passes()
{
    // A digital pass of the Real Time window, on a scripted instrument so every value is known.
    ScriptedRig rig(Language::Italian); // in Italian, the context's own default
    realtime w(rig.app);
    w.Form_Load();
    trend t(rig.app);
    t.Form_Load();
    w.digitalmode();
    w.fsat->setText(QStringLiteral("1450.0"));
    for (CheckBox *box : w.meas_stated)
        box->setValue(0);
    for (int i : {3, 4, 5, 6})
        w.meas_stated[size_t(i)]->setValue(1);
    w.alarm_stated[3]->setValue(1);
    w.mer_mind->setText(QStringLiteral("3"));
    w.mer_maxd->setText(QStringLiteral("40"));
    rig.link.port_connected = true;

    const auto pass = [&](const char *mer) {
        for (int i = 0; i < 7; ++i)
            rig.port.answer("OK\r");
        rig.port.answer(QByteArray("CHBER :2.0E-05\rPvBER :<1.0E-08\rCFO   :-0.3\rMER   :") + mer + "\rOK\r");
        rig.port.answer("OK\r"); // the closing MEASURE
        w.barracomandi_ButtonClick(QStringLiteral("single_acq"));
    };
    pass("9.1");
    pass("12.4");
    QCOMPARE(w.page().text(2, 10), QStringLiteral("PASS"));

    // Points come in a batch at the next redraw, not one paint per pass.
    QVERIFY(t.redrawPending());
    QVERIFY(!t.line(QStringLiteral("mer")));
    t.redraw();
    QVERIFY(!t.redrawPending());

    QLineSeries *mer = t.line(QStringLiteral("mer"));
    QVERIFY(mer);
    QCOMPARE(mer->count(), 2);
    QCOMPARE(mer->at(0).y(), 9.1);
    QCOMPARE(mer->at(1).y(), 12.4);
    QCOMPARE(t.line(QStringLiteral("chber"))->count(), 2);
    QCOMPARE(t.line(QStringLiteral("cfo"))->at(1).y(), -0.3);
    // PvBER was ticked, but read only "<" values: no point, and so no line yet; its latest
    // reading is still there for the readout.
    QVERIFY(!t.line(QStringLiteral("pvber")));
    QCOMPARE(t.store().find(QStringLiteral("pvber"))->latest, QStringLiteral("<1.0E-08"));
    QVERIFY(!t.line(QStringLiteral("dcp"))); // not ticked
    QVERIFY(t.valueAxis(TrendAxis::Ber));
    QCOMPARE(t.valueAxis(TrendAxis::Ber)->type(), QAbstractAxis::AxisTypeLogValue);

    // The MER alarm's limits as lines across the chart; CHBER has no alarm ticked.
    const auto [min, max] = t.limitLines(QStringLiteral("mer"));
    QVERIFY(min && max);
    QCOMPARE(min->at(0).y(), 3.0);
    QCOMPARE(min->at(1).y(), 3.0);
    QCOMPARE(max->at(0).y(), 40.0);
    QVERIFY(!t.limitLines(QStringLiteral("chber")).first);

    // Readout and max-hold of the chosen series.
    t.series_state->setCurrentIndex(t.series_state->findData(QStringLiteral("mer")));
    t.series_state_Click();
    QCOMPARE(t.readout->text(), QStringLiteral("MER 12.4"));
    QVERIFY(t.maxhold_label->text().startsWith(QStringLiteral("Max 12.4 at ")));
    QCOMPARE(t.maxhold_marker->count(), 1);
    QCOMPARE(t.maxhold_marker->at(0).y(), 12.4);

    t.cmdclear_Click();
    QVERIFY(!t.hasData());
    QVERIFY(!t.line(QStringLiteral("mer")));
    QCOMPARE(t.readout->text(), QString());
    QCOMPARE(t.series_state->count(), 0);
    QVERIFY(!rig.dialogs.unexpected());
}

void tst_trend::time_axis_is_drawn()
{
    // The window is open before the first pass, as the operator opens it; the time axis must be
    // drawn in the PNG copy, after Clear, and in the report's chart.
    TrendRig rig;
    QVERIFY(rig.show());
    rig.feed(t0, "mer", {"9.1", "9.4", "10.2", "11.0", "12.4"});
    const QString png = rig.dir.filePath(QStringLiteral("chart.png"));
    const auto saved = [&]() {
        QFile::remove(png);
        rig.dialogs.queueFile(png);
        rig.t.cmdsavepng_Click();
        return QImage(png);
    };
    QImage image = saved();
    QVERIFY(!image.isNull());
    auto [left, right] = timeAxisInk(image, rig.t);
    // The first label (10:00:00) on the left, the last (10:01:00) on the right.
    QVERIFY2(left > 40 && right > 40,
             qPrintable(QStringLiteral("time axis ink %1, %2").arg(left).arg(right)));

    rig.t.cmdclear_Click();
    rig.feed(t0.addSecs(300), "mer", {"8.0", "8.5", "9.0"});
    image = saved();
    std::tie(left, right) = timeAxisInk(image, rig.t);
    QVERIFY2(left > 40 && right > 40,
             qPrintable(QStringLiteral("after Clear: time axis ink %1, %2").arg(left).arg(right)));

    // The report draws the same chart as lines and text: read back from its PDF, its time
    // labels are text, and it holds no picture.
    const QString log = rig.dir.filePath(QStringLiteral("roof.log"));
    QFile f(log);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("14/05/24\t09:30:00\t1450.0\t\t\t\t\t\t9.0\t\t\r\n");
    f.close();
    const QString pdf = rig.dir.filePath(QStringLiteral("report.pdf"));
    rig.dialogs.queueFile(log);
    rig.dialogs.queueForm(QStringList(5));
    rig.dialogs.queueFile(pdf);
    report_Click(rig.app, std::nullopt, &rig.t, QString());
    QVERIFY2(!rig.dialogs.unexpected(), qPrintable(rig.dialogs.unexpectedText()));
    QCOMPARE(pdfImageCount(pdf), 0);
    const QString text = pdfText(pdf);
    for (const char *label : {"10:05:00", "10:05:30", "10:06:00", "Time", "MER"})
        QVERIFY2(text.contains(QLatin1String(label)),
                 qPrintable(QLatin1String(label) + QLatin1String(" not in: ") + text));
}

void tst_trend::report_draws_the_chart_as_vectors()
{
    // The chart in the report is drawn, not pasted: its series and its limits are lines (the
    // limits dashed), its labels text, on the page of its heading, in the chart's proportions.
    TrendRig rig;
    for (int i = 0; i < 10; ++i) {
        PassReading r = reading("mer", qPrintable(QString::number(9 + i % 4)));
        r.alarm = true;
        r.min = QStringLiteral("8");
        r.max = QStringLiteral("12");
        rig.t.pass_taken(passAt(t0.addSecs(i), {r}));
    }
    const auto report = [&](const QString &name) {
        ReportData data;
        data.titles = page_titles();
        data.written = t0;
        data.chart = report_chart(rig.t);
        const QString pdf = rig.dir.filePath(name);
        return write_report(data, pdf, Language::English) ? pdf : QString();
    };
    // A dash pattern set ("[4 2] 0 d") and a line begun with it ("x y m"): a dashed stroke.
    const QRegularExpression dashed(
        QStringLiteral("\\[\\s*[0-9.]+\\s+[0-9.]+\\s*\\]\\s*[0-9.]+\\s+d\\s+-?[0-9.]+\\s+-?[0-9.]+\\s+m\\s"));
    const auto dashes = [&](const QString &pdf) {
        int n = 0;
        for (const QByteArray &s : pdfStreams(pdfBytes(pdf)))
            n += int(QString::fromLatin1(s).count(dashed));
        return n;
    };
    const QString limits = report(QStringLiteral("limits.pdf"));
    QVERIFY(!limits.isEmpty());
    QCOMPARE(pdfImageCount(limits), 0);
    QVERIFY2(dashes(limits) > 0, "no dashed limit line");
    const QStringList pages = pdfPages(limits);
    QCOMPARE(pages.size(), 1);
    for (const char *label : {"Trend", "10:00:00", "10:01:00", "MER"})
        QVERIFY2(pages[0].contains(QLatin1String(label)), label);

    // Without an alarm the chart has no limits, and nothing is dashed.
    PassReading plain = reading("mer", "10.5");
    rig.t.pass_taken(passAt(t0.addSecs(20), {plain}));
    const QString without = report(QStringLiteral("plain.pdf"));
    QCOMPARE(dashes(without), 0);
}

void tst_trend::chart_drawn_opaque()
{
    // Whatever colours the chart holds, the drawing for the report has no transparency (the
    // archive form of PDF has none): a translucent colour is drawn as it shows over white.
    TrendRig rig;
    rig.feed(t0, "mer", {"9.1", "9.4", "10.2"});
    QChart *chart = rig.t.chartview->chart();
    chart->setBackgroundBrush(QColor(255, 0, 0, 102)); // 40 %: (255, 153, 153) over white
    chart->legend()->setBrush(QColor(0, 0, 255, 51));
    chart->legend()->setBackgroundVisible(true);
    for (QAbstractAxis *a : chart->axes())
        a->setGridLinePen(QPen(QColor(0, 0, 0, 60), 1));
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf); // the plain form, which would write the transparency
        QPainter painter(&writer);
        rig.t.render_chart(painter, QRectF(0, 0, 4000, 2500));
    }
    const QByteArray bytes = pdf.data();
    QCOMPARE(pdfTransparency(bytes), QStringList());
    QByteArray drawn;
    for (const QByteArray &s : pdfStreams(bytes))
        drawn += s;
    QVERIFY2(drawn.contains("1 0.6 0.6 scn") || QString::fromLatin1(drawn).contains(QRegularExpression(
                                                    QStringLiteral("1 0\\.6000\\d* 0\\.6000\\d* scn"))),
             "the background is not drawn as it shows over white");
}

void tst_trend::readings_beyond_a_double_stay_on_the_axis_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("level up and down") << "dcp" << QStringList{"62.5", "1e999", "-1e999", "63.0"};
    QTest::newRow("level up only") << "dcp" << QStringList{"62.5", "1e999"};
    QTest::newRow("cfo down only") << "cfo" << QStringList{"-0.3", "-1e999"};
    QTest::newRow("ber up") << "chber" << QStringList{"2.0E-05", "1e999"};
}

void tst_trend::readings_beyond_a_double_stay_on_the_axis()
{
    // A hostile instrument's "1e999" is read as the largest double: the chart still fits its
    // axis around every point it draws, and the readout keeps the text that was read.
    QFETCH(QString, key);
    QFETCH(QStringList, values);
    TrendRig rig;
    QTest::failOnWarning(QRegularExpression(QStringLiteral("invalid range")));
    rig.feed(t0, qPrintable(key), values);
    rig.t.redraw();
    const QLineSeries *line = rig.t.line(key);
    QVERIFY(line);
    QCOMPARE(line->count(), values.size());
    const QAbstractAxis *axis = rig.t.valueAxis(trend_axis(key));
    QVERIFY(axis);
    double low = 0;
    double high = 0;
    if (const auto *v = qobject_cast<const QValueAxis *>(axis)) {
        low = v->min();
        high = v->max();
    } else {
        const auto *log = qobject_cast<const QLogValueAxis *>(axis);
        QVERIFY(log);
        low = log->min();
        high = log->max();
        QVERIFY(low > 0);
    }
    QVERIFY2(std::isfinite(low) && std::isfinite(high) && low < high,
             qPrintable(QStringLiteral("axis %1 to %2").arg(low).arg(high)));
    for (const QPointF &p : line->points())
        QVERIFY2(std::isfinite(p.y()) && p.y() >= low && p.y() <= high,
                 qPrintable(QStringLiteral("%1 outside %2 to %3").arg(p.y()).arg(low).arg(high)));
    // The ordinary readings still have room on the axis: the range is not stretched beyond
    // what a double's arithmetic and the labels can carry.
    QVERIFY(high - low < 1e12);
    QCOMPARE(rig.t.readout->text(), trend_series_name(key) + QLatin1Char(' ') + values.back());
    if (values.contains(QStringLiteral("1e999")))
        QVERIFY2(rig.t.maxhold_label->text().startsWith(QStringLiteral("Max 1e999 at ")),
                 qPrintable(rig.t.maxhold_label->text()));
}

void tst_trend::commands_unchanged_with_trend_open()
{
    // The same single and timed acquisitions on the simulated instrument, once with the trend
    // open and once without: the instrument receives the same commands.
    const auto run = [](bool withTrend, int *points) -> QStringList {
        RealtimeFixture f;
        if (!f.connect())
            return {QStringLiteral("no instrument: ") + f.error()};
        realtime &w = f.open();
        std::unique_ptr<trend> t;
        if (withTrend) {
            t = std::make_unique<trend>(f.app);
            t->Form_Load();
        }
        w.digitalmode();
        // On the simulated transponder at 1450 MHz with the LNB fed, so the level has a value.
        w.fsat->setText(QStringLiteral("1450.0"));
        w.satlnb_state->setListIndex(1);
        for (CheckBox *box : w.meas_stated)
            box->setValue(0);
        w.meas_stated[0]->setValue(1);
        w.meas_stated[6]->setValue(1);
        w.alarm_stated[0]->setValue(1);
        f.mark();
        w.barracomandi_ButtonClick(QStringLiteral("single_acq"));
        w.barracomandi_ButtonClick(QStringLiteral("start"));
        w.cmdstart_Click();
        for (int i = 0; i < 5; ++i) // the first step, "5 sec"
            w.Timer1_Timer();
        w.cmdstart_Click();
        if (t) {
            t->redraw();
            *points = t->line(QStringLiteral("dcp")) ? int(t->line(QStringLiteral("dcp"))->count()) : 0;
        }
        return f.sent();
    };
    int points = -1;
    const QStringList without = run(false, nullptr);
    const QStringList with = run(true, &points);
    QCOMPARE(points, 2); // the trend did follow both passes
    QVERIFY(without.contains(QStringLiteral("LEVDCP?")));
    QCOMPARE(without.count(QStringLiteral("BERQPSK?")), 2);
    QCOMPARE(with, without);
}

QTEST_MAIN(tst_trend)
#include "tst_trend.moc"
