// The engine run where the Tika archive is missing from the working directory.
#include "tika.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(TikaWithoutArchive, VmStartsButNothingExtracts)
{
    ASSERT_FALSE(std::filesystem::exists("tika-app-1.4.jar"));
    Tika engine;
    ASSERT_TRUE(engine.isExistJRE());
    for (int round = 0; round < 3; ++round) {
        char* text = nullptr;
        EXPECT_EQ(engine.ParseTextFromFile(QUARVEL_FIXTURES "/hello.txt", &text), -1);
        EXPECT_EQ(engine.ParseText("file://" QUARVEL_FIXTURES "/hello.txt", &text), -1);
        EXPECT_EQ(text, nullptr);
    }
}
