// Files whose path is not UTF-8 are read through their descriptors; Apache
// Tika must still see their names, which its type detection matches by
// extension: the same document gives the same text under any name.
#include "engine_fixture.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const auto* const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Detected by content alone, each of these is something else: the Greek
// text nothing at all, the mailbox one plain text, and the compressed file
// is read but its inner file gets a number for a name.
struct Document
{
    const char* extension;
    std::string bytes;
    std::vector<std::string> expected; // in the text under a UTF-8 name
    std::string unexpected;
};

const Document kDocuments[] = {
    {".txt",
     // "Καλημέρα κόσμε. ..." in ISO-8859-7
     "\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1\x20\xEA\xFC\xF3\xEC\xE5\x2E\x20\xC7\x20\xE3\xF1\xDE\xE3\xEF"
     "\xF1\xE7\x20\xEA\xE1\xF6\xDD\x20\xE1\xEB\xE5\xF0\xEF\xFD\x20\xF0\xE7\xE4\xDC\x20\xF0\xDC\xED"
     "\xF9\x20\xE1\xF0\xFC\x20\xF4\xEF\x20\xF4\xE5\xEC\xF0\xDD\xEB\xE9\xEA\xEF\x20\xF3\xEA\xF5\xEB"
     "\xDF\x2E\n",
     {"Καλημέρα κόσμε. Η γρήγορη καφέ αλεπού πηδά πάνω από το τεμπέλικο σκυλί."},
     ""},
    {".mbox",
     "From alice@example.org Mon Jan  1 10:00:00 2024\n"
     "From: Alice <alice@example.org>\n"
     "To: Bob <bob@example.org>\n"
     "Subject: First message\n"
     "Date: Mon, 1 Jan 2024 10:00:00 +0000\n"
     "\n"
     "Hello Bob, this is the first message.\n"
     "\n"
     "From bob@example.org Tue Jan  2 11:00:00 2024\n"
     "From: Bob <bob@example.org>\n"
     "To: Alice <alice@example.org>\n"
     "Subject: Second message\n"
     "Date: Tue, 2 Jan 2024 11:00:00 +0000\n"
     "\n"
     "Hello Alice, this is the reply.\n",
     {"Hello Bob, this is the first message.", "Hello Alice, this is the reply."},
     "Subject:"},
    {".txt.gz",
     // "Inside the compressed file.\n", gzip-compressed
     std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\xF3\xCC\x2B\xCE\x4C\x49\x55\x28\xC9"
                 "\x48\x55\x48\xCE\xCF\x2D\x28\x4A\x2D\x2E\x4E\x4D\x51\x48\xCB\xCC\x49\xD5\xE3"
                 "\x02\x00\xD7\xF4\x00\xF5\x1C\x00\x00\x00",
                 48),
     {"doc-\xC3\xA9.txt\n", "Inside the compressed file."},
     ""},
};

const std::string kUtf8Name = "doc-\xC3\xA9";   // "doc-é"
const std::string kLatin1Name = "doc-\xE9";     // the same in Latin-1
const std::string kJavaName = "doc-\xEF\xBF\xBD"; // as Java decodes the Latin-1 one

} // namespace

TEST(TikaNames, NameThatIsNotUtf8DetectsAsItsUtf8Twin)
{
    ScratchDir dir;
    for (const Document& d : kDocuments) {
        SCOPED_TRACE(d.extension);
        const fs::path utf8 = dir.path() / (kUtf8Name + d.extension);
        const fs::path latin1 = dir.path() / (kLatin1Name + d.extension);
        WriteFile(utf8, d.bytes);
        WriteFile(latin1, d.bytes);

        const Extraction underUtf8 = FromFile(utf8);
        ASSERT_GT(underUtf8.result, 0);
        for (const std::string& piece : d.expected)
            ASSERT_NE(underUtf8.text.find(piece), std::string::npos) << underUtf8.text;
        if (!d.unexpected.empty()) {
            ASSERT_EQ(underUtf8.text.find(d.unexpected), std::string::npos) << underUtf8.text;
        }

        // Only a name that Tika writes into the text, such as the inner
        // file's of a compressed one, shows the stray byte as U+FFFD.
        const Extraction underLatin1 = FromFile(latin1);
        EXPECT_EQ(underLatin1.result, int(ReplaceAll(underUtf8.text, kUtf8Name, kJavaName).size()));
        EXPECT_EQ(underLatin1.text, ReplaceAll(underUtf8.text, kUtf8Name, kJavaName));
    }
}

TEST(TikaNames, Utf8NameInAFolderThatIsNotUtf8KeepsItsName)
{
    ScratchDir dir;
    const fs::path folder = dir.path() / "folder-\xE9";
    fs::create_directory(folder);
    for (const Document& d : kDocuments) {
        SCOPED_TRACE(d.extension);
        const fs::path utf8 = dir.path() / (kUtf8Name + d.extension);
        const fs::path inFolder = folder / (kUtf8Name + d.extension);
        WriteFile(utf8, d.bytes);
        WriteFile(inFolder, d.bytes);

        const Extraction underUtf8 = FromFile(utf8);
        ASSERT_GT(underUtf8.result, 0);
        const Extraction e = FromFile(inFolder);
        EXPECT_EQ(e.text, underUtf8.text);
    }

    // Characters that a URL would read otherwise stay part of the name.
    for (const char* name : {"100% done.txt", "a#b.txt", "why?.txt", "%41.txt"}) {
        SCOPED_TRACE(name);
        WriteFile(folder / name, std::string("file ") + name + "\n");
        const Extraction e = FromFile(folder / name);
        ASSERT_GT(e.result, 0);
        EXPECT_NE(e.text.find(std::string("file ") + name), std::string::npos) << e.text;
    }
}
