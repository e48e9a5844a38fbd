// Stops runaway Java code. Apache Tika loops for ever on some small, ordinary
// inputs, and the thread it loops on is the GUI thread: a guard thread of our
// own throws an Error into it through the JVM tool interface when an armed
// deadline passes, as a debugger would.
//
// The deadline counts work: the guarded thread's CPU time, which a busy or
// slow machine does not eat into, against a budget. A wait that burns no CPU
// (a server that trickles) is bounded by a longer cap on the time the thread
// spends blocked: time it runs, or stands ready to run while others have the
// CPU, is not such a wait (see ThreadSchedStat). Neither counts the time the
// thread waits for a CPU that busy processes share, so an outer bound on the
// wall-clock time since arming ends whatever the two let go on.
#pragma once

#include "schedstat.h"

#include <jni.h>
#include <jvmti.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class Deadline
{
public:
    // Guards the calling thread, whose environment `env` is. Starts the guard
    // thread and waits until it is attached and may stop other threads.
    // An armed extraction may use `cpuBudget` of the thread's CPU time,
    // spend `wallCap` blocked, and last `wallClockBound` in all.
    Deadline(JavaVM* vm, JNIEnv* env, std::chrono::milliseconds cpuBudget,
             std::chrono::milliseconds wallCap, std::chrono::milliseconds wallClockBound);
    // Ends the guard thread; called on the guarded thread, with the VM still up.
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // Whether the guard thread runs and can stop the guarded one.
    bool IsReady() const { return m_ready; }

    // Replaces both bounds; takes effect at the next Arm().
    void SetLimits(std::chrono::milliseconds cpuBudget, std::chrono::milliseconds wallCap);
    // Replaces the outer bound; takes effect at the next Arm().
    void SetWallClockBound(std::chrono::milliseconds wallClockBound);

    // Starts counting. Call with no exception pending.
    void Arm();

    // The message of the Error that stops an extraction. Some parsers catch
    // it, log it and go on (until they are stopped again): no log line may
    // hold it.
    static constexpr char kStopMessage[] = "extraction stopped by its guard";

    // What Disarm() says of an armed extraction: that it was not stopped,
    // that it was stopped when its time ran out, or else the cause that the
    // watch which asked for the stop was given with (AddWatch).
    static constexpr int kNotStopped = 0;
    static constexpr int kTimeRanOut = 1;

    // Gives the guard one more test to make every `every` while a deadline is
    // armed: when it gives true, the extraction is stopped as at its deadline
    // (as soon as that is safe), and Disarm() gives `cause` (above
    // kTimeRanOut), unless something else asked for a stop first. It runs on
    // the guard thread with no lock held, and must not call into the VM. The
    // guard walks the watches without the lock, so they are given before the
    // first Arm(): one given later is refused, and this gives false.
    [[nodiscard]] bool AddWatch(std::function<bool()> exceeded, std::chrono::milliseconds every,
                                int cause);

    // Stops counting. When the extraction was stopped, any stop still on its
    // way to the guarded thread is taken and cleared here, with the interrupt
    // it sets, so that nothing of it reaches the next call into Java. Call
    // with no exception pending. Gives kNotStopped, kTimeRanOut or the cause
    // of the watch that stopped it: whichever asked first.
    int Disarm();

private:
    using Clock = std::chrono::steady_clock;

    // Where an armed extraction stands.
    enum class Phase
    {
        Disarmed,  // none is armed
        Counting,  // its time runs
        StopWanted, // its time ran out, or a watch fired: the thread is to be stopped
        PuttingOff, // a wanted stop found the thread where it may not land
        Stopped,    // the stop was made, and is made again at againDue
    };

    // What one arming counts from and what becomes of it: Arm() replaces it
    // whole, so that nothing of an earlier extraction carries over.
    struct Arming
    {
        Phase phase = Phase::Disarmed;
        bool everStopped = false; // a stop was made in this arming
        int cause = kNotStopped;  // what first asked for a stop
        Clock::time_point armedAt;
        std::chrono::nanoseconds cpuAtArm{0};    // the thread's CPU time when armed
        std::chrono::nanoseconds onCpuAtArm{0};  // its time running or ready, when armed
        bool onCpuCounted = false;               // whether the system counts the latter
        Clock::time_point againDue;    // when a stop that was caught is made again
        Clock::time_point unsafeSince; // when a wanted stop was first put off
        Clock::time_point retryAt;     // when a stop that was put off is tried again
    };

    void Guard();
    int WatchSaysStop(std::unique_lock<std::mutex>& lock);
    bool TimeIsUp(Clock::time_point now, std::chrono::nanoseconds* soonestUp);
    bool StopWhereSafe(Clock::time_point now);
    std::chrono::nanoseconds CpuTime(Clock::time_point armedAt);
    std::chrono::nanoseconds Blocked(Clock::time_point now, std::chrono::nanoseconds cpu) const;
    Clock::time_point NextWake(Clock::time_point now, std::chrono::nanoseconds soonestUp) const;
    bool MakeGuardRefs(JNIEnv* env);

    JavaVM* m_vm;
    JNIEnv* m_env;
    jobject m_thread = nullptr;    // the guarded thread's java.lang.Thread
    jthrowable m_error = nullptr;  // what it is stopped with
    jclass m_threadClass = nullptr;
    jmethodID m_interrupted = nullptr;
    const ThreadSchedStat m_schedStat; // the guarded thread's

    jvmtiEnv* m_jvmti = nullptr; // the guard's, usable from any attached thread

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::milliseconds m_cpuBudget;
    std::chrono::milliseconds m_wallCap;
    std::chrono::milliseconds m_wallClockBound;
    Arming m_arm;
    unsigned m_armings = 0; // counts Arm() calls
    struct Watch
    {
        std::function<bool()> exceeded;
        std::chrono::milliseconds every;
        int cause;
        Clock::time_point next;
    };
    std::vector<Watch> m_watches;
    bool m_started = false; // the guard thread has finished starting
    bool m_ready = false;
    bool m_quit = false;
    std::thread m_guard;
};
