// The resident memory of this process, for the tests and the benchmarks.
#pragma once

#include <fstream>
#include <string>

// VmRSS from /proc/self/status, in kB, or -1.
inline long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
