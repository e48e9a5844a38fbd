// The extraction engine against a real Java VM and the real Tika archive.
// The tests run in the run folder, so that "./tika-app-1.4.jar" is found, and
// with no locale in the environment, as on a build machine.
#include "engine_fixture.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string g_localeAfterStart;
bool g_lcAllLeftInEnvironment = false;

const auto* const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment(
    [] {
        unsetenv("LANG");
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        std::setlocale(LC_ALL, "C");
    },
    [] {
        g_localeAfterStart = std::setlocale(LC_ALL, nullptr);
        g_lcAllLeftInEnvironment = std::getenv("LC_ALL") != nullptr;
    }));

std::string Fixture(const char* name)
{
    return std::string(QUARVEL_FIXTURES) + "/" + name;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A plain text of numbered lines, at least `bytes` long, ending in "the very
// end".
std::string LongText(std::size_t bytes)
{
    std::string text;
    for (int line = 0; text.size() < bytes; ++line)
        text += "line " + std::to_string(line) + " of a long document\n";
    return text + "the very end\n";
}

} // namespace

TEST(TikaStart, CreatesTheVmAndKeepsTheCallersLocale)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    EXPECT_EQ(g_localeAfterStart, "C");
    EXPECT_FALSE(g_lcAllLeftInEnvironment);
}

