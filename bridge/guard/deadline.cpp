#include "deadline.h"

#include "jnicheck.h"
#include "stoppoint.h"
#include "attachedthread.h"

#include <algorithm>
#include <utility>

namespace {

// Code that catches the Error and carries on is stopped again, this often,
// for as long as the deadline stays armed.
constexpr std::chrono::milliseconds kStopAgainAfter{500};

// Stops may pile up in the guarded thread while it runs native code; each
// one is taken by a call into Java. More than a handful would be a fault.
constexpr int kMostStraysTaken = 64;

// A stop that finds the thread inside a class initialiser or a class loader
// is put off, and tried again this soon: they take milliseconds.
constexpr std::chrono::milliseconds kRetryStopAfter{10};
// A stop put off for this long is made wherever the thread stands. Code that
// loops for ever inside an initialiser (or waits there on a stalled read)
// would otherwise keep the GUI thread for good; Tika's initialisers take
// milliseconds even on a loaded machine, so one still running this long
// after its extraction's time ran out is itself the runaway, and giving up
// that one class is the lesser harm.
constexpr std::chrono::seconds kLongestPutOff{10};

// The guard sleeps on the wall clock until the CPU budget could at the
// earliest be spent, but never for less than this.
constexpr std::chrono::milliseconds kShortestSleep{1};

} // namespace

Deadline::Deadline(JavaVM* vm, JNIEnv* env, std::chrono::milliseconds cpuBudget,
                   std::chrono::milliseconds wallCap, std::chrono::milliseconds wallClockBound)
    : m_vm(vm)
    , m_env(env)
    , m_cpuBudget(cpuBudget)
    , m_wallCap(wallCap)
    , m_wallClockBound(wallClockBound)
{
    if (!MakeGuardRefs(env))
        return;
    m_guard = std::thread(&Deadline::Guard, this);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_started; });
}

// The references the guard needs, made on the guarded thread.
bool Deadline::MakeGuardRefs(JNIEnv* env)
{
    LocalFrame frame(env, 8);
    if (!frame.IsPushed())
        return false;
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (Failed(env, threadClass))
        return false;
    m_interrupted = env->GetStaticMethodID(threadClass, "interrupted", "()Z");
    if (Failed(env, m_interrupted))
        return false;
    jobject thread = CurrentJavaThread(env);
    if (thread == nullptr)
        return false;
    jstring message = env->NewStringUTF(kStopMessage);
    if (Failed(env, message))
        return false;
    jobject error = NewJavaObject(env, "java/lang/Error", "(Ljava/lang/String;)V", message);
    if (error == nullptr)
        return false;
    m_threadClass = static_cast<jclass>(env->NewGlobalRef(threadClass));
    m_thread = env->NewGlobalRef(thread);
    m_error = static_cast<jthrowable>(env->NewGlobalRef(error));
    return !Failed(env, m_threadClass) && !Failed(env, m_thread) && !Failed(env, m_error);
}

Deadline::~Deadline()
{
    if (m_guard.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_guard.join();
    }
    for (jobject ref : {static_cast<jobject>(m_error), m_thread, static_cast<jobject>(m_threadClass)})
        if (ref != nullptr)
            m_env->DeleteGlobalRef(ref);
}

void Deadline::SetLimits(std::chrono::milliseconds cpuBudget, std::chrono::milliseconds wallCap)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_cpuBudget = cpuBudget;
    m_wallCap = wallCap;
}

void Deadline::SetWallClockBound(std::chrono::milliseconds wallClockBound)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_wallClockBound = wallClockBound;
}

bool Deadline::AddWatch(std::function<bool()> exceeded, std::chrono::milliseconds every,
                        int cause)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_armings > 0)
        return false;
    m_watches.push_back({std::move(exceeded), every, cause, {}});
    return true;
}

void Deadline::Arm()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_armings;
        Arming arm;
        arm.phase = Phase::Counting;
        arm.armedAt = Clock::now();
        arm.retryAt = arm.armedAt;
        arm.cpuAtArm = CpuTime(arm.armedAt);
        arm.onCpuCounted = m_schedStat.RunOrReadyTime(&arm.onCpuAtArm);
        m_arm = arm;
        for (Watch& watch : m_watches)
            watch.next = m_arm.armedAt + watch.every;
    }
    m_changed.notify_all();
}

