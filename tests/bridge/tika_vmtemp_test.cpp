// The VM's temporary folder: a private one under $TMPDIR (a scratch folder
// here), made as the engine starts and removed with everything in it when
// the engine goes. What ended processes left there is removed at the start;
// nothing else is touched. An extraction that fills the folder past its
// budget (shortened here) is stopped near it, and the engine works on.
#include "engine_fixture.h"
#include "loopback_http.h"
#include "scratch_dir.h"
#include "vm/vmtemp.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const ScratchDir g_tmpdir("quarvel-tmpdir");
fs::path g_ownFolder;  // the engine's folder, found once it started
int g_liveLock = -1;   // held for "a running process"

// What other processes would leave in the temporary directory, planted before
// the engine starts.
const struct
{
    const char* name;
    const char* what;
    bool kept;
} kPlanted[] = {
    {"quarvel-vm-dead01", "a folder whose process ended", false},
    {"quarvel-vm-live01", "a folder whose process runs", true},
    {"quarvel-vm-new001", "a folder whose process is writing its lock", true},
    {"quarvel-vm-bare01", "a new folder whose lock is not made yet", true},
    {"quarvel-vm-old001", "an old folder without a lock", false},
    {"quarvel-vm-abc", "a folder of another name", true},
    {"quarvel-vm-link01", "a link to a folder whose process ended", true},
    {"quarvel-vm-file01", "a file named like a folder", true},
    {"other", "another program's folder", true},
};

void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

void Plant()
{
    const fs::path& tmp = g_tmpdir.path();
    const std::string lock = VmTempFolder::kLockName;
    const std::string endedPid = "2147483\n"; // past any pid_max: no such process

    fs::create_directories(tmp / "quarvel-vm-dead01");
    WriteFile(tmp / "quarvel-vm-dead01" / lock, endedPid);
    WriteFile(tmp / "quarvel-vm-dead01" / "apache-tika-1.tmp", std::string(4096, 'x'));

    fs::create_directories(tmp / "quarvel-vm-live01");
    WriteFile(tmp / "quarvel-vm-live01" / lock, std::to_string(getpid()) + "\n");
    g_liveLock = open((tmp / "quarvel-vm-live01" / lock).c_str(), O_RDWR | O_CLOEXEC);
    if (g_liveLock < 0 || flock(g_liveLock, LOCK_EX | LOCK_NB) != 0)
        std::perror("live lock");

    fs::create_directories(tmp / "quarvel-vm-new001");
    WriteFile(tmp / "quarvel-vm-new001" / lock, "");
    fs::create_directories(tmp / "quarvel-vm-bare01");

    fs::create_directories(tmp / "quarvel-vm-old001");
    WriteFile(tmp / "quarvel-vm-old001" / "apache-tika-2.tmp", "x");
    fs::last_write_time(tmp / "quarvel-vm-old001", fs::file_time_type::clock::now() - 2h);

    fs::create_directories(tmp / "quarvel-vm-abc");
    WriteFile(tmp / "quarvel-vm-abc" / lock, endedPid);

    fs::create_directories(tmp / "other");
    WriteFile(tmp / "other" / lock, endedPid);
    WriteFile(tmp / "other" / "keep.txt", "keep");
    fs::create_directory_symlink("other", tmp / "quarvel-vm-link01");
    WriteFile(tmp / "quarvel-vm-file01", endedPid);
}

// The names in the temporary directory that were not planted.
std::set<std::string> NewNames()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(g_tmpdir.path()))
        names.insert(entry.path().filename().string());
    for (const auto& planted : kPlanted)
        names.erase(planted.name);
    return names;
}

// Checks, once the engine is gone, that its folder went with it. Registered
// before the engine's environment, so torn down after it.
class NothingLeftAfterTheEngine : public testing::Environment
{
public:
    void TearDown() override
    {
        EXPECT_TRUE(NewNames().empty()) << "left: " << *NewNames().begin();
        for (const auto& planted : kPlanted) {
            if (planted.kept) {
                EXPECT_TRUE(fs::exists(fs::symlink_status(g_tmpdir.path() / planted.name)))
                    << planted.what;
            }
        }
        if (g_liveLock >= 0)
            close(g_liveLock);
    }
};

const auto* const g_nothingLeft = testing::AddGlobalTestEnvironment(new NothingLeftAfterTheEngine);
const auto* const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment(
    [] {
        Plant();
        setenv("TMPDIR", g_tmpdir.path().c_str(), /*overwrite=*/1);
    },
    [] {
        const std::set<std::string> made = NewNames();
        if (made.size() == 1)
            g_ownFolder = g_tmpdir.path() / *made.begin();
    }));

// What the engine's folder holds besides its lock.
std::string Leftovers()
{
    std::string names;
    for (const auto& entry : fs::directory_iterator(g_ownFolder))
        if (entry.path().filename() != VmTempFolder::kLockName)
            names += entry.path().filename().string() + " ";
    return names;
}

