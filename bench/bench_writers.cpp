// How long saving a list takes in each file type, from the loaded list to
// the file on disk (encoding and the atomic write included), and copying
// every row (Ctrl+A, Ctrl+C: the clipboard's text and HTML table), on
// generated lists of 10 k, 100 k and 1 M cans in the caption order of a
// fresh load.
//
//   build/bench/bench_writers                                 all cases
//   build/bench/bench_writers --benchmark_filter='/1000000'   the 1 M cases only
#include "benchlists.h"
#include "kc_canlist.h"
#include "kc_phonelist.h"
#include "kc_rowselection.h"
#include "kc_rowtext.h"
#include "kc_workbook.h"
#include "kc_writers.h"
#include "kl_fileio.h"
#include "listgen.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSizes[] = {10'000, 100'000, 1'000'000};

struct LoadedList
{
    LoadedText text;
    CanList rows;
};

LoadedList loadedList(const benchmark::State &state)
{
    LoadedList list{readTextFile(generatedListFile(benchListsFolder(), int(state.range(0)))), {}};
    list.rows.appendRecords(list.text.lines);
    list.rows.sortByColumn(ColCaption);
    return list;
}

// Streams the file into the atomic writer block by block, as Save and
// kvcan-convert do.
template <typename Write>
void benchWriter(benchmark::State &state, Write &&write)
{
    const LoadedList list = loadedList(state);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"out"_s);
    qsizetype bytes = 0;
    for (auto _ : state) {
        AtomicFileWriter file(target);
        write(list, file);
        file.commit();
        bytes = QFileInfo(target).size();
    }
    state.counters["rows"] = double(list.rows.rowCount());
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ListText(benchmark::State &state)
{
    benchWriter(state, [](const LoadedList &list, ByteSink &out) { writeListTextFile(list.text, out); });
}

void BM_Utf8Csv(benchmark::State &state)
{
    benchWriter(state, [](const LoadedList &list, ByteSink &out) { writeUtf8CsvFile(list.rows, out); });
}

void BM_ListDbCsv(benchmark::State &state)
{
    benchWriter(state, [](const LoadedList &list, ByteSink &out) { writeListDbCsvFile(list.rows, {}, out); });
}

void BM_FullCsv(benchmark::State &state)
{
    benchWriter(state, [](const LoadedList &list, ByteSink &out) { writeFullCsvFile(list.rows, out); });
}

void BM_SemicolonCsv(benchmark::State &state)
{
    benchWriter(state, [](const LoadedList &list, ByteSink &out) { writeSemicolonCsvFile(list.rows, out); });
}

// The workbook is made in the temporary folder first and then copied.
void BM_Workbook(benchmark::State &state)
{
    benchWriter(state, [](const LoadedList &list, ByteSink &out) {
        writeWorkbookFile(list.rows, u"Ausgabe 12.12.2026"_s, out);
    });
}

void BM_PhoneList(benchmark::State &state)
{
    benchWriter(state, [](const LoadedList &list, ByteSink &out) { writePhoneListFile(list.rows, {}, out); });
}

void BM_CopyAllRows(benchmark::State &state)
{
    const LoadedList list = loadedList(state);
    const CanView shown(list.rows);
    const RowRange all{0, shown.rowCount() - 1};
    qsizetype characters = 0;
    for (auto _ : state) {
        const RowSelection selection(shown, std::span(&all, 1));
        characters =
            rowsClipboardText(selection.view(), true).size() + rowsClipboardHtml(selection.view(), true).size();
    }
    state.counters["rows"] = double(list.rows.rowCount());
    state.SetBytesProcessed(state.iterations() * characters * 2);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (const int n : kSizes)
        b->Arg(n);
    // Several rounds even at a million rows: the first write of a file costs
    // the kernel more than the later ones.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
}

}  // namespace

BENCHMARK(BM_ListText)->Apply(sizes);
BENCHMARK(BM_Utf8Csv)->Apply(sizes);
BENCHMARK(BM_ListDbCsv)->Apply(sizes);
BENCHMARK(BM_FullCsv)->Apply(sizes);
BENCHMARK(BM_SemicolonCsv)->Apply(sizes);
BENCHMARK(BM_Workbook)->Apply(sizes);
BENCHMARK(BM_PhoneList)->Apply(sizes);
BENCHMARK(BM_CopyAllRows)->Apply(sizes);

BENCHMARK_MAIN();
