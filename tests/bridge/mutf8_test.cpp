/*
 * Checks the conversions between standard UTF-8 and the modified UTF-8 that Java's native
 * interface uses, and the test for well-formed UTF-8. The modified form writes U+0000 as C0 80 and
 * a character beyond U+FFFF as two surrogates of three bytes each. Both directions replace
 * malformed input with U+FFFD (EF BF BD) and do not fail. Tables of single cases come first, then
 * a round trip through both conversions.
 */
#include "mutf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string FromModified(const std::string& in)
{
    // Starts at an arbitrary value, so that a length left unwritten shows even for empty input.
    // The result is an array the caller must delete, and its length leaves out the terminator.
    std::size_t length = 12345;
    const std::unique_ptr<char[]> out(ModifiedUtf8ToUtf8(in.data(), in.size(), &length));
    EXPECT_EQ(out[length], '\0');
    return std::string(out.get(), length);
}

// The length is given because a string made from "\0" alone would stop at the NUL and be empty.
const std::string kNul("\0", 1);

} // namespace

TEST(ModifiedUtf8, ToStandard)
{
    // ED A0 BD is D83D and ED B8 80 is DE00; together they give 10000 + (3D << 10) + 200 = 1F600,
    // all in hex. A surrogate without its partner becomes one U+FFFD for its three bytes, while
    // stray, truncated and four-byte forms give one for each byte.
    const struct
    {
        const char* what;
        std::string modified;
        std::string standard;
    } cases[] = {
        {"empty", "", ""},
        {"ASCII", "plain text", "plain text"},
        {"two and three bytes", "\xC3\xBC \xE6\x97\xA5", "\xC3\xBC \xE6\x97\xA5"},
        {"U+0000", "a\xC0\x80" "b", "a" + kNul + "b"},
        {"U+1F600 as surrogates", "\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"},
        {"U+10FFFF as surrogates", "\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"lone high surrogate", "a\xED\xA0\xBDz", "a\xEF\xBF\xBDz"},
        {"high surrogate at the end", "a\xED\xA0\xBD", "a\xEF\xBF\xBD"},
        {"lone low surrogate", "\xED\xB8\x80", "\xEF\xBF\xBD"},
        {"two high surrogates", "\xED\xA0\xBD\xED\xA0\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
        {"truncated sequence", "a\xE6\x97", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"four-byte form", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FromModified(c.modified), c.standard);
    }
}

TEST(ModifiedUtf8, FromStandard)
{
    // Here each byte of a malformed sequence gives its own U+FFFD, so an encoded surrogate becomes
    // three, not one as in the other direction.
    const struct
    {
        const char* what;
        std::string standard;
        std::string modified;
    } cases[] = {
        {"empty", "", ""},
        {"ASCII and BMP", "file:///tmp/\xC3\xBC\xE6\x97\xA5", "file:///tmp/\xC3\xBC\xE6\x97\xA5"},
        {"U+1F600", "\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},
        {"U+10000", "\xF0\x90\x80\x80", "\xED\xA0\x80\xED\xB0\x80"},
        {"U+0000", "a" + kNul + "b", "a\xC0\x80" "b"},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"encoded surrogate", "\xED\xA0\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"truncated four bytes", "x\xF0\x9F\x98", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"Latin-1 byte", "caf\xE9", "caf\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToModifiedUtf8(c.standard), c.modified);
    }
}

TEST(ModifiedUtf8, RoundTripsEveryScalarValue)
{
    std::string standard;
    // Takes each value below U+0800, then each 97th, which keeps the text small while still
    // reaching the three- and four-byte forms.
    for (char32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x800 ? 1 : 97)) {
        // Surrogates are not scalar values, and standard UTF-8 has no form for them.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        if (cp < 0x80) {
            standard += char(cp);
        } else if (cp < 0x800) {
            // Encoded by hand, so that the input does not depend on the functions under test.
            // U+00FC gives C0 | 3 = C3 and 80 | 3C = BC.
            standard += char(0xC0 | (cp >> 6));
            standard += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            standard += char(0xE0 | (cp >> 12));
            standard += char(0x80 | ((cp >> 6) & 0x3F));
            standard += char(0x80 | (cp & 0x3F));
        } else {
            standard += char(0xF0 | (cp >> 18));
            standard += char(0x80 | ((cp >> 12) & 0x3F));
            standard += char(0x80 | ((cp >> 6) & 0x3F));
            standard += char(0x80 | (cp & 0x3F));
        }
    }
    const std::string modified = Utf8ToModifiedUtf8(standard);
    // The text begins with U+0000, so this shows that it was written as C0 80; the result can pass
    // as a NUL-terminated string without being cut.
    EXPECT_EQ(modified.find('\0'), std::string::npos);
    EXPECT_EQ(FromModified(modified), standard);
    EXPECT_TRUE(IsUtf8(standard));
}

// File names are bytes: only well-formed standard UTF-8 can travel in a URL.
TEST(ModifiedUtf8, TellsStandardUtf8FromOtherBytes)
{
    const struct
    {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"caf\xC3\xA9.txt", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"caf\xE9.txt", false},          // Latin-1
        {"\xC0\x80", false},             // modified UTF-8's U+0000
        {"\xC1\xBF", false},             // overlong
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // past U+10FFFF
        {"\xE6\x97", false},             // cut short
        {"\x80", false},                 // a lone continuation byte
        {"\xFF", false},
    };
    for (const auto& c : cases) {
        // PrintToString escapes the bytes, so that a failure message stays readable for input that
        // is not UTF-8.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(IsUtf8(c.bytes), c.utf8);
    }
}