int Deadline::Disarm()
{
    bool fired;
    int cause;
    {
        // The guard stops the thread only while holding the lock, so once it
        // is released here no new stop can start.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_arm.phase = Phase::Disarmed;
        fired = m_arm.everStopped;
        cause = m_arm.cause;
    }
    if (!fired)
        return kNotStopped;
    // A stop that arrived while the thread ran native code waits for its next
    // call into Java, which it replaces with the Error; Thread.interrupted()
    // is that call, and it also clears the interrupt each stop sets.
    for (int taken = 0; taken < kMostStraysTaken; ++taken) {
        m_env->CallStaticBooleanMethod(m_threadClass, m_interrupted);
        if (!Raised(m_env))
            break;
    }
    return cause;
}

void Deadline::Guard()
{
    const AttachedThread attached(m_vm, /*name=*/nullptr, AttachedThread::Kind::Daemon,
                                  /*contextLoader=*/false);
    jvmtiEnv* jvmti = nullptr;
    bool ready = attached.Env() != nullptr
        && m_vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_0) == JNI_OK
        && jvmti != nullptr;
    if (ready) {
        jvmtiCapabilities capabilities = {};
        capabilities.can_signal_thread = 1;
        capabilities.can_suspend = 1;
        capabilities.can_get_thread_cpu_time = 1;
        AddStopPointCapabilities(&capabilities);
        ready = jvmti->AddCapabilities(&capabilities) == JVMTI_ERROR_NONE;
    }

    std::unique_lock<std::mutex> lock(m_mutex);
    m_jvmti = ready ? jvmti : nullptr;
    m_ready = ready;
    m_started = true;
    m_changed.notify_all();
    while (ready && !m_quit) {
        if (m_arm.phase == Phase::Disarmed) {
            m_changed.wait(lock);
            continue;
        }
        const auto now = Clock::now();
        std::chrono::nanoseconds soonestUp{0};
        const bool counting = m_arm.phase == Phase::Counting || m_arm.phase == Phase::Stopped;
        int cause = kNotStopped;
        if (counting)
            cause = TimeIsUp(now, &soonestUp) ? kTimeRanOut : WatchSaysStop(lock);
        const bool due = cause != kNotStopped;
        if (m_arm.phase == Phase::Disarmed || m_quit)
            continue; // disarmed while the watch ran
        if (due) {
            // A stop made again, once caught, keeps the cause of the first.
            if (m_arm.cause == kNotStopped)
                m_arm.cause = cause;
            m_arm.phase = Phase::StopWanted;
        }
        if (counting && !due)
            m_changed.wait_until(lock, NextWake(now, soonestUp));
        else if (now < m_arm.retryAt || !StopWhereSafe(now))
            m_changed.wait_until(lock, m_arm.retryAt);
    }
    m_jvmti = nullptr;
    lock.unlock();

    if (jvmti != nullptr)
        jvmti->DisposeEnvironment();
}

// Whether the armed extraction has had its time: its CPU budget, its cap on
// the time spent blocked, its outer bound on the wall clock, or, once stopped
// and caught, the pause before the next stop. Gives in *soonestUp the least
// that is left of the three.
bool Deadline::TimeIsUp(Clock::time_point now, std::chrono::nanoseconds* soonestUp)
{
    if (m_arm.phase == Phase::Stopped)
        return now >= m_arm.againDue;
    const std::chrono::nanoseconds cpu = CpuTime(m_arm.armedAt);
    const std::chrono::nanoseconds cpuLeft = m_cpuBudget - (cpu - m_arm.cpuAtArm);
    const std::chrono::nanoseconds blockedLeft = m_wallCap - Blocked(now, cpu);
    const std::chrono::nanoseconds wallLeft = m_wallClockBound - (now - m_arm.armedAt);
    *soonestUp = std::min({cpuLeft, blockedLeft, wallLeft});
    return soonestUp->count() <= 0;
}

