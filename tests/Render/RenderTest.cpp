#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Render/Render.h"
#include "Render/RenderColourRewritable.h"
#include "Render/RenderDirect.h"
#include "Render/RenderRetransfer.h"
#include "Render/RenderRewritable.h"
#include "support/TestBytes.h"
#include "support/TestJob.h"

namespace {

std::unique_ptr<Render> MakeRender(const PageContext& context) {
    switch (context.Job().Printer()) {
        case PRINTER_LYRA:
            return std::make_unique<RenderRewritable>(context);
        case PRINTER_HYDRA:
            return std::make_unique<RenderColourRewritable>(context);
        case PRINTER_ORCA:
        case PRINTER_PIKE:
            return std::make_unique<RenderRetransfer>(context);
        default:
            return std::make_unique<RenderDirect>(context);
    }
}

struct Pixel {
    int row;
    int col;
};

// A white raster page (red, green, blue order) with one marker pixel.
std::unique_ptr<xImage> MarkedPage(unsigned width, unsigned height, Pixel at) {
    auto page = std::make_unique<xImage>();
    page->Create(width, height, 24);
    memset(page->GetBits(), 0xFF, page->GetDataSize());
    unsigned char* p = page->GetScanLine(at.row) + 3 * at.col;
    p[0] = 10;  // red
    p[1] = 20;  // green
    p[2] = 30;  // blue
    return page;
}

// Every pixel that is not pure white.
std::vector<Pixel> InkedPixels(const xImage& image) {
    std::vector<Pixel> found;
    for (unsigned r = 0; r < image.GetHeight(); ++r) {
        const unsigned char* row = image.GetScanLine(static_cast<int>(r));
        for (unsigned c = 0; c < image.GetWidth(); ++c) {
            const unsigned char* p = row + 3 * c;
            if (p[0] != 0xFF || p[1] != 0xFF || p[2] != 0xFF) {
                found.push_back({static_cast<int>(r), static_cast<int>(c)});
            }
        }
    }
    return found;
}

struct GeometryCase {
    const char* name;
    int model;
    TestJob::Options options;
    int page;
    unsigned width, height, xDpi, yDpi;
    Pixel marker;
    unsigned outWidth, outHeight;
    Pixel expected;
};

// Expected positions are worked out by hand per case: the quarter turn takes stored (r, c)
// of an H-row page to (c, H - 1 - r), the half turn to (H - 1 - r, W - 1 - c), the row flip
// to (H - 1 - r, c).
// clang-format off
const GeometryCase kGeometry[] = {
    // name, model, options, page, width, height, dpi across, along, marker, out size, lands at
    // Quarter turn: (5, 100) -> (100, 655 - 5); then the row flip: 1015 - 100.
    {"VelaLandscapeTurnsAndFlips", 120, {}, 1, 1016, 656, 300, 300, {5, 100}, 656, 1016, {915, 650}},
    // 700 x 1100 loses 22 columns and 42 rows on each side; then the flip.
    {"VelaLargerPageIsCroppedNotScaled", 120, {}, 1, 700, 1100, 300, 300, {50, 30}, 656, 1016, {1007, 8}},
    // 600 x 1000 gains 28 white columns and 8 white rows on each side; then the flip.
    {"VelaSmallerPageIsPadded", 122, {}, 1, 600, 1000, 300, 300, {0, 0}, 656, 1016, {1007, 28}},
    {"NovaFlipsStandardPage", 123, {}, 1, 656, 1016, 300, 300, {0, 0}, 656, 1016, {1015, 0}},
    // Landscape at 600 along the card: the turned page is 656 x 2032.
    {"VelaTallResolutionLandscape", 120, {}, 1, 2032, 656, 600, 300, {0, 0}, 656, 2032, {2031, 655}},
    {"LyraKeepsRowOrder", 121, {}, 1, 648, 1016, 300, 300, {7, 9}, 648, 1016, {7, 9}},
    {"HydraKeepsRowOrder", 350, {}, 1, 656, 1016, 300, 300, {7, 9}, 656, 1016, {7, 9}},
    {"OrcaAt600Dpi", 240, {}, 1, 1324, 2112, 600, 600, {7, 9}, 1324, 2112, {7, 9}},
    {"PikeLandscapeAt600Dpi", 241, {}, 1, 2112, 1324, 600, 600, {0, 0}, 1324, 2112, {0, 1323}},
    // Half turn: (7, 9) -> (2111 - 7, 1323 - 9).
    {"RotationThreeTurnsSimplexPage", 240, {{"Rotation", 3}}, 1, 1324, 2112, 600, 600, {7, 9}, 1324, 2112, {2104, 1314}},
    {"RotationTwoLeavesSimplexPage", 240, {{"Rotation", 2}}, 1, 1324, 2112, 600, 600, {7, 9}, 1324, 2112, {7, 9}},
    {"RotationTwoLeavesDuplexFront", 121, {{"Rotation", 2}, {"DualSidePrinting", 1}}, 3, 648, 1016, 300, 300, {7, 9}, 648, 1016, {7, 9}},
    {"RotationTwoTurnsDuplexBack", 121, {{"Rotation", 2}, {"DualSidePrinting", 1}}, 4, 648, 1016, 300, 300, {7, 9}, 648, 1016, {1008, 638}},
    {"RotationOneTurnsDuplexFrontOnly", 121, {{"Rotation", 1}, {"DualSidePrinting", 1}}, 1, 648, 1016, 300, 300, {7, 9}, 648, 1016, {1008, 638}},
    // Half turn before the flip: (7, 9) -> (1008, 646) -> (7, 646).
    {"VelaHalfTurnThenFlip", 120, {{"Rotation", 3}}, 1, 656, 1016, 300, 300, {7, 9}, 656, 1016, {7, 646}},
};
// clang-format on

class RenderGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(RenderGeometry, PagePixelLandsWhereTheStepsPutIt) {
    const GeometryCase& c = GetParam();
    TestJob job(c.model, c.options);
    job.Page(c.page, c.width, c.height, c.xDpi, c.yDpi);
    auto page = MarkedPage(c.width, c.height, c.marker);

