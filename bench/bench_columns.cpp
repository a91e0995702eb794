// How long "Spaltenbreiten anpassen" takes on a shown window with a list of
// 10 k, 100 k and 1 M cans, at the top of the list and scrolled to its
// middle: the table measures a sample of rows, so the time must not grow
// with the list.
//
//   build/bench/bench_columns
//   ... --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "benchlists.h"
#include "kc_columnmenu.h"
#include "kc_main.h"
#include "listgen.h"
#include "windowbench.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSizes[] = {10'000, 100'000, 1'000'000};

void BM_FitColumnWidths(benchmark::State &state)
{
    TwKelvraCanMain window({});
    window.show();
    window.LoadFromFile(generatedListFile(benchListsFolder(), int(state.range(0))));
    if (state.range(1))
        window.lvDosen->scrollTo(window.lvDosen->model()->index(int(window.document().view().rowCount() / 2), 0));
    QApplication::processEvents();
    QAction *fit = window.findChild<QAction *>(u"acColumnsFit"_s);
    for (auto _ : state) {
        state.PauseTiming();
        showDesignedColumns(window.lvDosen->header());
        QApplication::processEvents();
        state.ResumeTiming();
        fit->trigger();
        QApplication::processEvents();
    }
    state.counters["rows"] = double(window.document().view().rowCount());
}

void sizes(benchmark::internal::Benchmark *b)
{
    wallClock(b);
    b->ArgNames({"rows", "middle"});
    for (int n : kSizes)
        for (int middle : {0, 1})
            b->Args({n, middle});
}

}  // namespace

BENCHMARK(BM_FitColumnWidths)->Apply(sizes);
