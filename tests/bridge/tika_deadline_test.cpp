// The extraction deadline against the VM's own state and against the load of
// the machine.
//
// A stop must never spoil the engine: the first extraction of a session is
// stopped at an early point, while the VM is still loading and initialising
// classes, and then every document must give exactly a fresh engine's text.
// That needs a fresh VM for each stop, so each runs in a child process: this
// program started again with "--cold-stop" (one VM per process).
//
// The deadline counts the extracting thread's CPU time, and a longer cap on
// the time it spends blocked bounds the waits that burn none: a long document
// on a busy CPU still extracts, however long it waits there for the CPU, an
// endless loop stops at the CPU budget, and a trickling server at the cap. An
// outer bound on the wall clock ends a loop that a busy CPU starves.
#include "engine_fixture.h"
#include "loopback_http.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const auto* const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

// The documents read after the stop: the shared fixtures and one of each
// format that make_formats.py writes.
std::vector<fs::path> Documents(const fs::path& generated)
{
    std::vector<fs::path> documents;
    for (const char* name : {"hello.txt", "hello.html", "hello.pdf", "hello.docx", "hello.odt"})
        documents.push_back(fs::path(QUARVEL_FIXTURES) / name);
    for (const char* name : {"sample.xml", "sample.rtf", "sample.eml", "sample.csv", "sample.zip",
                             "sample.tar.gz", "sample.txt.gz"})
        documents.push_back(generated / name);
    return documents;
}

std::string Describe(const Extraction& e)
{
    return std::to_string(e.result) + "\n" + e.text;
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

// The child: one fresh engine, its first extraction, of `first`, stopped
// after `ms` of CPU time (or of wall-clock time, whichever passes first),
// then every document of the list, each one's result and text written to
// <out>/<index>.
int ColdStopChild(const char* first, const char* ms, const char* list, const char* out)
{
    Tika engine;
    if (!engine.isExistJRE())
        return 2;
    g_engine = &engine;
    const std::chrono::milliseconds limit(std::atoi(ms));
    engine.SetDeadlines(limit, limit);
    const Extraction cut = FromFile(first);
    engine.SetDeadlines(Tika::kExtractionCpuBudget, Tika::kExtractionWallCap);
    std::printf("first %s after %s ms: %d\n", fs::path(first).filename().c_str(), ms, cut.result);

    std::ifstream documents(list);
    int index = 0;
    for (std::string path; std::getline(documents, path); ++index)
        std::ofstream(fs::path(out) / std::to_string(index), std::ios::binary)
            << Describe(FromFile(path));
    g_engine = nullptr;
    return 0;
}

// Runs this program as a cold-stop child; gives its exit status.
int RunColdStopChild(const fs::path& first, int ms, const fs::path& list, const fs::path& out)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string msText = std::to_string(ms);
    std::vector<std::string> args = {self, "--cold-stop", first.string(), msText, list.string(),
                                     out.string()};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// This thread's CPU time.
std::chrono::nanoseconds ThreadCpuTime()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// This thread's time on a CPU or waiting in a run queue, as the scheduler
// counts it (zero where the kernel keeps no such statistics).
std::chrono::nanoseconds RunOrReadyTime()
{
    std::ifstream in("/proc/thread-self/schedstat");
    long long run = 0;
    long long ready = 0;
    in >> run >> ready;
    return std::chrono::nanoseconds(run + ready);
}

// A PDF of 400 pages in `dir`, the last one saying "Page 400 of 400"; an
// empty path when it could not be made.
fs::path MakeLongPdf(const ScratchDir& dir)
{
    const fs::path pdf = dir.path() / "long.pdf";
    const std::string make = std::string("'") + QUARVEL_PYTHON + "' '" + QUARVEL_MAKE_PDF
        + "' 400 '" + pdf.string() + "'";
    return std::system(make.c_str()) == 0 ? pdf : fs::path();
}

// What one extraction of `path` costs this thread once warm (0 when it
// fails): the second of two.
std::chrono::milliseconds WarmCost(const fs::path& path)
{
    if (FromFile(path).result <= 0)
        return {};
    const auto before = ThreadCpuTime();
    if (FromFile(path).result <= 0)
        return {};
    return std::chrono::duration_cast<std::chrono::milliseconds>(ThreadCpuTime() - before);
}

// While it lives, every thread of this process (the VM's compiler and
// collector threads included) and `busy` processes that do nothing but
// spin share one CPU.
class BusyCpu
{
public:
    explicit BusyCpu(int busy)
    {
        sched_getaffinity(0, sizeof m_before, &m_before);
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &m_before))
            ++cpu;
        CPU_ZERO(&m_one);
        CPU_SET(cpu, &m_one);
        m_pinned = SetEveryThread(m_one);
        for (int i = 0; i < busy && m_pinned; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                sched_setaffinity(0, sizeof m_one, &m_one);
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            }
            if (pid > 0)
                m_spinners.push_back(pid);
        }
    }
    ~BusyCpu()
    {
        for (pid_t pid : m_spinners) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        SetEveryThread(m_before);
    }
    BusyCpu(const BusyCpu&) = delete;
    BusyCpu& operator=(const BusyCpu&) = delete;

    bool IsBusy() const { return m_pinned && !m_spinners.empty(); }

