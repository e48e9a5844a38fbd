#include "vmstart.h"

#include "javavm.h"
#include "jnicheck.h"
#include "parsetostring.h"
#include "programfolder.h"
#include "vmsettings.h"
#include "vmtemp.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

const char kArchiveName[] = "tika-app-1.4.jar";


// The one start of the process's one VM.
struct Start
{
    std::mutex mutex;
    std::condition_variable changed;
    bool begun = false;
    unsigned heapBudgetMegabytes = kJavaHeapBudgetMegabytes;
    bool vmCreated = false; // the creation has ended, well or not
    bool vmReady = false;   // and the VM, if any, is made safe or found wanting
    StartedJavaVm made;     // complete once vmReady
    std::thread thread;
};

// Kept for the process's life, and never waited for at its exit: until the
// program takes SIGHUP, SIGINT and SIGTERM over, the VM ends the process
// itself on them, and its exit runs on a thread of the VM's own that holds
// every Java thread, the start's included, at a safepoint for good.
Start& TheStart()
{
    static Start* const start = new Start;
    return *start;
}

JNIEnv* CreateVm(JavaVM** vm, const VmTempFolder& temp, unsigned heapBudgetMegabytes)
{
    // The archive beside the program: one in the working directory, which may
    // be any folder the user is in, would run as the program.
    const std::string archive = BesideProgram(kArchiveName);
    if (archive.empty()) {
        std::fprintf(stderr, "%s: the program's folder cannot be named on a class path\n",
                     kArchiveName);
        return nullptr;
    }
    const std::string classPath = "-Djava.class.path=" + archive;
    // The VM takes java.io.tmpdir as it starts: set later as a property, it
    // moves neither Files.createTempFile's files nor, on newer VMs,
    // File.createTempFile's. Without a folder of its own the option names
    // one where nothing can be made, rather than leave copies unbudgeted.
    const std::string heap =
        heapBudgetMegabytes > 0 ? "-Xmx" + std::to_string(heapBudgetMegabytes) + "m" : std::string();
    return StartJavaVM(vm, classPath.c_str(), temp.JavaOption().c_str(),
                       heap.empty() ? nullptr : heap.c_str());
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

// Apache Tika's facade, as it is made, reads Tika's registry of media types
// (an XML file of some thousand types, read once per process) and makes
// every parser Tika has (some hundreds of classes from the archive): most of
// what a first extraction waits for before its document is even opened.
// The two halves are loaded on two threads, each about as long as the other;
// then one facade is made and dropped, and the lookups of ParseToString load
// the classes of the parse itself. Without the archive nothing is loaded,
// and the engine's extractions fail as they would anyway.
void LoadMediaTypes(JNIEnv* env)
{
    LocalFrame frame(env, 4);
    if (frame.IsPushed())
        CallStaticObject(env, "org/apache/tika/mime/MimeTypes", "getDefaultMimeTypes",
                         "()Lorg/apache/tika/mime/MimeTypes;");
}

// The parsers are made with a registry of their own, an empty one: the
// default registry is the media types', which the other thread is reading.
void LoadParsers(JNIEnv* env)
{
    LocalFrame frame(env, 8);
    if (!frame.IsPushed())
        return;
    jobject registry = NewJavaObject(env, "org/apache/tika/mime/MediaTypeRegistry", "()V");
    if (registry != nullptr)
        NewJavaObject(env, "org/apache/tika/parser/DefaultParser",
                      "(Lorg/apache/tika/mime/MediaTypeRegistry;)V", registry);
}

void LoadTikaFacade(JNIEnv* env)
{
    LocalFrame frame(env, 16);
    if (!frame.IsPushed())
        return;
    jclass urlClass = env->FindClass("java/net/URL");
    if (Failed(env, urlClass))
        return;
    jobject tika = NewJavaObject(env, "org/apache/tika/Tika", "()V");
    if (tika == nullptr)
        return;
    const ParseToString parse(env, tika);
}

// Attaches the calling thread to `vm`, named `name`, with the application's
// class loader as its context class loader, as AttachEngineThread() tells.
JNIEnv* AttachJavaThread(JavaVM* vm, const char* name)
{
    JavaVMAttachArgs args;
    args.version = JNI_VERSION_1_6;
    args.name = const_cast<char*>(name);
    args.group = nullptr;
    JNIEnv* env = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK)
        return nullptr;

    LocalFrame frame(env, 8);
    if (!frame.IsPushed())
        return nullptr;
    jobject loader = CallStaticObject(env, "java/lang/ClassLoader", "getSystemClassLoader",
                                      "()Ljava/lang/ClassLoader;");
    if (loader == nullptr)
        return nullptr;
    jobject thread = CurrentJavaThread(env);
    if (thread == nullptr)
        return nullptr;
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (Failed(env, threadClass))
        return nullptr;
    jmethodID setContextClassLoader =
        env->GetMethodID(threadClass, "setContextClassLoader", "(Ljava/lang/ClassLoader;)V");
    if (Failed(env, setContextClassLoader))
        return nullptr;
    env->CallVoidMethod(thread, setContextClassLoader, loader);
    if (Raised(env))
        return nullptr;
    return env;
}

