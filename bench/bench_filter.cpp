// How long the quick filter takes on generated lists of 10 k, 100 k and 1 M
// cans, in a shown main window on the offscreen platform: each case ends when
// the list view has laid out and painted the rows shown.
//
//   build/bench/bench_filter                                    all cases
//   build/bench/bench_filter --benchmark_filter='rows:1000000'  the 1 M cases
//
// FirstFilter folds the values of every record (once per list) and filters;
// OneWord filters all rows with the values folded; Narrow types a word
// longer, which searches the previous result; Clear empties the field.
//
// Texts of many words, as pasted (1 000 and 65 000 words on the 1 M list):
//   build/bench/bench_filter --benchmark_filter='Words/rows:1000000'
// RepeatedWords pastes "a a a ..."; DifferentWords as many different
// numbers; Exclusions as many numbers, each with a minus; ValueExclusions
// as many inventory numbers excluded as values of their column; AllLetters the 26
// letters as words, each in most rows, which one
// pass over each row looks for together; CommonLetters eight letters that
// most rows hold all of.
#include "benchlists.h"
#include "kc_filtercmd.h"
#include "kc_main.h"
#include "listgen.h"
#include "windowbench.h"

#include <QApplication>
#include <QStringList>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSizes[] = {10'000, 100'000, 1'000'000};

std::unique_ptr<TwKelvraCanMain> windowWithList(const benchmark::State &state)
{
    auto window = std::make_unique<TwKelvraCanMain>(QStringList{});
    window->show();
    window->LoadFromFile(generatedListFile(benchListsFolder(), int(state.range(0))));
    QApplication::processEvents();
    return window;
}

// The filter text as typed, and the view's update.
void filterTo(TwKelvraCanMain &window, const QString &text)
{
    window.findChild<ListFilter *>()->setText(text);
    QApplication::processEvents();
}

void setRows(benchmark::State &state, const TwKelvraCanMain &window)
{
    state.counters["rows"] = double(window.document().list().recordCount());
    state.counters["shown"] = double(window.document().view().rowCount());
}

// From one text to the next, always from the same start.
void benchStep(benchmark::State &state, const QString &from, const QString &to)
{
    const auto window = windowWithList(state);
    filterTo(*window, u"Folded once"_s);
    for (auto _ : state) {
        state.PauseTiming();
        filterTo(*window, from);
        state.ResumeTiming();
        filterTo(*window, to);
    }
    setRows(state, *window);
}

void BM_FirstFilter(benchmark::State &state)
{
    std::unique_ptr<TwKelvraCanMain> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        window = windowWithList(state);
        state.ResumeTiming();
        filterTo(*window, u"märzen"_s);
    }
    setRows(state, *window);
}

void BM_OneWord(benchmark::State &state)
{
    benchStep(state, {}, u"märzen"_s);
}

// A word that most rows hold: the most rows to show.
void BM_OneCommonWord(benchmark::State &state)
{
    benchStep(state, {}, u"karton"_s);
}

void BM_TwoWords(benchmark::State &state)
{
    benchStep(state, {}, u"märzen münchen"_s);
}

void BM_Narrow(benchmark::State &state)
{
    benchStep(state, u"märz"_s, u"märzen"_s);
}

void BM_NarrowCommonWord(benchmark::State &state)
{
    benchStep(state, u"k"_s, u"ka"_s);
}

void BM_Clear(benchmark::State &state)
{
    benchStep(state, u"märzen"_s, {});
}

void BM_RepeatedWords(benchmark::State &state)
{
    benchStep(state, {}, QStringList(int(state.range(1)), u"a"_s).join(u' '));
}

void BM_DifferentWords(benchmark::State &state)
{
    QStringList words;
    for (int i = 0; i < int(state.range(1)); ++i)
        words.append(QString::number(100'000 + i));
    benchStep(state, {}, words.join(u' '));
}

// As many numbers, each with a minus: rows without any of them.
void BM_Exclusions(benchmark::State &state)
{
    QStringList words;
    for (int i = 0; i < int(state.range(1)); ++i)
        words.append(u"-%1"_s.arg(100'000 + i));
    benchStep(state, {}, words.join(u' '));
}

// As many inventory numbers, each excluded as a column's value.
void BM_ValueExclusions(benchmark::State &state)
{
    QStringList words;
    for (int i = 0; i < int(state.range(1)); ++i)
        words.append(u"-inv:%1"_s.arg(100'000 + i));
    benchStep(state, {}, words.join(u' '));
}

// Letters that most rows hold all of: every row is read whole.
void BM_CommonLetters(benchmark::State &state)
{
    benchStep(state, {}, u"e r a i n l s t"_s);
}

void BM_AllLetters(benchmark::State &state)
{
    QStringList letters;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        letters.append(QString(QChar(c)));
    benchStep(state, {}, letters.join(u' '));
}

void sizes(benchmark::internal::Benchmark *b)
{
    wallClock(b);
    b->ArgName("rows");
    for (int n : kSizes)
        b->Arg(n);
}

void manyWords(benchmark::internal::Benchmark *b)
{
    wallClock(b);
    b->ArgNames({"rows", "words"});
    for (int n : kSizes) {
        for (int words : {1'000, 65'000})
            b->Args({n, words});
    }
}

}  // namespace

BENCHMARK(BM_FirstFilter)->Apply(sizes);
BENCHMARK(BM_OneWord)->Apply(sizes);
BENCHMARK(BM_OneCommonWord)->Apply(sizes);
BENCHMARK(BM_TwoWords)->Apply(sizes);
BENCHMARK(BM_Narrow)->Apply(sizes);
BENCHMARK(BM_NarrowCommonWord)->Apply(sizes);
BENCHMARK(BM_Clear)->Apply(sizes);
BENCHMARK(BM_RepeatedWords)->Apply(manyWords);
BENCHMARK(BM_DifferentWords)->Apply(manyWords);
BENCHMARK(BM_Exclusions)->Apply(manyWords);
BENCHMARK(BM_ValueExclusions)->Apply(manyWords);
BENCHMARK(BM_CommonLetters)->Apply(sizes);
BENCHMARK(BM_AllLetters)->Apply(sizes);
