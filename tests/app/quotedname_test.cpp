// How a name from outside is written on standard error: one line of plain
// characters that reads back to the name's bytes.
#include "quotedname.h"

#include <gtest/gtest.h>

#include <string>

TEST(QuoteName, EscapesWhatDrivesTheTerminal)
{
    const struct
    {
        std::string bytes;
        const char* utf8;  // under a UTF-8 locale
        const char* ascii; // under any other
    } cases[] = {
        {"report.pdf", "report.pdf", "report.pdf"},
        {"my 'own' \"file\".pdf", "my 'own' \"file\".pdf", "my 'own' \"file\".pdf"},
        {"a\\b", "a\\\\b", "a\\\\b"},
        // ESC, CSI, OSC 52 with BEL, a carriage return, a forged second line.
        {"\x1B[31mRED", "\\033[31mRED", "\\033[31mRED"},
        {"\x1B]52;c;ZWNobw==\a.pdf", "\\033]52;c;ZWNobw==\\a.pdf", "\\033]52;c;ZWNobw==\\a.pdf"},
        {"a\rb\nquarvel: x", "a\\rb\\nquarvel: x", "a\\rb\\nquarvel: x"},
        {std::string("a\0b", 3), "a\\000b", "a\\000b"},
        {"\b\t\v\f\x7F\x01", "\\b\\t\\v\\f\\177\\001", "\\b\\t\\v\\f\\177\\001"},
        // C1 controls as UTF-8 (U+009B, CSI) and as bare bytes.
        {"a\xC2\x9B" "31m", "a\\302\\23331m", "a\\302\\23331m"},
        {"a\x9B" "31m", "a\\23331m", "a\\23331m"},
        // Bidirectional overrides and isolates, and the line separator.
        {"evil\xE2\x80\xAEgpj.exe", "evil\\342\\200\\256gpj.exe", "evil\\342\\200\\256gpj.exe"},
        {"\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\xA8", "\\342\\201\\246x\\342\\201\\251\\342\\200\\250",
         "\\342\\201\\246x\\342\\201\\251\\342\\200\\250"},
        // Text is kept where the terminal speaks it.
        {"caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80",
         "caf\\303\\251 \\346\\227\\245\\360\\237\\230\\200"},
        // Latin-1, and UTF-8 that is not well formed: overlong, a surrogate,
        // past U+10FFFF, cut short.
        {"caf\xE9-missing.pdf", "caf\\351-missing.pdf", "caf\\351-missing.pdf"},
        {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", "\\300\\257\\355\\240\\200\\364\\220\\200\\200",
         "\\300\\257\\355\\240\\200\\364\\220\\200\\200"},
        {"x\xE6\x97", "x\\346\\227", "x\\346\\227"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(QuoteName(c.bytes, /*utf8=*/true), c.utf8);
        EXPECT_EQ(QuoteName(c.bytes, /*utf8=*/false), c.ascii);
    }
}
