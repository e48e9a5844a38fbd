// What the engine sets in its VM before its first extraction: log4j, which Tika's PDF
// parser logs through, at WARN on standard error; and HotSpot's flags that
// hand an idle heap back to the system. Runs in the run folder with the real
// archive; the VM is reached from here through JNI as any native code in the
// process could reach it.
#include "engine_fixture.h"
#include "guard/deadline.h"
#include "jnicheck.h"
#include "stderr_capture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

const auto* const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

JNIEnv* VmEnv()
{
    using GetCreated_t = jint(JNICALL*)(JavaVM**, jsize, jsize*);
    auto getCreated =
        reinterpret_cast<GetCreated_t>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    JavaVM* vm = nullptr;
    jsize count = 0;
    JNIEnv* env = nullptr;
    if (getCreated == nullptr || getCreated(&vm, 1, &count) != JNI_OK || count != 1
        || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
        return nullptr;
    return env;
}

// A few Java calls made from here, each in a local frame of its own; any
// failure gives an empty result with nothing left pending.
class Java
{
public:
    explicit Java(JNIEnv* env)
        : m_env(env)
    {
        m_env->PushLocalFrame(32);
    }
    ~Java()
    {
        m_env->ExceptionClear();
        m_env->PopLocalFrame(nullptr);
    }

    jobject Static(const char* className, const char* method, const char* signature,
                   jobject argument = nullptr)
    {
        jclass c = m_env->FindClass(className);
        if (Failed(c))
            return nullptr;
        jmethodID m = m_env->GetStaticMethodID(c, method, signature);
        if (Failed(m))
            return nullptr;
        jobject result = m_env->CallStaticObjectMethod(c, m, argument);
        return Failed(result) ? nullptr : result;
    }

    jobject Call(jobject object, const char* method, const char* signature,
                 jobject argument = nullptr)
    {
        jmethodID m = Method(object, method, signature);
        if (m == nullptr)
            return nullptr;
        jobject result = m_env->CallObjectMethod(object, m, argument);
        return Failed(result) ? nullptr : result;
    }

    bool CallVoid(jobject object, const char* method, const char* signature, jobject argument)
    {
        jmethodID m = Method(object, method, signature);
        if (m == nullptr)
            return false;
        m_env->CallVoidMethod(object, m, argument);
        return !Raised(m_env);
    }

    jclass Class(const char* name)
    {
        jclass c = m_env->FindClass(name);
        return Failed(c) ? nullptr : c;
    }

    jstring String(const char* text) { return m_env->NewStringUTF(text); }

    // The object's toString(), or "(null)".
    std::string Text(jobject object)
    {
        if (object == nullptr)
            return "(null)";
        auto string = static_cast<jstring>(Call(object, "toString", "()Ljava/lang/String;"));
        if (string == nullptr)
            return "(null)";
        const char* chars = m_env->GetStringUTFChars(string, nullptr);
        if (Failed(chars))
            return "(null)";
        std::string text = chars;
        m_env->ReleaseStringUTFChars(string, chars);
        return text;
    }

private:
    jmethodID Method(jobject object, const char* method, const char* signature)
    {
        if (object == nullptr)
            return nullptr;
        jclass c = m_env->GetObjectClass(object);
        jmethodID m = m_env->GetMethodID(c, method, signature);
        return Failed(m) ? nullptr : m;
    }

    bool Failed(const void* result) { return ::Failed(m_env, result); }

    JNIEnv* m_env;
};

jobject RootLogger(Java& java)
{
    return java.Static("org/apache/log4j/Logger", "getRootLogger", "()Lorg/apache/log4j/Logger;");
}

std::string VmOption(Java& java, const char* name)
{
    jobject bean = java.Static(
        "java/lang/management/ManagementFactory", "getPlatformMXBean",
        "(Ljava/lang/Class;)Ljava/lang/management/PlatformManagedObject;",
        java.Class("com/sun/management/HotSpotDiagnosticMXBean"));
    jobject option = java.Call(bean, "getVMOption",
                               "(Ljava/lang/String;)Lcom/sun/management/VMOption;",
                               java.String(name));
    return java.Text(java.Call(option, "getValue", "()Ljava/lang/String;"));
}

} // namespace

