#pragma once
// Processor time of every thread of the process and the fresh pages it touched. Counted per
// frame, these move much less than the frame rate when other programs share the processors,
// and the page count shows memory that is handed back to the system and taken again.
#include <sys/resource.h>

struct ProcessUsage {
    double cpuMs = 0;
    long faults = 0;

    static ProcessUsage Now() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        ProcessUsage result;
        result.cpuMs = 1e3 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       1e-3 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        result.faults = usage.ru_minflt;
        return result;
    }
};
