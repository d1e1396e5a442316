#pragma once
// Peak resident memory of this process, added to every benchmark's counters so that each figure
// comes with the memory of the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

inline double benchPeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

inline void reportPeakMemory(benchmark::State& state)
{
    state.counters["peak_MiB"] = benchPeakRssMiB();
}
