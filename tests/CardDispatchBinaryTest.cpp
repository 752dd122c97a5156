// Whole jobs through the built filter: every page reaches its model's printer as the
// card sequence of its family.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "Printer/CommandTokens.h"
#include "decoder/StreamDecoder.h"
#include "support/FilterRun.h"
#include "support/PpdWriter.h"
#include "support/PrinterEmulator.h"
#include "support/RasterWriter.h"

namespace {

using Tokens_t = std::vector<std::string>;
using Options = std::vector<std::pair<std::string, std::string>>;

const std::string kDir = std::string(ZAVCP_TEST_TMP) + "/dispatch";

// One raster page per letter: 'w' white, 'i' inked (a colour pattern).
std::vector<RasterPage> Pages(const std::string& kinds) {
    std::vector<RasterPage> pages;
    for (char kind : kinds) {
        RasterPage page;
        if (kind == 'w')
            page.pixels.assign(static_cast<size_t>(page.BytesPerLine()) * page.height, 255);
        pages.push_back(page);
    }
    return pages;
}

// A job on `model` whose PPD offers each option with the one given value.
FilterRun Job(int model, const Options& options, const std::string& pages) {
    mkdir(ZAVCP_TEST_TMP, 0755);
    mkdir(kDir.c_str(), 0755);
    std::vector<PpdOption> ppdOptions;
    for (const auto& [keyword, value] : options)
        ppdOptions.push_back(NumberedOption(keyword, {value}, value));
    FilterRun run;
    run.ppd = kDir + "/job.ppd";
    EXPECT_TRUE(WritePpd(*run.ppd, model, ppdOptions));
    run.args = JobArgs();
    run.input = RasterStream(Pages(pages));
    return run;
}

std::vector<zvdec::Event> Events(const FilterResult& r) {
    return zvdec::StreamDecoder::DecodeAll(reinterpret_cast<const unsigned char*>(r.out.data()),
                                           r.out.size());
}

// CUPS accounting lines of the given pages.
std::string PageLines(std::initializer_list<int> pages) {
    std::string out;
    for (int page : pages)
        out += "PAGE: " + std::to_string(page) + " 1\n";
    return out;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct JobCase {
    const char* name;
    int model;
    Options options;
    std::string pages;
    Tokens_t expected;
    std::string err;  // everything the filter writes to standard error
    // Log lines and how often each must occur.
    std::vector<std::pair<std::string, size_t>> logCounts = {};
};

// Runs every case; each panel must carry a whole plane of its announced size.
void RunCases(const std::vector<JobCase>& cases) {
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        FilterResult r = Job(c.model, c.options, c.pages).Run();
        EXPECT_EQ(r.exitStatus, c.err.rfind("ERROR: ") != std::string::npos ? 1 : 0);
        EXPECT_EQ(r.err, c.err);
        std::vector<zvdec::Event> events = Events(r);
        EXPECT_EQ(CommandTokens(events), c.expected);
        for (const zvdec::Event& e : events) {
            if (e.command == zvdec::Command::ColorData && e.text != "WrBitMap" &&
                e.text != "ErBitMap") {
                EXPECT_EQ(e.Param("size"), e.Param("width") * e.Param("height")) << e.text;
            }
        }
        for (const auto& [line, times] : c.logCounts) {
            EXPECT_EQ(Count(r.log, line), times) << line;
        }
    }
}

const Tokens_t kYMC = {"SetYMC", "Panel:Yellow", "Panel:Magenta", "Panel:Cyan"};

TEST(CardDispatchBinary, DirectToCardModels) {
    RunCases({
        {"white simplex card: feed, eject",
         120,
         {{"Rbn", "4"}},
         "w",
         {"Feed", "Out"},
         PageLines({1})},
        {"duplex card with a white back is not turned over",
         122,
         {{"Rbn", "0"}, {"DualSidePrinting", "1"}},
         "iw",
         Join({{"Feed"}, kYMC, {"Out"}}),
         PageLines({1, 2})},
        {"duplex job of two pages is one card",
         123,
         {{"Rbn", "0"}, {"DualSidePrinting", "1"}},
         "ii",
         Join({{"Feed"}, kYMC, {"Turn0"}, kYMC, {"Out"}}),
         PageLines({1, 2})},
        {"duplex job of three pages: the last card has its front only",
         120,
         {{"Rbn", "0"}, {"DualSidePrinting", "1"}},
         "iii",
         Join({{"Feed"}, kYMC, {"Turn0"}, kYMC, {"Out", "Feed"}, kYMC, {"Out"}}),
         // The front-only card counts its blank back: one sheet, two impressions a card.
         PageLines({1, 2, 3, 4}),
         // A sequencer per card, a renderer per page; the pending card's sequencer is left
         // to the end of the job.
         {{"Only one page but selected duplex, print last page", 1},
          {"Create printer :Vela", 2},
          {"EndPage Delete printer instance.", 1},
          {"Create render :Vela", 3},
          {"Delete render instance.", 3}}},
        // Ribbon 3 has no handler: the job stops before the card is fed.
        {"unsupported ribbon",
         120,
         {{"Rbn", "3"}},
         "i",
         {},
         "ERROR: Page 1: no ribbon handler for ribbon 3.\n",
         {{"LOG_ERROR Create ribbon failed", 1}}},
    });
}

// An interval ribbon without its mask (no configuration folders here): the job fails with
// the file named before the card is fed, instead of leaving a card in the printer.
TEST(CardDispatchBinary, IntervalRibbonWithoutItsMaskFailsBeforeTheFeed) {
    FilterResult r = Job(120, {{"Rbn", "7"}}, "i").Run();
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_TRUE(r.out.empty());
    const std::string tail = "VelaDriver/Filter/iValid.bmp is missing.\n";
    EXPECT_EQ(r.err.rfind("ERROR: Page 1: the interval mask /", 0), 0u) << r.err;
    EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
    EXPECT_TRUE(r.err.size() > tail.size() &&
                r.err.compare(r.err.size() - tail.size(), tail.size(), tail) == 0)
        << r.err;
}

// YMCK split across the card: colour from the front's page, black from the back's.
TEST(CardDispatchBinary, SplitRibbonSendsTheFrontsFirstAndTheBacksSecondPart) {
    FilterResult r =
        Job(120, {{"Rbn", "0"}, {"DualSidePrinting", "1"}, {"SplitRibbon", "1"}}, "ii").Run();
    EXPECT_EQ(r.exitStatus, 0);
    std::vector<zvdec::Event> events = Events(r);
    EXPECT_EQ(CommandTokens(events),
              Join({{"Feed"}, kYMC, {"Turn0", "SetK", "Panel:Black", "Out"}}));
    for (const zvdec::Event& e : events) {
        if (e.command == zvdec::Command::ColorData) {
            EXPECT_EQ(e.Param("printType"), 1) << e.text;
        }
    }
}

// Only the front page is in the stream, and it stays open until the filter is cancelled: the
// filter cannot reach the back page or the end of the job first.
TEST(CardDispatchBinary, SigtermDuringADuplexFrontPageLeavesTheCardUnprinted) {
    FilterRun run = Job(120, {{"Rbn", "0"}, {"DualSidePrinting", "1"}}, "i");
    run.holdInputUntilTerm = true;
    run.termAfterLog = "LOG_DEBUG Create ribbon ymck";
    FilterResult r = run.Run();
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.log.find("Create ribbon ymck"), std::string::npos);
    // Without the cancel the end of the stream would print the front alone.
    EXPECT_EQ(r.log.find("Only one page but selected duplex"), std::string::npos);
}

