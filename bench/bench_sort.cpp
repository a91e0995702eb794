// How long the orders of the menu "Ansicht" take on generated lists of 100 k
// and 1 M cans: each order on each column, and on a shown window.
//
//   build/bench/bench_sort                                      all cases
//   build/bench/bench_sort --benchmark_filter='rows:1000000'    the 1 M cases
//   ... --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "benchlists.h"
#include "kc_canlist.h"
#include "kc_main.h"
#include "kl_fileio.h"
#include "listgen.h"
#include "windowbench.h"

#include <QAction>
#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

enum Order { TextAscending, TextDescending, ValueAscending, ValueDescending };

SortOrder sortOrder(int column, int order)
{
    return {column, order == TextDescending || order == ValueDescending,
            order == ValueAscending || order == ValueDescending};
}

QString listFile(int rows, ListKind kind = ListKind::Realistic)
{
    return generatedListFile(benchListsFolder(), rows, kind);
}

// The list of few distinct values repeats its captions (two words of
// twenty); here every caption is another text, its two words and a number,
// which is the most work for the collation: each different text is collated
// once.
ListLines withDistinctCaptions(const ListLines &text)
{
    QStringList lines = text.toStringList();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString &line = lines[i];
        if (line.size() < 34 || line.startsWith(u'*'))
            continue;
        const QString caption = line.mid(2, 32).trimmed() + u' ' + QString::number(i);
        line.replace(2, 32, caption.leftJustified(32, u' ', true));
    }
    // Kept as the bytes of the code page, as the list file is.
    AnsiLines bytes;
    for (const QString &line : std::as_const(lines))
        bytes.append(encodeAnsi(line));
    return bytes;
}

// One sort, from the caption order in which a list opens.
void sortList(benchmark::State &state, const ListLines &lines)
{
    const int column = int(state.range(1));
    const SortOrder order = sortOrder(column, int(state.range(2)));
    CanList list;
    list.appendRecords(lines);
    for (auto _ : state) {
        state.PauseTiming();
        list.sortByColumn(ColCaption);
        state.ResumeTiming();
        list.sort(order);
    }
    state.counters["rows"] = double(list.rowCount());
    state.SetItemsProcessed(state.iterations() * list.rowCount());
}

void BM_Sort(benchmark::State &state)
{
    sortList(state, readTextFile(listFile(int(state.range(0)))).lines);
}

void BM_SortDistinctCaptions(benchmark::State &state)
{
    sortList(state, withDistinctCaptions(readTextFile(listFile(int(state.range(0)), ListKind::FewValues)).lines));
}

// The list of few distinct values, whose columns hold a few dozen texts each.
void BM_SortFewValues(benchmark::State &state)
{
    sortList(state, readTextFile(listFile(int(state.range(0)), ListKind::FewValues)).lines);
}

// "Daten und Nummern nach Wert" switched on a shown window sorted by "MHD":
// the sort through the table model and the list view's new layout.
void BM_ValueOrderOnWindow(benchmark::State &state)
{
    TwKelvraCanMain window({});
    window.show();
    window.LoadFromFile(listFile(int(state.range(0))));
    window.setColumnToSort(ColBestBefore);
    QApplication::processEvents();
    auto *byValue = window.findChild<QAction *>(u"acViewByValue"_s);
    for (auto _ : state) {
        byValue->trigger();
        QApplication::processEvents();
        state.PauseTiming();
        byValue->trigger();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(window.document().view().rowCount());
}

void everyColumnAndOrder(benchmark::internal::Benchmark *b)
{
    wallClock(b);
    b->ArgNames({"rows", "column", "order"});
    for (int rows : {100'000, 1'000'000})
        for (int column = 0; column < ColumnCount; ++column)
            for (int order : {TextAscending, TextDescending, ValueAscending, ValueDescending})
                b->Args({rows, column, order});
}

void captionOrders(benchmark::internal::Benchmark *b)
{
    wallClock(b);
    b->ArgNames({"rows", "column", "order"});
    for (int order : {TextAscending, TextDescending, ValueAscending, ValueDescending})
        b->Args({1'000'000, ColCaption, order});
}

}  // namespace

BENCHMARK(BM_Sort)->Apply(everyColumnAndOrder);
BENCHMARK(BM_SortDistinctCaptions)->Apply(captionOrders);
BENCHMARK(BM_SortFewValues)->Apply(captionOrders);
BENCHMARK(BM_ValueOrderOnWindow)->Apply(wallClock)->ArgName("rows")->Arg(1'000'000);
