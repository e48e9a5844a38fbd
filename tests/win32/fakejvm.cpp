// Stands in for a 32-bit Windows Java VM library, which cannot be had here:
// it exports "JNI_CreateJavaVM", prints what the engine passed it, and gives
// FAKE_JVM_RESULT (JNI_OK, or a refusal) with a VM whose only working
// function is DestroyJavaVM.
// Defined here, as in a VM library, so that jni.h declares the entry point exported.
#define _JNI_IMPLEMENTATION_
#include <jni.h>

#include <clocale>
#include <cstdio>

namespace {

jint JNICALL DestroyJavaVM(JavaVM*)
{
    std::printf("DestroyJavaVM\n");
    std::fflush(stdout);
    return JNI_OK;
}

JNIInvokeInterface_ MakeInvokeInterface()
{
    JNIInvokeInterface_ functions{};
    functions.DestroyJavaVM = DestroyJavaVM;
    return functions;
}

const JNIInvokeInterface_ kInvokeInterface = MakeInvokeInterface();
JavaVM fakeVm{&kInvokeInterface};
JNIEnv fakeEnv{};

} // namespace

_JNI_IMPORT_OR_EXPORT_ jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args)
{
    const auto* init = static_cast<const JavaVMInitArgs*>(args);
    std::printf("JNI_CreateJavaVM version %#lx ignoreUnrecognized %d options %ld\n",
                static_cast<unsigned long>(init->version), init->ignoreUnrecognized,
                static_cast<long>(init->nOptions));
    for (jint i = 0; i < init->nOptions; ++i)
        std::printf("option %s extraInfo %s\n", init->options[i].optionString,
                    init->options[i].extraInfo == nullptr ? "null" : "set");
    std::printf("locale at creation %s\n", std::setlocale(LC_ALL, nullptr));
    std::fflush(stdout);

    if (FAKE_JVM_RESULT != JNI_OK)
        return FAKE_JVM_RESULT;
    *vm = &fakeVm;
    *env = &fakeEnv;
    return JNI_OK;
}
