// The VM's heap budget, in a process of its own: the budget is fixed as the
// VM starts, and this one is small, so that a small document that expands
// into millions of objects passes it at once.
//
// A document past the budget fails like an unreadable one, and the engine
// goes on: every document read after it gives exactly the text it gave
// before.
#include "engine_fixture.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Far below what the documents after it need, and far above what the
// fixtures need.
constexpr unsigned kSmallHeapMegabytes = 64;

const auto* const g_environment = testing::AddGlobalTestEnvironment(
    new EngineEnvironment([] { Tika::SetHeapBudget(kSmallHeapMegabytes); }));

} // namespace

TEST(TikaHeap, ADocumentPastTheBudgetFailsAndTheEngineGoesOn)
{
    ASSERT_TRUE(g_engine->isExistJRE());
    const ScratchDir dir("quarvel-heap");
    // 4 million shared strings of one letter each: some 200 MB of Java
    // objects, from a file of some 160 kB.
    const fs::path bomb = dir.path() / "strings-bomb.xlsx";
    const std::string make = std::string("'") + QUARVEL_PYTHON + "' '" + QUARVEL_MAKE_XLSX
        + "' bomb 4000000 '" + bomb.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;

    std::vector<std::string> documents;
    std::vector<Extraction> fresh;
    for (const char* name : {"hello.txt", "hello.pdf", "hello.docx", "hello.odt", "hello.html"}) {
        documents.push_back(std::string(QUARVEL_FIXTURES) + "/" + name);
        fresh.push_back(FromFile(documents.back()));
        ASSERT_GT(fresh.back().result, 0) << name;
    }

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Extraction e = FromFile(bomb);
        std::printf("a strings bomb on a heap of %u MB: %d\n", kSmallHeapMegabytes, e.result);
        EXPECT_EQ(e.result, -1) << "the document was read past the heap's budget";
        EXPECT_TRUE(e.pointerUntouched);
        EXPECT_EQ(g_engine->LastFailure(), Tika::Failure::HeapBudget);
        for (std::size_t d = 0; d < documents.size(); ++d) {
            const Extraction after = FromFile(documents[d]);
            EXPECT_EQ(after.result, fresh[d].result) << documents[d];
            EXPECT_TRUE(after.text == fresh[d].text) << documents[d] << " differs from before";
        }
    }
}
