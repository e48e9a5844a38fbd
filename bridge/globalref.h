// A global reference owned as a value: made from a local one, deleted when
// its owner goes, on whichever of the VM's threads that is.
#pragma once

#include <jni.h>

#include <utility>

template <typename T>
class GlobalRef
{
public:
    GlobalRef() = default;
    // A global reference to what `local` refers to; empty when `local` is
    // null or the VM could not make one (nothing is left pending).
    GlobalRef(JNIEnv* env, T local)
    {
        if (local == nullptr || env->GetJavaVM(&m_vm) != JNI_OK)
            return;
        m_ref = static_cast<T>(env->NewGlobalRef(local));
        if (m_ref == nullptr)
            env->ExceptionClear();
    }
    ~GlobalRef() { Reset(); }
    GlobalRef(GlobalRef&& other) noexcept
        : m_vm(other.m_vm)
        , m_ref(std::exchange(other.m_ref, nullptr))
    {
    }
    GlobalRef& operator=(GlobalRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_vm = other.m_vm;
            m_ref = std::exchange(other.m_ref, nullptr);
        }
        return *this;
    }

    T get() const { return m_ref; }
    explicit operator bool() const { return m_ref != nullptr; }

private:
    // A thread that is no longer attached cannot delete it: the reference
    // then lives as long as the VM, which is the program's own life.
    void Reset()
    {
        JNIEnv* env = nullptr;
        if (m_ref != nullptr
            && m_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK)
            env->DeleteGlobalRef(m_ref);
        m_ref = nullptr;
    }

    JavaVM* m_vm = nullptr;
    T m_ref = nullptr;
};

// The class `name` (slashes between its parts) as a global reference; empty
// when it is not there.
inline GlobalRef<jclass> FindGlobalClass(JNIEnv* env, const char* name)
{
    jclass local = env->FindClass(name);
    if (local == nullptr) {
        env->ExceptionClear();
        return {};
    }
    GlobalRef<jclass> global(env, local);
    env->DeleteLocalRef(local);
    return global;
}
