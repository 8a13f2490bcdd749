// What every benchmark measures with: the process's CPU time, which other programs on
// the machine do not inflate, and its peak resident memory.
#pragma once

#include <sys/resource.h>
#include <time.h>

namespace bench {

/// CPU seconds this process has used so far.
inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

/// The process's peak resident memory so far, in KiB.
inline long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace bench
