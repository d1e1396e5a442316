#pragma once
// Google Benchmark's own main, for the programs that must set up something first (an application
// object, the environment) and so cannot use BENCHMARK_MAIN.
#include <benchmark/benchmark.h>

inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
