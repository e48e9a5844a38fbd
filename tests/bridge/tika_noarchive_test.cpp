// The engine run where the Tika archive is missing from its program's folder,
// while the working directory holds one: the program's folder is the only
// place the archive is taken from, so nothing extracts.
#include "stderr_capture.h"
#include "tika.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The run folder's real archive, linked into the working directory for as
// long as the test runs.
class ArchiveInWorkingDirectory
{
public:
    ArchiveInWorkingDirectory()
    {
        fs::remove(kName);
        fs::create_symlink(QUARVEL_TIKA_ARCHIVE, kName);
    }
    ~ArchiveInWorkingDirectory() { fs::remove(kName); }
    ArchiveInWorkingDirectory(const ArchiveInWorkingDirectory&) = delete;
    ArchiveInWorkingDirectory& operator=(const ArchiveInWorkingDirectory&) = delete;

    static constexpr const char* kName = QUARVEL_TIKA_ARCHIVE_NAME;
};

fs::path ProgramFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

} // namespace

// The settings the engine makes for Tika's logging find no Tika to set: they
// are skipped without a word.
TEST(TikaWithoutArchive, VmStartsQuietlyButNothingExtracts)
{
    ASSERT_FALSE(fs::exists(ProgramFolder() / QUARVEL_TIKA_ARCHIVE_NAME));
    ASSERT_TRUE(fs::is_regular_file(QUARVEL_TIKA_ARCHIVE));
    const ArchiveInWorkingDirectory planted;
    ASSERT_NE(fs::canonical(fs::current_path()), fs::canonical(ProgramFolder()))
        << "the test needs a working directory other than its program's folder";
    ASSERT_TRUE(fs::exists(QUARVEL_TIKA_ARCHIVE_NAME));

    StderrCapture stderrCapture;
    Tika engine;
    ASSERT_TRUE(engine.isExistJRE());
    for (int round = 0; round < 3; ++round) {
        char* text = nullptr;
        EXPECT_EQ(engine.ParseTextFromFile(QUARVEL_FIXTURES "/hello.txt", &text), -1);
        EXPECT_EQ(engine.ParseText("file://" QUARVEL_FIXTURES "/hello.txt", &text), -1);
        EXPECT_EQ(text, nullptr);
    }

    // The VM's own note of the test's JAVA_TOOL_OPTIONS is all there may be.
    const std::string said = stderrCapture.Text();
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("Picked up JAVA_TOOL_OPTIONS", 0), 0u) << said;
}
