#pragma once

#include "offscreen.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// The body of main() for benchmarks that make widgets: Google Benchmark's
// usual run inside an application object on the offscreen platform.
inline int runOffscreenBenchmarks(int argc, char *argv[])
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
