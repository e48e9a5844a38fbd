// Starting the embedded Java VM: find the installed runtime, load its VM
// library and create the VM, the same way for the engine and for anything
// that measures it.
#pragma once

#include "java_md.h"

#include <jni.h>

#include <string>
#include <vector>

// The runtime's "JNI_CreateJavaVM", once its library is loaded.
extern CreateJavaVM_t JNI_CreateJavaVM_ptr;

// Creates the process's Java VM into *vm with `options`, in their order (the
// first a "-Djava.class.path=..." one), holding the process's locale steady
// across the creation. Gives the creating thread's environment, or null when
// no runtime is found, its library cannot be loaded or the VM refuses to
// start.
JNIEnv* StartJavaVM(JavaVM** vm, std::vector<std::string> options);
