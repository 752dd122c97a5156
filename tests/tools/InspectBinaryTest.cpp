// Cards the built filter prints, read back by the inspector: each panel lands on its card
// and side, and its picture shows the page as it was sent, the right way up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "inspect/Inspect.h"
#include "inspect/PngWriter.h"
#include "support/FilterRun.h"
#include "support/PpdWriter.h"
#include "support/RasterWriter.h"

namespace {

using zvinspect::Rgb;
using Colour = std::vector<unsigned char>;

// Shared by all the cases, each of which overwrites job.ppd here.
const std::string kDir = std::string(ZAVCP_TEST_TMP) + "/inspect-cards";
const Colour kWhite = {255, 255, 255};
const Colour kBlack = {0, 0, 0};
const Colour kRed = {255, 0, 0};

// A card-sized page: `black` rows of pure black at the top, the rest in `rest`.
RasterPage BandedPage(unsigned width, unsigned height, unsigned dpi, unsigned black,
                      const Colour& rest) {
    // Relies on the default of 24 bits per pixel: three bytes per pixel, so 656 pixels make a line
    // of 1968 bytes.
    RasterPage page;
    page.width = width;
    page.height = height;
    page.xDpi = page.yDpi = dpi;
    // Filling `pixels` also keeps RasterStream from using its fixed pattern.
    page.pixels.resize(static_cast<size_t>(page.BytesPerLine()) * height);
    for (unsigned r = 0; r < height; ++r)
        for (unsigned c = 0; c < width; ++c)
            for (unsigned ch = 0; ch < 3; ++ch)
                page.pixels[static_cast<size_t>(r) * page.BytesPerLine() + 3 * c + ch] =
                    r < black ? 0 : rest[ch];
    return page;
}

// One print job and what the inspector must say about it. The same page is sent for each side, so
// front and back can be held to the same picture. An empty `pictures` list means that no PNG files
// are requested.
struct CardCase {
    const char* name;
    int model;
    std::vector<std::pair<std::string, std::string>> options;
    int pages;  // 1 simplex, 2 duplex
    RasterPage page;
    std::vector<std::string> panels;  // "<card> <side> <panel>", in stream order
    std::string summary;              // the card's summary line, from "sides"
    // Pictures and the colours of their top band and of the rest.
    std::vector<std::pair<std::string, std::pair<Colour, Colour>>> pictures;
    // With a band of 101 rows and a smear of 5, rows 95 and 106 are checked and rows 96 to 105 may
    // hold anything.
    int smear = 0;  // rows on each side of the band's edge that a panel scaled up may blur
};

// Panel lines of the listing as "<card> <side> <panel>".
std::vector<std::string> Panels(const std::string& listing) {
    std::vector<std::string> out;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        // The 7 below is the length of " panel=". If no space follows the name, the computed count
        // becomes huge and substr stops at the end of the line. Lines without this field count
        // only if they name one of the two rewritable image commands; the rest are skipped.
        const size_t at = line.find(" panel=");
        std::string name;
        if (at != std::string::npos)
            name = line.substr(at + 7, line.find(' ', at + 7) - at - 7);
        else if (line.find("RWImageData") != std::string::npos)
            name = "WrBitMap";
        else if (line.find("RWEraseImageData") != std::string::npos)
            name = "ErBitMap";
        else
            continue;
        // The line's first three words are taken as offset, card and side; the offset is read only
        // to get past it.
        std::istringstream fields(line);
        std::string offset, card, side;
        fields >> offset >> card >> side;
        out.push_back(card + " " + side + " " + name);
    }
    return out;
}

// Rows are stored top to bottom with three bytes per pixel. There is no range check, so x and y
// must lie inside the picture.
Colour Px(const Rgb& p, int x, int y) {
    const unsigned char* q = &p.px[3 * (static_cast<size_t>(y) * p.width + x)];
    return {q[0], q[1], q[2]};
}