private:
    static bool SetEveryThread(const cpu_set_t& cpus)
    {
        bool all = true;
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            const pid_t tid = std::atoi(task.path().filename().c_str());
            all = sched_setaffinity(tid, sizeof cpus, &cpus) == 0 && all;
        }
        return all;
    }

    cpu_set_t m_before = {};
    cpu_set_t m_one = {};
    bool m_pinned = false;
    std::vector<pid_t> m_spinners;
};

// Puts the engine's own limits back when a test ends.
struct DefaultLimitsAfter
{
    ~DefaultLimitsAfter()
    {
        g_engine->SetDeadlines(Tika::kExtractionCpuBudget, Tika::kExtractionWallCap);
        g_engine->SetCpuPerMegabyte(Tika::kExtractionCpuPerMegabyte);
        g_engine->SetWallClockBound(Tika::kExtractionWallClockBound);
    }
};

} // namespace

// Stops land while the VM loads and initialises the classes of a format for
// the first time. Unless QUARVEL_COLD_STOPS asks for a wider sweep of that
// many stops, a small table of first documents and early stops.
TEST(TikaColdStop, AStopInTheFirstExtractionSpoilsNothingAfter)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    const ScratchDir scratch("quarvel-coldstop");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path generated = scratch.path() / "documents";
    const std::string make = std::string("'") + QUARVEL_PYTHON + "' '" + QUARVEL_MAKE_FORMATS
        + "' '" + generated.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;

    const std::vector<fs::path> documents = Documents(generated);
    const fs::path list = scratch.path() / "documents.txt";
    std::vector<std::string> fresh;
    {
        std::ofstream out(list);
        for (const fs::path& document : documents) {
            out << document.string() << "\n";
            const Extraction e = FromFile(document);
            ASSERT_GT(e.result, 0) << document;
            fresh.push_back(Describe(e));
        }
    }

    struct Stop
    {
        fs::path first;
        int ms;
    };
    std::vector<Stop> stops;
    const fs::path firsts[] = {fs::path(QUARVEL_FIXTURES) / "hello.html", generated / "sample.zip",
                               fs::path(QUARVEL_FIXTURES) / "hello.pdf",
                               fs::path(QUARVEL_FIXTURES) / "hello.txt"};
    if (const char* wide = std::getenv("QUARVEL_COLD_STOPS")) {
        // Spread over 30 to 1,500 ms in a fixed order, each first document in turn.
        for (int i = 0; i < std::atoi(wide); ++i)
            stops.push_back({firsts[i % 4], 30 + (i * 619) % 1471});
    } else {
        for (int ms : {40, 150})
            for (const fs::path& first : firsts)
                stops.push_back({first, ms});
    }

    int spoiledRuns = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const Stop& stop = stops[i];
        SCOPED_TRACE(stop.first.filename().string() + " stopped after "
                     + std::to_string(stop.ms) + " ms");
        const fs::path out = scratch.path() / ("run-" + std::to_string(i));
        fs::create_directory(out);
        ASSERT_EQ(RunColdStopChild(stop.first, stop.ms, list, out), 0);
        std::string spoiled;
        for (std::size_t d = 0; d < documents.size(); ++d) {
            const std::string got = ReadWhole(out / std::to_string(d));
            if (got != fresh[d]) {
                spoiled += documents[d].filename().string() + " ";
                EXPECT_EQ(got, fresh[d]) << documents[d].filename() << " differs from a fresh engine's";
            }
        }
        spoiledRuns += spoiled.empty() ? 0 : 1;
        std::printf("run %zu: %s after %d ms: %s\n", i, stop.first.filename().c_str(), stop.ms,
                    spoiled.empty() ? "all as fresh" : ("spoiled " + spoiled).c_str());
    }
    std::printf("spoiled runs: %d of %zu\n", spoiledRuns, stops.size());
}