    MakeRender(job.Context())->RenderPage(page.get());

    ASSERT_EQ(page->GetWidth(), c.outWidth);
    ASSERT_EQ(page->GetHeight(), c.outHeight);
    std::vector<Pixel> inked = InkedPixels(*page);
    ASSERT_EQ(inked.size(), 1u);
    EXPECT_EQ(inked[0].row, c.expected.row);
    EXPECT_EQ(inked[0].col, c.expected.col);
    // Stored blue first after rendering.
    const unsigned char* p = page->GetScanLine(inked[0].row) + 3 * inked[0].col;
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderGeometry, ::testing::ValuesIn(kGeometry),
                         [](const auto& info) { return std::string(info.param.name); });

struct ColourCase {
    const char* name;
    TestJob::Options options;
    int page;
    unsigned char rgb[3];       // raster order
    unsigned char expected[3];  // blue, green, red
};

// clang-format off
const ColourCase kColour[] = {
    {"NoSettingsNoChange", {}, 1, {200, 100, 100}, {100, 100, 200}},
    // Brightness +50, then contrast x1.5 about 128: 100 -> 150 -> 161 (contrast first would
    // give 136); 250 is outside the adjusted range.
    {"BrightnessBeforeContrast", {{"BrightnessF", 150}, {"ContrastF", 150}}, 1, {200, 100, 100}, {161, 161, 250}},
    // Saturation last: (161, 161, 250) greyed at its lightness 205.5; greying first would
    // end at 236.
    {"SaturationLast", {{"BrightnessF", 150}, {"ContrastF", 150}, {"SaturateF", 0}}, 1, {200, 100, 100}, {205, 205, 205}},
    // The back of a duplex card takes the back settings only.
    {"BackSideUsesBackSettings", {{"DualSidePrinting", 1}, {"BrightnessF", 200}, {"BrightnessB", 120}}, 2, {200, 100, 100}, {120, 120, 220}},
    {"FrontSideUsesFrontSettings", {{"DualSidePrinting", 1}, {"BrightnessF", 120}, {"BrightnessB", 200}}, 1, {200, 100, 100}, {120, 120, 220}},
};
// clang-format on

class RenderColour : public ::testing::TestWithParam<ColourCase> {};

// A small Lyra page: adjusted pixels inside, untouched white padding outside.
TEST_P(RenderColour, AdjustsPagePixelsAndKeepsMarginsWhite) {
    const ColourCase& c = GetParam();
    TestJob job(121, c.options);
    job.Page(c.page, 600, 1000);
    auto page = std::make_unique<xImage>();
    page->Create(600, 1000, 24);
    for (unsigned r = 0; r < 1000; ++r) {
        unsigned char* row = page->GetScanLine(static_cast<int>(r));
        for (unsigned x = 0; x < 600; ++x) {
            memcpy(row + 3 * x, c.rgb, 3);
        }
    }

    RenderRewritable(job.Context()).RenderPage(page.get());

    ASSERT_EQ(page->GetWidth(), 648u);
    ASSERT_EQ(page->GetHeight(), 1016u);
    const unsigned char* inside = page->GetScanLine(500) + 3 * 300;
    EXPECT_EQ(inside[0], c.expected[0]);
    EXPECT_EQ(inside[1], c.expected[1]);
    EXPECT_EQ(inside[2], c.expected[2]);
    for (Pixel margin : {Pixel{0, 0}, Pixel{1015, 647}, Pixel{500, 10}, Pixel{3, 300}}) {
        const unsigned char* p = page->GetScanLine(margin.row) + 3 * margin.col;
        EXPECT_EQ(p[0], 0xFF);
        EXPECT_EQ(p[1], 0xFF);
        EXPECT_EQ(p[2], 0xFF);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderColour, ::testing::ValuesIn(kColour),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Render, EightBitPageKeepsItsBytes) {
    TestJob job(121, {});
    job.Page(1, 648, 1016);
    auto page = std::make_unique<xImage>();
    page->Create(648, 1016, 8);
    for (unsigned i = 0; i < page->GetDataSize(); ++i) {
        page->GetBits()[i] = static_cast<unsigned char>(i * 7);
    }
    std::vector<unsigned char> before(page->GetBits(), page->GetBits() + page->GetDataSize());

    RenderRewritable(job.Context()).RenderPage(page.get());

    ASSERT_EQ(page->GetBpp(), 8);
    EXPECT_EQ(0, memcmp(before.data(), page->GetBits(), before.size()));
}

TEST(Render, NullPageIsIgnored) {
    TestJob job(120, {{"BrightnessF", 150}, {"Rotation", 3}});
    job.Page(1, 656, 1016);
    RenderDirect(job.Context()).RenderPage(nullptr);
    RenderRetransfer(job.Context()).RenderPage(nullptr);
}

struct LogCase {
    int model;
    TestJob::Options options;
    unsigned width, height, dpi;
    std::vector<std::string> lines;  // message and source file, each must appear
    std::vector<std::string> absent;
};

const LogCase kLogs[] = {
    {120,
     {{"BrightnessF", 110}, {"ContrastF", 90}, {"SaturateF", 120}, {"Rotation", 3}},
     1016,
     656,
     300,
     {"std Width:656, std Height:1016. Render.cpp:", "RenderVela render page RenderDirect.cpp:",
      "Side: 0, page: 1, Brightness: 10 Render.cpp:", "Side: 0, page: 1, Contrast: -10 Render.cpp:",
      "Side: 0, page: 1, Saturate: 20 Render.cpp:",
      "Image width(1016) > height(656), need to rotate Render.cpp:",
      "Side: 0, page: 1, Rotate 180 degree Render.cpp:",
      "Printer is Vela, need to filp vertical RenderDirect.cpp:"},
     {"Not standard image"}},
    {350,
     {},
     600,
     1000,
     300,
     {"RenderHydra render page RenderColourRewritable.cpp:",
      "RenderLyra render page RenderRewritable.cpp:",
      "Not standard image width:600, height:1000. Render.cpp:"},
     {"Brightness", "Contrast", "Saturate", "need to rotate", "Rotate 180", "filp vertical"}},
    {240,
     {},
     1324,
     2112,
     600,
     {"RenderOrca render page RenderRetransfer.cpp:"},
     {"RenderLyra", "filp vertical"}},
};

TEST(Render, LogsEachStepUnderItsOwnFile) {
    for (const LogCase& c : kLogs) {
        SCOPED_TRACE(c.model);
        TestJob job(c.model, c.options);
        job.Page(1, c.width, c.height, c.dpi, c.dpi);
        auto page = MarkedPage(c.width, c.height, {0, 0});
        LogCapture capture;
        MakeRender(job.Context())->RenderPage(page.get());
        for (const std::string& text : c.lines) {
            EXPECT_TRUE(capture.Has(text)) << text;
        }
        for (const std::string& text : c.absent) {
            EXPECT_FALSE(capture.Has(text)) << text;
        }
    }
}

}  // namespace
