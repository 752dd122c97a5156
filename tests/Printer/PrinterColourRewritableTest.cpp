#include <algorithm>
#include <string>

#include "Printer/PrinterColourRewritable.h"
#include "Ribbon/RbnRW.h"
#include "Ribbon/RibbonTestKit.h"
#include "SequencerKit.h"

namespace {

using namespace seqkit;
using Tokens_t = std::vector<std::string>;

// The run expected before each rewritable panel. It ends with RWLeave, so the panel itself goes
// out after rewritable mode has been left.
const Tokens_t kSettings = {"RWEnter",    "RWCardType",   "RWPrintTemperature",
                            "RWContrast", "RWPrintSpeed", "RWErasingTemperature",
                            "RWLeave"};

// One card and the tokens it must produce. The areas are 0 for both, 1 for colour only and 2 for
// rewritable only. A side without ink is a white page. In the tokens, F and B are the colour
// panels of front and back, RF and RB the rewritable ones, and -1 or -2 is the part of a split
// ribbon.
struct HydraCase {
    const char* name;
    bool duplex;
    bool split;
    int frontArea;
    int backArea;
    bool frontInk;
    bool backInk;
    Tokens_t expected;
};

// The selected area decides whether the settings run appears at all: colour only on the front and
// rewritable only on the back gives Feed, Panel:F, Turn0, then the settings and Panel:RB. A duplex
// card is turned over even for a white back, unlike on the direct sequencer.
TEST(PrinterColourRewritable, PrintsTheAreasEachSideSelects) {
    const HydraCase cases[] = {
        {"simplex, both areas", false, false, 0, 0, true, false,
         Join({{"Feed", "Panel:F"}, kSettings, {"Panel:RF", "Out"}})},
        {"simplex, colour only, white page: no rewritable command",
         false,
         false,
         1,
         0,
         false,
         false,
         {"Feed", "Out"}},
        {"simplex, rewritable only, however inked", false, false, 2, 0, true, false,
         Join({{"Feed"}, kSettings, {"Panel:RF", "Out"}})},
        {"simplex never splits", false, true, 0, 0, true, false,
         Join({{"Feed", "Panel:F"}, kSettings, {"Panel:RF", "Out"}})},
        {"duplex, both areas on both sides", true, false, 0, 0, true, true,
         Join({{"Feed", "Panel:F"},
               kSettings,
               {"Panel:RF", "Turn0", "Panel:B"},
               kSettings,
               {"Panel:RB", "Out"}})},
        {"duplex, front colour, back rewritable", true, false, 1, 2, true, true,
         Join({{"Feed", "Panel:F", "Turn0"}, kSettings, {"Panel:RB", "Out"}})},
        {"duplex, white back is still turned over",
         true,
         false,
         1,
         1,
         true,
         false,
         {"Feed", "Panel:F", "Turn0", "Out"}},
        {"duplex, split asks every handler for its part", true, true, 0, 0, true, true,
         Join({{"Feed", "Panel:F-1"},
               kSettings,
               {"Panel:RF-1", "Turn0", "Panel:B-2"},
               kSettings,
               {"Panel:RB-2", "Out"}})},
    };
    for (const HydraCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestJob tj(350, {{"DualSidePrinting", c.duplex},
                         {"SplitRibbon", c.split},
                         {"PrintArea", c.frontArea},
                         {"PrintAreaB", c.backArea}});
        const JobInfo& job = tj.Info();
        RecordingTransport t(job.Printer());
        Open<PrinterColourRewritable> seq(job);
        EXPECT_TRUE(PrintCard(seq, job, t, c.duplex, c.frontInk, c.backInk, true));
        EXPECT_EQ(Tokens(t), c.expected);
    }
}

TEST(PrinterColourRewritable, SplitDuplexCardWarnsThatItsRewritableAreaIsNotWritten) {
    // The front is fixed to colour only, so the back alone decides: 0 includes a rewritable area
    // and warns once, 1 has none and stays silent.
    for (int backArea : {0, 1}) {
        TestJob tj(350, {{"DualSidePrinting", 1},
                         {"SplitRibbon", 1},
                         {"PrintArea", 1},
                         {"PrintAreaB", backArea}});
        const JobInfo& job = tj.Info();
        RecordingTransport t(job.Printer());
        Open<PrinterColourRewritable> seq(job);
        LogCapture log;
        EXPECT_TRUE(PrintCard(seq, job, t, true, true, true, true));
        EXPECT_EQ(Count(log, "LOG_WARN The rewritable area of a split duplex card is not written"),
                  backArea == 0 ? 1 : 0);
    }
}

// Only a missing panel, feed, turn-over or eject reply ends the card, which is then ejected;
// the replies of entering and leaving rewritable mode are not needed.
TEST(PrinterColourRewritable, SettingsRepliesAreIgnoredButAMissingPanelReplyEndsTheCard) {
    TestJob tj(350, {{"Bidi", 1}});
    const JobInfo& job = tj.Info();
    RecordingTransport t(job.Printer());
    t->AwaitReplies(job.Bidirection());
    // The two replies are used up by Feed and Panel:F. The settings then get none and the card
    // goes on, until the missing reply to Panel:RF makes Print fail. Out is still sent, though no
    // reply is left for it either.
    ASSERT_TRUE(t.QueueReplies(2));  // feed and the colour panel only
    Open<PrinterColourRewritable> seq(job);
    EXPECT_FALSE(PrintCard(seq, job, t, false, true, false, true));
    EXPECT_EQ(Tokens(t), Join({{"Feed", "Panel:F"}, kSettings, {"Panel:RF", "Out"}}));
}

// Both handlers of a side come from one page: the colour handler gets it without the
// rewritable area and bottom row first, the rewritable handler gets it whole.
TEST(PrinterColourRewritable, ColourHandlerPrintsAroundTheEraseMaskRewritableHandlerTheWholePage) {
    ScratchConfig config;
    TestJob tj(350, {{"Rbn", 0}, {"CMS", 0}});
    const JobInfo& job = tj.Page(1, 656, 1016).Info();
    // Black in the mask's first 100 stored rows, which are the card's last rows.
    auto mask = Filled(656, 1016, 8, 255);
    // The ranges are rows 0 to 100 and columns 0 to 656, with the end excluded.
    Paint(*mask, 0, 100, 0, 656, {0});
    config.Put(job, RbnRW::GetEraseMask(job.RWErasing(0)), *mask);
    RecordingTransport t(job.Printer());
    PrinterColourRewritable seq(job);
    seq.SetCmdHandler(t);
    // An all-black page: the colour side is expected to need the black panel alone, without any
    // colour panel.
    ASSERT_TRUE(seq.SetRibbon(AtPage(job, 1), Filled(656, 1016, 24, 0)));
    ASSERT_TRUE(seq.Print(AtPage(job, 1)));

    const std::vector<zvdec::Event> events = t.Decode();
    EXPECT_EQ(CommandTokens(events), Join({{"Feed", "SetK", "Panel:Black"},
                                           kSettings,
                                           {"Panel:WrBitMap", "Panel:ErBitMap", "Out"}}));
    // The blank area reaches the margin of the non-erasable area beyond the mask.
    const size_t blank = 100 + static_cast<size_t>(job.HydraMarginOfNonErasable(0));
    // The panel has one byte per dot, 255 for full ink and 0 for none. Its leading rows, mask and
    // margin together, must be blank and the rest solid.
    std::vector<unsigned char> black(size_t{656} * 1016, 255);
    std::fill_n(black.begin(), size_t{656} * blank, 0);
    EXPECT_TRUE(SameBytes(Panel(events, "Black")->bitmap, black));
    // The rewritable bitmap has one bit per dot, so a row of 656 dots takes 82 bytes. All bits are
    // set, also where the colour panel prints, because this handler gets the whole page.
    EXPECT_TRUE(SameBytes(Panel(events, "WrBitMap")->bitmap,
                          std::vector<unsigned char>(size_t{82} * 1016, 0xFF)));
}

// Settings that blank a side's colour area, or the whole card, are shown to the job.
TEST(PrinterColourRewritable, WarnsWhenTheSettingsLeaveAColourAreaOrTheCardBlank) {
    // Starts with the colon because the side's name is put in front of it.
    const std::string noColour =
        ": no colour is printed: the erase mask erasing_black.bmp leaves no colour area for the "
        "page (only the rewritable area is written)";
    const std::string blankCard =
        "The card is fed and ejected blank: its settings leave nothing to print on it";
    enum class Mask { All, Nothing, Missing };  // the front's erase mask: Black, White, none
    // The expected warnings are complete and in order: one per affected side, front first, then
    // the blank-card warning if no side has anything to write. A duplex card with areas 1 and 0
    // and a full mask gets no blank-card warning, since its back still writes the rewritable area.
    struct Case {
        const char* name;
        bool duplex;
        int frontArea, backArea;  // 0 both, 1 colour, 2 rewritable
        Mask mask;
        bool whitePage;
        std::vector<std::string> warnings;
    } cases[] = {
        {"both areas, no colour area", false, 0, 0, Mask::All, false, {"Front" + noColour}},
        {"colour only, no colour area",
         false,
         1,
         0,
         Mask::All,
         false,
         {"Front: nothing is printed: the erase mask erasing_black.bmp leaves no colour area for "
          "the page, and PrintArea=Colour writes no rewritable area",
          blankCard}},
        {"colour only, a white page is the user's", false, 1, 0, Mask::All, true, {}},
        {"rewritable only", false, 2, 0, Mask::All, false, {}},
        {"nothing erased: all colour", false, 1, 0, Mask::Nothing, false, {}},
        {"a mask that does not load",
         false,
         0,
         0,
         Mask::Missing,
         false,
         {"Front: no colour is printed: the erase mask erasing_black.bmp does not load, so the "
          "whole card is rewritable (only the rewritable area is written)"}},
        {"duplex, both sides blank",
         true,
         1,
         1,
         Mask::All,
         false,
         {"Front: nothing is printed: the erase mask erasing_black.bmp leaves no colour area for "
          "the page, and PrintArea=Colour writes no rewritable area",
          "Back: nothing is printed: the erase mask erasing_black.bmp leaves no colour area for "
          "the page, and PrintAreaB=Colour writes no rewritable area",
          blankCard}},
        {"duplex, the back still writes its rewritable area",
         true,
         1,
         0,
         Mask::All,
         false,
         {"Front: nothing is printed: the erase mask erasing_black.bmp leaves no colour area for "
          "the page, and PrintArea=Colour writes no rewritable area",
          "Back" + noColour}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchConfig config;
        TestJob tj(350, {{"DualSidePrinting", c.duplex},
                         {"PrintArea", c.frontArea},
                         {"PrintAreaB", c.backArea},
                         {"Erase", c.mask == Mask::Nothing ? 1 : 0},
                         {"CMS", 0}});
        // A copy rather than a reference, because SetNotices changes the job. It has to happen
        // before the pages are set, as the warnings arise there.
        JobInfo job = tj.Page(1, 656, 1016).Info();
        RecordedNotices notices;
        job.SetNotices(&notices);
        // For Missing no file is stored, so that loading the mask fails.
        if (c.mask != Mask::Missing) {
            // A mask of 0 makes the whole card rewritable and leaves no colour area; 255 erases
            // nothing and leaves it all to colour.
            config.Put(job, RbnRW::GetEraseMask(job.RWErasing(0)),
                       *Filled(656, 1016, 8, c.mask == Mask::All ? 0 : 255));
        }
        RecordingTransport t(job.Printer());
        PrinterColourRewritable seq(job);
        seq.SetCmdHandler(t);
        for (int page = 1; page <= (c.duplex ? 2 : 1); ++page) {
            auto image = Filled(656, 1016, 24, 255);
            if (!c.whitePage) {
                // A red block of 100 rows by 200 columns. Without it the page is white, and a
                // blank result is then what the user asked for, so no warning is expected.
                Paint(*image, 400, 500, 100, 300, {0, 0, 255});
            }
            ASSERT_TRUE(seq.SetRibbon(AtPage(job, page), std::move(image)));
        }
        // Print is not called: the warnings must already be there once the last page has been set.
        // Comparing the whole list also catches repeated or extra ones.
        EXPECT_EQ(notices.warnings, c.warnings);
    }
}

// The erase mask blanks the colour and black panels at every resolution they are sent at,
// though the page always comes at 300 x 300 dpi.
TEST(PrinterColourRewritable, EraseMaskBlanksThePanelsAtEveryResolution) {
    struct {
        int colour, mono;  // rows per 300 dpi row
    } const cases[] = {{1, 1}, {2, 1}, {1, 2}, {2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.colour) + "/" + std::to_string(c.mono));
        ScratchConfig config;
        TestJob tj(
            350,
            {{"Rbn", 0}, {"CMS", 0}, {"ResolutionColor", c.colour}, {"ResolutionMono", c.mono}});
        const JobInfo& job = tj.Page(1, 656, 1016).Info();
        auto mask = Filled(656, 1016, 8, 255);
        Paint(*mask, 0, 100, 0, 656, {0});
        config.Put(job, RbnRW::GetEraseMask(job.RWErasing(0)), *mask);
        // Black on the left half, red on the right, over the whole card.
        auto page = Filled(656, 1016, 24, 0);
        // The black half puts ink on the black panel and the red half on the magenta one, so both
        // checked panels have content outside the blanked rows.
        Paint(*page, 0, 1016, 328, 656, {0, 0, 255});
        RecordingTransport t(job.Printer());
        PrinterColourRewritable seq(job);
        seq.SetCmdHandler(t);
        ASSERT_TRUE(seq.SetRibbon(AtPage(job, 1), std::move(page)));
        ASSERT_TRUE(seq.Print(AtPage(job, 1)));
        const std::vector<zvdec::Event> events = t.Decode();
        // Counted in rows of the 300 dpi page; the checks below multiply it by the panel's scale.
        const size_t blank = 100 + static_cast<size_t>(job.HydraMarginOfNonErasable(0));
        for (const char* name : {"Black", "Magenta"}) {
            SCOPED_TRACE(name);
            const zvdec::Event* e = Panel(events, name);
            ASSERT_NE(e, nullptr);
            const size_t width = static_cast<size_t>(e->Param("width"));
            const size_t height = static_cast<size_t>(e->Param("height"));
            ASSERT_EQ(e->bitmap.size(), width * height);
            // The black panel follows the mono resolution, the magenta one the colour resolution.
            // With 2 and 4, magenta has 2032 rows and black 4064.
            const int scale = std::string(name) == "Black" ? c.mono : c.colour;
            ASSERT_EQ(height, size_t{1016} * static_cast<size_t>(scale));
            const auto row = [&](size_t r) { return e->bitmap.begin() + r * width; };
            // Scaling up spreads the edge over a few rows.
            const size_t inside = (blank - 8) * static_cast<size_t>(scale);
            // Every dot up to 8 page rows before the edge must be blank. At scale 4 those 8 rows
            // leave 32 panel rows for the spread edge.
            EXPECT_EQ(std::count(row(0), row(inside), 0), static_cast<long>(inside * width));
            // Some ink must remain beyond the edge, otherwise an entirely blank panel would pass
            // the check above.
            EXPECT_GT(std::count_if(row((blank + 8) * static_cast<size_t>(scale)), row(height),
                                    [](unsigned char v) { return v != 0; }),
                      0);
        }
    }
}

}  // namespace
