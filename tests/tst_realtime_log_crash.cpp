// The measurement log survives a writer killed at any moment: a child process appends rows as
// the Real Time window does (one open, write and close per row) and is killed with SIGKILL at a
// random point, forty times over one file. Afterwards every row the child had finished is in the
// file, whole and in order; only the line the kill cut may be partial, and loading copes with it.

#include "core/text_files.h"
#include "engine/measure_rules.h"
#include "fixtures/kill_loop.h"

#include <QtTest>

using namespace zt7;
using namespace zt7::test;

namespace {

// A row as storemeas writes it, numbered in its FR column; the LEV cell is long, so that a kill
// often lands inside a row.
QByteArray row(qint64 n)
{
    QStringList cells(page_columns);
    cells[0] = QStringLiteral("01/02/24");
    cells[1] = QStringLiteral("10:11:12");
    cells[2] = QString::number(n);
    cells[3] = QStringLiteral("10600");
    cells[4] = QString(200, QLatin1Char('6'));
    cells[10] = QStringLiteral("PASS");
    return log_line(cells, QStringLiteral("\t")).toUtf8();
}

// The child: appends rows to the file (its first argument) from the number its second argument
// gives on, and after each one reports its number.
int appendRowsForever(const QStringList &arguments)
{
    const QString name = arguments.value(0);
    for (qint64 n = arguments.value(1).toLongLong();; ++n) {
        if (!append_text_record(name, row(n)))
            return 2;
        tellParent(QByteArray::number(n));
    }
}

} // namespace

class tst_realtime_log_crash : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLosesNoRow();
};

void tst_realtime_log_crash::killedWriterLosesNoRow()
{
    KillLoop loop;
    QVERIFY2(loop.ready(), qPrintable(loop.error()));
    const QString log = loop.filePath(QStringLiteral("night.log"));
    qint64 next = 0;          // the number the next child starts from
    QList<qint64> finished;   // rows a child reported written
    int partial = 0;          // kills that left a cut line
    QList<qsizetype> runEnds; // the index of the last line after each earlier run
    constexpr int runs = 40;

    for (int run = 0; run < runs; ++run) {
        KilledChild child({QStringLiteral("--append-rows"), log, QString::number(next)}, loop);
        QVERIFY(child.start());
        // The kill comes after a random number of finished rows, while the child is already
        // writing the following ones: it lands anywhere inside a row or between two.
        const int wanted = 1 + loop.draw(60);
        const QList<QByteArray> reported = child.readLines(wanted);
        for (const QByteArray &line : reported)
            finished << line.toLongLong();
        QVERIFY(child.kill());
        QCOMPARE(reported.size(), wanted);
        // Rows written after the last report also count; a cut one is the file's last line.
        const QByteArray rest = child.readAll();
        for (const QByteArray &line : rest.split('\n'))
            if (!line.trimmed().isEmpty())
                finished << line.trimmed().toLongLong();

        const TextLines file = read_text_lines(log, 1 << 20, log_line_bytes);
        QVERIFY(file.opened);
        bool whole = false;
        const QVector<QStringList> rows = log_rows(file.lines, &whole);
        QVERIFY(whole); // no line ever holds more than eleven fields: no row glued to another
        QVERIFY(!rows.isEmpty());
        // Every line but the last is a whole row; the last is whole or a cut one.
        QList<qint64> complete;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const bool isWhole = rows[i][10] == QLatin1String("PASS") && rows[i][4].size() == 200;
            if (isWhole)
                complete << rows[i][2].toLongLong();
            else if (i + 1 == rows.size())
                ++partial;
            else
                QVERIFY2(runEnds.contains(i),
                         qPrintable(QStringLiteral("line %1 is cut but no kill ended there").arg(i + 1)));
        }
        runEnds << rows.size() - 1;
        for (const qint64 n : finished)
            QVERIFY2(complete.contains(n),
                     qPrintable(QStringLiteral("row %1 lost in run %2").arg(n).arg(run)));
        for (qsizetype i = 1; i < complete.size(); ++i)
            QVERIFY(complete[i] > complete[i - 1]);
        next = complete.last() + 1;
    }
    qInfo("%d kills, %lld rows finished, %d kills cut a row, 0 rows lost", runs,
          static_cast<long long>(finished.size()), partial);
}

int main(int argc, char **argv)
{
    return killLoopMain<tst_realtime_log_crash>(argc, argv, "--append-rows", ChildApp::None,
                                                appendRowsForever);
}

#include "tst_realtime_log_crash.moc"
