// The engine run where the Tika archive is missing from the working directory.
#include "stderr_capture.h"
#include "tika.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

// The settings the engine makes for Tika's logging find no Tika to set: they
// are skipped without a word.
TEST(TikaWithoutArchive, VmStartsQuietlyButNothingExtracts)
{
    ASSERT_FALSE(std::filesystem::exists("tika-app-1.4.jar"));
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