// Prints the case with the built filter, passes the captured stream to the inspector, then
// compares the panel list, the summary and the pictures. A failed ASSERT leaves only this
// function, so a test goes on with its next card.
void RunCard(const CardCase& c) {
    SCOPED_TRACE(c.name);
    // The results are ignored because the folders may already exist; if one is really missing,
    // writing the PPD below fails.
    mkdir(ZAVCP_TEST_TMP, 0755);
    mkdir(kDir.c_str(), 0755);
    std::vector<PpdOption> ppdOptions;
    for (const auto& [keyword, value] : c.options)
        ppdOptions.push_back(NumberedOption(keyword, {value}, value));
    FilterRun run;
    run.ppd = kDir + "/job.ppd";
    ASSERT_TRUE(WritePpd(*run.ppd, c.model, ppdOptions));
    run.args = JobArgs();
    // Two pages for a duplex case are two copies of the same page.
    run.input = RasterStream(std::vector<RasterPage>(static_cast<size_t>(c.pages), c.page));
    FilterResult r = run.Run();
    ASSERT_EQ(r.exitStatus, 0) << r.err;

    // A folder below a missing one: the inspector makes both.
    const std::string missing = kDir + "/png-" + std::to_string(c.model);
    const std::string pictures = missing + "/cards";
    // Cases of the same model share this folder, so a picture left by an earlier case or run could
    // otherwise pass for a new one.
    ASSERT_EQ(std::system(("rm -rf '" + missing + "'").c_str()), 0);
    zvinspect::InspectOptions options;
    options.model = c.model;
    options.pngDir = c.pictures.empty() ? "" : pictures;
    // The stream reads straight from the bytes of r.out, so `r` must stay unchanged until fclose.
    std::FILE* in = fmemopen(&r.out[0], r.out.size(), "rb");
    ASSERT_NE(in, nullptr);
    std::ostringstream out, err;
    EXPECT_EQ(zvinspect::Inspect(options, in, out, err), zvinspect::kSound) << out.str();
    std::fclose(in);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(Panels(out.str()), c.panels) << out.str();
    // The byte range from 0 to the full size requires the first card to span the whole output: a
    // second page that started a new card, or bytes left over at the end, would fail here.
    EXPECT_NE(
        out.str().find("  card 1  bytes 0-" + std::to_string(r.out.size()) + "  " + c.summary),
        std::string::npos)
        << out.str();
    // Must agree with the band given to BandedPage: 1016 / 10 = 101 and 2112 / 10 = 211, both
    // rounded down.
    const int black = static_cast<int>(c.page.height) / 10;
    for (const auto& [file, colours] : c.pictures) {
        Rgb p;
        std::string error;
        ASSERT_TRUE(zvinspect::ReadPng(pictures + "/" + file, p, error)) << file << error;
        EXPECT_EQ(p.width, static_cast<int>(c.page.width)) << file;
        // ASSERT rather than EXPECT, since the rows picked below would lie outside a shorter
        // picture.
        ASSERT_EQ(p.height, static_cast<int>(c.page.height)) << file;
        // Both edges and the middle, so that a sideways shift shows up as well. The top and bottom
        // rows would swap colours in an upside-down picture.
        for (int x : {0, p.width / 2, p.width - 1}) {
            EXPECT_EQ(Px(p, x, 0), colours.first) << file << " top row, column " << x;
            EXPECT_EQ(Px(p, x, black - 1 - c.smear), colours.first) << file << " band's last row";
            EXPECT_EQ(Px(p, x, black + c.smear), colours.second)
                << file << " first row below the band";
            EXPECT_EQ(Px(p, x, p.height - 1), colours.second) << file << " bottom row";
        }
    }
}

// Red is printed as yellow plus magenta, so the yellow panel by itself shows yellow where the page
// is red. The black band comes from the black panel alone and stays white in the yellow one.
const Colour kYellow = {255, 255, 0};

