// Texts longer than the engine's limit give their first characters, and say
// that they were cut; a text of exactly the limit arrives whole.
#include "engine_fixture.h"
#include "scratch_dir.h"
#include "textlimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace fs = std::filesystem;

namespace {

const auto* const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The number of UTF-16 units, as Java counts characters, in UTF-8 text.
std::size_t Utf16Units(const std::string& utf8)
{
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The first `units` UTF-16 units of UTF-8 text, without a character that
// would be split.
std::string FirstUnits(const std::string& utf8, std::size_t units)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const std::size_t width = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        const std::size_t need = byte >= 0xF0 ? 2 : 1;
        if (need > units)
            break;
        units -= need;
        i += width;
    }
    return utf8.substr(0, i);
}

// Runs the Python `script` with the paths `args`; gives its exit status.
int RunPython(const std::string& script, std::initializer_list<fs::path> args)
{
    std::string command = std::string("'") + QUARVEL_PYTHON + "' -c '" + script + "'";
    for (const fs::path& arg : args)
        command += " '" + arg.string() + "'";
    return std::system(command.c_str());
}

std::string Repeated(const std::string& piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

class LimitRestored
{
public:
    explicit LimitRestored(int limit) { g_engine->SetMaxTextCharacters(limit); }
    ~LimitRestored() { g_engine->SetMaxTextCharacters(Tika::kMaxTextCharacters); }
};

} // namespace

// At the program's own limit: the document is a little longer than it.
TEST(TikaCut, TextPastTheLimitGivesItsFirstCharacters)
{
    ScratchDir dir;
    std::string text;
    text.reserve(Tika::kMaxTextCharacters + 200);
    for (int line = 0; text.size() < std::size_t(Tika::kMaxTextCharacters) + 100; ++line)
        text += "line " + std::to_string(line) + " of a long document\n";
    WriteFile(dir.path() / "long.txt", text);

    const auto start = std::chrono::steady_clock::now();
    const Extraction e = FromFile(dir.path() / "long.txt");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%zu characters: cut to %d in %.1f s\n", text.size(), e.result, took.count());
    ASSERT_EQ(e.result, Tika::kMaxTextCharacters);
    EXPECT_TRUE(e.terminated);
    EXPECT_TRUE(g_engine->IsTextCut());
    EXPECT_TRUE(e.text == text.substr(0, std::size_t(Tika::kMaxTextCharacters)));

    // The flag belongs to the last extraction only.
    ASSERT_GT(FromFile(std::string(QUARVEL_FIXTURES) + "/hello.txt").result, 0);
    EXPECT_FALSE(g_engine->IsTextCut());
}

// A document of exactly the program's own limit arrives whole, with no
// word of a cut, although Tika ends its text with one more line break.
TEST(TikaCut, TextOfExactlyTheLimitArrivesWhole)
{
    ScratchDir dir;
    std::string text;
    text.reserve(Tika::kMaxTextCharacters);
    for (int line = 0; text.size() < std::size_t(Tika::kMaxTextCharacters) - 100; ++line)
        text += "line " + std::to_string(line) + " of a long document\n";
    text += std::string(std::size_t(Tika::kMaxTextCharacters) - 1 - text.size(), 'x') + "\n";
    ASSERT_EQ(text.size(), std::size_t(Tika::kMaxTextCharacters));
    WriteFile(dir.path() / "exact.txt", text);

    const Extraction e = FromFile(dir.path() / "exact.txt");
    ASSERT_EQ(e.result, Tika::kMaxTextCharacters);
    EXPECT_FALSE(g_engine->IsTextCut());
    EXPECT_TRUE(e.text == text);
}

// A document of exactly a shortened limit followed by white space, in any
// script, arrives whole and not cut; a letter after that white space cuts
// it, and so does white space that runs on past its own bound.
TEST(TikaCut, OnlyWhiteSpacePastTheLimitIsNoCut)
{
    constexpr int kLimit = 100000;
    const LimitRestored limit(kLimit);
    ScratchDir dir;
    // Its first line tells Tika's detector that the file is UTF-8, which it
    // guesses from the first few thousand bytes.
    std::string text = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\n";
    for (int line = 0; text.size() < std::size_t(kLimit) - 100; ++line)
        text += "line " + std::to_string(line) + " of a document\n";
    text += std::string(std::size_t(kLimit) - Utf16Units(text), 'x');

    const struct
    {
        const char* what;
        std::string after;
        bool cut;
    } cases[] = {
        {"nothing", "", false},
        {"1,500 spaces", std::string(1500, ' '), false},
        {"5,000 line breaks", std::string(5000, '\n'), false},
        {"200,000 tabs, spaces and line breaks", std::string(200000 / 4, ' ') + std::string(200000 / 4, '\t')
             + std::string(200000 / 2, '\n'), false},
        {"1,500 spaces and a letter", std::string(1500, ' ') + "y", true},
        // U+00A0 no-break, U+3000 ideographic, U+2028 line separator, U+0085 next line.
        {"no-break, ideographic and other spaces of Unicode",
         Repeated("\xC2\xA0\xE3\x80\x80\xE2\x80\xA8\xC2\x85", 1000), false},
        {"white space just under its bound",
         std::string(std::size_t(TextLimit::kWhiteSpacePastLimit) - 1000, ' '), false},
        {"white space past its bound",
         std::string(std::size_t(TextLimit::kWhiteSpacePastLimit) + 1000, ' '), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir.path() / "padded.txt", text + c.after);
        const Extraction e = FromFile(dir.path() / "padded.txt");
        ASSERT_EQ(e.result, int(text.size()));
        EXPECT_EQ(g_engine->IsTextCut(), c.cut);
        EXPECT_TRUE(e.text == text);
    }
}