// The start's second thread: Tika's logging and the VM's idle heap, then
// Tika's parsers, while the start's own thread reads the media types.
void TuneAndLoadParsers(JavaVM* vm)
{
    JNIEnv* env = AttachJavaThread(vm, "Quarvel start");
    if (env != nullptr) {
        TuneRunningVm(env);
        LoadParsers(env);
    }
    // Also after a failure that left the thread attached: an attached thread
    // would hold the VM's end for ever.
    vm->DetachCurrentThread();
}

void Run(Start& start)
{
    auto temp = std::make_unique<VmTempFolder>();
    JavaVM* vm = nullptr;
    unsigned heapBudgetMegabytes = 0;
    {
        const std::lock_guard<std::mutex> lock(start.mutex);
        heapBudgetMegabytes = start.heapBudgetMegabytes;
    }
    JNIEnv* env = CreateVm(&vm, *temp, heapBudgetMegabytes);
    if (env != nullptr)
        CopyEnvironmentIntoJava(env);
    {
        const std::lock_guard<std::mutex> lock(start.mutex);
        start.vmCreated = true;
    }
    start.changed.notify_all();

    const bool safe = env != nullptr && SetSafeProperties(env);
    {
        const std::lock_guard<std::mutex> lock(start.mutex);
        start.made.vm = env != nullptr ? vm : nullptr;
        start.made.safe = safe;
        start.made.temp = std::move(temp);
        start.vmReady = true;
    }
    start.changed.notify_all();

    if (env != nullptr) {
        if (safe) {
            std::thread beside(TuneAndLoadParsers, vm);
            LoadMediaTypes(env);
            beside.join();
            LoadTikaFacade(env);
        }
        // The engine attaches its own thread; this one ends.
        vm->DetachCurrentThread();
    }
}

} // namespace

void SetJavaHeapBudget(unsigned megabytes)
{
    Start& start = TheStart();
    const std::lock_guard<std::mutex> lock(start.mutex);
    start.heapBudgetMegabytes = megabytes;
}

void StartJavaVmEarly()
{
    Start& start = TheStart();
    std::unique_lock<std::mutex> lock(start.mutex);
    if (start.begun)
        return;
    start.begun = true;
    start.thread = std::thread(Run, std::ref(start));
    start.changed.wait(lock, [&start] { return start.vmCreated; });
}

StartedJavaVm TakeStartedJavaVm()
{
    StartJavaVmEarly();
    Start& start = TheStart();
    std::unique_lock<std::mutex> lock(start.mutex);
    start.changed.wait(lock, [&start] { return start.vmReady; });
    StartedJavaVm made = std::move(start.made);
    start.made = StartedJavaVm();
    return made;
}

void FinishJavaVmStart()
{
    Start& start = TheStart();
    {
        const std::lock_guard<std::mutex> lock(start.mutex);
        if (!start.begun)
            return;
    }
    if (start.thread.joinable())
        start.thread.join();
}

JNIEnv* AttachEngineThread(JavaVM* vm)
{
    return AttachJavaThread(vm, "main");
}
