// The Java VM's settings for extracting untrusted documents: system
// properties that must be in place before the first extraction, and tuning
// of the running VM that the engine can do without.
#pragma once

#include <jni.h>

#include <chrono>

// How long one network wait (a connection, or a read that brings nothing)
// may take. A thread blocked in such a wait can be stopped only once it
// returns, so this also bounds how far past the deadline a stalled download
// runs.
constexpr std::chrono::seconds kNetworkWait{10};

// The most heap the VM may take (its -Xmx), in mebibytes, unless
// SetJavaHeapBudget() says otherwise. Without it the VM takes up to a quarter
// of the machine's memory, 6 GiB on a machine of 24: a small document that
// expands into millions of objects (an XLSX of 2.4 MB whose shared strings
// are one letter, 60 million times) took 3.1 GB and held the window for
// minutes of collection. The largest real documents need far less (the
// measurements are in bench/README.md), and a budget below a quarter of 4 GB
// keeps the program usable on such a machine.
constexpr unsigned kJavaHeapBudgetMegabytes = 512;

// Sets the system properties that make the VM safe to hand untrusted
// documents, and has each jar URL's archive opened anew (not taken from
// Java's cache of archives opened before). Gives false when any of them
// could not be set.
bool SetSafeProperties(JNIEnv* env);

// Quietens the Tika archive's logging and lets the heap shrink while the
// program is idle. Each step is skipped silently where the VM or the class
// path lacks what it needs.
void TuneRunningVm(JNIEnv* env);