std::uintmax_t FolderBytes(const fs::path& folder)
{
    std::uintmax_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored)) {
            const auto size = it->file_size(ignored);
            total += ignored ? 0 : size;
        }
    }
    return total;
}

// The most the engine's folder held while `extract` ran, sampled often.
std::uintmax_t PeakWhile(const std::function<void()>& extract)
{
    std::atomic<bool> done{false};
    std::uintmax_t peak = 0;
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak, FolderBytes(g_ownFolder));
            std::this_thread::sleep_for(5ms);
        }
    });
    extract();
    done = true;
    sampler.join();
    return peak;
}

} // namespace

TEST(VmTempFolder, TheStartRemovesOnlyFoldersOfEndedProcesses)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    for (const auto& planted : kPlanted) {
        SCOPED_TRACE(planted.what);
        EXPECT_EQ(fs::exists(fs::symlink_status(g_tmpdir.path() / planted.name)), planted.kept);
    }
    EXPECT_TRUE(fs::exists(g_tmpdir.path() / "other" / "keep.txt"));

    // The engine's own folder: one, under $TMPDIR, claimed by its lock.
    ASSERT_EQ(NewNames().size(), 1u);
    ASSERT_FALSE(g_ownFolder.empty());
    EXPECT_EQ(g_ownFolder.filename().string().rfind("quarvel-vm-", 0), 0u);
    const int probe = open((g_ownFolder / VmTempFolder::kLockName).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0) << "the engine's folder is not locked";
    close(probe);
}

// A local ZIP of a few megabytes whose entry Tika copies whole, and an http
// body that starts like a ZIP and never ends: each is stopped once its copy
// passes the budget, long before the deadline.
TEST(VmTempFolder, AnExtractionThatFillsTheFolderStopsNearTheBudget)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    ASSERT_FALSE(g_ownFolder.empty());
    constexpr std::uintmax_t kBudget = 64u << 20;
    // The guard counts the folder every tenth of a second, while Tika writes
    // some hundreds of megabytes a second.
    constexpr std::uintmax_t kMargin = 256u << 20;
    constexpr auto kDeadline = 30s;

    const ScratchDir scratch("quarvel-vmtemp");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path zip = scratch.path() / "nested.zip";
    const std::string make = std::string("'") + QUARVEL_PYTHON + "' '" + QUARVEL_MAKE_NESTED_ZIP
        + "' 768 '" + zip.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_LT(fs::file_size(zip), 16u << 20);

    std::string body("PK\3\4", 4);
    body += std::string(1 << 16, '\0');
    const LoopbackHttpServer endless(body, "application/zip", LoopbackHttpServer::Behaviour::Endless);
    ASSERT_TRUE(endless.IsListening());

    const struct
    {
        const char* what;
        std::function<Extraction()> extract;
    } cases[] = {
        {"ZIP entry that starts like a ZIP", [&] { return FromFile(zip.string()); }},
        {"endless http body that starts like a ZIP", [&] { return FromUrl(endless.Url("/x.zip")); }},
    };
    g_engine->SetDeadlines(kDeadline, kDeadline);
    g_engine->SetTempBudget(kBudget);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Extraction e;
        const auto start = std::chrono::steady_clock::now();
        const std::uintmax_t peak = PeakWhile([&] { e = c.extract(); });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%-42s %d after %.2f s, folder at most %ju MB\n", c.what, e.result, took.count(),
                    peak >> 20);

        EXPECT_EQ(e.result, -1);
        EXPECT_TRUE(e.pointerUntouched);
        EXPECT_EQ(g_engine->LastFailure(), Tika::Failure::TempBudget);
        EXPECT_GE(peak, kBudget / 2) << "the copy never neared the budget: nothing was tried";
        EXPECT_LT(peak, kBudget + kMargin);
        EXPECT_LT(took, kDeadline) << "the deadline, not the budget, stopped it";

        const Extraction after = FromFile(fs::path(QUARVEL_FIXTURES) / "hello.txt");
        ASSERT_GT(after.result, 0) << "the engine broke";
        EXPECT_NE(after.text.find("Quarvel plain fixture"), std::string::npos);
        EXPECT_EQ(Leftovers(), "");
    }
    g_engine->SetTempBudget(VmTempFolder::kBudgetBytes);
    g_engine->SetDeadlines(Tika::kExtractionCpuBudget, Tika::kExtractionWallCap);

    // Within the budget, such a copy is read as usual.
    const Extraction small = [&] {
        const fs::path smallZip = scratch.path() / "small.zip";
        const std::string makeSmall = std::string("'") + QUARVEL_PYTHON + "' '"
            + QUARVEL_MAKE_NESTED_ZIP + "' 8 '" + smallZip.string() + "'";
        EXPECT_EQ(std::system(makeSmall.c_str()), 0);
        return FromFile(smallZip.string());
    }();
    EXPECT_GE(small.result, 0);
    EXPECT_NE(small.text.find("Quarvel outer note"), std::string::npos) << small.text;
    EXPECT_EQ(Leftovers(), "");
}
