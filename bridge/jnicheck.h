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

// Looks up the static method `name` of the class `className` (slashes
// between its parts) into *type and *method; false when either is not there.
inline bool FindStaticMethod(JNIEnv* env, const char* className, const char* name,
                             const char* signature, jclass* type, jmethodID* method)
{
    *type = env->FindClass(className);
    if (Failed(env, *type))
        return false;
    *method = env->GetStaticMethodID(*type, name, signature);
    return !Failed(env, *method);
}

// Calls the static method `name` of the class `className` (slashes between
// its parts) that gives an object; null when the class or the method is not
// there, or the call raised or gave null. Its local references stay in the
// caller's frame.
template <typename... Args>
jobject CallStaticObject(JNIEnv* env, const char* className, const char* name,
                         const char* signature, Args... args)
{
    jclass type = nullptr;
    jmethodID method = nullptr;
    if (!FindStaticMethod(env, className, name, signature, &type, &method))
        return nullptr;
    jobject result = env->CallStaticObjectMethod(type, method, args...);
    return Failed(env, result) ? nullptr : result;
}

// Calls the static method `name` of the class `className` that gives
// nothing; false when the class or the method is not there, or the call
// raised.
template <typename... Args>
bool CallStaticVoid(JNIEnv* env, const char* className, const char* name, const char* signature,
                    Args... args)
{
    jclass type = nullptr;
    jmethodID method = nullptr;
    if (!FindStaticMethod(env, className, name, signature, &type, &method))
        return false;
    env->CallStaticVoidMethod(type, method, args...);
    return !Raised(env);
}

// Calls the void method `name` of `object`, as its class has it; false when
// the method is not there or the call raised.
template <typename... Args>
bool CallVoid(JNIEnv* env, jobject object, const char* name, const char* signature, Args... args)
{
    jclass type = env->GetObjectClass(object);
    if (Failed(env, type))
        return false;
    jmethodID method = env->GetMethodID(type, name, signature);
    if (Failed(env, method))
        return false;
    env->CallVoidMethod(object, method, args...);
    return !Raised(env);
}

// Makes an object of the class `className` with its constructor of
// `signature`; null when either is not there or the constructor raised.
template <typename... Args>
jobject NewJavaObject(JNIEnv* env, const char* className, const char* signature, Args... args)
{
    jclass type = env->FindClass(className);
    if (Failed(env, type))
        return nullptr;
    jmethodID constructor = env->GetMethodID(type, "<init>", signature);
    if (Failed(env, constructor))
        return nullptr;
    jobject made = env->NewObject(type, constructor, args...);
    return Failed(env, made) ? nullptr : made;
}

// The calling thread's java.lang.Thread, or null.
inline jobject CurrentJavaThread(JNIEnv* env)
{
    return CallStaticObject(env, "java/lang/Thread", "currentThread", "()Ljava/lang/Thread;");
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
