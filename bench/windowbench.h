#pragma once

// What the benchmarks that open main windows share: how they report time,
// and their main function.

#include "offscreen.h"

#include <QApplication>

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

// Runs the registered benchmarks with an application object on the offscreen
// platform.
inline int runWindowBenchmarks(int argc, char *argv[])
{
    useOffscreenPlatform();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
