// A $TMPDIR that cannot hold the VM's temporary folder (missing, read-only,
// full) must not take the budget with it: Java's own temporary folder is /tmp
// whatever $TMPDIR says, and no budget holds there. The copies go to another
// folder of the engine's own, which the standard error names, and an
// extraction that fills it is stopped near its budget; where no folder can
// be made, the copies are refused (Tika leaves out what it cannot copy).
//
// Each case runs in a child process (this program started again with
// "--tmpdir-case", one VM per process) in a private mount namespace, where
// /tmp is a small file system of its own that the case's extraction could
// fill.
#include "engine_fixture.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The child's /tmp, and the budget of one extraction: the copy of the
// nested ZIP's entry (768 MB) would fill that /tmp many times over.
constexpr std::uintmax_t kTmpBytes = 512u << 20;
constexpr std::uintmax_t kBudget = 32u << 20;
// The guard counts the folder every tenth of a second, while Tika writes
// some hundreds of megabytes a second.
constexpr std::uintmax_t kMargin = 256u << 20;

// The exit status of a child that could not make its mount namespace (not
// run as root): the case is skipped.
constexpr int kCannotIsolate = 77;

std::uintmax_t UsedBytes(const char* folder)
{
    struct statvfs st;
    if (statvfs(folder, &st) != 0)
        return 0;
    return std::uintmax_t(st.f_blocks - st.f_bfree) * st.f_frsize;
}

bool MountTmpfs(const char* where, const char* options, unsigned long flags = 0)
{
    fs::create_directories(where);
    if (mount("quarvel-test", where, "tmpfs", flags, options) == 0)
        return true;
    std::perror(where);
    return false;
}

// Mounts a file system of its own on /tmp. What the child still needs there
// (the run folder, the fixtures, the test tools, in a clone under /tmp) is
// kept: each such folder right below /tmp is mounted again at its place.
bool MountOwnTmp(const std::string& options)
{
    std::vector<std::pair<std::string, int>> kept;
    for (const fs::path& needed : {fs::current_path(), fs::path(QUARVEL_FIXTURES),
                                   fs::path(QUARVEL_MAKE_NESTED_ZIP), fs::path(QUARVEL_PYTHON)}) {
        const fs::path relative = needed.lexically_relative("/tmp");
        if (relative.empty() || *relative.begin() == "..")
            continue;
        const std::string top = "/tmp/" + relative.begin()->string();
        if (std::none_of(kept.begin(), kept.end(), [&](const auto& k) { return k.first == top; }))
            kept.emplace_back(top, open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!MountTmpfs("/tmp", options.c_str()))
        return false;
    for (const auto& [top, fd] : kept) {
        fs::create_directories(top);
        const std::string handle = "/proc/self/fd/" + std::to_string(fd);
        if (fd < 0 || mount(handle.c_str(), top.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            std::perror(top.c_str());
            return false;
        }
        close(fd);
    }
    return true;
}

// Fills the file system of `folder` to the last byte.
void Fill(const fs::path& folder)
{
    const int fd = open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'x');
    while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
    }
    while (fd >= 0 && write(fd, block.data(), 1) > 0) {
    }
    if (fd >= 0)
        close(fd);
}

