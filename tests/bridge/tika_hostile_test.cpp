// The engine against hostile and broken documents, all in one process with
// one VM, as the program meets them: each must give -1 or text, without a
// crash or a hang, and leave the engine working. Documents with external
// entities point at a local file watched with inotify and at an HTTP listener
// run here on 127.0.0.1; neither may be reached.
//
// Inputs on which Apache Tika, or the network, would keep the GUI thread for
// good must end by the deadline (shortened here), with nothing left in the
// VM's temporary folder.
//
// The corpus is written for each run by tests/hostile/MakeHostileCorpus.java
// into a scratch directory under /tmp, which is removed afterwards.
#include "engine_fixture.h"
#include "loopback_http.h"
#include "resident.h"
#include "scratch_dir.h"
#include "vm/vmtemp.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kSecretMarker = "QUARVEL-SECRET-0f9c";
constexpr const char* kListenerMarker = "QUARVEL-LISTENER-REACHED";
// Far beyond the slowest document here (about two seconds), so that only a
// hang trips it.
constexpr auto kExtractionLimit = 120s;

// The system's temporary directory, a scratch folder of this run's own,
// where the engine makes the VM's temporary folder: whatever an extraction
// leaves there can be seen.
const ScratchDir g_tmpdir("quarvel-tmpdir");

const auto* const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment(
    [] { setenv("TMPDIR", g_tmpdir.path().c_str(), /*overwrite=*/1); }));

// What the VM's temporary folder holds besides the engine's lock, and
// anything else in the temporary directory, in brackets.
std::string VmTempLeftovers()
{
    std::string names;
    int folders = 0;
    for (const auto& folder : fs::directory_iterator(g_tmpdir.path())) {
        const std::string name = folder.path().filename().string();
        if (name.rfind("quarvel-vm-", 0) != 0 || !folder.is_directory()) {
            names += "[" + name + "] ";
            continue;
        }
        ++folders;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename() != VmTempFolder::kLockName)
                names += entry.path().filename().string() + " ";
    }
    return folders == 1 ? names : names + "(" + std::to_string(folders) + " folders)";
}

// Counts every open and read of one file.
class FileWatch
{
public:
    explicit FileWatch(const fs::path& path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~FileWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool IsWatching() const { return m_watch >= 0; }
    int Events()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                ++m_events;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_events;
    }

private:
    int m_fd;
    int m_watch = -1;
    int m_events = 0;
};

// Ends the whole test run, naming the document, when an extraction takes longer
// than the limit: a hang would otherwise block the GUI thread for good.
class Watchdog
{
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : m_what(std::move(what))
        , m_thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                std::fprintf(stderr, "hang: no result for %s after %llds\n", m_what.c_str(),
                             static_cast<long long>(limit.count()));
                std::_Exit(3);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

Extraction WatchedFromFile(const fs::path& path)
{
    const Watchdog watchdog(path.string(), kExtractionLimit);
    return FromFile(path);
}

// Writes the generated corpus into `corpus`; gives the generator's status.
int GenerateCorpus(const fs::path& corpus, const std::string& listenerUrl, const fs::path& secret)
{
    // The generator is a JVM of its own; the JNI checker is meant for this process.
    const std::string generate = std::string("env -u JAVA_TOOL_OPTIONS '") + QUARVEL_JAVA
        + "' -Djava.awt.headless=true '" + QUARVEL_HOSTILE_GENERATOR + "' '" + corpus.string()
        + "' '" + QUARVEL_FIXTURES + "' '" + listenerUrl + "' '" + secret.string() + "'";
    return std::system(generate.c_str());
}

bool ProcessHasLoaded(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

// 200 MB of text lines, written here rather than stored.
void WriteLargeText(const fs::path& path, std::size_t bytes)
{
    std::string line(99, 'a');
    line += '\n';
    std::string block;
    for (int i = 0; i < 10000; ++i)
        block += line;
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written < bytes; written += block.size())
        out.write(block.data(), std::streamsize(block.size()));
}

} // namespace

