// The Java VM's start on a thread of its own, so that the VM, and what its
// first work needs, are made while the program does other things. Java's own
// launcher creates its VM on a new thread too, never on the process's first
// one.
#pragma once

#include <jni.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class VmTempFolder;

// What the start made, handed to the engine.
struct StartedJavaVm
{
    // The process's Java VM, with no thread of ours attached; null when none
    // could be created.
    JavaVM* vm = nullptr;
    // Whether the VM's system properties for untrusted documents are set. A
    // VM without them is not to be used.
    bool safe = false;
    // The VM's private temporary folder, when it could be made.
    std::unique_ptr<VmTempFolder> temp;
};

// One start of the process's one VM: its thread, and what it made until an
// engine takes it.
class JavaVmStart
{
public:
    // Work for the start's thread once the VM is made safe, beside the thread
    // that took the VM: `env` is the start's thread's, which leaves the VM
    // once the work is done.
    using Work = std::function<void(JavaVM* vm, JNIEnv* env)>;

    // Begins the start on a thread of its own, unless this process has begun
    // one already (it has one VM): then nothing is made. On that thread it
    // makes the VM's temporary folder, finds the runtime, loads its library,
    // creates the VM with the archive `archiveName` beside the program as its
    // class path, sets the VM's system properties for untrusted documents
    // (with `networkWait` as the bound of a network wait), then does `work`
    // and leaves the VM. The VM's heap may grow to `heapBudgetMegabytes`
    // (its -Xmx), or as far as the VM's own default where that is 0.
    //
    // Returns once the VM's creation has ended, and with it every change the
    // start makes to the process's locale and environment, and Java's reading
    // of the environment: creating a VM sets the C library's locale, which is
    // process-wide, and the toolkit reads and sets it, and sets variables, as
    // it starts. So the caller has the locale to itself again when this
    // returns, and the toolkit, started after it, sets its own exactly as
    // without a VM. The rest runs in Java alone, beside the caller.
    JavaVmStart(std::string archiveName, std::chrono::seconds networkWait,
                unsigned heapBudgetMegabytes, Work work);
    // Waits for the start's thread; what no engine took goes with it, its
    // temporary folder removed.
    ~JavaVmStart();
    JavaVmStart(const JavaVmStart&) = delete;
    JavaVmStart& operator=(const JavaVmStart&) = delete;

    // Waits until the VM is created and its system properties for untrusted
    // documents are set, and gives what the start made. Its thread goes on
    // with its work: WaitUntilDone() waits for that. A later call gives no VM
    // and no folder.
    [[nodiscard]] StartedJavaVm TakeVm();

    // Waits until the start's thread has done its work and left the VM; at
    // once when it has, or when this start made nothing. Safe from any
    // thread, any number of times.
    void WaitUntilDone();

private:
    void Run(const std::string& archiveName, std::chrono::seconds networkWait,
             unsigned heapBudgetMegabytes, const Work& work);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_vmCreated = false; // the creation has ended, well or not
    bool m_vmReady = false;   // and the VM, if any, is made safe or found wanting
    StartedJavaVm m_made;     // complete once m_vmReady

    std::mutex m_joining; // one thread joins, the others wait for it
    std::thread m_thread;
};
