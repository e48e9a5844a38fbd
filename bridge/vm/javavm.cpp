/*
 * Prepares the VM's arguments, then finds the runtime's library, loads it and calls its entry
 * point; a failed step returns null at once.
 */
#include "javavm.h"

#include "AnalyzeJRE.h"

CreateJavaVM_t JNI_CreateJavaVM_ptr = nullptr;

JNIEnv* StartJavaVM(JavaVM** vm, std::vector<std::string> options)
{
    // JavaVMOption takes a mutable string; the VM only reads it.
    std::vector<JavaVMOption> vmOptions(options.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
        // Borrows the string's buffer, so `options` must stay unchanged until the creation call
        // returns.
        vmOptions[i].optionString = options[i].data();
        vmOptions[i].extraInfo = nullptr;
    }

    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_6;
    args.nOptions = jint(vmOptions.size());
    args.options = vmOptions.data();
    // An unrecognised option makes creation fail.
    args.ignoreUnrecognized = JNI_FALSE;

    char buffer[kRuntimePathBufferBytes];
    char* path = buffer;
    if (AnalyzeJRE().getRuntimeDllPath(&path) == -1)
        return nullptr;

    JNI_CreateJavaVM_ptr = LoadJavaVM(path);
    if (JNI_CreateJavaVM_ptr == nullptr)
        return nullptr;

    JNIEnv* created = nullptr;
    // Its destructor runs on both returns below, after the creation call.
    const JavaStartLocale startLocale;
    if (JNI_CreateJavaVM_ptr(vm, reinterpret_cast<void**>(&created), &args) < 0)
        return nullptr;
    return created;
}
