// How long the statistics window's counting takes: the four statistics of
// every row of generated lists of 10 k, 100 k and 1 M cans, in the caption
// order of a fresh load; once of the rows themselves and once of the copy
// that the window counts on its second thread, the copying included. And
// how long the window's thread then spends on the tables and the chart of
// the tab in front (offscreen), the only part of a recount that holds up
// typing.
//
//   build/bench/bench_statistics                                 all cases
//   build/bench/bench_statistics --benchmark_filter='/1000000'   the 1 M cases only
#include "benchlists.h"
#include "kc_canlist.h"
#include "kc_canviewcopy.h"
#include "kc_statistics.h"
#include "kc_statisticstab.h"
#include "kl_fileio.h"
#include "listgen.h"

#include <QApplication>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSizes[] = {10'000, 100'000, 1'000'000};

CanList loadedList(const benchmark::State &state)
{
    const LoadedText text = readTextFile(generatedListFile(benchListsFolder(), int(state.range(0))));
    CanList list;
    list.appendRecords(text.lines);
    list.sortByColumn(ColCaption);
    return list;
}

void BM_CountStatistics(benchmark::State &state)
{
    const CanList list = loadedList(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(countStatistics(list));
    state.counters["rows"] = double(list.rowCount());
}

void BM_CountStatisticsOfCopy(benchmark::State &state)
{
    const CanList list = loadedList(state);
    for (auto _ : state) {
        const CanViewCopy copy{CanView(list)};
        benchmark::DoNotOptimize(countStatistics(copy.view()));
    }
    state.counters["rows"] = double(list.rowCount());
}

void BM_ShowStatistics(benchmark::State &state)
{
    const CanList list = loadedList(state);
    const CanStatistics statistics = countStatistics(list);
    QTabWidget window;
    std::vector<StatisticsTab *> tabs;
    for (int kind = 0; kind < kStatisticsKinds; ++kind) {
        tabs.push_back(new StatisticsTab(StatisticsKind(kind)));
        window.addTab(tabs.back(), StatisticsTab::title(StatisticsKind(kind)));
    }
    // The tab with the most bars in front.
    window.setCurrentIndex(int(StatisticsKind::Storage));
    window.resize(880, 600);
    window.show();
    for (auto _ : state) {
        for (int kind = 0; kind < kStatisticsKinds; ++kind)
            tabs[size_t(kind)]->setEntries(statistics.tables[size_t(kind)]);
        QApplication::processEvents();
    }
    state.counters["rows"] = double(list.rowCount());
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (const int n : kSizes)
        b->Arg(n);
    // The CPU column counts both threads: on a busy machine that says more
    // than the wall clock.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

}  // namespace

BENCHMARK(BM_CountStatistics)->Apply(sizes);
BENCHMARK(BM_CountStatisticsOfCopy)->Apply(sizes);
BENCHMARK(BM_ShowStatistics)->Apply(sizes);