const Tokens_t kRWCard = {"RWCardType",           "RWCardInput",      "RWCardOutput",
                          "RWPrintTemperature",   "RWContrast",       "RWPrintSpeed",
                          "RWErasingTemperature", "RWSerialStart",    "RWSetCardSurface",
                          "RWImageData",          "RWEraseImageData", "RWCardOut"};

TEST(CardDispatchBinary, RewritableModel) {
    RunCases({
        // Whatever the ribbon, model 121 writes the card's print and erase bitmaps.
        {"simplex card",
         121,
         {{"Rbn", "3"}},
         "i",
         kRWCard,
         PageLines({1}),
         {{"Create printer :Lyra", 1}, {"Create render :Lyra", 1}, {"Create ribbon rw", 1}}},
        // The printer writes one side: the back page is dropped with a warning.
        {"duplex card goes out from its front page",
         121,
         {{"DualSidePrinting", "1"}},
         "ii",
         kRWCard,
         PageLines({1}),
         {{"LOG_WARN Back page 2 of a rewritable card is not printed", 1}}},
        {"duplex job of three pages",
         121,
         {{"DualSidePrinting", "1"}},
         "iii",
         Join({kRWCard, kRWCard}),
         PageLines({1, 3})},
    });
}

TEST(CardDispatchBinary, RewritableCardBytes) {
    FilterResult r = Job(121, {{"PrintTemp", "12"}, {"Speed", "7"}}, "i").Run();
    std::vector<zvdec::Event> events = Events(r);
    ASSERT_EQ(CommandTokens(events), kRWCard);
    // The contrast command carries the print temperature.
    EXPECT_EQ(events[3].Param("value"), 12);
    EXPECT_EQ(events[4].Param("value"), 12);
    EXPECT_EQ(events[5].Param("value"), 7);
    // 648 one-bit pixels (81 bytes) by 1016 rows each.
    EXPECT_EQ(events[9].Param("size"), 81 * 1016);
    EXPECT_EQ(events[10].Param("size"), 81 * 1016);
}

