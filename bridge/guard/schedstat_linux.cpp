#include "schedstat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

ThreadSchedStat::ThreadSchedStat()
    : m_thread(gettid())
{
}

bool ThreadSchedStat::RunOrReadyTime(std::chrono::nanoseconds* time) const
{
    // "<ns on a CPU> <ns waiting in a run queue> <time slices>". A kernel
    // built without scheduler statistics has no such file, or shows zeros
    // there. A wait in the run queue that is still going on is added when it
    // ends.
    const std::string path = "/proc/self/task/" + std::to_string(m_thread) + "/schedstat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char line[96];
    const ssize_t n = read(fd, line, sizeof line - 1);
    close(fd);
    if (n <= 0)
        return false;
    line[n] = '\0';
    unsigned long long running = 0;
    unsigned long long ready = 0;
    if (std::sscanf(line, "%llu %llu", &running, &ready) != 2 || running == 0)
        return false;
    *time = std::chrono::nanoseconds(running + ready);
    return true;
}
