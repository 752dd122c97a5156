#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Ribbon/RibbonTestKit.h"
#include "support/TestJob.h"

namespace {

struct MonoCase {
    const char* ribbon;
    Maker make;
    const char* panel;
};

void PrintTo(const MonoCase& c, std::ostream* os) {
    *os << c.ribbon;
}

class MonoRibbon : public ::testing::TestWithParam<MonoCase> {};

// One line of text in the middle of the card, inked in a single column: the panel still
// spans the full width, and only the inked rows go out, placed by each model family's rule.
TEST_P(MonoRibbon, SendsTheBandOfInkedRowsAcrossTheFullWidth) {
    struct {
        int model;
        unsigned width, height;
    } const models[] = {{PRINTER_VELA, 656, 1016}, {PRINTER_ORCA, 1324, 2112}};
    constexpr unsigned kFirst = 500, kLast = 519, kColumn = 300;
    for (const auto& m : models) {
        SCOPED_TRACE(m.model);
        ScratchConfig config;
        RecordingTransport out(static_cast<printer_e>(m.model));
        TestJob job(m.model, {{"CMS", 0}});
        auto page = Filled(m.width, m.height, 24, 255);
        Paint(*page, kFirst, kLast + 1, kColumn, kColumn + 1, {0, 0, 0});
        auto ribbon = GetParam().make(job.Context(), std::move(page), out);

        const bool retransfer = m.model == PRINTER_ORCA;
        const long long top = retransfer ? kFirst : m.height - 1 - kLast;
        const long long rows = kLast - kFirst + 1;
        std::vector<unsigned char> band(size_t(rows) * m.width, 0);
        for (long long r = 0; r < rows; ++r) {
            band[size_t(r) * m.width + kColumn] = 255;
        }
        // Each side of a split card prints its own band, the same way.
        for (auto send :
             {&RbnType::SendOnePage, &RbnType::SendSplitFirstPart, &RbnType::SendSplitSecondPart}) {
            out.Clear();
            ASSERT_TRUE(((*ribbon).*send)());
            const auto events = out.Decode();
            const std::string panelName = GetParam().panel;
            ASSERT_EQ(Sequence(events), retransfer ? panelName : "SetK " + panelName);
            if (!retransfer) {
                EXPECT_EQ(
                    events[0].params,
                    (decltype(events[0].params){
                        {"x", 0}, {"y", top}, {"width", m.width}, {"height", rows}, {"mode", 1}}));
            }
            const zvdec::Event& panel = events.back();
            EXPECT_EQ(panel.Param("top"), top);
            EXPECT_EQ(panel.Param("width"), m.width);
            EXPECT_EQ(panel.Param("height"), rows);
            EXPECT_TRUE(SameBytes(panel.bitmap, band));
        }
    }
}

TEST_P(MonoRibbon, BlankPageSendsNothing) {
    ScratchConfig config;
    RecordingTransport out(PRINTER_VELA);
    TestJob job(PRINTER_VELA, {{"CMS", 0}});
    auto ribbon = GetParam().make(job.Context(), Filled(656, 1016, 24, 255), out);
    EXPECT_TRUE(ribbon->SendOnePage());
    EXPECT_TRUE(out.Bytes().empty());
}

INSTANTIATE_TEST_SUITE_P(Ribbons, MonoRibbon,
                         ::testing::Values(MonoCase{"K", Make(RBN_K), "Black"},
                                           MonoCase{"K2Plastic", Make(RBN_K2_PLASTIC), "BlackPl"},
                                           MonoCase{"K3Paper", Make(RBN_K3_PAPER), "BlackPa"}),
                         [](const auto& info) { return std::string(info.param.ribbon); });

// Without mono print the page is still built black only: a colour area is halftoned into the
// black band and no colour panel goes out.
TEST(MonoRibbonPage, ColourIsHalftonedIntoBlack) {
    ScratchConfig config;
    RecordingTransport out(PRINTER_VELA);
    TestJob job(PRINTER_VELA, {{"CMS", 0}, {"MonoPrint", 0}});
    auto page = Filled(656, 1016, 24, 255);
    Paint(*page, 10, 30, 0, 656, {0, 0, 255});  // red, grey level 76
    auto ribbon = Prepare(RBN_K, job.Context(), std::move(page), out);
    ASSERT_TRUE(ribbon->SendOnePage());
    const auto events = out.Decode();
    ASSERT_EQ(Sequence(events), "SetK Black");
    EXPECT_LE(events[1].Param("height"), 20);
    EXPECT_GE(events[1].Param("top"), 1016 - 30);
}

// A black-only page is halftoned: print-ready K=100 black, a dark grey, comes out as a dither
// with Exact and solid once a tolerant level counts it as black (a threshold prints it solid
// either way).
TEST(MonoRibbonPage, TolerantBlackExtractionPrintsNearBlackSolid) {
    for (int halftone : {0, 1}) {
        for (int level : {0, 1}) {
            SCOPED_TRACE("halftone " + std::to_string(halftone) + " level " +
                         std::to_string(level));
            ScratchConfig config;
            RecordingTransport out(PRINTER_VELA);
            TestJob job(PRINTER_VELA,
                        {{"CMS", 0}, {"Halftone", halftone}, {"BlackExtraction", level}});
            auto page = Filled(656, 1016, 24, 255);
            Paint(*page, 100, 200, 0, 656, {32, 31, 35});
            auto ribbon = Prepare(RBN_K, job.Context(), std::move(page), out);
            ASSERT_TRUE(ribbon->SendOnePage());
            const auto events = out.Decode();
            ASSERT_EQ(Sequence(events), "SetK Black");
            const std::vector<unsigned char>& band = events[1].bitmap;
            // The band's middle rows, clear of any edge the scaling softens.
            const auto from = band.begin() + 20 * 656, to = band.end() - 20 * 656;
            const bool solid = std::all_of(from, to, [](unsigned char b) { return b == 255; });
            EXPECT_EQ(solid, level == 1);
        }
    }
}

}  // namespace
