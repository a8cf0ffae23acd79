#pragma once
#include <unistd.h>

#include <fstream>

// The process's resident memory, for the soak benchmarks' flat-memory figures.
inline double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
