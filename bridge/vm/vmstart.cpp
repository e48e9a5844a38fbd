#include "vmstart.h"

#include "attachedthread.h"
#include "javavm.h"
#include "jnicheck.h"
#include "programfolder.h"
#include "vmsettings.h"
#include "vmtemp.h"

#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// A process has one VM: the first start makes it, and no later one tries.
std::atomic<bool> g_begun{false};

JNIEnv* CreateVm(JavaVM** vm, const char* archiveName, const VmTempFolder& temp,
                 unsigned heapBudgetMegabytes)
{
    // The archive beside the program: one in the working directory, which may
    // be any folder the user is in, would run as the program.
    const std::string archive = BesideProgram(archiveName);
    if (archive.empty()) {
        std::fprintf(stderr, "%s: the program's folder cannot be named on a class path\n",
                     archiveName);
        return nullptr;
    }
    std::vector<std::string> options = {"-Djava.class.path=" + archive};
    // The VM takes java.io.tmpdir as it starts: set later as a property, it
    // moves neither Files.createTempFile's files nor, on newer VMs,
    // File.createTempFile's. Without a folder of its own the option names
    // one where nothing can be made, rather than leave copies unbudgeted.
    options.push_back(temp.JavaOption());
    // The heap's budget: a small document can expand into millions of Java
    // objects, and the VM by itself takes up to a quarter of the machine.
    if (heapBudgetMegabytes > 0)
        options.push_back("-Xmx" + std::to_string(heapBudgetMegabytes) + "m");
    // The quick compiler alone. An extraction runs most of its code a few
    // times, for seconds, and the optimising compiler's work for it (half
    // the CPU time of a first extraction of a PDF) seldom pays for itself
    // within it: without it a first text takes about half the CPU time and
    // comes sooner. A long document takes 1.2 to 2 times the CPU time it
    // takes with both compilers (bench/long_docs.sh), which its file's
    // allowance in the CPU budget covers.
    options.emplace_back("-XX:TieredStopAtLevel=1");
    // No file of the VM's counters for monitoring tools (hsperfdata, in the
    // system's temporary folder, not the VM's): File, Close ends the process
    // without the VM's own teardown, which would have left it behind.
    options.emplace_back("-XX:-UsePerfData");
    // The ending signals (SIGTERM, SIGINT, SIGHUP) are the program's: the
    // VM's own handlers would end the process with exit() on a Java thread
    // while the GUI thread still runs, which crashed a start signalled
    // between the VM's creation and the window's taking the signals over.
    // Until then a signal ends the program as its default does.
    options.emplace_back("-Xrs");
    return StartJavaVM(vm, std::move(options));
}

// Java copies the process's environment the first time it is asked for a
// variable (Tika's configuration asks), reading the C library's own table.
// The toolkit sets and unsets variables as it starts, which moves and frees
// that table under a reader on another thread: the copy is made here, while
// the thread that began the start still waits.
void CopyEnvironmentIntoJava(JNIEnv* env)
{
    LocalFrame frame(env, 4);
    if (frame.IsPushed())
        CallStaticObject(env, "java/lang/System", "getenv", "()Ljava/util/Map;");
}

} // namespace

JavaVmStart::JavaVmStart(std::string archiveName, std::chrono::seconds networkWait,
                         unsigned heapBudgetMegabytes, Work work)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (g_begun.exchange(true)) {
        m_vmCreated = true;
        m_vmReady = true;
        return;
    }
    m_thread = std::thread(
        [this, archiveName = std::move(archiveName), networkWait, heapBudgetMegabytes,
         work = std::move(work)] { Run(archiveName, networkWait, heapBudgetMegabytes, work); });
    m_changed.wait(lock, [this] { return m_vmCreated; });
}

JavaVmStart::~JavaVmStart()
{
    WaitUntilDone();
}

void JavaVmStart::Run(const std::string& archiveName, std::chrono::seconds networkWait,
                      unsigned heapBudgetMegabytes, const Work& work)
{
    auto temp = std::make_unique<VmTempFolder>();
    JavaVM* vm = nullptr;
    JNIEnv* env = CreateVm(&vm, archiveName.c_str(), *temp, heapBudgetMegabytes);
    // The engine attaches its own thread; this one leaves once its work is done.
    const AttachedThread creator(vm, env);
    if (env != nullptr)
        CopyEnvironmentIntoJava(env);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_vmCreated = true;
    }
    m_changed.notify_all();

    const bool safe = env != nullptr && SetSafeProperties(env, networkWait);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_made.vm = env != nullptr ? vm : nullptr;
        m_made.safe = safe;
        m_made.temp = std::move(temp);
        m_vmReady = true;
    }
    m_changed.notify_all();

    if (safe && work)
        work(vm, env);
}

StartedJavaVm JavaVmStart::TakeVm()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_vmReady; });
    StartedJavaVm made = std::move(m_made);
    m_made = StartedJavaVm();
    return made;
}

void JavaVmStart::WaitUntilDone()
{
    const std::lock_guard<std::mutex> lock(m_joining);
    if (m_thread.joinable())
        m_thread.join();
}
