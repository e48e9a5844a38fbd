// What the scheduler counts of a thread: how long it has run on a CPU or
// stood ready for one. The rest of its time it was blocked (on the network,
// a disk, a lock), which is the only waiting that the deadline's wall-clock
// cap is meant to bound.
#pragma once

#include <chrono>
#include <cstdint>

class ThreadSchedStat
{
public:
    // The calling thread's.
    ThreadSchedStat();

    // The time the thread has spent running or waiting in a run queue since
    // it started, into *time. False where the system does not count it.
    bool RunOrReadyTime(std::chrono::nanoseconds* time) const;

private:
    std::intptr_t m_thread;
};
