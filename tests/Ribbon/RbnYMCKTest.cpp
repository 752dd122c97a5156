/*
 * Feeds a generated card page through colour ribbon handlers and checks the commands and panel
 * bytes that reach a recording transport. Each test describes the side in a TestJob, hands the
 * page to a handler from PanelHandler, attaches the transport, calls CreatePage and only then a
 * send method. The page carries its colours in bands at known rows, so one sampled byte per band
 * tells which panel took that colour. Most checks read decoded events; the last test compares the
 * raw bytes of two runs instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Ribbon/RibbonTestKit.h"
#include "support/PanelEvents.h"
#include "support/RecordingTransport.h"
#include "support/TestJob.h"

namespace {

// A card of `height` rows: yellow in rows 100-199, pure black in rows 300-399, white elsewhere.
xImage* YellowAndBlackPage(unsigned width, unsigned height) {
    // The caller owns the returned page; each use here passes it straight on in a unique_ptr.
    auto* page = new xImage();
    page->Create(width, height, 24);
    memset(page->GetBits(), 0xFF, page->GetDataSize());
    for (int r = 100; r < 200; ++r) {
        unsigned char* row = page->GetScanLine(r);
        for (unsigned c = 0; c < width; ++c) {
            row[3 * c] = 0;  // no blue
        }
    }
    // One memset clears 100 rows, which relies on the rows lying one after another in memory, with
    // row 301 exactly one pitch after row 300.
    memset(page->GetScanLine(300), 0, static_cast<size_t>(page->GetPitch()) * 100);
    return page;
}

enum class Ribbon { YMCK, YMCKK };
// Chooses the handler's send method: SendOnePage, SendSplitFirstPart or SendSplitSecondPart.
enum class Send { One, First, Second };

struct CardCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    Ribbon ribbon;
    int model;
    TestJob::Options options;
    // Side of the card given to the job: 1 is the front, 2 the back.
    int page;
    Send send;
    // Expected event names in sending order, separated by single spaces; empty when the side sends
    // nothing.
    std::string sequence;
    int printType;
    bool blackInColour;  // the black rows print as a Y, M, C mix
};

// These option sets must stay above kCards: objects in one source file are initialised in order of
// definition, and the table copies them.
const TestJob::Options kSplitDuplex = {{"DualSidePrinting", 1}, {"SplitRibbon", 1}};
const TestJob::Options kSplitDuplexMono = {
    {"DualSidePrinting", 1}, {"SplitRibbon", 1}, {"MonoPrint", 1}};

// clang-format off
const CardCase kCards[] = {
    {"Simplex", Ribbon::YMCK, 120, {}, 1, Send::One, "SetYMC Yellow SetK Black", 0, false},
    // Split on a simplex card changes only the print type.
    {"SimplexSplit", Ribbon::YMCK, 120, {{"SplitRibbon", 1}}, 1, Send::One, "SetYMC Yellow SetK Black", 1, false},
    {"MonoPrint", Ribbon::YMCK, 122, {{"MonoPrint", 1}}, 1, Send::One, "SetK Black", 0, false},
    {"DuplexWithoutSplitBack", Ribbon::YMCK, 123, {{"DualSidePrinting", 1}}, 2, Send::One, "SetYMC Yellow SetK Black", 0, false},
    {"SplitFrontIsColourOnly", Ribbon::YMCK, 120, kSplitDuplex, 1, Send::First, "SetYMC Yellow Magenta Cyan", 1, true},
    {"SplitBackIsBlackOnly", Ribbon::YMCK, 120, kSplitDuplex, 2, Send::Second, "SetK Black", 1, false},
    {"SplitMonoFrontSendsNothing", Ribbon::YMCK, 120, kSplitDuplexMono, 1, Send::First, "", 1, false},
    {"SplitMonoBack", Ribbon::YMCK, 120, kSplitDuplexMono, 2, Send::Second, "SetK Black", 1, false},
    {"RetransferHasNoAreaCommands", Ribbon::YMCK, 240, {}, 1, Send::One, "Yellow Black", 0, false},
    // The second black panel lets the split front keep its black.
    {"KKSplitFrontPrintsAll", Ribbon::YMCKK, 120, kSplitDuplex, 1, Send::First, "SetYMC Yellow SetK Black", 1, false},
    {"KKSplitBackIsBlackOnly", Ribbon::YMCKK, 120, kSplitDuplex, 2, Send::Second, "SetK Black", 1, false},
    {"KKSimplex", Ribbon::YMCKK, 350, {}, 1, Send::One, "SetYMC Yellow SetK Black", 0, false},
};
// clang-format on

// Value of the panel's byte at `row`, column 10 (the panels have no row filler).
int At(const zvdec::Event& panel, int row) {
    // Uses the panel's width as its row stride: row 350 of a 656 wide panel is byte 350 * 656 + 10
    // = 229610. A panel with too few rows makes at() throw, which fails the test rather than
    // reading past the end.
    return panel.bitmap.at(static_cast<size_t>(row) * panel.Param("width") + 10);
}

// Takes ownership of the page, so the caller must not delete it or use it after the handler is
// gone.
std::unique_ptr<RbnType> Make(Ribbon ribbon, const PageContext& context, xImage* page) {
    return PanelHandler(ribbon == Ribbon::YMCKK ? RBN_YMCKK : RBN_YMCK, context,
                        std::unique_ptr<xImage>(page));
}

class RbnYMCKCard : public ::testing::TestWithParam<CardCase> {};

TEST_P(RbnYMCKCard, BuildsAndSendsThePanelsOfTheSide) {
    const CardCase& c = GetParam();
    // Model 240 is the one retransfer case in the table; it gets a 1324 x 2112 page at 600 dpi,
    // the others 656 x 1016 at 300 dpi.
    const bool retransfer = c.model == 240;
    const unsigned width = retransfer ? 1324 : 656;
    const unsigned height = retransfer ? 2112 : 1016;
    TestJob job(c.model, c.options);
    job.Page(c.page, width, height, retransfer ? 600 : 300, retransfer ? 600 : 300);
    RecordingTransport transport(static_cast<printer_e>(c.model));
    std::unique_ptr<RbnType> handler =
        Make(c.ribbon, job.Context(), YellowAndBlackPage(width, height));
    handler->SetCmdHandler(transport);
    handler->CombiMask(nullptr);
    handler->CreatePage();

    const bool sent = c.send == Send::One     ? handler->SendOnePage()
                      : c.send == Send::First ? handler->SendSplitFirstPart()
                                              : handler->SendSplitSecondPart();

    // A side with nothing to print still has to report success: SplitMonoFrontSendsNothing expects
    // true here and an empty sequence below.
    ASSERT_TRUE(sent);
    std::vector<zvdec::Event> events = transport.Decode();
    // Panels without ink are not sent, so the yellow and black page normally gives no Magenta or
    // Cyan. They appear in SplitFrontIsColourOnly because the black rows are mixed from all three
    // colours there.
    ASSERT_EQ(Sequence(events), c.sequence);
    for (const zvdec::Event& e : events) {
        if (e.command == zvdec::Command::ColorData) {
            EXPECT_EQ(e.Param("printType"), c.printType) << e.text;
            EXPECT_EQ(e.Param("width"), width);
            EXPECT_EQ(e.Param("height"), height);
        }
    }
    // Rows 150, 350 and 600 fall in the yellow band, the black band and the white area. A missing
    // panel is skipped, since the sequence check has already settled which ones must exist.
    if (const zvdec::Event* yellow = Panel(events, "Yellow")) {
        EXPECT_EQ(At(*yellow, 150), 255);
        EXPECT_EQ(At(*yellow, 350), c.blackInColour ? 255 : 0);
        EXPECT_EQ(At(*yellow, 600), 0);
    }
    // Cyan is sent only where black is mixed from colour, so row 350 is full here without
    // consulting blackInColour.
    if (const zvdec::Event* cyan = Panel(events, "Cyan")) {
        EXPECT_EQ(At(*cyan, 150), 0);
        EXPECT_EQ(At(*cyan, 350), 255);
    }
    if (const zvdec::Event* black = Panel(events, "Black")) {
        EXPECT_EQ(At(*black, 350), 255);
        EXPECT_EQ(At(*black, 600), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RbnYMCKCard, ::testing::ValuesIn(kCards),
                         [](const auto& info) { return std::string(info.param.name); });

// 300 x 600 colour: the page is upscaled to 656 x 2032 for Y, M, C; black keeps 1016 rows,
// taken before the page was scaled.
TEST(RbnYMCK, ColourAndBlackGoToTheirOwnOutputSizes) {
    TestJob job(120, {{"ResolutionColor", 2}});
    job.Page(1, 656, 1016);
    RecordingTransport transport(PRINTER_VELA);
    auto handler = PanelHandler(RBN_YMCK, job.Context(),
                                std::unique_ptr<xImage>(YellowAndBlackPage(656, 1016)));
    handler->SetCmdHandler(transport);
    handler->CreatePage();

    ASSERT_TRUE(handler->SendOnePage());

    std::vector<zvdec::Event> events = transport.Decode();
    ASSERT_EQ(Sequence(events), "SetYMC Yellow SetK Black");
    // Fixed indexes are valid because the sequence was asserted first: 0 and 2 are the area
    // commands, 1 and 3 the panels.
    EXPECT_EQ(events[0].Param("height"), 2032);
    EXPECT_EQ(events[0].Param("mode"), DPI_MODE_600);
    EXPECT_EQ(events[1].Param("height"), 2032);
    // Colour rows are doubled, so panel row 300 shows page row 150, inside the yellow band. The
    // bound leaves room for values below 255 after scaling.
    EXPECT_GT(At(events[1], 300), 200);
    // Panel row 700 is page row 350, a black row: its black was taken out, so no yellow remains.
    EXPECT_EQ(At(events[1], 700), 0);
    EXPECT_EQ(events[2].Param("height"), 1016);
    EXPECT_EQ(events[2].Param("mode"), DPI_MODE_300);
    EXPECT_EQ(events[3].Param("height"), 1016);
    EXPECT_EQ(At(events[3], 350), 255);
}

// Each BlackExtraction level takes its own near-blacks into "Black" and out of the colour.
TEST(RbnYMCK, BlackExtractionLevelDecidesWhichDarkPixelsPrintInBlack) {
    // Pixel bytes are in blue, green, red order, so px[2] is the red value that decides the cyan
    // ink.
    const std::vector<unsigned char> k100{32, 31, 35}, darkGrey{70, 72, 70}, grey{100, 104, 110},
        navy{89, 20, 13};
    struct Case {
        int level;  // the option's choice number
        const std::vector<unsigned char>& px;
        bool inBlack;
    } cases[] = {
        {0, k100, false},    {1, k100, true},  {1, darkGrey, false},
        {2, darkGrey, true}, {2, grey, false}, {3, grey, true},
        {3, navy, false},    {9, k100, false},  // a value the PPD cannot offer counts as Exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.px[0]));
        TestJob job(120, {{"BlackExtraction", c.level}});
        job.Page(1, 656, 1016);
        RecordingTransport transport(PRINTER_VELA);
        auto* page = YellowAndBlackPage(656, 1016);
        // Rows 500-599 are white on the base page, so the tested colour gets a band of its own and
        // the pure black at row 350 stays as a reference.
        for (int r = 500; r < 600; ++r) {
            for (unsigned x = 0; x < 656; ++x) {
                memcpy(page->GetScanLine(r) + 3 * x, c.px.data(), 3);
            }
        }
        auto handler = PanelHandler(RBN_YMCK, job.Context(), std::unique_ptr<xImage>(page));
        handler->SetCmdHandler(transport);
        handler->CreatePage();

        ASSERT_TRUE(handler->SendOnePage());

        std::vector<zvdec::Event> events = transport.Decode();
        const zvdec::Event* black = Panel(events, "Black");
        const zvdec::Event* cyan = Panel(events, "Cyan");  // none when it has no ink
        ASSERT_TRUE(black);
        EXPECT_EQ(At(*black, 550), c.inBlack ? 255 : 0);
        // A pixel taken into black must leave no cyan. Otherwise cyan is the complement of red:
        // k100 at level 0 gives 255 - 35 = 220, navy at level 3 gives 255 - 13 = 242.
        EXPECT_EQ(cyan ? At(*cyan, 550) : 0, c.inBlack ? 0 : 255 - c.px[2]);
        EXPECT_EQ(At(*black, 350), 255);  // pure black at every level
    }
}

// A card's back that is cut when it is sent holds no planes until then, and then sends what a
// back cut at once sends: in the one pass, after scaling, at 600 dpi and without black.
TEST(RbnYMCK, BackCutWhenSentSendsTheBytesOfOneCutAtOnce) {
    const TestJob::Options duplex = {{"DualSidePrinting", 1}};
    struct Case {
        const char* name;
        int model;
        rbn_type_e ribbon;
        TestJob::Options options;
        unsigned width, height, dpi;
        bool blackFirst;  // black is taken before the page is scaled, so it is there at once
    };
    const TestJob::Options scaled = {{"DualSidePrinting", 1}, {"ResolutionColor", 2}};
    const Case cases[] = {
        {"OnePass", 120, RBN_YMCK, duplex, 656, 1016, 300, false},
        {"ScaledFirst", 120, RBN_YMCK, scaled, 656, 1016, 300, true},
        {"Retransfer600", 240, RBN_YMCK, duplex, 1324, 2112, 600, false},
        {"ColourOnly", 120, RBN_YMCS, duplex, 656, 1016, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestJob job(c.model, c.options);
        job.Page(2, c.width, c.height, c.dpi, c.dpi);
        std::vector<unsigned char> sent[2];
        // The immediate cut runs first and fills sent[0], the late one sent[1]. Each round needs a
        // new page and handler, because the handler takes the page over.
        for (bool late : {false, true}) {
            RecordingTransport transport(static_cast<printer_e>(c.model));
            auto handler =
                PanelHandler(c.ribbon, job.Context(),
                             std::unique_ptr<xImage>(YellowAndBlackPage(c.width, c.height)));
            handler->SetCmdHandler(transport);
            if (late)
                handler->CutWhenSent();
            // The late cut has to be requested before CreatePage, which otherwise cuts the planes
            // itself.
            handler->CombiMask(nullptr);
            ASSERT_TRUE(handler->CreatePage());
            // After CreatePage the late handler has ink only in ScaledFirst, where the black plane
            // already exists; the immediate one has it in every case.
            EXPECT_EQ(handler->HasInk(), !late || c.blackFirst);
            // Called in both rounds, so it must also succeed when the planes have already been
            // cut.
            ASSERT_TRUE(handler->CutPlanes());
            ASSERT_TRUE(handler->HasInk());
            ASSERT_TRUE(handler->SendOnePage());
            sent[late] = transport.Bytes();
        }
        // Without this check two empty recordings would count as equal.
        EXPECT_FALSE(sent[0].empty());
        EXPECT_TRUE(SameBytes(sent[1], sent[0]));
    }
}

}  // namespace
