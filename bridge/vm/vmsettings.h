// The Java VM's settings for extracting untrusted documents: system
// properties that must be in place before the first extraction, and tuning
// of the running VM that the engine can do without.
#pragma once

#include <jni.h>

#include <chrono>

// Sets the system properties that make the VM safe to hand untrusted
// documents, with `networkWait` as the longest a connection, or a read that
// brings nothing, may wait, and has each jar URL's archive opened anew (not
// taken from Java's cache of archives opened before). Gives false when any
// of them could not be set.
[[nodiscard]] bool SetSafeProperties(JNIEnv* env, std::chrono::milliseconds networkWait);

// Quietens the Tika archive's logging and lets the heap shrink while the
// program is idle. No log message that holds `unlogged` is written: the
// parsers catch the engine's stops in places and log them as warnings.
// Each step is skipped silently where the VM or the class path lacks what
// it needs.
void TuneRunningVm(JNIEnv* env, const char* unlogged);
