// The engine where no Java runtime can be found (JAVA_HOME names a folder
// without one): it holds no VM, and every extraction fails cleanly.
#include "tika.h"

#include <gtest/gtest.h>

TEST(TikaWithoutRuntime, EveryExtractionFails)
{
    Tika engine;
    ASSERT_FALSE(engine.isExistJRE());
    char sentinel = 0;
    char* text = &sentinel;
    EXPECT_EQ(engine.ParseTextFromFile(QUARVEL_FIXTURES "/hello.txt", &text), -1);
    EXPECT_EQ(engine.ParseText("file://" QUARVEL_FIXTURES "/hello.txt", &text), -1);
    EXPECT_EQ(text, &sentinel) << "the caller's pointer was written";
}