// Around a shortened limit, Tika's own text of a document: whole at exactly
// the limit, and when only white space lies past it; its first characters
// below that, and never half a character beyond the Basic Multilingual
// Plane.
TEST(TikaCut, CutsTikasTextAtTheLimit)
{
    ScratchDir dir;
    std::string text;
    for (int line = 0; line < 3000; ++line)
        text += "line " + std::to_string(line) + ": caf\xC3\xA9, \xE6\x97\xA5\xE6\x9C\xAC, \xF0\x9F\x98\x80\n";
    WriteFile(dir.path() / "mixed.txt", text);

    const Extraction whole = FromFile(dir.path() / "mixed.txt");
    ASSERT_GT(whole.result, 0);
    ASSERT_FALSE(g_engine->IsTextCut());
    ASSERT_EQ(whole.text.substr(0, 30), text.substr(0, 30));
    const std::size_t units = Utf16Units(whole.text);
    // Tika's text ends in line breaks of its own after the document's last line.
    const std::size_t lastLetter = whole.text.find_last_not_of("\n");
    const std::size_t spaceAtEnd = whole.text.size() - 1 - lastLetter;
    ASSERT_GE(spaceAtEnd, 2u);
    const std::size_t emoji =
        Utf16Units(whole.text.substr(0, whole.text.find("\xF0\x9F\x98\x80")));

    const struct
    {
        const char* what;
        std::size_t limit;
        bool cut;
    } cases[] = {
        {"exactly the limit", units, false},
        {"only a line break past the limit", units - 1, false},
        {"only line breaks past the limit", units - spaceAtEnd, false},
        {"one letter past the limit", units - spaceAtEnd - 1, true},
        {"a third of the limit", units / 3, true},
        {"just before a character beyond the BMP", emoji, true},
        {"between the halves of a character beyond the BMP", emoji + 1, true},
        {"just after a character beyond the BMP", emoji + 2, true},
        {"one character", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LimitRestored limit(int(c.limit));
        const Extraction e = FromFile(dir.path() / "mixed.txt");
        ASSERT_GE(e.result, 0);
        EXPECT_EQ(g_engine->IsTextCut(), c.cut);
        EXPECT_TRUE(e.terminated);
        EXPECT_EQ(e.text, FirstUnits(whole.text, c.limit));
    }
}

// A zip holding 400 MiB of one letter: reading stops at the limit, long
// before the deadline, and the text up to there is kept. (Apache Tika's own
// zip bomb check fails a denser one, whose text would outgrow its compressed
// bytes read so far a hundredfold before the limit: that is a failure.)
TEST(TikaCut, ZipBombEndsAtTheLimit)
{
    ScratchDir dir;
    const fs::path bomb = dir.path() / "bomb.zip";
    ASSERT_EQ(RunPython("import sys, zipfile\n"
                        "with zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED) as z:\n"
                        "    with z.open(\"bomb.txt\", \"w\", force_zip64=True) as f:\n"
                        "        for _ in range(400): f.write(b\"a\" * (1 << 20))",
                        {bomb}),
              0);
    ASSERT_LT(fs::file_size(bomb), 1u << 20);

    const auto start = std::chrono::steady_clock::now();
    const Extraction e = FromFile(bomb);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%ju-byte zip of 400 MiB: %d bytes of text in %.1f s\n",
                std::uintmax_t(fs::file_size(bomb)), e.result, took.count());
    ASSERT_EQ(e.result, Tika::kMaxTextCharacters);
    EXPECT_TRUE(g_engine->IsTextCut());
    // The entry's name heads its text.
    const std::string heading = "\nbomb.txt\n";
    ASSERT_EQ(e.text.substr(0, heading.size()), heading);
    EXPECT_EQ(e.text.find_first_not_of('a', heading.size()), std::string::npos);
    EXPECT_LT(took, Tika::kExtractionWallCap);
}

// A compressed text whose white tail runs far past the limit: the text up to
// the limit arrives, cut, without reading the tail, which would otherwise
// outgrow its compressed bytes a hundredfold and trip Tika's zip bomb guard.
TEST(TikaCut, ACompressedWhiteTailKeepsTheTextUpToTheLimit)
{
    constexpr int kLimit = 100000;
    const LimitRestored limit(kLimit);
    ScratchDir dir;
    std::string text;
    for (int line = 0; text.size() < std::size_t(kLimit) - 1000; ++line)
        text += "line " + std::to_string(line) + " of a document\n";
    const fs::path tail = dir.path() / "tail.txt";
    WriteFile(tail, text);
    const fs::path gz = dir.path() / "tail.txt.gz";
    ASSERT_EQ(RunPython("import gzip, sys\n"
                        "with open(sys.argv[1], \"rb\") as t, gzip.open(sys.argv[2], \"wb\") as z:\n"
                        "    z.write(t.read())\n"
                        "    for _ in range(64): z.write(b\" \" * (1 << 20))",
                        {tail, gz}),
              0);

    const Extraction e = FromFile(gz);
    ASSERT_EQ(e.result, kLimit);
    EXPECT_TRUE(g_engine->IsTextCut());
    // The archive's entry is headed by its name; the document's text follows.
    EXPECT_NE(e.text.find(text.substr(0, 1000)), std::string::npos);
}
