// What the marks cost on generated lists of 100 k and 1 M cans, each in a
// database of its own in a temporary folder:
//
//   build/bench/bench_marks --benchmark_filter='rows:1000000'
//
// MarkAll marks every row at once, as "Habe ich" on a selection of all rows
// (one transaction, on the disk when it returns); LoadMarks reads and
// attaches a mark for every can, what opening such a list adds; FilterStatus
// shows the wanted cans of a list where every second one is wanted.
#include "benchlists.h"
#include "kc_candocument.h"
#include "kc_marksstore.h"
#include "listgen.h"
#include "windowbench.h"

#include <QTemporaryDir>

#include <numeric>

using namespace Qt::StringLiterals;

namespace {

struct Marked
{
    QTemporaryDir dir;
    MarkStore store{dir.filePath(u"kvcan-marks.sqlite"_s)};
    CanListDocument document;
    std::vector<quint32> all;

    explicit Marked(const benchmark::State &state)
    {
        document.loadFile(generatedListFile(benchListsFolder(), int(state.range(0))));
        document.loadMarks(store);
        all.resize(size_t(document.list().recordCount()));
        std::iota(all.begin(), all.end(), 0);
    }

    void mark(MarkStatus status)
    {
        document.marks().apply(store, document.list(), all, {ListMarks::Edit::SetStatus, status, 1, {}});
    }
};

void BM_MarkAll(benchmark::State &state)
{
    Marked marked(state);
    bool want = false;
    for (auto _ : state) {
        marked.mark(want ? MarkStatus::Want : MarkStatus::Have);
        want = !want;
    }
    state.counters["marks"] = double(marked.document.marks().count());
}

void BM_LoadMarks(benchmark::State &state)
{
    Marked marked(state);
    marked.mark(MarkStatus::Have);
    for (auto _ : state)
        marked.document.loadMarks(marked.store);
    state.counters["marks"] = double(marked.document.marks().count());
}

void BM_FilterStatus(benchmark::State &state)
{
    Marked marked(state);
    std::vector<quint32> half;
    for (const quint32 record : marked.all)
        if (record % 2 == 0)
            half.push_back(record);
    marked.document.marks().apply(marked.store, marked.document.list(), half,
                                  {ListMarks::Edit::SetStatus, MarkStatus::Want, 1, {}});
    for (auto _ : state) {
        marked.document.setFilterText(u"status:suche"_s);
        marked.document.setFilterText({});
    }
    marked.document.setFilterText(u"status:suche"_s);
    state.counters["shown"] = double(marked.document.view().rowCount());
}

void sizes(benchmark::internal::Benchmark *b)
{
    wallClock(b);
    b->ArgName("rows")->Arg(100'000)->Arg(1'000'000);
}

}  // namespace

BENCHMARK(BM_MarkAll)->Apply(sizes);
BENCHMARK(BM_LoadMarks)->Apply(sizes);
BENCHMARK(BM_FilterStatus)->Apply(sizes);