// The time since Arm() that the guarded thread spent neither running nor
// ready to run, given its CPU time `cpu`. Where the system does not count
// the time ready to run, every moment off a CPU is taken as blocked.
std::chrono::nanoseconds Deadline::Blocked(Clock::time_point now, std::chrono::nanoseconds cpu) const
{
    std::chrono::nanoseconds onCpu = cpu - m_arm.cpuAtArm;
    std::chrono::nanoseconds runOrReady{0};
    if (m_arm.onCpuCounted && m_schedStat.RunOrReadyTime(&runOrReady))
        onCpu = runOrReady - m_arm.onCpuAtArm;
    const std::chrono::nanoseconds blocked = (now - m_arm.armedAt) - onCpu;
    return std::max(blocked, std::chrono::nanoseconds(0));
}

// The guarded thread's CPU time; its wall-clock time since `armedAt`
// instead, should the VM not tell.
std::chrono::nanoseconds Deadline::CpuTime(Clock::time_point armedAt)
{
    jlong nanos = 0;
    if (m_jvmti != nullptr && m_jvmti->GetThreadCpuTime(m_thread, &nanos) == JVMTI_ERROR_NONE)
        return std::chrono::nanoseconds(nanos);
    return Clock::now() - armedAt;
}

// Throws the Error into the guarded thread, unless it stands where the
// Error would spoil the VM for later extractions. The thread is suspended
// meanwhile, so what is seen of it holds until the stop is made: a thread
// stopped in Java takes the Error where it was suspended, and one in native
// code runs on until it returns to Java, where it blocks, and takes it
// there. Suspending is what debuggers do: the VM suspends a thread only
// where it holds none of its own locks. Called with the lock held, so that
// Disarm() waits for it; nothing here waits for the guarded thread or calls
// into Java. Gives whether the stop was made.
bool Deadline::StopWhereSafe(Clock::time_point now)
{
    const bool suspended = m_jvmti->SuspendThread(m_thread) == JVMTI_ERROR_NONE;
    bool stop = suspended && IsSafeToStop(m_jvmti, m_thread);
    if (!stop) {
        if (m_arm.phase != Phase::PuttingOff) {
            m_arm.phase = Phase::PuttingOff;
            m_arm.unsafeSince = now;
        }
        stop = now - m_arm.unsafeSince >= kLongestPutOff;
    }
    if (stop) {
        // A thread blocked in the kernel (a socket read) takes the Error
        // only when it returns to Java; the network timeouts see to that.
        m_jvmti->StopThread(m_thread, m_error);
        m_arm.phase = Phase::Stopped;
        m_arm.everStopped = true;
        m_arm.againDue = now + kStopAgainAfter;
    } else {
        m_arm.retryAt = now + kRetryStopAfter;
    }
    if (suspended)
        m_jvmti->ResumeThread(m_thread);
    return stop;
}

// Runs the watches that are due, without the lock, so that Arm() and
// Disarm() never wait for them, and gives the cause of the first that asks
// for a stop. Watches are only added before the first Arm(), so the list
// stays as it is meanwhile.
int Deadline::WatchSaysStop(std::unique_lock<std::mutex>& lock)
{
    const unsigned arming = m_armings;
    for (Watch& watch : m_watches) {
        if (std::chrono::steady_clock::now() < watch.next)
            continue;
        lock.unlock();
        const bool exceeded = watch.exceeded();
        lock.lock();
        if (arming != m_armings)
            return kNotStopped; // what it measured belongs to an extraction now over
        watch.next = std::chrono::steady_clock::now() + watch.every;
        if (exceeded)
            return watch.cause;
    }
    return kNotStopped;
}

Deadline::Clock::time_point Deadline::NextWake(Clock::time_point now,
                                               std::chrono::nanoseconds soonestUp) const
{
    // The thread spends its CPU time, and its time blocked, no faster than
    // the wall clock runs.
    const auto soonest = std::chrono::duration_cast<Clock::duration>(soonestUp);
    auto wake = m_arm.phase == Phase::Stopped ? m_arm.againDue
                            : now + std::max<Clock::duration>(soonest, kShortestSleep);
    for (const Watch& watch : m_watches)
        if (watch.next < wake)
            wake = watch.next;
    return wake;
}
