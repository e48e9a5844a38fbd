// Stands in for a 32-bit Windows Java VM library, which cannot be had here:
// it exports "JNI_CreateJavaVM", prints what the engine passed it, and gives
// FAKE_JVM_RESULT (JNI_OK, or a refusal) with a VM and an environment that
// know just enough for the engine's start (System.setProperty and
// URLConnection.setDefaultUseCaches, which it prints; none of the classes of its optional settings, nor Tika's), the
// start's thread leaving the VM and the engine's thread joining it, with its
// context class loader set, and its deadline's guard thread (attaching, the
// tool interface's capabilities, detaching: printed too), and for its end
// (DestroyJavaVM).
// Defined here, as in a VM library, so that jni.h declares the entry point exported.
#define _JNI_IMPLEMENTATION_
#include <jni.h>
#include <jvmti.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <initializer_list>

namespace {

jint JNICALL DestroyJavaVM(JavaVM*)
{
    std::printf("DestroyJavaVM\n");
    std::fflush(stdout);
    return JNI_OK;
}

// What the calling thread is to the VM, for telling apart the threads that
// leave it: "creator", the name it attached with, or "daemon".
thread_local std::string t_thread = "unattached";

// Whether the calling thread attached under a name of its own other than the
// engine's "main": such a thread works beside the others, and its lines fall
// among theirs at times of its own.
bool IsApart()
{
    return t_thread != "unattached" && t_thread != "creator" && t_thread != "daemon" &&
           t_thread != "main";
}

// Prints a line; one said on a thread apart starts with the thread's name.
void Say(const std::string& what)
{
    std::printf("%s%s\n", IsApart() ? (t_thread + ": ").c_str() : "", what.c_str());
    std::fflush(stdout);
}

// Names the capabilities asked for, of those the engine's guard may use;
// "other" stands for any else.
jvmtiError JNICALL AddCapabilities(jvmtiEnv*, const jvmtiCapabilities* capabilities)
{
    jvmtiCapabilities rest = *capabilities;
    std::string said = "AddCapabilities";
    const auto take = [&](bool asked, const char* name) {
        if (asked)
            said += std::string(" ") + name;
    };
    take(rest.can_signal_thread, "can_signal_thread");
    take(rest.can_suspend, "can_suspend");
    take(rest.can_get_thread_cpu_time, "can_get_thread_cpu_time");
    take(rest.can_get_bytecodes, "can_get_bytecodes");
    rest.can_signal_thread = rest.can_suspend = rest.can_get_thread_cpu_time = rest.can_get_bytecodes = 0;
    const jvmtiCapabilities none{};
    if (std::memcmp(&rest, &none, sizeof none) != 0)
        said += " other";
    Say(said);
    return JVMTI_ERROR_NONE;
}

jvmtiError JNICALL DisposeEnvironment(jvmtiEnv*)
{
    Say("DisposeEnvironment");
    return JVMTI_ERROR_NONE;
}

jvmtiInterface_1_ MakeToolInterface()
{
    jvmtiInterface_1_ functions{};
    functions.AddCapabilities = AddCapabilities;
    functions.DisposeEnvironment = DisposeEnvironment;
    return functions;
}

const jvmtiInterface_1_ kToolInterface = MakeToolInterface();
_jvmtiEnv fakeTool{&kToolInterface};

JNIEnv* TheEnv();

jint JNICALL AttachCurrentThread(JavaVM*, void** env, void* args)
{
    const auto* attach = static_cast<const JavaVMAttachArgs*>(args);
    t_thread = attach != nullptr && attach->name != nullptr ? attach->name : "(no name)";
    Say(IsApart() ? "AttachCurrentThread" : "AttachCurrentThread " + t_thread);
    *env = TheEnv();
    return JNI_OK;
}

jint JNICALL AttachCurrentThreadAsDaemon(JavaVM*, void** env, void*)
{
    t_thread = "daemon";
    Say("AttachCurrentThreadAsDaemon");
    *env = TheEnv();
    return JNI_OK;
}

jint JNICALL DetachCurrentThread(JavaVM*)
{
    Say(IsApart() ? "DetachCurrentThread" : "DetachCurrentThread " + t_thread);
    t_thread = "unattached";
    return JNI_OK;
}

jint JNICALL GetEnv(JavaVM*, void** env, jint version)
{
    if ((version & 0x30000000) != 0x30000000)
        return JNI_EVERSION;
    *env = &fakeTool;
    return JNI_OK;
}

JNIInvokeInterface_ MakeInvokeInterface()
{
    JNIInvokeInterface_ functions{};
    functions.DestroyJavaVM = DestroyJavaVM;
    functions.AttachCurrentThread = AttachCurrentThread;
    functions.AttachCurrentThreadAsDaemon = AttachCurrentThreadAsDaemon;
    functions.DetachCurrentThread = DetachCurrentThread;
    functions.GetEnv = GetEnv;
    return functions;
}

// Classes, methods and strings are handed out as pointers to their names.
jint JNICALL PushLocalFrame(JNIEnv*, jint)
{
    return JNI_OK;
}

jobject JNICALL PopLocalFrame(JNIEnv*, jobject)
{
    return nullptr;
}

// Like a runtime image without the management module, and with no Tika
// archive on the class path: the engine's settings for those find nothing.
jclass JNICALL FindClass(JNIEnv*, const char* name)
{
    for (const char* absent : {"org/apache/", "java/lang/management/"})
        if (std::strncmp(name, absent, std::strlen(absent)) == 0)
            return nullptr;
    return reinterpret_cast<jclass>(const_cast<char*>(name));
}

jmethodID JNICALL GetStaticMethodID(JNIEnv*, jclass, const char* name, const char*)
{
    return reinterpret_cast<jmethodID>(const_cast<char*>(name));
}

jmethodID JNICALL GetMethodID(JNIEnv*, jclass, const char* name, const char*)
{
    return reinterpret_cast<jmethodID>(const_cast<char*>(name));
}

// An object is its class's name.
jobject JNICALL NewObjectV(JNIEnv*, jclass type, jmethodID, va_list)
{
    return type;
}

jobject JNICALL NewGlobalRef(JNIEnv*, jobject object)
{
    return object;
}

void JNICALL DeleteGlobalRef(JNIEnv*, jobject) {}

jint JNICALL GetJavaVM(JNIEnv*, JavaVM** vm);

jstring JNICALL NewStringUTF(JNIEnv*, const char* text)
{
    return reinterpret_cast<jstring>(const_cast<char*>(text));
}

jobject JNICALL CallStaticObjectMethodV(JNIEnv*, jclass type, jmethodID method, va_list args)
{
    // Thread.currentThread()
    if (std::strcmp(reinterpret_cast<const char*>(method), "setProperty") != 0)
        return type;
    const auto* key = reinterpret_cast<const char*>(va_arg(args, jstring));
    const auto* value = reinterpret_cast<const char*>(va_arg(args, jstring));
    std::printf("%s.%s %s=%s\n", reinterpret_cast<const char*>(type),
                reinterpret_cast<const char*>(method), key, value);
    std::fflush(stdout);
    return nullptr;
}

// URLConnection.setDefaultUseCaches("jar", false), printed.
void JNICALL CallStaticVoidMethodV(JNIEnv*, jclass type, jmethodID method, va_list args)
{
    const auto* protocol = reinterpret_cast<const char*>(va_arg(args, jstring));
    const int use = va_arg(args, int);
    std::printf("%s.%s %s=%s\n", reinterpret_cast<const char*>(type),
                reinterpret_cast<const char*>(method), protocol, use ? "true" : "false");
    std::fflush(stdout);
}

// Thread.setContextClassLoader, on the object that Thread.currentThread() gave.
void JNICALL CallVoidMethodV(JNIEnv*, jobject object, jmethodID method, va_list)
{
    Say(std::string(reinterpret_cast<const char*>(object)) + "." +
        reinterpret_cast<const char*>(method));
}

jboolean JNICALL ExceptionCheck(JNIEnv*)
{
    return JNI_FALSE;
}

void JNICALL ExceptionClear(JNIEnv*) {}

void JNICALL DeleteLocalRef(JNIEnv*, jobject) {}

JNINativeInterface_ MakeNativeInterface()
{
    JNINativeInterface_ functions{};
    functions.PushLocalFrame = PushLocalFrame;
    functions.PopLocalFrame = PopLocalFrame;
    functions.FindClass = FindClass;
    functions.GetStaticMethodID = GetStaticMethodID;
    functions.NewStringUTF = NewStringUTF;
    functions.CallStaticObjectMethodV = CallStaticObjectMethodV;
    functions.CallVoidMethodV = CallVoidMethodV;
    functions.CallStaticVoidMethodV = CallStaticVoidMethodV;
    functions.ExceptionCheck = ExceptionCheck;
    functions.ExceptionClear = ExceptionClear;
    functions.DeleteLocalRef = DeleteLocalRef;
    functions.GetMethodID = GetMethodID;
    functions.NewObjectV = NewObjectV;
    functions.NewGlobalRef = NewGlobalRef;
    functions.DeleteGlobalRef = DeleteGlobalRef;
    functions.GetJavaVM = GetJavaVM;
    return functions;
}

const JNIInvokeInterface_ kInvokeInterface = MakeInvokeInterface();
const JNINativeInterface_ kNativeInterface = MakeNativeInterface();
JavaVM fakeVm{&kInvokeInterface};
JNIEnv fakeEnv{&kNativeInterface};

JNIEnv* TheEnv()
{
    return &fakeEnv;
}

jint JNICALL GetJavaVM(JNIEnv*, JavaVM** vm)
{
    *vm = &fakeVm;
    return JNI_OK;
}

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
    t_thread = "creator";
    *vm = &fakeVm;
    *env = &fakeEnv;
    return JNI_OK;
}