// Left at DEBUG, the PDF parser builds a message for every token of every
// page, and log4j says on standard error that it has nowhere to put them.
TEST(TikaVmSettings, PdfParserLogsOnlyWarningsToStandardError)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    StderrCapture extraction;
    ASSERT_GT(FromFile(QUARVEL_FIXTURES "/hello.pdf").result, 0);
    EXPECT_EQ(extraction.Text().find("log4j"), std::string::npos) << extraction.Text();
    // The capture hides this text from the test run's check for the JNI
    // checker's warnings.
    EXPECT_EQ(extraction.Text().find("WARNING"), std::string::npos) << extraction.Text();

    JNIEnv* env = VmEnv();
    ASSERT_NE(env, nullptr);
    Java java(env);
    jobject root = RootLogger(java);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(java.Text(java.Call(root, "getLevel", "()Lorg/apache/log4j/Level;")), "WARN");

    // A warning reaches standard error.
    StderrCapture warning;
    ASSERT_TRUE(java.CallVoid(root, "warn", "(Ljava/lang/Object;)V",
                              java.String("quarvel-warning-probe")));
    EXPECT_NE(warning.Text().find("WARN"), std::string::npos) << warning.Text();
    EXPECT_NE(warning.Text().find("quarvel-warning-probe"), std::string::npos) << warning.Text();

    // PDFBox catches whatever its font code throws, the engine's stop
    // included, and logs it as a warning, as here, before it is stopped
    // again: nothing of that reaches standard error.
    jclass errorClass = java.Class("java/lang/Error");
    ASSERT_NE(errorClass, nullptr);
    jobject stop = env->NewObject(errorClass,
                                  env->GetMethodID(errorClass, "<init>", "(Ljava/lang/String;)V"),
                                  java.String(Deadline::kStopMessage));
    ASSERT_NE(stop, nullptr);
    jobject log = java.Static("org/apache/commons/logging/LogFactory", "getLog",
                              "(Ljava/lang/String;)Lorg/apache/commons/logging/Log;",
                              java.String("org.apache.pdfbox.util.PDFStreamEngine"));
    ASSERT_NE(log, nullptr);
    jmethodID warn = env->GetMethodID(env->GetObjectClass(log), "warn",
                                      "(Ljava/lang/Object;Ljava/lang/Throwable;)V");
    ASSERT_NE(warn, nullptr);
    StderrCapture stopLogged;
    env->CallVoidMethod(log, warn, stop, stop);
    EXPECT_FALSE(Raised(env));
    EXPECT_EQ(stopLogged.Text(), "");
}

// G1 collects periodically while the program is idle, often enough that the
// heap a large document grew falls back within half a minute (two intervals),
// and keeps little free heap afterwards.
TEST(TikaVmSettings, IdleHeapIsHandedBack)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    ASSERT_GT(FromFile(QUARVEL_FIXTURES "/hello.txt").result, 0);
    JNIEnv* env = VmEnv();
    ASSERT_NE(env, nullptr);
    Java java(env);
    const long interval = std::atol(VmOption(java, "G1PeriodicGCInterval").c_str());
    EXPECT_GT(interval, 0);
    EXPECT_LE(interval, 15000);
    const long maxFree = std::atol(VmOption(java, "MaxHeapFreeRatio").c_str());
    const long minFree = std::atol(VmOption(java, "MinHeapFreeRatio").c_str());
    EXPECT_GT(maxFree, 0);
    EXPECT_LT(maxFree, 70) << "HotSpot's default, which keeps most of a grown heap";
    EXPECT_LE(minFree, maxFree);
}
