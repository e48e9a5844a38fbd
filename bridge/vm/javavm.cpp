#include "javavm.h"

#include "AnalyzeJRE.h"

#include <string>

CreateJavaVM_t JNI_CreateJavaVM_ptr = nullptr;

JNIEnv* StartJavaVM(JavaVM** vm, const char* classPathOption, const char* tempOption)
{
    // JavaVMOption takes a mutable string; the VM only reads it.
    std::string classPath = classPathOption;
    std::string temp = tempOption != nullptr ? tempOption : "";
    JavaVMOption options[2];
    options[0].optionString = classPath.data();
    options[0].extraInfo = nullptr;
    options[1].optionString = temp.data();
    options[1].extraInfo = nullptr;

    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_6;
    args.nOptions = tempOption != nullptr ? 2 : 1;
    args.options = options;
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