TEST(TikaHostile, EveryDocumentCostsItsOwnExtractionOnly)
{
    ASSERT_TRUE(g_engine->isExistJRE());

    const ScratchDir scratch("quarvel-hostile");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path corpus = scratch.path() / "corpus";
    const fs::path secret = scratch.path() / "secret.txt";
    std::ofstream(secret) << kSecretMarker << "\n";

    const LoopbackHttpServer listener(std::string(kListenerMarker) + "\n", "text/plain");
    ASSERT_TRUE(listener.IsListening());
    const std::string listenerUrl = listener.Url("/x");

    ASSERT_EQ(GenerateCorpus(corpus, listenerUrl, secret), 0);

    WriteLargeText(corpus / "large-200MB.txt", 200u << 20);
    const fs::path unreadable = corpus / "unreadable.txt";
    std::ofstream(unreadable) << "No one may read this.\n";
    fs::permissions(unreadable, fs::perms::none);
    if (access(unreadable.c_str(), R_OK) == 0)
        std::printf("note: unreadable.txt stays readable for this user (root); it is read as usual\n");

    FileWatch secretWatch(secret);
    ASSERT_TRUE(secretWatch.IsWatching());

    const char* documents[] = {
        "zero-bytes.txt",     "a-directory",        "does-not-exist.pdf",
        "random.txt",         "random.html",        "random.xml",
        "random.pdf",         "random.rtf",         "random.doc",
        "random.docx",        "random.xls",         "random.xlsx",
        "random.ppt",         "random.pptx",        "random.odt",
        "random.ods",         "random.epub",        "random.zip",
        "random.gz",          "random.tar",         "random.jar",
        "random.jpg",         "random.png",         "random.gif",
        "random.mp3",         "random.wav",         "random.msg",
        "random.eml",         "random.class",       "truncated.pdf",
        "truncated.docx",     "bomb.zip",           "deep.xml",
        "deep.html",          "deep-arrays.pdf",    "billion-laughs.xml",
        "xxe-file.xml",       "xxe-http.xml",       "xxe-file.docx",
        "xxe-http.docx",      "xxe-file.xlsx",      "xxe-http.xlsx",
        "xxe-file.odt",       "xxe-http.odt",       "xmp.jpg",
        "xmp.png",            "large-200MB.txt",    "unreadable.txt",
        "new\nline.txt",
    };
    const fs::path normal = fs::path(QUARVEL_FIXTURES) / "hello.txt";
    const long residentBefore = ResidentKilobytes();
    long residentMost = residentBefore;

    for (const char* name : documents) {
        SCOPED_TRACE(name);
        const fs::path path = corpus / name;
        if (std::string(name) != "does-not-exist.pdf") {
            ASSERT_TRUE(fs::exists(path)) << "the generator did not write it";
        }

        const auto start = std::chrono::steady_clock::now();
        const Extraction e = WatchedFromFile(path);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        std::printf("%-20s %6d %6.2fs\n", name, e.result, seconds.count());

        EXPECT_GE(e.result, -1);
        EXPECT_EQ(e.text.find(kSecretMarker), std::string::npos) << "the local file was read";
        EXPECT_EQ(e.text.find(kListenerMarker), std::string::npos) << "the listener was fetched";

        const Extraction after = WatchedFromFile(normal);
        ASSERT_GT(after.result, 0) << "the engine broke";
        EXPECT_NE(after.text.find("Quarvel plain fixture"), std::string::npos);
        residentMost = std::max(residentMost, ResidentKilobytes());
    }

    EXPECT_EQ(listener.Requests(), 0) << "an external entity reached the listener";
    EXPECT_EQ(secretWatch.Events(), 0) << "an external entity reached the local file";

    // The image parsers ran; under a display a VM that is not headless would
    // have brought its X11 toolkit into this process.
    EXPECT_FALSE(ProcessHasLoaded("libawt_xawt.so"));

    // Without limits the 200 MB file alone would need 400 MB as one Java
    // string, and the bomb 1 GiB.
    std::printf("resident: %ld kB before, %ld kB at most\n", residentBefore, residentMost);
    EXPECT_LT(residentMost, 1024L * 1024) << "kB";
}