// Covers one side, two sides, and resolutions finer than the page's. In the duplex case the back
// preview must also have its band at the top, which shows that the second side is not turned over.
// The last case allows a smear of 5 rows around the edge.
TEST(InspectBinary, DirectToCardCards) {
    const RasterPage page = BandedPage(656, 1016, 300, 101, kRed);
    RunCard({"simplex YMCK card on model 120",
             120,
             {{"Rbn", "0"}, {"CMS", "0"}},
             1,
             page,
             {"1 front Yellow", "1 front Magenta", "1 front Black"},
             "sides 1  turn-overs 0  transfers 0  eject yes",
             {{"card1-front-preview.png", {kBlack, kRed}},
              {"card1-front-Yellow.png", {kWhite, kYellow}},
              {"card1-front-Black.png", {kBlack, kWhite}}}});
    RunCard({"duplex card on model 122",
             122,
             {{"Rbn", "0"}, {"CMS", "0"}, {"DualSidePrinting", "1"}},
             2,
             page,
             {"1 front Yellow", "1 front Magenta", "1 front Black", "1 back Yellow",
              "1 back Magenta", "1 back Black"},
             "sides 2  turn-overs 1  transfers 0  eject yes",
             {{"card1-back-preview.png", {kBlack, kRed}}}});
    // Two and four rows per card row: the preview still has the card's proportions.
    RunCard({"300 x 600 dpi colour, 300 x 1200 dpi black on model 120",
             120,
             {{"Rbn", "0"}, {"CMS", "0"}, {"ResolutionColor", "2"}, {"ResolutionMono", "4"}},
             1,
             page,
             {"1 front Yellow", "1 front Magenta", "1 front Black"},
             "sides 1  turn-overs 0  transfers 0  eject yes",
             {{"card1-front-preview.png", {kBlack, kRed}}},
             5});
}

// Pages of 1324 x 2112 pixels at 600 dpi, with a band of 211 rows to match the tenth that RunCard
// works out. Each printed side adds a transfer to the summary.
TEST(InspectBinary, RetransferCards) {
    const RasterPage page = BandedPage(1324, 2112, 600, 211, kRed);
    RunCard({"simplex card on model 240",
             240,
             {{"Rbn", "0"}, {"CMS", "0"}},
             1,
             page,
             {"1 front Yellow", "1 front Magenta", "1 front Black"},
             "sides 1  turn-overs 0  transfers 1  eject yes",
             {{"card1-front-preview.png", {kBlack, kRed}}}});
    // Of the four transfers two are blank, which leaves one with an image for each side. This case
    // lists no pictures, so only the listing and the summary are compared.
    RunCard({"duplex card with blank transfers on model 241",
             241,
             {{"Rbn", "0"}, {"CMS", "0"}, {"DualSidePrinting", "1"}, {"TwiceTrans", "2"}},
             2,
             page,
             {"1 front Yellow", "1 front Magenta", "1 front Black", "1 back Yellow",
              "1 back Magenta", "1 back Black"},
             "sides 2  turn-overs 1 (+2 twice-transfer)  transfers 4 (2 blank)  eject yes",
             {}});
}

// These pages are black and white, and each side yields a write bitmap followed by an erase
// bitmap. The write picture shows the band as the dark blue 25, 25, 70 rather than pure black, so
// that is the expected colour.
TEST(InspectBinary, RewritableCards) {
    // This model's page is 648 pixels wide, against 656 for the other 300 dpi cards here. No
    // options are passed, so the PPD has no option groups at all.
    RunCard({"card of model 121",
             121,
             {},
             1,
             BandedPage(648, 1016, 300, 101, kWhite),
             {"1 front WrBitMap", "1 front ErBitMap"},
             "sides 1  turn-overs 0  transfers 0  eject yes",
             {{"card1-front-WrBitMap.png", {{25, 25, 70}, kWhite}}}});
    // Without an erase mask the colour area is blank: only the rewritable bitmaps go out.
    RunCard({"duplex card of model 350",
             350,
             {{"DualSidePrinting", "1"}},
             2,
             BandedPage(656, 1016, 300, 101, kWhite),
             {"1 front WrBitMap", "1 front ErBitMap", "1 back WrBitMap", "1 back ErBitMap"},
             "sides 2  turn-overs 1  transfers 0  eject yes",
             {{"card1-back-WrBitMap.png", {{25, 25, 70}, kWhite}}}});
}

}  // namespace
