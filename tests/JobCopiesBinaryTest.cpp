// Copies and page accounting of whole jobs through the built filter: the filter makes the
// copies, so every copy of a two-sided job starts on a new card, collated or not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Printer/CommandTokens.h"
#include "decoder/StreamDecoder.h"
#include "support/FilterRun.h"
#include "support/PpdWriter.h"
#include "support/RasterWriter.h"

namespace {

using Tokens_t = std::vector<std::string>;

const std::string kDir = std::string(ZAVCP_TEST_TMP) + "/copies";
const Tokens_t kYMC = {"SetYMC", "Panel:Yellow", "Panel:Magenta", "Panel:Cyan"};
// One Feed and one Out frame both sides of a card, with Turn0 between the two sets of panels. A
// second Feed in the output therefore means a second card.
const Tokens_t kTwoSided = Join({{"Feed"}, kYMC, {"Turn0"}, kYMC, {"Out"}});
const Tokens_t kFrontOnly = Join({{"Feed"}, kYMC, {"Out"}});

// Flattens the cards in the order given into one token list, the form in which the decoded output
// of a whole job is compared.
Tokens_t Repeat(std::initializer_list<Tokens_t> cards) {
    Tokens_t out;
    for (const Tokens_t& card : cards)
        out.insert(out.end(), card.begin(), card.end());
    return out;
}

// Keeps order and repeats: {1, 1} gives "PAGE: 1 1" twice, each with its newline, as uncollated
// copies of page 1 do.
std::string PageLines(std::initializer_list<int> pages) {
    std::string out;
    for (int page : pages)
        out += "PAGE: " + std::to_string(page) + " 1\n";
    return out;
}

struct CopiesCase {
    const char* name;
    const char* duplex;  // DualSidePrinting code
    // Kept as text so that a case can pass something that is no number, such as "x".
    const char* copies;  // the spooler's copies argument
    const char* options;
    // Raster pages sent in, before any copies are made.
    int pages;
    Tokens_t cards;
    std::string accounting;
};

TEST(JobCopiesBinary, CopiesAndAccountingLines) {
    mkdir(ZAVCP_TEST_TMP, 0755);
    mkdir(kDir.c_str(), 0755);
    // Three pages two-sided fill two cards: pages 1 and 2, then page 3 with a blank back that
    // still counts as 4. Two collated copies give 1 2 3 4 1 2 3 4, uncollated ones 1 2 1 2 3 4 3
    // 4.
    const CopiesCase cases[] = {
        {"one two-sided card: one impression per side", "1", "1", "", 2, kTwoSided,
         PageLines({1, 2})},
        // CUPS halves the impressions of a two-sided job for its sheets.
        {"front-only card of a two-sided job counts its blank back", "1", "1", "", 1, kFrontOnly,
         PageLines({1, 2})},
        {"simplex, collated", "0", "2", "", 2,
         Repeat({kFrontOnly, kFrontOnly, kFrontOnly, kFrontOnly}), PageLines({1, 2, 1, 2})},
        {"simplex, uncollated", "0", "2", "Collate=c0", 2,
         Repeat({kFrontOnly, kFrontOnly, kFrontOnly, kFrontOnly}), PageLines({1, 1, 2, 2})},
        {"two-sided, collated: each copy on new cards", "1", "2", "", 3,
         Repeat({kTwoSided, kFrontOnly, kTwoSided, kFrontOnly}),
         PageLines({1, 2, 3, 4, 1, 2, 3, 4})},
        {"two-sided, uncollated: each card in turn", "1", "2", "Collate=c0", 3,
         Repeat({kTwoSided, kTwoSided, kFrontOnly, kFrontOnly}),
         PageLines({1, 2, 1, 2, 3, 4, 3, 4})},
        {"copies argument that is no number prints once", "1", "x", "", 2, kTwoSided,
         PageLines({1, 2})},
    };
    for (const CopiesCase& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRun run;
        run.ppd = kDir + "/job.ppd";
        // DualSidePrinting has the case's code as its single choice and default, so it needs no
        // job option. Collate defaults to 1, and the options text overrides it.
        ASSERT_TRUE(WritePpd(*run.ppd, 120,
                             {NumberedOption("Rbn", {"0"}, "0"),
                              NumberedOption("DualSidePrinting", {c.duplex}, c.duplex),
                              NumberedOption("Collate", {"1", "0"}, "1")}));
        // A CUPS filter given these five arguments and no file name reads its raster from standard
        // input.
        run.args = {"1", "tester", "title", c.copies, c.options};
        run.input = RasterStream(std::vector<RasterPage>(c.pages));
        FilterResult r = run.Run();
        EXPECT_EQ(r.exitStatus, 0);
        // An exact match, so any other text on standard error fails the case too.
        EXPECT_EQ(r.err, c.accounting);
        EXPECT_EQ(CommandTokens(zvdec::StreamDecoder::DecodeAll(
                      reinterpret_cast<const unsigned char*>(r.out.data()), r.out.size())),
                  c.cards);
    }
}

}  // namespace
