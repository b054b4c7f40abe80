// The Download window's figures for big listings: a 10 MB and a 50 MB logger listing downloaded by
// the window's Download button in the main window on screen, from the simulator as a program of
// its own at the pseudo-terminal's full speed, until the listing box has painted; with the memory
// the download took (the download at the line's own pace is in bench_download_line.cpp).

#include "fixtures/process_memory.h"
#include "logger/download.h"
#include "screen_program.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTextStream>

using namespace zt7;
using namespace bench;

namespace {

// Notes when the listing box is first painted.
class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The simulator's logger lines: the header, then one line of 59 bytes and its CR an entry.
constexpr qsizetype kEntryBytes = 60;

// When the transport's line trace says an exchange ended (its "outcome" line), in wall seconds;
// the trace itself is let through to the handler that was there before.
double exchangeEndedAt = 0;
QtMessageHandler previousHandler = nullptr;

void noteExchangeEnd(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "zt7.link") == 0) {
        if (message.contains(QLatin1String(" outcome ")))
            exchangeEndedAt = wallSeconds();
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Downloads a listing of about `megabytes` MB by the Download button of the shown window, from
// the click until the box has painted its first rows. The end of the exchange, in between, comes
// from the transport's own line trace (switched on for the click, as a technician does, and
// written nowhere): before it the line, after it the window showing the listing. Prints the
// times, the memory the window then holds for the listing, and the peak above what the program
// held before the click.
void download_listing_of(int megabytes, const char *figure, double targetMs)
{
    const int entries = int(qsizetype(megabytes) * 1024 * 1024 / kEntryBytes);
    ScreenProgram p;
    const QString why = p.start({QStringLiteral("--logger-entries"), QString::number(entries)});
    if (!why.isEmpty())
        return printFailure(figure, why);
    auto *w = qobject_cast<download *>(p.open(QStringLiteral("download"))); // "DEVICE 0" on activation
    if (!w)
        return printFailure(figure, QStringLiteral("the Download window did not open"));
    ScreenProgram::settle();

    FirstPaint paint;
    w->dwl_txt->viewport()->installEventFilter(&paint);
    QLoggingCategory::setFilterRules(QStringLiteral("zt7.link.debug=true"));
    previousHandler = qInstallMessageHandler(noteExchangeEnd);
    exchangeEndedAt = 0;
    zt7::test::resetPeakMemory();
    const double before = zt7::test::statusMb("VmRSS:");
    const double t0 = wallSeconds();
    w->cmddownload->click();
    // The list lays itself out and paints once the handler has returned, as the event loop runs.
    while (!paint.painted && wallSeconds() - t0 < 60)
        QCoreApplication::processEvents();
    const double t1 = wallSeconds();
    const double peak = zt7::test::statusMb("VmHWM:");
    const double held = zt7::test::statusMb("VmRSS:") - before;
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
    w->dwl_txt->viewport()->removeEventFilter(&paint);
    const qsizetype replyBytes = QFileInfo(w->temp_file_path()).size() - 2;
    // The header, each entry and the closing "OK" a line; each CR of the reply becomes a CR LF in
    // the box, and the last line gets one.
    if (!p.link.last_exchange_done() || !p.boxes.unexpected.isEmpty() || !paint.painted ||
        exchangeEndedAt == 0 || w->listing().lineCount() != entries + 2 ||
        w->listing().textSize() != replyBytes + entries + 3)
        return printFailure(
            figure, QStringLiteral("the listing was not shown whole %1").arg(p.boxes.unexpected.join(u' ')));
    const double mb = double(replyBytes) / 1048576.0;
    const QString name = QLatin1String(figure);
    printFigure(qPrintable(name + QStringLiteral("_listing_mb")), mb);
    printFigure(figure, (t1 - exchangeEndedAt) * 1000.0, QStringLiteral("<=%1").arg(targetMs));
    printFigure(qPrintable(name + QStringLiteral("_line_ms")), (exchangeEndedAt - t0) * 1000.0);
    printFigure(qPrintable(name + QStringLiteral("_click_to_paint_ms")), (t1 - t0) * 1000.0);
    printFigure(qPrintable(name + QStringLiteral("_held_mb")), held);
    printFigure(qPrintable(name + QStringLiteral("_base_mb")), before);
    printFigure(qPrintable(name + QStringLiteral("_peak_above_base_mb")), peak - before,
                QStringLiteral("<=%1").arg(2 * mb, 0, 'f', 1), QString::number(mb, 'f', 1));
}

} // namespace

// listing_show_ms: a 10 MB logger listing downloaded by the Download button, from the end of its
// exchange until the box has painted; listing_show_50mb_ms the same for 50 MB. Each with the
// line's time before it, the whole time from the click, the memory the window holds for the
// listing and the peak of the download above the program's memory before it (floor: the listing
// once).
void bench_listing_show(QTextStream &)
{
    download_listing_of(10, "listing_show_ms", 150);
    download_listing_of(50, "listing_show_50mb_ms", 1000);
}
