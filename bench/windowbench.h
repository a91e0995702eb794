#pragma once

// What the benchmarks that show the main window share: the measure. Their
// main() is windowbench_main.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Wall-clock time, which is what the user waits. With --benchmark_repetitions
// the minimum is reported too: on a busy machine it is the figure that other
// processes disturb least.
inline void wallClock(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", [](const std::vector<double> &v) {
        return *std::min_element(v.begin(), v.end());
    });
}
