/*
 * Attaches native threads to the Java VM and can make the system class loader their context class
 * loader. An AttachedThread detaches its thread on destruction only if it counts the attachment as
 * its own, while AttachEngineThread creates no such object and so leaves the thread attached.
 */
#include "attachedthread.h"

#include "jnicheck.h"

namespace {

// Gives the calling thread the application's class loader as its context
// class loader. Gives whether it has it.
bool SetContextClassLoader(JNIEnv* env)
{
    // A native thread has no Java caller to return to, so local references made outside a frame
    // would last until it detaches.
    LocalFrame frame(env, 8);
    if (!frame.IsPushed())
        return false;
    jobject loader = CallStaticObject(env, "java/lang/ClassLoader", "getSystemClassLoader",
                                      "()Ljava/lang/ClassLoader;");
    if (loader == nullptr)
        return false;
    jobject thread = CurrentJavaThread(env);
    if (thread == nullptr)
        return false;
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (Failed(env, threadClass))
        return false;
    jmethodID setContextClassLoader =
        env->GetMethodID(threadClass, "setContextClassLoader", "(Ljava/lang/ClassLoader;)V");
    if (Failed(env, setContextClassLoader))
        return false;
    env->CallVoidMethod(thread, setContextClassLoader, loader);
    // The call returns nothing, so an exception is the only sign that it failed.
    return !Raised(env);
}

// Attaches the calling thread; gives its environment, or null.
JNIEnv* Attach(JavaVM* vm, const char* name, AttachedThread::Kind kind)
{
    JavaVMAttachArgs args;
    args.version = JNI_VERSION_1_6;
    args.name = const_cast<char*>(name);
    args.group = nullptr;
    JNIEnv* env = nullptr;
    void** out = reinterpret_cast<void**>(&env);
    const jint result = kind == AttachedThread::Kind::Daemon
        ? vm->AttachCurrentThreadAsDaemon(out, &args)
        : vm->AttachCurrentThread(out, &args);
    return result == JNI_OK ? env : nullptr;
}

} // namespace

AttachedThread::AttachedThread(JavaVM* vm, const char* name, Kind kind, bool contextLoader)
    : m_vm(vm)
{
    JNIEnv* env = nullptr;
    // A thread already in the VM keeps its environment, and name and kind go unused.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        env = Attach(vm, name, kind);
        m_attachedHere = env != nullptr;
    }
    // Only the environment is dropped here; m_attachedHere stays set, so the destructor still
    // detaches the thread.
    if (env != nullptr && contextLoader && !SetContextClassLoader(env))
        env = nullptr;
    m_env = env;
}

AttachedThread::AttachedThread(JavaVM* vm, JNIEnv* creatorEnv)
    : m_vm(vm)
    , m_env(creatorEnv)
    , m_attachedHere(creatorEnv != nullptr)
{
}

AttachedThread::~AttachedThread()
{
    // This detaches whichever thread runs the destructor, so the object must be destroyed on the
    // thread it was made for.
    if (m_attachedHere)
        m_vm->DetachCurrentThread();
}

JNIEnv* AttachEngineThread(JavaVM* vm)
{
    JNIEnv* env = Attach(vm, "main", AttachedThread::Kind::Ordinary);
    if (env == nullptr || !SetContextClassLoader(env))
        return nullptr;
    return env;
}
