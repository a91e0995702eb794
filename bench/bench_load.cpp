// How long opening and sorting a list take, step by step and as a whole, on
// generated lists of 10 k, 100 k and 1 M cans (about 190 bytes a line).
//
//   build/bench/bench_load                                    all cases
//   build/bench/bench_load --benchmark_filter='rows:1000000'  the 1 M cases
//   ... --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "benchlists.h"
#include "kc_canlist.h"
#include "kc_main.h"
#include "kl_fileio.h"
#include "listgen.h"
#include "windowbench.h"

#include <QApplication>

#include <memory>

namespace {

constexpr int kSizes[] = {10'000, 100'000, 1'000'000};

QString listFile(const benchmark::State &state, ListKind kind = ListKind::Realistic)
{
    return generatedListFile(benchListsFolder(), int(state.range(0)), kind);
}

void setRows(benchmark::State &state, qsizetype rows)
{
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

// Reading the bytes, decoding them and splitting them into lines.
void BM_ReadDecodeSplit(benchmark::State &state)
{
    const QString path = listFile(state);
    qsizetype lines = 0;
    for (auto _ : state) {
        LoadedText text = readTextFile(path);
        // Freeing a million lines is not part of reading them.
        state.PauseTiming();
        lines = text.lines.size();
        text = {};
        state.ResumeTiming();
    }
    setRows(state, lines);
}

// The header check and one record per record line, from the lines in memory.
void BM_ParseRows(benchmark::State &state)
{
    const LoadedText text = readTextFile(listFile(state));
    CanList list;
    for (auto _ : state) {
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
        if (!hasListHeader(text.lines))
            state.SkipWithError("generated list has no header");
        benchmark::DoNotOptimize(list.appendRecords(text.lines));
    }
    setRows(state, list.rowCount());
}

// One sort, always from the same starting order: the caption sort starts from
// file order (as at the end of a load), every other column from caption order
// (as when the user clicks a header after the load).
void BM_SortByColumn(benchmark::State &state)
{
    const LoadedText text = readTextFile(listFile(state));
    const int column = int(state.range(1));
    CanList list;
    for (auto _ : state) {
        state.PauseTiming();
        list.clear();
        list.appendRecords(text.lines);
        if (column != ColCaption)
            list.sortByColumn(ColCaption);
        state.ResumeTiming();
        list.sortByColumn(column);
    }
    setRows(state, list.rowCount());
}

// LoadFromFile on a fresh, shown main window, as when the program starts with
// the list: read, check, parse, first sort by caption, and the events that
// let the list view lay out and paint its first rows.
void loadFromFile(benchmark::State &state, const QString &path)
{
    std::unique_ptr<TwKelvraCanMain> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        window = std::make_unique<TwKelvraCanMain>(QStringList{});
        window->show();
        QApplication::processEvents();
        state.ResumeTiming();
        window->LoadFromFile(path);
        QApplication::processEvents();
    }
    setRows(state, window->document().view().rowCount());
}

void BM_LoadFromFile(benchmark::State &state)
{
    loadFromFile(state, listFile(state));
}

// The same with the list whose values a few dozen words make.
void BM_LoadFromFileFewValues(benchmark::State &state)
{
    loadFromFile(state, listFile(state, ListKind::FewValues));
}

// What a click on the header "Inv.Nr." costs on a shown window with a loaded
// list: the sort through the table model and the list view's new layout.
void BM_ColumnClick(benchmark::State &state)
{
    TwKelvraCanMain window({});
    window.show();
    window.LoadFromFile(listFile(state));
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        window.setColumnToSort(ColCaption);
        QApplication::processEvents();
        state.ResumeTiming();
        window.setColumnToSort(ColInvNo);
        QApplication::processEvents();
    }
    setRows(state, window.document().view().rowCount());
}

void sizes(benchmark::internal::Benchmark *b)
{
    wallClock(b);
    b->ArgName("rows");
    for (int n : kSizes)
        b->Arg(n);
}

void sortSizes(benchmark::internal::Benchmark *b)
{
    wallClock(b);
    b->ArgNames({"rows", "column"});
    for (int n : kSizes)
        for (int column : {int(ColCaption), int(ColInvNo)})
            b->Args({n, column});
    // The other columns once, at full size: each must be as quick.
    for (int column = ColCaption + 1; column < ColumnCount; ++column)
        if (column != ColInvNo)
            b->Args({kSizes[2], column});
}

}  // namespace

BENCHMARK(BM_ReadDecodeSplit)->Apply(sizes);
BENCHMARK(BM_ParseRows)->Apply(sizes);
BENCHMARK(BM_SortByColumn)->Apply(sortSizes);
BENCHMARK(BM_LoadFromFile)->Apply(sizes);
BENCHMARK(BM_LoadFromFileFewValues)->Apply(sizes);
BENCHMARK(BM_ColumnClick)->Apply(sizes);