const Tokens_t kOrcaWhite = {"Feed", "CardType0", "Out", "CardType1"};

TEST(CardDispatchBinary, RetransferModels) {
    const Tokens_t front = Join({{"Feed", "CardType0", "Transfer1", "Turn1"},
                                 {"Panel:Yellow", "Panel:Magenta", "Panel:Cyan"}});
    RunCases({
        {"white simplex card: no transfer",
         240,
         {{"Rbn", "0"}},
         "w",
         kOrcaWhite,
         PageLines({1}),
         {{"Create printer :Orca", 1}, {"Create render :Orca", 1}}},
        {"duplex card, blank transfer before each side",
         240,
         {{"Rbn", "0"}, {"DualSidePrinting", "1"}, {"TwiceTrans", "1"}},
         "ii",
         Join({front,
               {"Transfer0", "Turn0", "Transfer1", "Turn1", "Panel:Yellow", "Panel:Magenta",
                "Panel:Cyan", "Transfer0", "Out", "CardType1"}}),
         PageLines({1, 2})},
        {"duplex job of three pages on model 241",
         241,
         {{"Rbn", "0"}, {"DualSidePrinting", "1"}},
         "iwi",
         {"Feed", "CardType0", "Panel:Yellow", "Panel:Magenta", "Panel:Cyan", "Transfer0", "Out",
          "CardType1", "Feed", "CardType0", "Panel:Yellow", "Panel:Magenta", "Panel:Cyan",
          "Transfer0", "Out", "CardType1"},
         PageLines({1, 2, 3, 4})},
    });
}

// With replies on, the card ends at the first step whose reply does not come, and is ejected
// without awaiting more replies.
TEST(CardDispatchBinary, MissingReplyAfterTheFrontsTransferEndsAndEjectsTheCard) {
    PrinterScript script;
    script.silentAfter = 6;  // the status check, feed, card type and three panels
    PrinterEmulator printer(240, script);
    FilterResult r =
        printer.Run(Job(240, {{"Rbn", "0"}, {"DualSidePrinting", "1"}, {"Bidi", "1"}}, "ii"));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "ERROR: Lost the link to the printer: its back channel closed.\n");
    EXPECT_EQ(CommandTokens(printer.Events()),
              (Tokens_t{"GetStatus", "Feed", "CardType0", "Panel:Yellow", "Panel:Magenta",
                        "Panel:Cyan", "Transfer0", "Out", "CardType1"}));
}

// The front-only card printed at the end of the job fails the job like any other card.
TEST(CardDispatchBinary, FailingPendingCardFailsTheJob) {
    PrinterScript script;
    // Silent from the card of page 3 on: the status check, card 1 and the check after it.
    // The final status check still goes out after the failed card.
    script.silentAfter = 10;
    PrinterEmulator printer(240, script);
    FilterResult r =
        printer.Run(Job(240, {{"Rbn", "0"}, {"DualSidePrinting", "1"}, {"Bidi", "1"}}, "iwi"));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, PageLines({1, 2}) +
                         "ERROR: Lost the link to the printer: its back channel closed.\n");
    EXPECT_EQ(
        CommandTokens(printer.Events()),
        (Tokens_t{"GetStatus", "Feed", "CardType0", "Panel:Yellow", "Panel:Magenta", "Panel:Cyan",
                  "Transfer0", "Out", "CardType1", "GetStatus", "Feed", "GetStatus"}));
}

