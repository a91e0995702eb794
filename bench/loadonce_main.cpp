// Opens a list file once in a shown main window on the offscreen platform and
// prints the time it took, the rows and the process's peak memory, next to
// the file size: kvcan-loadonce [--by-value COLUMN] FILE [FILTER]. With
// --by-value, the window then sorts by that column (0 the first) with "Daten
// und Nummern nach Wert" on; with FILTER, the filter field gets that text
// after the load. The peak includes what either takes.
#include "kc_columns.h"
#include "kc_filtercmd.h"
#include "kc_main.h"
#include "offscreen.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// The peak resident set size so far, in bytes (Linux), or -1.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

}  // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    QApplication app(argc, argv);
    const TemporarySettings settings;
    QStringList args = QApplication::arguments();
    int sortColumn = -1;
    if (args.size() > 2 && args[1] == u"--by-value") {
        bool ok = false;
        sortColumn = args[2].toInt(&ok);
        if (!ok || sortColumn < 0 || sortColumn >= ColumnCount)
            sortColumn = -2;
        args.remove(1, 2);
    }
    if (sortColumn == -2 || args.size() < 2 || args.size() > 3 || !QFileInfo(args[1]).isFile()) {
        std::fprintf(stderr, "usage: kvcan-loadonce [--by-value COLUMN] FILE [FILTER]\n");
        return 2;
    }
    TwKelvraCanMain window({});
    window.show();
    QApplication::processEvents();
    const qint64 before = peakResidentBytes();

    QElapsedTimer timer;
    timer.start();
    window.LoadFromFile(args[1]);
    QApplication::processEvents();
    const qint64 elapsed = timer.elapsed();
    if (sortColumn >= 0) {
        timer.start();
        window.setColumnToSort(sortColumn);
        QApplication::processEvents();
        auto *byValue = window.findChild<QAction *>(QStringLiteral("acViewByValue"));
        if (!byValue->isChecked())
            byValue->trigger();
        QApplication::processEvents();
        std::printf("sort by value on column %d: %lld ms\n", sortColumn, timer.elapsed());
    }
    if (args.size() > 2) {
        timer.start();
        window.findChild<ListFilter *>()->setText(args[2]);
        QApplication::processEvents();
        std::printf("filter \"%s\": %lld rows shown, %lld ms\n", qPrintable(args[2]),
                    window.document().view().rowCount(), timer.elapsed());
    }

    const qint64 fileSize = QFileInfo(args[1]).size();
    const qint64 peak = peakResidentBytes();
    std::printf("rows %lld, load %lld ms\n", window.document().view().rowCount(), elapsed);
    std::printf("file %.1f MB, peak RSS %.1f MB (%.2f x file; %.1f MB before loading)\n", fileSize / 1e6, peak / 1e6,
                double(peak) / double(fileSize), before / 1e6);
    return 0;
}
