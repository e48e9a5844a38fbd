// Small JNI helpers of the bridge.
#pragma once

#include <jni.h>

// Whether a JNI call failed. Every call that can raise is followed by one of
// these: an exception left pending (OutOfMemoryError and StackOverflowError
// included) makes the next, unrelated JNI call undefined, so a raised one is
// cleared here.

// After a call without a result (a void method, a release): whether it raised.
inline bool Raised(JNIEnv* env)
{
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionClear();
    return true;
}

// After a call that gives an object or an ID: whether it raised or gave null.
inline bool Failed(JNIEnv* env, const void* result)
{
    return Raised(env) || result == nullptr;
}

// The GUI thread never returns to Java, so local references would live until
// the VM dies: the bridge's JNI work runs in local frames of its own, popped
// on every way out.
class LocalFrame
{
public:
    LocalFrame(JNIEnv* env, jint capacity)
        : m_env(env)
        , m_pushed(env->PushLocalFrame(capacity) == JNI_OK)
    {
        if (!m_pushed)
            m_env->ExceptionClear();
    }
    ~LocalFrame()
    {
        if (m_pushed)
            m_env->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

    bool IsPushed() const { return m_pushed; }

private:
    JNIEnv* m_env;
    bool m_pushed;
};