// Each of these kept the GUI thread for good, or wrote a remote archive to
// disk: each must now end with its expected result within the deadline plus
// a margin, and leave the engine working and the VM's temporary folder empty.
TEST(TikaHostile, EveryExtractionEndsByTheDeadline)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    constexpr auto kDeadline = 3s;
    // A stop reaches a thread blocked on the network only once the network
    // wait gives up.
    constexpr auto kMargin = Tika::kNetworkWait + 10s;
    g_engine->SetDeadlines(kDeadline, kDeadline);

    const ScratchDir scratch("quarvel-hanging");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path corpus = scratch.path() / "corpus";
    ASSERT_EQ(GenerateCorpus(corpus, "http://127.0.0.1:9/unused", scratch.path() / "unused"), 0);
    const std::string fifo = (corpus / "fifo.txt").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Java opens an archive by its URL's path and query: "entry.jar?a", the
    // FIFO, not "entry.jar", the archive beside it.
    const std::string jarWithQuery = (corpus / "entry.jar").string() + "?a";
    ASSERT_EQ(mkfifo(jarWithQuery.c_str(), 0600), 0);
    const std::string latin1 = (corpus / "caf\xE9.txt").string();
    std::ofstream(latin1) << "Quarvel Latin-1 name\n";
    const std::string directory = (corpus / "a-directory").string();

    std::string frames;
    for (int i = 0; i < 64; ++i)
        frames += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
    const LoopbackHttpServer silent("", "text/plain", LoopbackHttpServer::Behaviour::Silent);
    const LoopbackHttpServer trickle("Quarvel trickle. ", "text/plain",
                                     LoopbackHttpServer::Behaviour::Trickle);
    const LoopbackHttpServer radio(frames, "audio/mpeg", LoopbackHttpServer::Behaviour::Endless);
    const LoopbackHttpServer archive("PK not really an archive", "application/java-archive");
    for (const auto* server : {&silent, &trickle, &radio, &archive})
        ASSERT_TRUE(server->IsListening());
    const std::string remoteJar = archive.Url("/x.jar") + "!/a.txt";

    enum class Expect { Failure, Text };
    const struct
    {
        const char* what;
        std::function<Extraction()> extract;
        Expect expect;
        const char* text;
    } cases[] = {
        {"MP3 whose last frame is cut short", [&] { return FromFile(corpus / "cut-short.mp3"); }, Expect::Failure, nullptr},
        {"MPEG frame under a .txt name", [&] { return FromFile(corpus / "mpeg-frame.txt"); }, Expect::Failure, nullptr},
        {"MPEG frame inside a ZIP", [&] { return FromFile(corpus / "mpeg-frame.zip"); }, Expect::Failure, nullptr},
        {"MPEG frame inside an e-mail", [&] { return FromFile(corpus / "mpeg-frame.eml"); }, Expect::Failure, nullptr},
        {"PDF cut off inside a hex string", [&] { return FromFile(corpus / "cut-in-hex-string.pdf"); }, Expect::Failure, nullptr},
        {"FIFO", [&] { return FromFile(fifo); }, Expect::Failure, nullptr},
        {"FIFO as a file URL", [&] { return FromUrl("file://" + fifo); }, Expect::Failure, nullptr},
        {"directory", [&] { return FromFile(directory); }, Expect::Failure, nullptr},
        {"directory as a file URL", [&] { return FromUrl(" url:FILE://localhost" + directory); }, Expect::Failure, nullptr},
        {"Latin-1 file name", [&] { return FromFile(latin1); }, Expect::Text, "Quarvel Latin-1 name"},
        {"server that never answers", [&] { return FromUrl(silent.Url("/x.txt")); }, Expect::Failure, nullptr},
        {"server that sends a byte a second", [&] { return FromUrl(trickle.Url("/x.txt")); }, Expect::Failure, nullptr},
        {"endless audio/mpeg stream", [&] { return FromUrl(radio.Url("/radio")); }, Expect::Failure, nullptr},
        {"FTP server that never greets", [&] { return FromUrl("ftp://127.0.0.1:" + std::to_string(silent.Port()) + "/x.txt"); }, Expect::Failure, nullptr},
        {"remote jar", [&] { return FromUrl("jar:" + remoteJar); }, Expect::Failure, nullptr},
        {"remote jar, spelt as Java allows", [&] { return FromUrl("\t url:JAR:" + remoteJar); }, Expect::Failure, nullptr},
        {"remote jar inside a local jar URL", [&] { return FromUrl("jar:jar:" + remoteJar + "!/b.txt"); }, Expect::Failure, nullptr},
        {"FIFO as a jar whose URL has a query", [&] { return FromUrl("jar:file://" + jarWithQuery + "!/a.txt?b"); }, Expect::Failure, nullptr},
        {"local jar", [&] { return FromUrl("jar:file://" + (corpus / "entry.jar").string() + "!/a.txt"); }, Expect::Text, "Quarvel jar entry"},
    };
    const fs::path normal = fs::path(QUARVEL_FIXTURES) / "hello.txt";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long residentBefore = ResidentKilobytes();
        const auto start = std::chrono::steady_clock::now();
        const Extraction e = [&] {
            const Watchdog watchdog(c.what, kDeadline + kMargin + 30s);
            return c.extract();
        }();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%-36s %6d %6.2fs %+7ld kB\n", c.what, e.result, took.count(),
                    ResidentKilobytes() - residentBefore);

        EXPECT_LT(took, kDeadline + kMargin);
        if (c.expect == Expect::Failure) {
            EXPECT_EQ(e.result, -1) << e.text.substr(0, 200);
            EXPECT_TRUE(e.pointerUntouched);
        } else {
            ASSERT_GT(e.result, 0);
            EXPECT_NE(e.text.find(c.text), std::string::npos) << e.text;
        }

        const Extraction after = WatchedFromFile(normal);
        ASSERT_GT(after.result, 0) << "the engine broke";
        EXPECT_NE(after.text.find("Quarvel plain fixture"), std::string::npos);
        EXPECT_EQ(VmTempLeftovers(), "");
    }
    EXPECT_EQ(archive.Requests(), 0) << "a remote archive was fetched";
    g_engine->SetDeadlines(Tika::kExtractionCpuBudget, Tika::kExtractionWallCap);
}

