// Drives the engine in one process for the benchmarks, the way the window
// does: one Tika, ParseTextFromFile again and again.
//
// Usage: engine_bench warm CLASSFILE WARMUP BATCHES BATCH DOCUMENT...
//          the engine against a pure-Java loop doing what the engine does
//          (WarmLoop.extractMany, CLASSFILE being WarmLoop.class), in the
//          same VM: after WARMUP untimed extractions of each, BATCHES batches
//          of BATCH extractions, the engine's and the loop's in turn, so
//          that both see the same machine, JIT and heap. Prints per document
//          "DOCUMENT ENGINE_MS JAVA_MS", the mean milliseconds of one
//          extraction in the calling thread's CPU time (which other programs
//          on a busy machine do not inflate as they do the wall clock).
//        engine_bench memory DOCUMENT...
//          resident kB after 10, 1,000 and 2,000 extractions, cycling
//          through the documents: "COUNT KB" lines
//        engine_bench idle SECONDS LARGE SMALL...
//          resident kB after each SMALL document, then after LARGE and once
//          a second while idle for SECONDS: "small DOCUMENT KB" lines,
//          "large RESULT MS KB" (RESULT 1 when LARGE gave its text, 0 when it
//          failed, MS the wall-clock milliseconds it took), then "idle T KB"
//          lines (T in seconds since LARGE ended)
//        engine_bench --heap MEGABYTES MODE ...
//          any of these with the VM's heap budget at MEGABYTES (0: the VM's
//          own default, a quarter of the machine's memory)
//        engine_bench once DOCUMENT
//          one cold extraction under the engine's own deadline: "RESULT
//          WALL_MS CPU_MS", RESULT being the byte count or -1 (run it on a
//          busy CPU to see what the deadline makes of a slow machine)
//        engine_bench --cpu-budget SECONDS once DOCUMENT
//          the same with the CPU budget at SECONDS, to measure what a
//          document needs past the engine's own budget
// Runs in the run folder; the Tika archive is linked beside the program.
#include "jnicheck.h"
#include "resident.h"
#include "tika.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

bool ExtractOnce(Tika& engine, const char* path)
{
    char* text = nullptr;
    const int length = engine.ParseTextFromFile(path, &text);
    if (length < 0)
        return false;
    delete[] text;
    return true;
}

double ThreadCpuMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The pure-Java loop, defined from its class file into the engine's VM (whose
// class path holds only the Tika archive) with the system class loader, so
// that it sees Tika as the engine does.
class JavaLoop
{
public:
    bool Load(const char* classFile)
    {
        using GetCreated_t = jint(JNICALL*)(JavaVM**, jsize, jsize*);
        auto getCreated =
            reinterpret_cast<GetCreated_t>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
        JavaVM* vm = nullptr;
        jsize count = 0;
        if (getCreated == nullptr || getCreated(&vm, 1, &count) != JNI_OK || count != 1
            || vm->GetEnv(reinterpret_cast<void**>(&m_env), JNI_VERSION_1_6) != JNI_OK)
            return false;

        std::ifstream in(classFile, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        jclass loaderClass = m_env->FindClass("java/lang/ClassLoader");
        if (Failed(m_env, loaderClass))
            return false;
        jmethodID getSystem = m_env->GetStaticMethodID(loaderClass, "getSystemClassLoader",
                                                       "()Ljava/lang/ClassLoader;");
        if (Failed(m_env, getSystem))
            return false;
        jobject loader = m_env->CallStaticObjectMethod(loaderClass, getSystem);
        if (Failed(m_env, loader))
            return false;
        m_class = m_env->DefineClass("WarmLoop", loader,
                                     reinterpret_cast<const jbyte*>(bytes.data()),
                                     static_cast<jsize>(bytes.size()));
        if (Failed(m_env, m_class))
            return false;
        m_extractMany = m_env->GetStaticMethodID(m_class, "extractMany", "(Ljava/lang/String;I)Z");
        return !Failed(m_env, m_extractMany);
    }

    bool ExtractMany(const char* path, int times)
    {
        jstring javaPath = m_env->NewStringUTF(path);
        if (Failed(m_env, javaPath))
            return false;
        const jboolean ok = m_env->CallStaticBooleanMethod(m_class, m_extractMany, javaPath, times);
        const bool raised = Raised(m_env);
        m_env->DeleteLocalRef(javaPath);
        return !raised && ok;
    }

private:
    JNIEnv* m_env = nullptr;
    jclass m_class = nullptr;
    jmethodID m_extractMany = nullptr;
};

int Warm(Tika& engine, int argc, char** argv)
{
    JavaLoop loop;
    if (!loop.Load(argv[2])) {
        std::fprintf(stderr, "engine_bench: cannot load %s\n", argv[2]);
        return 1;
    }
    const int warmup = std::atoi(argv[3]);
    const int batches = std::atoi(argv[4]);
    const int batch = std::atoi(argv[5]);
    for (int d = 6; d < argc; ++d) {
        const char* path = argv[d];
        for (int i = 0; i < warmup; ++i)
            if (!ExtractOnce(engine, path))
                return 1;
        if (!loop.ExtractMany(path, warmup))
            return 1;

        double engineMs = 0;
        double javaMs = 0;
        // Which of the two goes first alternates, so that neither always
        // meets what the other left behind (garbage, a finished compilation).
        for (int b = 0; b < 2 * batches; ++b) {
            const double start = ThreadCpuMilliseconds();
            if ((b % 4 == 0) || (b % 4 == 3)) {
                for (int i = 0; i < batch; ++i)
                    ExtractOnce(engine, path);
                engineMs += ThreadCpuMilliseconds() - start;
            } else {
                loop.ExtractMany(path, batch);
                javaMs += ThreadCpuMilliseconds() - start;
            }
        }
        const double n = double(batches) * batch;
        std::printf("%s %.4f %.4f\n", path, engineMs / n, javaMs / n);
    }
    return 0;
}

int Memory(Tika& engine, int argc, char** argv)
{
    const int documents = argc - 2;
    for (int i = 1; i <= 2000; ++i) {
        if (!ExtractOnce(engine, argv[2 + (i - 1) % documents]))
            return 1;
        if (i == 10 || i == 1000 || i == 2000)
            std::printf("%d %ld\n", i, ResidentKilobytes());
    }
    return 0;
}

// Resident memory at rest after a large document against after small ones.
// Between documents the window waits in its event loop; here the calling
// thread sleeps instead, and the VM's own threads are left to themselves.
int Idle(Tika& engine, int argc, char** argv)
{
    const int seconds = std::atoi(argv[2]);
    for (int d = 4; d < argc; ++d) {
        if (!ExtractOnce(engine, argv[d]))
            return 1;
        std::printf("small %s %ld\n", argv[d], ResidentKilobytes());
    }
    const auto began = std::chrono::steady_clock::now();
    const bool read = ExtractOnce(engine, argv[3]);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
    std::printf("large %d %.0f %ld\n", read ? 1 : 0, took.count(), ResidentKilobytes());
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    for (int t = 1; t <= seconds; ++t) {
        std::this_thread::sleep_until(start + std::chrono::seconds(t));
        std::printf("idle %d %ld\n", t, ResidentKilobytes());
        std::fflush(stdout);
    }
    return 0;
}

int Once(Tika& engine, const char* document)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuMilliseconds();
    char* text = nullptr;
    const int length = engine.ParseTextFromFile(document, &text);
    const double cpuMs = ThreadCpuMilliseconds() - cpu;
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    delete[] (length < 0 ? nullptr : text);
    std::printf("%d %.0f %.0f\n", length, wall.count(), cpuMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--heap") == 0) {
        Tika::SetHeapBudget(unsigned(std::atoi(argv[2])));
        argc -= 2;
        argv += 2;
        argv[0] = argv[-2];
    }
    long cpuBudgetSeconds = 0;
    if (argc >= 3 && std::strcmp(argv[1], "--cpu-budget") == 0) {
        cpuBudgetSeconds = std::atol(argv[2]);
        argc -= 2;
        argv += 2;
        argv[0] = argv[-2];
    }
    const bool warm = argc >= 7 && std::strcmp(argv[1], "warm") == 0;
    const bool memory = argc >= 3 && std::strcmp(argv[1], "memory") == 0;
    const bool idle = argc >= 5 && std::strcmp(argv[1], "idle") == 0;
    const bool once = argc == 3 && std::strcmp(argv[1], "once") == 0;
    if (!warm && !memory && !idle && !once) {
        std::fprintf(stderr, "usage: engine_bench warm CLASSFILE WARMUP BATCHES BATCH DOCUMENT...\n"
                             "       engine_bench memory DOCUMENT...\n"
                             "       engine_bench idle SECONDS LARGE SMALL...\n"
                             "       engine_bench once DOCUMENT\n");
        return 2;
    }
    Tika engine;
    if (!engine.isExistJRE())
        return 1;
    if (idle)
        return Idle(engine, argc, argv);
    if (cpuBudgetSeconds > 0)
        engine.SetDeadlines(std::chrono::seconds(cpuBudgetSeconds), Tika::kExtractionWallCap);
    if (once)
        return Once(engine, argv[2]);
    return warm ? Warm(engine, argc, argv) : Memory(engine, argc, argv);
}
