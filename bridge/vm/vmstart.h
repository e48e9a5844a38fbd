// The Java VM's start on a thread of its own, begun when the program starts,
// so that the VM and Apache Tika's classes are made while the toolkit opens
// the display and builds the window. Java's own launcher creates its VM on a
// new thread too, never on the process's first one.
#pragma once

#include <jni.h>

#include <memory>

class VmTempFolder;

// What the start made, handed to the engine.
struct StartedJavaVm
{
    // The process's Java VM, with no thread of ours attached; null when none
    // could be created.
    JavaVM* vm = nullptr;
    // Whether the VM's system properties for untrusted documents are set. A
    // VM without them is not to be used.
    bool safe = false;
    // The VM's private temporary folder, when it could be made.
    std::unique_ptr<VmTempFolder> temp;
};

// Replaces kJavaHeapBudgetMegabytes for the process's VM; 0 leaves the VM
// its own default. Takes effect only before the start begins.
void SetJavaHeapBudget(unsigned megabytes);

// Begins the start, once per process; later calls do nothing. On its own
// thread it makes the VM's temporary folder, finds the runtime, loads its
// library, creates the VM with "tika-app-1.4.jar" beside the program as its
// class path, sets the VM's system properties for untrusted documents and
// its tuning, and loads Apache Tika's facade with its media types and
// parsers, the two on two threads at once; then both threads leave the VM.
//
// Returns once the VM's creation has ended, and with it every change the
// start makes to the process's locale and environment, and Java's reading of
// the environment: creating a VM sets the C library's locale, which is
// process-wide, and the toolkit reads and sets it, and sets variables, as it
// starts. So the caller has the locale to itself again when this
// returns, and the toolkit, started after it, sets its own exactly as
// without a VM. The rest runs in Java alone, beside the caller.
void StartJavaVmEarly();

// Waits until the VM is created and its system properties for untrusted
// documents are set (beginning the start first, on the calling thread's
// behalf, if nobody did), and gives what the start made. Its thread goes on
// tuning the VM and loading Tika's classes: FinishJavaVmStart() waits for
// that. A process has one VM: a later call gives no VM and no folder.
StartedJavaVm TakeStartedJavaVm();

// Waits until the start's thread has done all its work and left the VM; at
// once when it has, or when no start was begun. Called on the thread that
// took the VM, before its first extraction and before the VM is destroyed.
void FinishJavaVmStart();

// Attaches the calling thread to `vm` for good, as the thread that makes the
// engine's calls into Java: named "main", like the thread that created the VM,
// and with the application's class loader as its context class loader, which
// the creating thread has and an attached one lacks on some runtimes (the XML
// libraries of Tika's parsers find their classes through it). Gives the
// thread's environment, or null.
JNIEnv* AttachEngineThread(JavaVM* vm);
