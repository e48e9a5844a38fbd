// Apache Tika's classes loaded on the VM's start, beside the toolkit's start:
// most of what a first extraction waits for before its document is opened.
#pragma once

#include <jni.h>

// Work for the VM's start (JavaVmStart): tunes the running VM and loads
// Apache Tika's facade with its media types and parsers, the two on two
// threads at once. `env` is the calling thread's.
void WarmUpTika(JavaVM* vm, JNIEnv* env);