// A stop may land anywhere in an extraction, and one whose deadline passes
// just as the call returns is still on its way to the GUI thread: neither
// may spoil the next extraction. The deadlines sweep across a whole PDF
// extraction, from its start to past its end.
TEST(TikaHostile, AStopAnywhereSpoilsNothingAfter)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    const fs::path pdf = fs::path(QUARVEL_FIXTURES) / "hello.pdf";
    const fs::path normal = fs::path(QUARVEL_FIXTURES) / "hello.txt";
    // Warm, so that the sweep below spans one extraction's time.
    ASSERT_GT(WatchedFromFile(pdf).result, 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_GT(WatchedFromFile(pdf).result, 0);
    const auto warm = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // A fixed number of deadlines spread over twice one extraction's time,
    // so that a slow machine makes each step longer, not the steps more.
    const int sweep = int(2 * warm.count()) + 10;
    constexpr int kSteps = 80;
    int stopped = 0;
    for (int step = 0; step <= kSteps; ++step) {
        const int ms = step * sweep / kSteps;
        SCOPED_TRACE(ms);
        g_engine->SetDeadlines(std::chrono::milliseconds(ms), std::chrono::milliseconds(ms));
        const Extraction cut = WatchedFromFile(pdf);
        stopped += cut.result < 0 ? 1 : 0;
        g_engine->SetDeadlines(Tika::kExtractionCpuBudget, Tika::kExtractionWallCap);

        const Extraction after = WatchedFromFile(normal);
        ASSERT_GT(after.result, 0) << "the stop reached the next extraction";
        EXPECT_NE(after.text.find("Quarvel plain fixture"), std::string::npos);
        const Extraction again = WatchedFromFile(pdf);
        ASSERT_GT(again.result, 0) << "the stop broke the PDF parser";
        EXPECT_NE(again.text.find("Quarvel PDF fixture"), std::string::npos);
    }
    std::printf("stopped %d of %d extractions of %lld ms\n", stopped, kSteps + 1,
                static_cast<long long>(warm.count()));
    EXPECT_GT(stopped, 0) << "no deadline passed: nothing was tried";
    EXPECT_LT(stopped, kSteps + 1) << "every deadline passed: the end of the call was not tried";
    // No check of the temporary folder here: a stop that lands, to the
    // millisecond, between Tika making a scratch file and registering it for
    // removal (or inside that removal) leaves the file, and this sweep aims
    // at every millisecond; such a file goes with the VM's folder when the
    // engine does. Real hangs, stopped deep inside a parser, are checked for
    // leftovers above.
}
