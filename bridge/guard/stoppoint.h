// Where a stop may land. An Error thrown into a thread at a random point is
// harmless for the code it unwinds, save for a few places where the VM or
// the JDK remembers the failure for good: a class whose static initialiser
// it ends is marked erroneous for the rest of the run, and a class loader
// it ends may have been half way through reading its archive.
#pragma once

#include <jvmti.h>

// Asks for the capabilities that IsSafeToStop() uses.
void AddStopPointCapabilities(jvmtiCapabilities* capabilities);

// Whether `thread`, which the caller has suspended, may be stopped where it
// stands: no static initialiser and no class loading is on its stack, and it
// is not about to start one. Gives false when the stack cannot be read.
bool IsSafeToStop(jvmtiEnv* jvmti, jthread thread);
