// How long "Als PDF speichern..." takes on a shown window, from the command
// to the file on disk (pagination, painting, the progress dialog and the
// atomic write), on generated lists of 10 k, 100 k and 1 M cans.
//
//   build/bench/bench_print                                       all (minutes)
//   build/bench/bench_print --benchmark_filter='rows:1000?00/'   10 k and 100 k
//   build/bench/bench_print --benchmark_filter='rows:1000000/'    the 1 M list
#include "benchlists.h"
#include "kc_main.h"
#include "kl_filechooser.h"
#include "listgen.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

void BM_SavePdf(benchmark::State &state)
{
    const int rows = int(state.range(0));
    TwKelvraCanMain window({});
    window.show();
    window.LoadFromFile(generatedListFile(benchListsFolder(), rows));
    QApplication::processEvents();
    QTemporaryDir dir;
    const QString target = dir.filePath(u"dosen.pdf"_s);
    for (auto _ : state) {
        FileChooser::setNextAnswer(target);
        window.findChild<QAction *>(u"acFilePdf"_s)->trigger();
    }
    if (!QFileInfo::exists(target))
        state.SkipWithError("no PDF written");
    state.counters["rows"] = double(window.document().view().rowCount());
    state.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

BENCHMARK(BM_SavePdf)
    ->ArgName("rows")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
