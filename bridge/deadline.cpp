#include "deadline.h"

#include "jnicheck.h"

#include <jvmti.h>

#include <utility>

namespace {

// Code that catches the Error and carries on is stopped again, this often,
// for as long as the deadline stays armed.
constexpr std::chrono::milliseconds kStopAgainAfter{500};

// Stops may pile up in the guarded thread while it runs native code; each
// one is taken by a call into Java. More than a handful would be a fault.
constexpr int kMostStraysTaken = 64;

} // namespace

Deadline::Deadline(JavaVM* vm, JNIEnv* env, std::chrono::milliseconds length)
    : m_vm(vm)
    , m_env(env)
    , m_length(length)
{
    if (!Start(env))
        return;
    m_guard = std::thread(&Deadline::Guard, this);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_started; });
}

// The references the guard needs, made on the guarded thread.
bool Deadline::Start(JNIEnv* env)
{
    LocalFrame frame(env, 8);
    if (!frame.IsPushed())
        return false;
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (Failed(env, threadClass))
        return false;
    jmethodID currentThread =
        env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    if (Failed(env, currentThread))
        return false;
    m_interrupted = env->GetStaticMethodID(threadClass, "interrupted", "()Z");
    if (Failed(env, m_interrupted))
        return false;
    jobject thread = env->CallStaticObjectMethod(threadClass, currentThread);
    if (Failed(env, thread))
        return false;
    jclass errorClass = env->FindClass("java/lang/Error");
    if (Failed(env, errorClass))
        return false;
    jmethodID errorInit = env->GetMethodID(errorClass, "<init>", "(Ljava/lang/String;)V");
    if (Failed(env, errorInit))
        return false;
    jstring message = env->NewStringUTF("extraction deadline passed");
    if (Failed(env, message))
        return false;
    jobject error = env->NewObject(errorClass, errorInit, message);
    if (Failed(env, error))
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

void Deadline::SetLength(std::chrono::milliseconds length)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_length = length;
}

void Deadline::AddWatch(std::function<bool()> exceeded, std::chrono::milliseconds every)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_watches.push_back({std::move(exceeded), every, {}});
}

void Deadline::Arm()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_fired = false;
        m_stopNow = false;
        ++m_arming;
        const auto now = std::chrono::steady_clock::now();
        m_due = now + m_length;
        for (Watch& watch : m_watches)
            watch.next = now + watch.every;
    }
    m_changed.notify_all();
}

void Deadline::StopNow()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_armed)
            return;
        m_stopNow = true;
    }
    m_changed.notify_all();
}

bool Deadline::Disarm()
{
    bool fired;
    {
        // The guard stops the thread only while holding the lock, so once it
        // is released here no new stop can start.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        fired = m_fired;
    }
    if (!fired)
        return false;
    // A stop that arrived while the thread ran native code waits for its next
    // call into Java, which it replaces with the Error; Thread.interrupted()
    // is that call, and it also clears the interrupt each stop sets.
    for (int taken = 0; taken < kMostStraysTaken; ++taken) {
        m_env->CallStaticBooleanMethod(m_threadClass, m_interrupted);
        if (!Raised(m_env))
            break;
    }
    return true;
}

void Deadline::Guard()
{
    JNIEnv* env = nullptr;
    jvmtiEnv* jvmti = nullptr;
    const bool attached =
        m_vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) == JNI_OK;
    bool ready = attached
        && m_vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_0) == JNI_OK
        && jvmti != nullptr;
    if (ready) {
        jvmtiCapabilities capabilities = {};
        capabilities.can_signal_thread = 1;
        ready = jvmti->AddCapabilities(&capabilities) == JVMTI_ERROR_NONE;
    }

    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready = ready;
    m_started = true;
    m_changed.notify_all();
    while (ready && !m_quit) {
        if (!m_armed) {
            m_changed.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        const bool stop = m_stopNow || now >= m_due || WatchSaysStop(lock);
        if (!m_armed || m_quit) {
            continue; // disarmed while the watch ran
        } else if (!stop) {
            m_changed.wait_until(lock, NextWake());
        } else {
            // A thread blocked in the kernel (a socket read) takes the Error
            // only when it returns to Java; the network timeouts see to that.
            jvmti->StopThread(m_thread, m_error);
            m_fired = true;
            m_stopNow = false;
            m_due = std::chrono::steady_clock::now() + kStopAgainAfter;
        }
    }
    lock.unlock();

    if (jvmti != nullptr)
        jvmti->DisposeEnvironment();
    if (attached)
        m_vm->DetachCurrentThread();
}

// Runs the watches that are due, without the lock, so that Arm() and
// Disarm() never wait for them. Watches are only added before the first
// Arm(), so the list stays as it is meanwhile.
bool Deadline::WatchSaysStop(std::unique_lock<std::mutex>& lock)
{
    const unsigned arming = m_arming;
    for (Watch& watch : m_watches) {
        if (std::chrono::steady_clock::now() < watch.next)
            continue;
        lock.unlock();
        const bool exceeded = watch.exceeded();
        lock.lock();
        if (arming != m_arming)
            return false; // what it measured belongs to an extraction now over
        watch.next = std::chrono::steady_clock::now() + watch.every;
        if (exceeded)
            return true;
    }
    return false;
}

std::chrono::steady_clock::time_point Deadline::NextWake() const
{
    auto wake = m_due;
    for (const Watch& watch : m_watches)
        if (watch.next < wake)
            wake = watch.next;
    return wake;
}
