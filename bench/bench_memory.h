#pragma once
// Peak resident memory of this process, added to every benchmark's counters so that each figure
// comes with the memory of the same run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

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

// A figure of /proc/self/status ("VmRSS", "VmHWM") in MiB; 0 where there is none.
inline double benchStatusMiB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0; // kB
    return 0.0;
}

// Starts a fresh high-water mark of resident memory (Linux: "5" to clear_refs), so that a
// benchmark's own peak can be told from the set-up's; returns what is resident at the start.
inline double resetRunPeakMemory()
{
    malloc_trim(0); // what the set-up freed goes back to the system first
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return benchStatusMiB("VmRSS");
}

// before_MiB, what was resident at resetRunPeakMemory, and run_peak_MiB, the peak since.
inline void reportRunPeakMemory(benchmark::State& state, double before)
{
    state.counters["before_MiB"] = before;
    state.counters["run_peak_MiB"] = benchStatusMiB("VmHWM");
}