TEST(TikaExtract, ReadsEachFormat)
{
    const struct
    {
        const char* file;
        const char* heading;
    } cases[] = {
        {"hello.txt", "Quarvel plain fixture"},  {"hello.html", "Quarvel HTML fixture"},
        {"hello.pdf", "Quarvel PDF fixture"},    {"hello.docx", "Quarvel DOCX fixture"},
        {"hello.odt", "Quarvel ODT fixture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Extraction e = FromFile(Fixture(c.file));
        ASSERT_GT(e.result, 0);
        EXPECT_EQ(std::size_t(e.result), e.text.size());
        EXPECT_TRUE(e.terminated);
        EXPECT_NE(e.text.find(c.heading), std::string::npos) << e.text;
        EXPECT_NE(e.text.find("The quick brown fox jumps over the lazy dog."), std::string::npos);
    }
    EXPECT_NE(FromFile(Fixture("hello.pdf")).text.find("Second page"), std::string::npos);
}

TEST(TikaExtract, EmptyDocumentGivesZeroAndALoneNul)
{
    const Extraction e = FromFile(Fixture("empty.html"));
    EXPECT_EQ(e.result, 0);
    EXPECT_TRUE(e.terminated);
}

TEST(TikaExtract, ReadsAFileUrl)
{
    const Extraction e = FromUrl("file://" + Fixture("hello.txt"));
    ASSERT_GT(e.result, 0);
    EXPECT_NE(e.text.find("Quarvel plain fixture"), std::string::npos);
}

// A failed extraction says why, as the engine found it, for a path and a
// URL alike, and leaves nothing behind that spoils the next one: no pending
// exception, no growing pile of local references.
TEST(TikaExtract, FailureSaysWhyAndLeavesTheEngineWorking)
{
    using Failure = Tika::Failure;
    const std::string missing = "/nonexistent/quarvel/missing.txt";
    const std::string tooLong = "/" + std::string(1100, 'x');
    ScratchDir dir;
    WriteFile(dir.path() / "broken.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));
    const std::string folder = dir.path().string();
    const struct
    {
        const char* what;
        std::function<Extraction()> extract;
        Failure why;
    } failures[] = {
        {"missing file", [&] { return FromFile(missing); }, Failure::NoSuchFile},
        {"missing file's URL", [&] { return FromUrl("file://" + missing); }, Failure::NoSuchFile},
        {"folder", [&] { return FromFile(folder); }, Failure::NotRegularFile},
        {"folder's URL", [&] { return FromUrl("file://" + folder + "/"); }, Failure::NotRegularFile},
        {"jar URL of a missing archive", [&] { return FromUrl("jar:file://" + missing + "!/a.txt"); },
         Failure::NoSuchFile},
        {"jar URL of a remote archive", [] { return FromUrl("jar:http://127.0.0.1:9/a.zip!/a.txt"); },
         Failure::NotLocal},
        {"empty URL", [] { return FromUrl(""); }, Failure::NotUrl},
        {"URL without protocol", [] { return FromUrl("example.org/index.html"); }, Failure::NotUrl},
        {"unknown protocol", [] { return FromUrl("nosuch://host/x"); }, Failure::NotUrl},
        {"path too long for a URL", [&] { return FromFile(tooLong); }, Failure::NoSuchFile},
        {"JPEG cut short", [&] { return FromFile(dir.path() / "broken.jpg"); }, Failure::Unreadable},
    };
    for (int round = 0; round < 3; ++round) {
        for (const auto& f : failures) {
            SCOPED_TRACE(f.what);
            const Extraction e = f.extract();
            EXPECT_EQ(e.result, -1);
            EXPECT_TRUE(e.pointerUntouched);
            EXPECT_EQ(g_engine->LastFailure(), f.why);

            const Extraction good = FromFile(Fixture("hello.txt"));
            ASSERT_GT(good.result, 0);
            EXPECT_EQ(g_engine->LastFailure(), Failure::None);
            EXPECT_NE(good.text.find("Quarvel plain fixture"), std::string::npos);
        }
    }
}

// The guard runs its watches without its lock: one given once extractions
// have begun is refused, and never run. This one would stop every extraction
// that lasts longer than a watch's interval, as a text of millions of
// characters does.
TEST(TikaExtract, AStopGivenOnceExtractingIsRefused)
{
    ASSERT_GT(FromFile(Fixture("hello.txt")).result, 0);
    EXPECT_EQ(g_engine->StopWhen([] { return true; }), -1);

    ScratchDir dir;
    WriteFile(dir.path() / "long.txt", LongText(8000000));
    const Extraction after = FromFile(dir.path() / "long.txt");
    ASSERT_GT(after.result, 8000000);
    EXPECT_NE(after.text.find("the very end"), std::string::npos);
}

// A character outside the Basic Multilingual Plane travels through JNI as two
// surrogates and must arrive as one standard UTF-8 sequence.
TEST(TikaExtract, CarriesCharactersBeyondTheBmp)
{
    ScratchDir dir;
    const std::string text = "Smile \xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E done";
    WriteFile(dir.path() / "emoji.txt", text + "\n");
    const Extraction e = FromFile(dir.path() / "emoji.txt");
    ASSERT_GT(e.result, 0);
    EXPECT_NE(e.text.find(text), std::string::npos) << e.text;
}

// Each file holds its own name, and decoys stand where a wrongly composed URL
// would lead: the path up to a '#' or a '?', or a '%' sequence decoded.
TEST(TikaExtract, FileNamesOpenThemselves)
{
    ScratchDir dir;
    const char* names[] = {
        "with space.txt",      "\xC3\xBC\xC3\xA4 \xE6\x97\xA5\xE6\x9C\xAC.txt",
        "100% done.txt",       "100%25.txt",
        "a#b.txt",             "why?.txt",
        "back\\slash.txt",     "emoji \xF0\x9F\x98\x80.txt",
    };
    for (const char* decoy : {"a", "why", "100%.txt"})
        WriteFile(dir.path() / decoy, "decoy\n");
    for (const char* name : names)
        WriteFile(dir.path() / name, std::string("file ") + name + "\n");

    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Extraction e = FromFile((dir.path() / name).string());
        ASSERT_GT(e.result, 0);
        EXPECT_NE(e.text.find(std::string("file ") + name), std::string::npos) << e.text;
    }
}

// Writes a ZIP archive holding one entry, "entry.txt", of `text`.
void WriteZip(const fs::path& path, const std::string& text)
{
    const std::string make = std::string("'") + QUARVEL_PYTHON
        + "' -c 'import sys, zipfile\n"
          "with zipfile.ZipFile(sys.argv[1], \"w\") as z: z.writestr(\"entry.txt\", sys.argv[2])' '"
        + path.string() + "' '" + text + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

// A file that a FIFO takes the place of between the engine's check and its
// read: what is read is what was checked, so each read gives the file's text
// or fails, at once. Another thread swaps the two names back and forth while
// the file is read again and again, by its path, by its file URL, and as the
// archive of a jar URL. An open of the FIFO would block in the kernel, out
// of reach of the deadline: the watch here lets it go by opening the FIFO for
// writing, and fails the test.
TEST(TikaExtract, AFileSwappedForAFifoAfterItsCheckNeverBlocksTheRead)
{
    ScratchDir dir;
    const fs::path document = dir.path() / "swapped.txt";
    const fs::path archive = dir.path() / "swapped.zip";
    const struct
    {
        const char* what;
        fs::path swapped;
        std::function<Extraction(int)> read; // the read number i
    } routes[] = {
        {"path and file URL", document,
         [&](int i) {
             return i % 2 == 0 ? FromFile(document.string()) : FromUrl("file://" + document.string());
         }},
        {"jar URL", archive,
         [&](int) { return FromUrl("jar:file://" + archive.string() + "!/entry.txt"); }},
    };
    WriteFile(document, "the checked file\n");
    WriteZip(archive, "the checked file\n");

    for (const auto& route : routes) {
        SCOPED_TRACE(route.what);
        const fs::path other = dir.path() / "other";
        ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
        std::atomic<bool> done{false};
        std::atomic<int> swaps{0};
        std::thread swapper([&] {
            while (!done) {
                if (renameat2(AT_FDCWD, route.swapped.c_str(), AT_FDCWD, other.c_str(),
                              RENAME_EXCHANGE)
                    == 0)
                    ++swaps;
                // Irregular, so that the swaps fall at every point of a read.
                std::this_thread::sleep_for(std::chrono::microseconds(50 + swaps * 7919 % 900));
            }
        });
        // Lets a read that blocks on the FIFO go: an open for writing meets it.
        std::atomic<int> reading{-1};
        std::atomic<int> released{0};
        std::thread watch([&] {
            int seen = -1;
            auto since = std::chrono::steady_clock::now();
            while (!done) {
                std::this_thread::sleep_for(50ms);
                const int now = reading;
                if (now != seen) {
                    seen = now;
                    since = std::chrono::steady_clock::now();
                } else if (now >= 0 && std::chrono::steady_clock::now() - since > 5s) {
                    for (const fs::path& name : {route.swapped, other}) {
                        const int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                        struct stat st;
                        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
                            ++released;
                        if (fd >= 0)
                            close(fd);
                    }
                }
            }
        });

        // Until enough reads got past the check, where the swap can still
        // come, or one blocked.
        int read = 0;
        int refused = 0;
        int reads = 0;
        for (int i = 0; i < 1000 && read < 40 && released == 0; ++i, ++reads) {
            reading = i;
            const Extraction e = route.read(i);
            reading = -1 - i;
            if (e.result < 0) {
                ++refused;
                continue;
            }
            ++read;
            EXPECT_NE(e.text.find("the checked file"), std::string::npos) << "read " << i << ": " << e.text;
        }
        done = true;
        swapper.join();
        watch.join();
        // The file back in its place, for the next route.
        if (fs::is_fifo(route.swapped)) {
            ASSERT_EQ(renameat2(AT_FDCWD, route.swapped.c_str(), AT_FDCWD, other.c_str(),
                                RENAME_EXCHANGE),
                      0);
        }
        fs::remove(other);
        std::printf("%s: %d reads: %d gave the text, %d failed, %d let go from the FIFO; %d swaps\n",
                    route.what, reads, read, refused, released.load(), swaps.load());
        EXPECT_EQ(released, 0) << "reads blocked in the FIFO's open";
        EXPECT_GT(read, 0) << "the file was never read: nothing was tried";
        EXPECT_GT(refused, 0) << "the FIFO was never in the file's place: nothing was tried";
    }
}

// Each jar URL is read from its own archive, also where the archives, read
// one after the other, are named alike by their open descriptors.
TEST(TikaExtract, EachJarUrlReadsItsOwnArchive)
{
    ScratchDir dir;
    WriteZip(dir.path() / "first.zip", "the first archive");
    WriteZip(dir.path() / "second.zip", "the second archive");
    for (const char* name : {"first", "second", "first", "second"}) {
        SCOPED_TRACE(name);
        const Extraction e =
            FromUrl("jar:file://" + (dir.path() / name).string() + ".zip!/entry.txt");
        ASSERT_GT(e.result, 0);
        EXPECT_NE(e.text.find(std::string("the ") + name + " archive"), std::string::npos) << e.text;
    }
}

// Tika's own default stops at 100,000 characters, and on this Java runtime
// that stop fails the whole extraction: a longer document must still arrive,
// whole.
TEST(TikaExtract, LongDocumentArrivesWhole)
{
    ScratchDir dir;
    WriteFile(dir.path() / "long.txt", LongText(300000));

    const Extraction e = FromFile(dir.path() / "long.txt");
    ASSERT_GT(e.result, 300000);
    EXPECT_NE(e.text.find("line 0 of a long document"), std::string::npos);
    EXPECT_NE(e.text.find("the very end"), std::string::npos);
}

// The deadline must leave real work alone: a long PDF of running text, as a
// real producer writes one, arrives whole under the program's own deadline.
TEST(TikaExtract, LongPdfFinishesWithinTheDeadline)
{
    ScratchDir dir;
    const fs::path pdf = dir.path() / "long.pdf";
    const std::string make = std::string("'") + QUARVEL_PYTHON + "' '" + QUARVEL_MAKE_PDF
        + "' 2000 '" + pdf.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;

    const auto start = std::chrono::steady_clock::now();
    const Extraction e = FromFile(pdf);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("2,000 pages: %d bytes in %.1f s; the CPU budget is %lld s\n", e.result, took.count(),
                static_cast<long long>(Tika::kExtractionCpuBudget.count()));
    ASSERT_GT(e.result, 0);
    EXPECT_NE(e.text.find("Page 1 of 2000"), std::string::npos);
    EXPECT_NE(e.text.find("Page 2000 of 2000"), std::string::npos);
}
