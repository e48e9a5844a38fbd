#include "schedstat.h"

// Windows counts a thread's time on a CPU (GetThreadTimes) but not its time
// ready for one, outside of event tracing: the deadline takes every moment
// off a CPU as waiting there.
ThreadSchedStat::ThreadSchedStat()
    : m_thread(0)
{
}

bool ThreadSchedStat::RunOrReadyTime(std::chrono::nanoseconds* /*time*/) const
{
    return false;
}