// A document that needs about half a second of CPU time, on a CPU shared with
// busy processes, so that its wall-clock time is several times its CPU time,
// and passes the cap: waiting for a CPU is not the waiting that the cap
// bounds.
//
// The margins are measured. Beside 2 to 8 busy processes more (loads of 11
// to 19 on two processors), 43 runs used 0.94 to 1.37 times the CPU time of
// the same extraction alone (caches, the compilers' work and the collector's
// on the one CPU), and 2.01 times once elsewhere: the budget is three times.
// The time spent blocked there is mostly the VM's pauses (a collection,
// whose thread the busy processes also starve): 155 to 735 ms, against 6 to
// 21 s on the clock, and a cap of twice the CPU time alone stopped 2 runs of
// 33. So the cap is half the wall-clock time that the spinning processes
// alone make of the extraction's CPU time.
TEST(TikaDeadline, ALongDocumentOnABusyCpuStillExtracts)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    const DefaultLimitsAfter restore;
    const ScratchDir dir("quarvel-busycpu");
    const fs::path pdf = MakeLongPdf(dir);
    ASSERT_FALSE(pdf.empty());
    const std::chrono::milliseconds cost = WarmCost(pdf);
    ASSERT_GT(cost.count(), 0);
    constexpr int kSpinning = 6;
    const auto budget = std::max(3 * cost, std::chrono::milliseconds(500));
    const auto cap = std::max((kSpinning + 1) * cost / 2, budget);
    g_engine->SetDeadlines(budget, cap);

    const BusyCpu busy(kSpinning);
    ASSERT_TRUE(busy.IsBusy());
    const auto cpuBefore = ThreadCpuTime();
    const auto onCpuBefore = RunOrReadyTime();
    const auto start = std::chrono::steady_clock::now();
    const Extraction e = FromFile(pdf);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const auto cpu = std::chrono::duration_cast<std::chrono::milliseconds>(ThreadCpuTime() - cpuBefore);
    const auto blocked = took
        - std::chrono::duration_cast<std::chrono::milliseconds>(RunOrReadyTime() - onCpuBefore);
    std::printf("%lld ms of CPU alone; on a busy CPU %lld ms of wall-clock time, %lld ms of CPU "
                "(%.2f times), %lld ms blocked, with a CPU budget of %lld ms and a cap of %lld ms: "
                "%d\n",
                static_cast<long long>(cost.count()), static_cast<long long>(took.count()),
                static_cast<long long>(cpu.count()), double(cpu.count()) / double(cost.count()),
                static_cast<long long>(blocked.count()), static_cast<long long>(budget.count()),
                static_cast<long long>(cap.count()), e.result);
    EXPECT_GT(took.count(), cap.count())
        << "ms: the busy CPU did not slow the extraction past the cap, so nothing was tried";
    ASSERT_GT(e.result, 0) << "stopped though it used less than its CPU budget and never blocked for long";
    EXPECT_NE(e.text.find("Page 400 of 400"), std::string::npos);
}

// The CPU budget grows with the file's size: a document that needs three
// times the base is read when its size's allowance covers that, by its path
// and by its file URL alike, and stopped at the base without the allowance.
TEST(TikaDeadline, ALongDocumentHasItsSizesAllowance)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    const DefaultLimitsAfter restore;
    const ScratchDir dir("quarvel-allowance");
    const fs::path pdf = MakeLongPdf(dir);
    ASSERT_FALSE(pdf.empty());
    const std::chrono::milliseconds cost = WarmCost(pdf);
    ASSERT_GT(cost.count(), 0);
    const auto base = std::max(cost / 3, std::chrono::milliseconds(50));
    const double megabytes = double(fs::file_size(pdf)) / 1e6;
    // The allowance: four times the cost on a quiet CPU, beyond what a
    // shared one adds to it (see the busy-CPU test above).
    const auto perMegabyte = std::chrono::milliseconds(std::int64_t(4 * cost.count() / megabytes) + 1);
    const std::string url = "file://" + pdf.string();

    const struct
    {
        const char* what;
        std::function<Extraction()> extract;
        std::chrono::milliseconds perMegabyte;
        bool read;
    } cases[] = {
        {"path, with the allowance", [&] { return FromFile(pdf); }, perMegabyte, true},
        {"file URL, with the allowance", [&] { return FromUrl(url); }, perMegabyte, true},
        {"path, the base alone", [&] { return FromFile(pdf); }, 0ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_engine->SetDeadlines(base, Tika::kExtractionWallCap);
        g_engine->SetCpuPerMegabyte(c.perMegabyte);
        const Extraction e = c.extract();
        std::printf("%-30s %lld ms of CPU alone, a base of %lld ms and %lld ms a megabyte for "
                    "%.2f MB: %d\n", c.what, static_cast<long long>(cost.count()),
                    static_cast<long long>(base.count()),
                    static_cast<long long>(c.perMegabyte.count()), megabytes, e.result);
        if (c.read) {
            ASSERT_GT(e.result, 0) << "stopped inside its size's allowance";
            EXPECT_NE(e.text.find("Page 400 of 400"), std::string::npos);
        } else {
            EXPECT_EQ(e.result, -1) << "the base alone covers it: nothing was tried";
            EXPECT_EQ(g_engine->LastFailure(), Tika::Failure::Deadline);
        }
    }
}