// The extended frames of model 241 are numbered through the whole job.
TEST(CardDispatchBinary, ExtendedFramesAreNumberedAcrossCards) {
    FilterResult r = Job(241, {{"Rbn", "0"}}, "iw").Run();
    std::vector<zvdec::Event> events = Events(r);
    ASSERT_EQ(CommandTokens(events), Join({{"Feed", "CardType0", "Panel:Yellow", "Panel:Magenta",
                                            "Panel:Cyan", "Transfer0", "Out", "CardType1"},
                                           kOrcaWhite}));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(events[i].extended);
        EXPECT_EQ(events[i].frameNo, static_cast<int>(i));
        EXPECT_TRUE(events[i].Ok());
    }
}

const Tokens_t kRWSettings = {"RWEnter",    "RWCardType",   "RWPrintTemperature",
                              "RWContrast", "RWPrintSpeed", "RWErasingTemperature",
                              "RWLeave"};
const Tokens_t kRWArea = Join({kRWSettings, {"Panel:WrBitMap", "Panel:ErBitMap"}});

// No erase mask is installed for these jobs, so the whole colour area of every side is
// blanked and only the rewritable areas carry data.
TEST(CardDispatchBinary, ColourAndRewritableModel) {
    // Without mask files the whole card is rewritable: inked sides that ask for colour say
    // that none prints.
    const std::string lost =
        ": the erase mask erasing_black.bmp does not load, so the whole card is rewritable";
    const std::string noColour =
        ": no colour is printed" + lost + " (only the rewritable area is written)\n";
    auto areas = [](const char* front, const char* back, const char* split = "0") {
        return Options{{"DualSidePrinting", "1"},
                       {"PrintArea", front},
                       {"PrintAreaB", back},
                       {"SplitRibbon", split}};
    };
    RunCases({
        {"simplex, both areas",
         350,
         {{"PrintArea", "0"}},
         "i",
         Join({{"Feed"}, kRWArea, {"Out"}}),
         "WARNING: Front" + noColour + PageLines({1}),
         {{"Create printer :Hydra", 1}, {"Create render :Hydra", 1}}},
        {"simplex, colour only",
         350,
         {{"PrintArea", "1"}},
         "i",
         {"Feed", "Out"},
         "WARNING: Front: nothing is printed" + lost +
             ", and PrintArea=Colour writes no rewritable area\nWARNING: The card is fed and "
             "ejected blank: its settings leave nothing to print on it\n" +
             PageLines({1})},
        {"duplex, both areas on both sides", 350, areas("0", "0"), "ii",
         Join({{"Feed"}, kRWArea, {"Turn0"}, kRWArea, {"Out"}}),
         "WARNING: Front" + noColour + "WARNING: Back" + noColour + PageLines({1, 2})},
        {"duplex, front colour, back rewritable", 350, areas("1", "2"), "ii",
         Join({{"Feed", "Turn0"}, kRWArea, {"Out"}}),
         "WARNING: Front: nothing is printed" + lost +
             ", and PrintArea=Colour writes no rewritable area\n" + PageLines({1, 2})},
        {"duplex, front rewritable, back colour", 350, areas("2", "1"), "iw",
         Join({{"Feed"}, kRWArea, {"Turn0", "Out"}}), PageLines({1, 2})},
        // A rewritable bitmap has no split form: the settings go out, the areas stay blank.
        {"duplex, split ribbon",
         350,
         areas("0", "0", "1"),
         "ii",
         Join({{"Feed"}, kRWSettings, {"Turn0"}, kRWSettings, {"Out"}}),
         "WARNING: Front: nothing is printed" + lost +
             ", and a split duplex card writes no rewritable area\nWARNING: Back: nothing is "
             "printed" +
             lost +
             ", and a split duplex card writes no rewritable area\nWARNING: The card is fed "
             "and ejected blank: its settings leave nothing to print on it\n" +
             PageLines({1, 2}),
         {{"LOG_WARN The rewritable area of a split duplex card is not written", 1}}},
    });
}

TEST(CardDispatchBinary, RewritableAreaBitmapsAreWholeCards) {
    FilterResult r = Job(350, {{"PrintArea", "2"}}, "i").Run();
    std::vector<zvdec::Event> events = Events(r);
    ASSERT_EQ(CommandTokens(events), Join({{"Feed"}, kRWArea, {"Out"}}));
    for (size_t i : {8, 9}) {
        // 656 one-bit pixels (82 bytes) by 1016 rows.
        EXPECT_EQ(events[i].Param("width"), 656);
        EXPECT_EQ(events[i].Param("height"), 1016);
        EXPECT_EQ(events[i].Param("size"), 82 * 1016);
        EXPECT_EQ(events[i].Param("rbn"), 0);
    }
}

}  // namespace
