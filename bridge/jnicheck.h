// Whether a JNI call failed. Every call that can raise is followed by one of
// these: an exception left pending (OutOfMemoryError and StackOverflowError
// included) makes the next, unrelated JNI call undefined, so a raised one is
// cleared here.
#pragma once

#include <jni.h>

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