// What stops each runaway: a loop burns the CPU budget long before the wall
// clock's cap; a server that sends a byte a second burns nothing, and only
// the cap ends it; a loop on a CPU that busy processes share gets so little
// of it that only the outer bound on the wall clock ends it. The bounds are
// far apart, so that the one that did not stop it would show.
TEST(TikaDeadline, EachRunawayStopsAtItsBound)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    const DefaultLimitsAfter restore;
    const ScratchDir dir("quarvel-runaway");
    // Apache Tika's PDF parser loops for ever on this.
    const fs::path loop = dir.path() / "cut-in-hex-string.pdf";
    std::ofstream(loop) << "%PDF-1.4\n1 0 obj\n<< /Title <51756172766C ZZ";
    const LoopbackHttpServer trickle("Quarvel trickle. ", "text/plain",
                                     LoopbackHttpServer::Behaviour::Trickle);
    ASSERT_TRUE(trickle.IsListening());
    const fs::path normal = fs::path(QUARVEL_FIXTURES) / "hello.txt";

    const struct
    {
        const char* what;
        std::function<Extraction()> extract;
        int busy; // processes spinning on the extraction's CPU
        std::chrono::milliseconds cpuBudget;
        std::chrono::milliseconds wallCap;
        std::chrono::milliseconds wallClockBound;
        std::chrono::milliseconds endsBefore; // far past the bound that should stop it
    } cases[] = {
        {"endless loop", [&] { return FromFile(loop); }, 0, 2s, 120s, 600s, 40s},
        {"trickling server", [&] { return FromUrl(trickle.Url("/x.txt")); }, 0, 120s, 3s, 600s,
         3s + Tika::kNetworkWait + 20s},
        // 8 s of CPU would take over a minute there.
        {"endless loop on a busy CPU", [&] { return FromFile(loop); }, 8, 8s, 120s, 3s, 20s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_engine->SetDeadlines(c.cpuBudget, c.wallCap);
        g_engine->SetWallClockBound(c.wallClockBound);
        Extraction e;
        std::chrono::milliseconds took{0};
        std::chrono::milliseconds cpu{0};
        {
            std::optional<BusyCpu> busy;
            if (c.busy > 0) {
                busy.emplace(c.busy);
                ASSERT_TRUE(busy->IsBusy());
            }
            const auto cpuBefore = ThreadCpuTime();
            const auto start = std::chrono::steady_clock::now();
            e = c.extract();
            took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            cpu = std::chrono::duration_cast<std::chrono::milliseconds>(ThreadCpuTime() - cpuBefore);
        }
        std::printf("%-26s %d after %lld ms, %lld ms of CPU\n", c.what, e.result,
                    static_cast<long long>(took.count()), static_cast<long long>(cpu.count()));
        EXPECT_EQ(e.result, -1);
        EXPECT_EQ(g_engine->LastFailure(), Tika::Failure::Deadline);
        EXPECT_LT(took.count(), c.endsBefore.count()) << "ms: the wrong bound stopped it";

        g_engine->SetDeadlines(Tika::kExtractionCpuBudget, Tika::kExtractionWallCap);
        g_engine->SetWallClockBound(Tika::kExtractionWallClockBound);
        const Extraction after = FromFile(normal);
        ASSERT_GT(after.result, 0) << "the engine broke";
        EXPECT_EQ(g_engine->LastFailure(), Tika::Failure::None);
        EXPECT_NE(after.text.find("Quarvel plain fixture"), std::string::npos);
    }
}

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--cold-stop")
        return ColdStopChild(argv[2], argv[3], argv[4], argv[5]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
