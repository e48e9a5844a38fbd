/*
 * Checks the way from a file path to a file URL and back. ComposeFileUrl writes into a buffer of
 * the caller's and returns the length without the terminator, or -1 if the URL does not fit.
 * DecodeUrlPath undoes percent escapes and reports malformed ones.
 */
#include "gate/fileurl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(FileUrl, EscapesOnlyWhatChangesTheUrl)
{
    const struct
    {
        const char* path;
        const char* url;
    } cases[] = {
        {"/tmp/a.pdf", "file:////tmp/a.pdf"},
        {"/tmp/with space.txt", "file:////tmp/with space.txt"},
        {"/tmp/\xC3\xBC\xE6\x97\xA5.txt", "file:////tmp/\xC3\xBC\xE6\x97\xA5.txt"},
        {"C:\\docs\\a.pdf", "file:///C:\\docs\\a.pdf"},
        {"/tmp/100% done.txt", "file:////tmp/100%25 done.txt"},
        {"/tmp/a#b.txt", "file:////tmp/a%23b.txt"},
        {"/tmp/why?.txt", "file:////tmp/why%3F.txt"},
        {"", "file:///"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char url[1024];
        const int length = ComposeFileUrl(c.path, url, sizeof url);
        EXPECT_STREQ(url, c.url);
        EXPECT_EQ(length, int(std::string(c.url).size()));
    }
}

TEST(FileUrl, RefusesWhatDoesNotFit)
{
    // The prefix takes 8 bytes: 1015 more make 1023, which fits in 1024 with the terminator. An
    // escape counts as three, so 1013 and "%" come to 1024 and are refused.
    const struct
    {
        std::string path;
        int expected;
    } cases[] = {
        {std::string(1015, 'a'), 1023},
        {std::string(1016, 'a'), -1},
        {std::string(1013, 'a') + "%", -1},
        {std::string(1012, 'a') + "#", 1023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        // Eight bytes more than the function is told of, filled with a mark that shows a write
        // past the limit.
        char url[1024 + 8];
        std::memset(url, '!', sizeof url);
        EXPECT_EQ(ComposeFileUrl(c.path.c_str(), url, 1024), c.expected);
        EXPECT_EQ(url[1024], '!') << "wrote past the buffer";
    }
}

// The inverse of what ComposeFileUrl escapes, and Java's own escapes besides.
TEST(FileUrl, DecodesAPathAsJavasFileHandlerDoes)
{
    // Hex digits may be of either case, a plus sign stays a plus, and %E9 gives the bare byte even
    // though it is not UTF-8.
    const struct
    {
        const char* path;
        bool decoded;
        const char* expected;
    } cases[] = {
        {"/tmp/a.pdf", true, "/tmp/a.pdf"},
        {"/tmp/100%25 done.txt", true, "/tmp/100% done.txt"},
        {"/tmp/a%23b%3f.txt", true, "/tmp/a#b?.txt"},
        {"/tmp/caf%E9.txt", true, "/tmp/caf\xE9.txt"},
        {"/tmp/with space+plus", true, "/tmp/with space+plus"},
        {"/tmp/%", false, ""},
        {"/tmp/%4", false, ""},
        {"/tmp/%zz", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out;
        EXPECT_EQ(DecodeUrlPath(c.path, &out), c.decoded);
        if (c.decoded) {
            EXPECT_EQ(out, c.expected);
        }
    }
}
