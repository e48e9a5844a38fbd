#include "javavm.h"

#include "AnalyzeJRE.h"


CreateJavaVM_t JNI_CreateJavaVM_ptr = nullptr;

JNIEnv* StartJavaVM(JavaVM** vm, const std::vector<std::string>& optionStrings)
{
    // JavaVMOption takes a mutable string; the VM only reads it.
    std::vector<std::string> given = optionStrings;
    std::vector<JavaVMOption> options(given.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        options[i].optionString = given[i].data();
        options[i].extraInfo = nullptr;
    }

    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_6;
    args.nOptions = jint(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;

    char buffer[kRuntimePathBufferBytes];
    char* path = buffer;
    if (AnalyzeJRE().getRuntimeDllPath(&path) == -1)
        return nullptr;

    JNI_CreateJavaVM_ptr = LoadJavaVM(path);
    if (JNI_CreateJavaVM_ptr == nullptr)
        return nullptr;

    JNIEnv* created = nullptr;
    const JavaStartLocale startLocale;
    if (JNI_CreateJavaVM_ptr(vm, reinterpret_cast<void**>(&created), &args) < 0)
        return nullptr;
    return created;
}
