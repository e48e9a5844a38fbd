// Threads of the program's own inside the Java VM.
#pragma once

#include <jni.h>

// The calling thread attached to the VM for as long as this lives, as fbjni's
// ThreadScope: attached here unless it already was, and detached at the end
// only if it was attached here. A thread that ends attached would hold the
// VM's end for ever.
class AttachedThread
{
public:
    enum class Kind
    {
        Ordinary,
        // A daemon thread does not hold the VM's end; it must leave before
        // the VM is destroyed all the same.
        Daemon,
    };

    // Attaches the calling thread to `vm` as `name` (or the VM's own name
    // for it, when null). With `contextLoader`, the thread is also given the
    // application's class loader as its context class loader, which a thread
    // that attaches lacks on some runtimes: the XML libraries of Tika's
    // parsers find their classes through it.
    AttachedThread(JavaVM* vm, const char* name, Kind kind, bool contextLoader);
    // The thread that created the VM, attached to it by the creation: it
    // leaves the VM at the end of this.
    AttachedThread(JavaVM* vm, JNIEnv* creatorEnv);
    ~AttachedThread();
    AttachedThread(const AttachedThread&) = delete;
    AttachedThread& operator=(const AttachedThread&) = delete;

    // The thread's environment; null when it could not be attached, or lacks
    // the context class loader it was to have.
    JNIEnv* Env() const { return m_env; }

private:
    JavaVM* m_vm;
    JNIEnv* m_env = nullptr;
    bool m_attachedHere = false;
};

// Attaches the calling thread to `vm` for good, as the thread that makes the
// engine's calls into Java: named "main", like the thread that created the VM,
// with the application's class loader as its context class loader. It stays
// attached until the VM is destroyed, from this thread. Gives the thread's
// environment, or null.
[[nodiscard]] JNIEnv* AttachEngineThread(JavaVM* vm);
