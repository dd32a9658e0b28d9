#pragma once
// The two clocks every benchmark prints: the wall clock, and the time on a core, which on a
// machine shared with other work does not count the waits for one.
#include <QString>
#include <algorithm>
#include <ctime>
#include <vector>

namespace bench {

inline double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// This thread's time on a core, user and system.
inline double threadCpuMs() {
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// Every thread's of the process: for work the program spreads over its worker threads.
inline double processCpuMs() {
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One figure by both clocks, in milliseconds.
struct Timing {
    double wall = 0, cpu = 0;
};

// --cpu: every figure leads with the time on a core instead of the wall clock.
inline bool cpuFigure = false;

// "4.512 ms (wall 4.512 ms, cpu 4.340 ms)": the figure, then both clocks.
inline QString shown(Timing t, int decimals = 3) {
    return QStringLiteral("%1 ms (wall %2 ms, cpu %3 ms)")
        .arg(cpuFigure ? t.cpu : t.wall, 0, 'f', decimals)
        .arg(t.wall, 0, 'f', decimals)
        .arg(t.cpu, 0, 'f', decimals);
}

} // namespace bench