// The child: a private /tmp, a $TMPDIR of the case's kind, one engine, and
// the nested ZIP read under a budget. Prints what it saw; gives 0 when each
// check holds.
int TmpdirCaseChild(const std::string& kind)
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return kCannotIsolate;
    const std::string tmpOptions = "size=" + std::to_string(kTmpBytes) + ",mode=1777";
    if (!MountOwnTmp(tmpOptions) || !MountTmpfs("/var/tmp", "size=1m", MS_RDONLY))
        return kCannotIsolate;

    fs::create_directories("/tmp/documents");
    const std::string zip = "/tmp/documents/nested.zip";
    const std::string make = std::string("'") + QUARVEL_PYTHON + "' '" + QUARVEL_MAKE_NESTED_ZIP
        + "' 768 '" + zip + "'";
    if (std::system(make.c_str()) != 0)
        return 2;

    bool copiesRefused = false;
    if (kind == "missing") {
        setenv("TMPDIR", "/tmp/missing", 1);
    } else if (kind == "read-only") {
        if (!MountTmpfs("/tmp/read-only", "size=1m", MS_RDONLY))
            return kCannotIsolate;
        setenv("TMPDIR", "/tmp/read-only", 1);
    } else if (kind == "full") {
        if (!MountTmpfs("/tmp/full", "size=64k"))
            return kCannotIsolate;
        Fill("/tmp/full");
        setenv("TMPDIR", "/tmp/full", 1);
    } else if (kind == "nowhere") {
        // /tmp and /var/tmp read-only as well: no folder anywhere.
        setenv("TMPDIR", "/tmp/missing", 1);
        if (mount(nullptr, "/tmp", nullptr, MS_REMOUNT | MS_RDONLY, tmpOptions.c_str()) != 0)
            return kCannotIsolate;
        copiesRefused = true;
    } else {
        return 2;
    }

    Tika engine;
    if (!engine.isExistJRE())
        return 3;
    g_engine = &engine;
    engine.SetTempBudget(kBudget);
    engine.SetDeadlines(30s, 30s);

    const std::uintmax_t usedBefore = UsedBytes("/tmp");
    std::atomic<bool> done{false};
    std::uintmax_t peak = 0;
    std::thread sampler([&] {
        while (!done) {
            const std::uintmax_t used = UsedBytes("/tmp");
            peak = std::max(peak, used - std::min(used, usedBefore));
            std::this_thread::sleep_for(5ms);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const Extraction e = FromFile(zip);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    done = true;
    sampler.join();
    const Extraction plain = FromFile(std::string(QUARVEL_FIXTURES) + "/hello.txt");
    g_engine = nullptr;
    std::printf("TMPDIR %s: %d after %.2f s, /tmp grew by at most %ju MB of %ju\n", kind.c_str(),
                e.result, took.count(), peak >> 20, kTmpBytes >> 20);

    int failures = 0;
    const auto check = [&failures](bool holds, const char* what) {
        if (!holds) {
            std::printf("FAILED: %s\n", what);
            ++failures;
        }
    };
    check(plain.result > 0, "the engine broke");
    check(took < 30s, "the deadline, not the budget, stopped it");
    if (copiesRefused) {
        // Tika leaves out the entry it could not copy.
        check(peak == 0, "something was written although no folder could be made");
    } else {
        check(e.result == -1, "the ZIP past its budget was read");
        check(peak >= kBudget / 2, "the copy never neared the budget: nothing was tried");
        check(peak < kBudget + kMargin, "the copy went past its budget");
    }
    return failures == 0 ? 0 : 1;
}

// Runs this program as a child for `kind`, its standard error into
// `errors`; gives its exit status.
int RunTmpdirCase(const std::string& kind, const fs::path& errors)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, "--tmpdir-case", kind};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::fflush(stdout);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

} // namespace

TEST(TikaTmpdir, AnUnusableTmpdirKeepsTheBudget)
{
    const ScratchDir scratch("quarvel-tmpdir-cases");
    ASSERT_FALSE(scratch.path().empty());
    const struct
    {
        const char* kind;
        const char* said; // what the standard error names
    } cases[] = {
        {"missing", "/tmp/missing cannot hold temporary files; they go to /tmp/quarvel-vm-"},
        {"read-only", "/tmp/read-only cannot hold temporary files; they go to /tmp/quarvel-vm-"},
        {"full", "/tmp/full cannot hold temporary files; they go to /tmp/quarvel-vm-"},
        {"nowhere", "no folder can hold temporary files (/tmp/missing and the others"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("TMPDIR ") + c.kind);
        const fs::path errors = scratch.path() / (std::string(c.kind) + ".stderr");
        const int status = RunTmpdirCase(c.kind, errors);
        if (status == kCannotIsolate)
            GTEST_SKIP() << "no private mount namespace here (needs root): " << ReadWhole(errors);
        const std::string said = ReadWhole(errors);
        EXPECT_EQ(status, 0) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--tmpdir-case")
        return TmpdirCaseChild(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
