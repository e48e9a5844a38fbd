// The Java VM's settings for extracting untrusted documents: system
// properties that must be in place before the first extraction, and tuning
// of the running VM that the engine can do without.
#pragma once

#include <jni.h>

// Sets the system properties that make the VM safe to hand untrusted
// documents. Gives false when any of them could not be set.
bool SetSafeProperties(JNIEnv* env);

// Quietens the Tika archive's logging and lets the heap shrink while the
// program is idle. Each step is skipped silently where the VM or the class
// path lacks what it needs.
void TuneRunningVm(JNIEnv* env);
