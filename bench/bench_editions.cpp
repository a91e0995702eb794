// How long comparing with an older edition takes on generated lists of 100 k
// and 1 M cans. The older edition is the same list with every 100th can left
// out and every 250th changed, so that about 1 % are new and 1.4 % gone.
//
//   build/bench/bench_editions                                    all cases
//   build/bench/bench_editions --benchmark_filter='rows:1000000'  the 1 M cases
//
// Compare is the rule alone; LoadOlder reads and parses the older file as
// the command does first; OnWindow is the whole command on a shown window
// (reading the older file, comparing, marking the rows, the gone window and
// the list view's update), so OnWindow - LoadOlder is what the comparison
// adds to loading the older file.
#include "benchlists.h"
#include "kc_candocument.h"
#include "kc_compare.h"
#include "kc_comparechanged.h"
#include "kc_comparecmd.h"
#include "kc_compareolder.h"
#include "kc_main.h"
#include "kl_fileio.h"
#include "listgen.h"
#include "windowbench.h"

#include <QApplication>
#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString listFile(const benchmark::State &state)
{
    return generatedListFile(benchListsFolder(), int(state.range(0)));
}

// The older edition of the generated list, written beside it once.
QString olderFile(const benchmark::State &state)
{
    const QString path = benchListsFolder() + u"/older-%1.txt"_s.arg(state.range(0));
    if (QFile::exists(path))
        return path;
    QFile in(listFile(state));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray older;
    int record = 0;
    for (QByteArray line : in.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // The frame lines start with '*'; records with two blanks.
        if (!line.startsWith('*')) {
            ++record;
            if (record % 100 == 0)
                continue;
            if (record % 250 == 0)
                line[2] = 'X';
        }
        older += line + '\n';
    }
    writeFileAtomically(path, older);
    return path;
}

CanListDocument loaded(const QString &path)
{
    CanListDocument document;
    document.loadFile(path);
    return document;
}

void BM_Compare(benchmark::State &state)
{
    const CanListDocument current = loaded(listFile(state));
    const CanListDocument older = loaded(olderFile(state));
    qsizetype found = 0;
    for (auto _ : state) {
        const EditionComparison comparison = compareEditions(current.list(), older.list());
        found = comparison.newCount + comparison.goneCount;
    }
    state.counters["new+gone"] = double(found);
}

// Pairing the gone cans with the new ones that only changed, which the
// command does after the rule.
void BM_PairChanged(benchmark::State &state)
{
    const CanListDocument current = loaded(listFile(state));
    const CanListDocument older = loaded(olderFile(state));
    const EditionComparison comparison = compareEditions(current.list(), older.list());
    qsizetype changed = 0;
    for (auto _ : state)
        changed = qsizetype(pairChangedCans(current.list(), comparison.isNew, older.list(), comparison.isGone).size());
    state.counters["changed"] = double(changed);
}

void BM_LoadOlder(benchmark::State &state)
{
    const QString path = olderFile(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded(path).list().recordCount());
}

void BM_OnWindow(benchmark::State &state)
{
    const QString older = olderFile(state);
    TwKelvraCanMain window({});
    window.show();
    window.LoadFromFile(listFile(state));
    QApplication::processEvents();
    auto *compare = window.findChild<CompareCommands *>();
    for (auto _ : state) {
        compare->compareWithFile(older);
        QApplication::processEvents();
    }
    state.counters["new"] = double(window.document().olderEdition()->newCount());
}

void sizes(benchmark::internal::Benchmark *b)
{
    wallClock(b);
    b->ArgName("rows")->Arg(100'000)->Arg(1'000'000);
}

}  // namespace

BENCHMARK(BM_Compare)->Apply(sizes);
BENCHMARK(BM_PairChanged)->Apply(sizes);
BENCHMARK(BM_LoadOlder)->Apply(sizes);
BENCHMARK(BM_OnWindow)->Apply(sizes);
