#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Ribbon/RibbonTestKit.h"
#include "support/RecordingTransport.h"
#include "support/TestJob.h"

namespace {

// White card with yellow (no blue) in stored rows first to last.
xImage* YellowBand(unsigned width, unsigned height, int first, int last) {
    auto* page = new xImage();
    page->Create(width, height, 24);
    memset(page->GetBits(), 0xFF, page->GetDataSize());
    for (int r = first; r <= last; ++r) {
        unsigned char* row = page->GetScanLine(r);
        for (unsigned c = 0; c < width; ++c) {
            row[3 * c] = 0;
        }
    }
    return page;
}

struct HalfCase {
    const char* name;
    int model;
    int first, last;  // yellow rows; last < first: no colour
    int top, rows;    // expected band position and count
};

const HalfCase kHalf[] = {
    // 1016 rows: a band of rows 100-199 is announced 1016 - 200 = 816 from the other end.
    {"BandCountedFromTheOtherEnd", 120, 100, 199, 816, 100},
    // Taller than half: limited to 508 rows from its first row, 0-507.
    {"TallBandIsHalfThePage", 122, 0, 899, 508, 508},
    {"RetransferBandAtItsFirstRow", 240, 1500, 1599, 1500, 100},
    {"RetransferTallBand", 241, 100, 2000, 100, 1056},
    {"NoColourSendsNothing", 120, 1, 0, 0, 0},
};

class RbnYMCKHalfBand : public ::testing::TestWithParam<HalfCase> {};

TEST_P(RbnYMCKHalfBand, SendsTheColourBandAtMostHalfThePageHigh) {
    const HalfCase& c = GetParam();
    const bool retransfer = c.model == 240 || c.model == 241;
    const unsigned width = retransfer ? 1324 : 656;
    const unsigned height = retransfer ? 2112 : 1016;
    TestJob job(c.model, {{"Rbn", 2}});
    job.Page(1, width, height, retransfer ? 600 : 300, retransfer ? 600 : 300);
    RecordingTransport transport(static_cast<printer_e>(c.model));
    auto handler =
        PanelHandler(RBN_YMCK_HALF, job.Context(),
                     std::unique_ptr<xImage>(YellowBand(width, height, c.first, c.last)));
    handler->SetCmdHandler(transport);
    handler->CreatePage();

    ASSERT_TRUE(handler->SendOnePage());

    std::vector<zvdec::Event> events = transport.Decode();
    if (c.rows == 0) {
        EXPECT_TRUE(events.empty());
        return;
    }
    ASSERT_EQ(events.size(), retransfer ? 1u : 2u);
    if (!retransfer) {
        EXPECT_EQ(events[0].command, zvdec::Command::SetYMC);
        EXPECT_EQ(events[0].Param("x"), 0);
        EXPECT_EQ(events[0].Param("y"), c.top);
        EXPECT_EQ(events[0].Param("width"), width);
        EXPECT_EQ(events[0].Param("height"), c.rows);
    }
    const zvdec::Event& yellow = events.back();
    EXPECT_EQ(yellow.text, "Yellow");
    EXPECT_EQ(yellow.Param("top"), c.top);
    EXPECT_EQ(yellow.Param("height"), c.rows);
    EXPECT_EQ(yellow.Param("rbn"), 2);
    // The rows sent are the band's own rows, all yellow.
    ASSERT_EQ(yellow.bitmap.size(), static_cast<size_t>(c.rows) * width);
    EXPECT_EQ(std::count(yellow.bitmap.begin(), yellow.bitmap.end(), 255),
              static_cast<long>(yellow.bitmap.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RbnYMCKHalfBand, ::testing::ValuesIn(kHalf),
                         [](const auto& info) { return std::string(info.param.name); });

// Colour in stored rows 0-99 and 700-899: the band is 900 rows, the half panel 508. Each
// ribbon keeps its own end of the band and tells how many coloured rows it leaves out; the
// white gap between the two areas does not count.
TEST(HalfPanelRibbons, TellTheJobHowManyColouredRowsAreLeftOut) {
    struct Case {
        const char* name;
        bool overlay;
        int lastColourRow;
        int leftOut;  // 0: no warning
    } cases[] = {
        {"YMCK-Half keeps the first rows", false, 899, 200},
        {"YMCKO-Half keeps the last rows", true, 899, 100},
        {"a band within half the card", false, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestJob job(120, {{"Rbn", c.overlay ? 13 : 2}});
        job.Page(1, 656, 1016);
        RecordedNotices notices;
        JobInfo info = job.Info();
        info.SetNotices(&notices);
        RecordingTransport transport(PRINTER_VELA);
        xImage* page = YellowBand(656, 1016, 0, 99);
        if (c.lastColourRow > 99) {
            std::unique_ptr<xImage> lower(YellowBand(656, 1016, 700, c.lastColourRow));
            for (int r = 700; r <= c.lastColourRow; ++r) {
                memcpy(page->GetScanLine(r), lower->GetScanLine(r), page->GetPitch());
            }
        }
        std::unique_ptr<RbnType> handler =
            PanelHandler(c.overlay ? RBN_YMCKO_HALF : RBN_YMCK_HALF, PageContext(info, 1),
                         std::unique_ptr<xImage>(page));
        handler->SetCmdHandler(transport);
        handler->CombiMask(nullptr);
        handler->CreatePage();

        ASSERT_TRUE(handler->SendOnePage());

        if (c.leftOut == 0) {
            EXPECT_TRUE(notices.warnings.empty());
            continue;
        }
        ASSERT_EQ(notices.warnings.size(), 1u);
        EXPECT_EQ(
            notices.warnings[0],
            "Front: the half-panel ribbon prints colour on 508 of the 1016 rows of the card; " +
                std::to_string(c.leftOut) + " more rows that hold colour are left out");
    }
}

}  // namespace
