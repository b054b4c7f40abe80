// The measurement log survives a writer killed at any moment: a child process appends rows as
// the Real Time window does (one open, write and close per row) and is killed with SIGKILL at a
// random point, forty times over one file. Afterwards every row the child had finished is in the
// file, whole and in order; only the line the kill cut may be partial, and loading copes with it.

#include "realtime/measure_rules.h"
#include "shell/text_files.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

using namespace zt7;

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

// The child: appends rows from `first` on, and after each one reports its number on stdout.
int appendRowsForever(const char *file, qint64 first)
{
    const QString name = QString::fromLocal8Bit(file);
    for (qint64 n = first;; ++n) {
        if (!append_text_record(name, row(n)))
            return 2;
        std::printf("%lld\n", static_cast<long long>(n));
        std::fflush(stdout);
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
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("night.log"));
    QRandomGenerator random(20240201);
    qint64 next = 0;          // the number the next child starts from
    QList<qint64> finished;   // rows a child reported written
    int partial = 0;          // kills that left a cut line
    QList<qsizetype> runEnds; // the index of the last line after each earlier run
    constexpr int runs = 40;

    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--append-rows"), log, QString::number(next)});
        child.start();
        QVERIFY(child.waitForStarted());
        // The kill comes after a random number of finished rows, while the child is already
        // writing the following ones: it lands anywhere inside a row or between two.
        const int wanted = 1 + int(random.bounded(60));
        int seen = 0;
        QByteArray pending;
        while (seen < wanted) {
            if (!child.canReadLine() && !child.waitForReadyRead(10000))
                break;
            while (child.canReadLine() && seen < wanted) {
                const qint64 n = child.readLine().trimmed().toLongLong();
                finished << n;
                ++seen;
            }
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(seen, wanted);
        // Rows written after the last report also count; a cut one is the file's last line.
        const QByteArray rest = child.readAllStandardOutput();
        for (const QByteArray &line : rest.split('\n'))
            if (!line.trimmed().isEmpty())
                finished << line.trimmed().toLongLong();

        const TextLines file = read_text_lines(log, 1 << 20);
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
    if (argc == 4 && std::strcmp(argv[1], "--append-rows") == 0)
        return appendRowsForever(argv[2], std::atoll(argv[3]));
    QCoreApplication app(argc, argv);
    tst_realtime_log_crash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realtime_log_crash.moc"
