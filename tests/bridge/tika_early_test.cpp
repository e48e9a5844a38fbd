// The engine whose VM was started early, on a thread of its own, as the
// program starts it: the thread that makes the engine, and only that one,
// runs the extractions, and the deadline guards it from the first one on.
#include "jnicheck.h"
#include "scratch_dir.h"
#include "tika.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The process's one VM, from the runtime's library, which the engine loaded
// for good.
JavaVM* CreatedVm()
{
    using GetCreatedJavaVMs_t = jint(JNICALL*)(JavaVM**, jsize, jsize*);
    const auto getCreated =
        reinterpret_cast<GetCreatedJavaVMs_t>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    if (getCreated == nullptr)
        return nullptr;
    JavaVM* vm = nullptr;
    jsize count = 0;
    return getCreated(&vm, 1, &count) == JNI_OK && count == 1 ? vm : nullptr;
}

// The calling thread's environment, or null when it is not attached.
JNIEnv* AttachedEnv(JavaVM* vm)
{
    JNIEnv* env = nullptr;
    return vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK ? env : nullptr;
}

// Whether the calling thread's java.lang.Thread has the application's class
// loader as its context class loader, and its name.
struct JavaThread
{
    std::string name;
    bool systemContextLoader = false;
};

JavaThread DescribeJavaThread(JNIEnv* env)
{
    JavaThread described;
    const LocalFrame frame(env, 16);
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (Failed(env, threadClass))
        return described;
    jmethodID getName = env->GetMethodID(threadClass, "getName", "()Ljava/lang/String;");
    jmethodID getContextClassLoader =
        env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
    if (Failed(env, getName) || Failed(env, getContextClassLoader))
        return described;
    jobject thread = CurrentJavaThread(env);
    if (thread == nullptr)
        return described;
    auto name = static_cast<jstring>(env->CallObjectMethod(thread, getName));
    if (Failed(env, name))
        return described;
    const char* chars = env->GetStringUTFChars(name, nullptr);
    if (Failed(env, chars))
        return described;
    described.name = chars;
    env->ReleaseStringUTFChars(name, chars);

    jobject context = env->CallObjectMethod(thread, getContextClassLoader);
    if (Raised(env))
        return described;
    jobject system = CallStaticObject(env, "java/lang/ClassLoader", "getSystemClassLoader",
                                      "()Ljava/lang/ClassLoader;");
    if (system == nullptr)
        return described;
    described.systemContextLoader = context != nullptr && env->IsSameObject(context, system);
    return described;
}

} // namespace

TEST(TikaStartedEarly, TheFirstExtractionRunsOnTheEnginesThreadUnderTheDeadline)
{
    // As the program does before its toolkit starts: when this returns, the
    // VM exists, and this thread has not entered it.
    const Tika::EarlyStart vmStart;
    JavaVM* vm = CreatedVm();
    ASSERT_NE(vm, nullptr) << "no VM once the early start returned";
    EXPECT_EQ(AttachedEnv(vm), nullptr) << "the VM was created on the calling thread";

    Tika engine;
    ASSERT_TRUE(engine.isExistJRE());
    // As the window asks for a stop when the program is to end.
    std::atomic<bool> ending{false};
    ASSERT_EQ(engine.StopWhen([&ending] { return ending.load(); }), 0);
    JNIEnv* env = AttachedEnv(vm);
    ASSERT_NE(env, nullptr) << "the engine's thread is not attached to the VM";
    const JavaThread thread = DescribeJavaThread(env);
    EXPECT_EQ(thread.name, "main");
    EXPECT_TRUE(thread.systemContextLoader)
        << "the engine's thread lacks the application's class loader as its context's";

    // Apache Tika's PDF parser loops for ever on this: only a deadline that
    // guards this thread, armed for the very first extraction, ends it.
    const ScratchDir dir("quarvel-early");
    const fs::path loop = dir.path() / "cut-in-hex-string.pdf";
    std::ofstream(loop) << "%PDF-1.4\n1 0 obj\n<< /Title <51756172766C ZZ";
    engine.SetDeadlines(/*cpuBudget=*/2s, /*wallCap=*/120s);
    char* text = nullptr;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.ParseTextFromFile(loop.c_str(), &text), -1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 60s) << "the endless loop was not stopped at its CPU budget";
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(engine.LastFailure(), Tika::Failure::Deadline);

    // The same loop, stopped because the program is ending, long before its
    // deadline: the engine says so, never "deadline".
    engine.SetDeadlines(/*cpuBudget=*/100s, /*wallCap=*/120s);
    ending = true;
    EXPECT_EQ(engine.ParseTextFromFile(loop.c_str(), &text), -1);
    EXPECT_EQ(engine.LastFailure(), Tika::Failure::Ending);
    ending = false;

    // Documents whose parsers find their XML classes through the thread's
    // context class loader, after the stop.
    engine.SetDeadlines(Tika::kExtractionCpuBudget, Tika::kExtractionWallCap);
    const struct
    {
        const char* name;
        const char* expected;
    } documents[] = {
        {"hello.docx", "Quarvel"},
        {"hello.odt", "Quarvel"},
        {"hello.txt", "Quarvel plain fixture"},
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.name);
        char* extracted = nullptr;
        const std::string path = std::string(QUARVEL_FIXTURES "/") + document.name;
        const int length = engine.ParseTextFromFile(path.c_str(), &extracted);
        ASSERT_GT(length, 0);
        EXPECT_NE(std::string(extracted, std::size_t(length)).find(document.expected),
                  std::string::npos);
        delete[] extracted;
    }
}
