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

JNIEnv* CreateVm(JavaVM** vm, const VmTempFolder& temp)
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
    return StartJavaVM(vm, classPath.c_str(), temp.JavaOption().c_str());
}

// Java copies the process's environment the first time it is asked for a
// variable (Tika's configuration asks), reading the C library's own table.
// The toolkit sets and unsets variables as it starts, which moves and frees
// that table under a reader on another thread: the copy is made here, while
// the thread that began the start still waits.
void CopyEnvironmentIntoJava(JNIEnv* env)
{
    LocalFrame frame(env, 4);
    if (!frame.IsPushed())
        return;
    jclass systemClass = env->FindClass("java/lang/System");
    if (Failed(env, systemClass))
        return;
    jmethodID getenv = env->GetStaticMethodID(systemClass, "getenv", "()Ljava/util/Map;");
    if (Failed(env, getenv))
        return;
    env->CallStaticObjectMethod(systemClass, getenv);
    Raised(env);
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
    if (!frame.IsPushed())
        return;
    jclass typesClass = env->FindClass("org/apache/tika/mime/MimeTypes");
    if (Failed(env, typesClass))
        return;
    jmethodID getDefault = env->GetStaticMethodID(typesClass, "getDefaultMimeTypes",
                                                  "()Lorg/apache/tika/mime/MimeTypes;");
    if (Failed(env, getDefault))
        return;
    env->CallStaticObjectMethod(typesClass, getDefault);
    Raised(env);
}

// The parsers are made with a registry of their own, an empty one: the
// default registry is the media types', which the other thread is reading.
void LoadParsers(JNIEnv* env)
{
    LocalFrame frame(env, 8);
    if (!frame.IsPushed())
        return;
    jclass registryClass = env->FindClass("org/apache/tika/mime/MediaTypeRegistry");
    if (Failed(env, registryClass))
        return;
    jmethodID registryInit = env->GetMethodID(registryClass, "<init>", "()V");
    if (Failed(env, registryInit))
        return;
    jobject registry = env->NewObject(registryClass, registryInit);
    if (Failed(env, registry))
        return;
    jclass parserClass = env->FindClass("org/apache/tika/parser/DefaultParser");
    if (Failed(env, parserClass))
        return;
    jmethodID parserInit =
        env->GetMethodID(parserClass, "<init>", "(Lorg/apache/tika/mime/MediaTypeRegistry;)V");
    if (Failed(env, parserInit))
        return;
    env->NewObject(parserClass, parserInit, registry);
    Raised(env);
}

void LoadTikaFacade(JNIEnv* env)
{
    LocalFrame frame(env, 16);
    if (!frame.IsPushed())
        return;
    jclass urlClass = env->FindClass("java/net/URL");
    if (Failed(env, urlClass))
        return;
    jclass tikaClass = env->FindClass("org/apache/tika/Tika");
    if (Failed(env, tikaClass))
        return;
    jmethodID tikaInit = env->GetMethodID(tikaClass, "<init>", "()V");
    if (Failed(env, tikaInit))
        return;
    jobject tika = env->NewObject(tikaClass, tikaInit);
    if (Failed(env, tika))
        return;
    const ParseToString parse(env, tika);
}

// Attaches the calling thread to `vm` for good, named `name`, with the
// application's class loader as its context class loader, as
// AttachEngineThread() tells.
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
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (Failed(env, loaderClass))
        return nullptr;
    jmethodID getSystemClassLoader =
        env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    if (Failed(env, getSystemClassLoader))
        return nullptr;
    jobject loader = env->CallStaticObjectMethod(loaderClass, getSystemClassLoader);
    if (Failed(env, loader))
        return nullptr;
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (Failed(env, threadClass))
        return nullptr;
    jmethodID currentThread =
        env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    if (Failed(env, currentThread))
        return nullptr;
    jobject thread = env->CallStaticObjectMethod(threadClass, currentThread);
    if (Failed(env, thread))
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
    JNIEnv* env = CreateVm(&vm, *temp);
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
