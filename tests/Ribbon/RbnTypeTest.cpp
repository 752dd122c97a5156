/*
 * Checks the base ribbon pipeline step by step on tiny images whose results can be worked out by
 * hand. One group of tests fills the colour and K planes directly, prints them into a recording
 * transport and decodes the bytes back into events, to see which commands went out, in what order
 * and with which rows. The other group starts from a 24-bit page and checks how its pixels are
 * split into planes, masked, scaled, colour-managed and halftoned. In the planes 0 means no ink
 * and 255 full ink, the reverse of the page, where 255 in all channels is white. Each test builds
 * its own job and probe, and a transport has to be attached before anything is printed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Ribbon/RbnType.h"
#include "support/BmpWriter.h"
#include "support/PanelEvents.h"
#include "support/RecordingTransport.h"
#include "support/TestBytes.h"
#include "support/TestJob.h"

namespace {

// The base pipeline with its planes in reach.
class Probe : public RbnType {
public:
    using RbnType::RbnType;
    // The tests hand the page to the constructor or fill the planes themselves, so there is
    // nothing to build here.
    bool CreatePage() override { return true; }
    // Colour goes first, and the short circuit means K is not attempted once a colour panel has
    // failed.
    bool SendOnePage() override { return PrintYMC() && PrintK(); }
    xImage& Y() { return m_imgY; }
    xImage& M() { return m_imgM; }
    xImage& C() { return m_imgC; }
    xImage& K() { return m_imgK; }
    xImage& Page() { return *m_pxImage; }
};

std::unique_ptr<xImage> WhitePage(unsigned width, unsigned height) {
    auto page = std::make_unique<xImage>();
    page->Create(width, height, 24);
    memset(page->GetBits(), 0xFF, page->GetDataSize());
    return page;
}

// Works on 24-bit images only: a pixel is three bytes in the order blue, green, red, so column 3
// starts at byte 9 of its row. The row is the stored row, counted from the start of the bitmap.
void SetPixel(xImage& image, int row, int col, unsigned char blue, unsigned char green,
              unsigned char red) {
    unsigned char* p = image.GetScanLine(row) + 3 * col;
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

// An 8-bit plane whose stored row r holds the byte r + 1 in every pixel (row filler stays 0).
void RowNumbered(xImage& plane, unsigned width, unsigned height) {
    // Numbering starts at 1 because 0 is no ink: each row is then distinct and none is blank. The
    // byte limits this to 255 rows.
    plane.Create(width, height, 8);
    for (unsigned r = 0; r < height; ++r) {
        memset(plane.GetScanLine(static_cast<int>(r)), static_cast<int>(r + 1), width);
    }
}

// Copies whole rows, filler included, as one run, so it relies on rows lying one after another in
// memory. It matches panel data without adjustment only where the width is a multiple of 4, as
// with the 8-pixel planes used here.
std::vector<unsigned char> Rows(const xImage& plane, int first, int count) {
    const unsigned char* start = plane.GetScanLine(first);
    return std::vector<unsigned char>(start, start + static_cast<size_t>(count) * plane.GetPitch());
}

// An 8-bit grey BMP; `rows[r]` is the picture's r-th line from the bottom.
std::string WriteMask(const std::string& name,
                      const std::vector<std::vector<unsigned char>>& rows) {
    // The first line sets the width, so there must be at least one line and none may be longer
    // than the first; a longer one would be copied past its row.
    xImage mask;
    mask.Create(static_cast<unsigned>(rows[0].size()), static_cast<unsigned>(rows.size()), 8);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::copy(rows[r].begin(), rows[r].end(), mask.GetScanLine(static_cast<int>(r)));
    }
    const std::string path = std::string(ZAVCP_TEST_TMP) + "/" + name;
    // A failed write is reported but does not stop the caller, which still gets the path.
    EXPECT_TRUE(WriteBmp(path, mask)) << path;
    return path;
}

TEST(RbnTypeWhite, ComparesEveryByteIncludingRowFiller) {
    // A null pointer and an image without pixels both count as white, so callers need not test for
    // a missing plane first.
    xImage empty;
    EXPECT_TRUE(RbnType::IsWhite(nullptr));
    EXPECT_TRUE(RbnType::IsWhite(&empty));

    // Width 5 leaves three filler bytes per row.
    xImage plane;
    // Five pixels are padded to 8 bytes, so the three rows take 24 bytes and the last filler byte
    // is at index 23. Create leaves them all 0, which is why the plane starts out white.
    plane.Create(5, 3, 8);
    EXPECT_TRUE(RbnType::IsWhite(&plane));
    plane.GetBits()[plane.GetDataSize() - 1] = 1;  // last filler byte
    EXPECT_FALSE(RbnType::IsWhite(&plane));
    plane.GetBits()[plane.GetDataSize() - 1] = 0;
    plane.GetBits()[0] = 255;  // first byte only
    EXPECT_FALSE(RbnType::IsWhite(&plane));

    // All bytes equal but not 0: full ink.
    xImage full;
    full.Create(4, 2, 8);
    memset(full.GetBits(), 255, full.GetDataSize());
    EXPECT_FALSE(RbnType::IsWhite(&full));
}

// Bands of a 6-row plane: {top, rows} as the handlers pass them, and the stored row the
// panel data must start at.
struct BandCase {
    const char* name;
    int model;
    int top;
    int rows;
    // For the models that count from the other end this is height - top - rows: 6 - 2 - 3 = 1. For
    // 240 and 241 it is simply top, 2.
    int firstStoredRow;
    bool areaCommand;
};

const BandCase kBands[] = {
    {"WholePlane", 120, 0, 6, 0, true},
    // Counted from the other end: rows 1 to 3 of 6 are announced at 6 - 1 - 3 = 2.
    {"BandFromTheOtherEnd", 120, 2, 3, 1, true},
    {"BandFromTheOtherEndOnHydra", 350, 2, 3, 1, true},
    {"RetransferBandStartsAtTop", 240, 2, 3, 2, false},
    {"ExtendedFrameModelBandStartsAtTop", 241, 2, 3, 2, false},
};

class RbnTypeBand : public ::testing::TestWithParam<BandCase> {};

// Only K and magenta get pixels; yellow and cyan stay empty and must not show up in the sequence.
// Both planes hold the same row numbers, so one expected block of rows serves for both panels.
TEST_P(RbnTypeBand, KAndColourPanelsSendTheBandsStoredRows) {
    const BandCase& c = GetParam();
    TestJob job(c.model, {{"Rbn", 0}});
    RecordingTransport transport(static_cast<printer_e>(c.model));
    Probe probe(job.Context(), WhitePage(8, 6));
    probe.SetCmdHandler(transport);
    RowNumbered(probe.K(), 8, 6);
    RowNumbered(probe.M(), 8, 6);
    const PrintArea rect{0, c.top, 8, c.rows};

    ASSERT_TRUE(probe.PrintK(rect));
    ASSERT_TRUE(probe.PrintYMC(rect));

    std::vector<zvdec::Event> events = transport.Decode();
    const dpi_mode_e mono = job.Info().DpiModeMono();
    const dpi_mode_e colour = job.Info().DpiModeColor();
    ASSERT_EQ(Sequence(events), c.areaCommand ? "SetK Black SetYMC Magenta" : "Black Magenta");
    // Walks the events in step with the two groups: two events per group where an area command is
    // sent, one where it is not. The sequence check above guarantees that the index stays within
    // the list.
    size_t i = 0;
    for (auto [area, mode] :
         {std::pair{zvdec::Command::SetK, mono}, std::pair{zvdec::Command::SetYMC, colour}}) {
        if (c.areaCommand) {
            const zvdec::Event& set = events[i++];
            EXPECT_EQ(set.command, area);
            EXPECT_EQ(set.Param("x"), 0);
            EXPECT_EQ(set.Param("y"), c.top);
            EXPECT_EQ(set.Param("width"), 8);
            EXPECT_EQ(set.Param("height"), c.rows);
            EXPECT_EQ(set.Param("mode"), mode);
        }
        const zvdec::Event& panel = events[i++];
        EXPECT_EQ(panel.Param("width"), 8);
        EXPECT_EQ(panel.Param("height"), c.rows);
        EXPECT_EQ(panel.Param("top"), c.top);
        EXPECT_EQ(panel.Param("rbn"), 0);
        EXPECT_EQ(panel.Param("printType"), 0);
        // The row numbers show where the data began: top 2 with 3 rows gives rows of 2, 3, 4 on
        // model 120, but 3, 4, 5 on 240. The announced top stays 2 in both cases.
        EXPECT_EQ(panel.bitmap, Rows(probe.K(), c.firstStoredRow, c.rows));
    }
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RbnTypeBand, ::testing::ValuesIn(kBands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RbnType, WhitePlanesSendNothingNotEvenAnAreaCommand) {
    TestJob job(120, {});
    RecordingTransport transport(PRINTER_VELA);
    Probe probe(job.Context(), WhitePage(8, 6));
    probe.SetCmdHandler(transport);
    for (xImage* plane : {&probe.Y(), &probe.M(), &probe.C(), &probe.K()}) {
        plane->Create(8, 6, 8);
    }
    EXPECT_FALSE(probe.HasInk());
    // Having nothing to print counts as success, not as a failed side.
    EXPECT_TRUE(probe.SendOnePage());
    EXPECT_TRUE(transport.Bytes().empty());

    // Ink in the last plane alone makes the side worth printing.
    probe.K().GetBits()[47] = 255;
    EXPECT_TRUE(probe.HasInk());
}

TEST(RbnType, YellowOnlySendsOneAreaCommandAndOnePanel) {
    TestJob job(120, {{"Rbn", 4}});
    RecordingTransport transport(PRINTER_VELA);
    auto page = WhitePage(8, 6);
    SetPixel(*page, 2, 3, 0, 255, 255);  // yellow: no blue
    Probe probe(job.Context(), std::move(page));
    probe.SetCmdHandler(transport);
    // Fills the planes from the page, so it has to run before sending. The pixel without blue
    // becomes 255 in yellow, while magenta and cyan stay blank and are skipped.
    ASSERT_TRUE(probe.ExtractYMC());

    ASSERT_TRUE(probe.SendOnePage());

    std::vector<zvdec::Event> events = transport.Decode();
    ASSERT_EQ(Sequence(events), "SetYMC Yellow");
    EXPECT_EQ(events[0].Param("width"), 8);
    EXPECT_EQ(events[0].Param("height"), 6);
    EXPECT_EQ(events[1].Param("rbn"), 4);
    std::vector<unsigned char> expected(8 * 6, 0);
    // Stored row 2, column 3 is byte 19 of the 48.
    expected[2 * 8 + 3] = 255;
    EXPECT_EQ(events[1].bitmap, expected);
}

TEST(RbnType, FailedPanelEndsTheGroup) {
    TestJob job(120, {});
    // The first limit cuts the area command, the second the "Magenta" bitmap.
    for (auto [limit, writes] :
         {std::pair{size_t{10}, size_t{1}}, std::pair{size_t{32 + 32 + 48 + 32 + 5}, size_t{5}}}) {
        SCOPED_TRACE(limit);
        RecordingTransport transport(PRINTER_VELA);
        Probe probe(job.Context(), WhitePage(8, 6));
        probe.SetCmdHandler(transport);
        for (xImage* plane : {&probe.Y(), &probe.M(), &probe.C()}) {
            // All three planes carry ink, so cyan would be sent if the group went on after a
            // failure.
            RowNumbered(*plane, 8, 6);
        }
        // The larger limit is 149 bytes: the area command (32), yellow's header (32) and bitmap
        // (48 = 8 x 6), magenta's header (32), then 5 bytes of its bitmap. That cut falls in the
        // fifth write, hence the expected count of 5.
        transport.LimitTo(limit);

        EXPECT_FALSE(probe.PrintYMC());

        for (const zvdec::Event& e : transport.Decode()) {
            EXPECT_NE(e.text, "Cyan");
        }
        EXPECT_EQ(transport.Writes().size(), writes) << "writes went on after the failure";
    }
}

// Model 240 sends no area command, so the very first write refused here belongs to the panel
// itself.
TEST(RbnType, RefusedPanelFails) {
    TestJob job(240, {});
    RecordingTransport transport(PRINTER_ORCA);
    Probe probe(job.Context(), WhitePage(8, 6));
    probe.SetCmdHandler(transport);
    RowNumbered(probe.K(), 8, 6);
    transport.LimitTo(0);
    EXPECT_FALSE(probe.PrintK());
}

// Rows 4 to 6 of a 6-row plane: past its end on 240, before its start elsewhere.
TEST(RbnType, BandOutsideThePlaneSendsNothing) {
    for (int model : {240, 120}) {
        SCOPED_TRACE(model);
        TestJob job(model, {});
        RecordingTransport transport(static_cast<printer_e>(model));
        Probe probe(job.Context(), WhitePage(8, 6));
        probe.SetCmdHandler(transport);
        RowNumbered(probe.K(), 8, 6);
        RowNumbered(probe.C(), 8, 6);
        EXPECT_FALSE(probe.PrintK(PrintArea{0, 4, 8, 3}));
        EXPECT_FALSE(probe.PrintYMC(PrintArea{0, 4, 8, 3}));
        // On 120 the band would start at stored row 6 - 4 - 3 = -1. No bytes at all means the
        // range is checked before the area command goes out, not just before the panel.
        EXPECT_TRUE(transport.Bytes().empty());
    }
}

// Page of 4 x 6 pixels, all pure black but for one near-black pixel.
std::unique_ptr<xImage> BlackPage() {
    auto page = std::make_unique<xImage>();
    page->Create(4, 6, 24);
    // Red 1 is the smallest step away from black, so this pixel shows that K takes exact black and
    // nothing close to it.
    SetPixel(*page, 5, 3, 0, 0, 1);
    return page;
}

// K plane as rows of 0/1 (1 = 255), stored row 0 first.
std::vector<std::string> KRows(xImage& k) {
    std::vector<std::string> rows;
    for (unsigned r = 0; r < k.GetHeight(); ++r) {
        std::string row;
        for (unsigned c = 0; c < k.GetWidth(); ++c) {
            const unsigned char v = k.GetScanLine(static_cast<int>(r))[c];
            // Any value between 0 and 255 becomes '?', which no expected row contains, so a
            // half-inked pixel fails the comparison.
            row += v == 255 ? '1' : v == 0 ? '0' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

struct MaskCase {
    const char* name;
    int model;
    TestJob::Options options;
    std::vector<std::vector<unsigned char>> mask;  // bottom line first; 0 = black
    std::vector<std::string> k;                    // expected K, stored row 0 first
};

// The half-turn case shows the direction best: the black line is the mask's bottom one, ends up on
// top after the turn, and so admits K on stored rows 4 and 5, less the near-black pixel.
const MaskCase kMasks[] = {
    // Portrait 2 x 3, box-scaled to 4 x 6: each mask pixel covers 2 x 2 page pixels. The
    // near-black page pixel (5, 3) never moves.
    {"OtherSizeIsBoxScaled",
     120,
     {},
     {{0, 255}, {255, 255}, {255, 0}},
     {"1100", "1100", "0000", "0000", "0011", "0010"}},
    // Landscape 3 x 2 turned a quarter first: new(r, c) = old(1 - c, r), giving the
    // portrait mask {0,255},{255,255},{255,0} above.
    {"LandscapeIsTurnedFirst",
     120,
     {},
     {{255, 255, 0}, {0, 255, 255}},
     {"1100", "1100", "0000", "0000", "0011", "0010"}},
    // 240/241 flip the mask's rows.
    {"RetransferFlipsRows",
     240,
     {},
     {{0, 255}, {255, 255}, {255, 0}},
     {"0011", "0011", "0000", "0000", "1100", "1100"}},
    // A rotated side turns the mask by half.
    {"RotatedSideTurnsMask",
     120,
     {{"Rotation", 3}},
     {{0, 0}, {255, 255}, {255, 255}},
     {"0000", "0000", "0000", "0000", "1111", "1110"}},
    // Grey 1 is not black: only exact black admits K.
    {"OnlyExactBlackAdmits",
     120,
     {},
     {{1, 1}, {1, 1}, {1, 0}},
     {"0000", "0000", "0000", "0000", "0011", "0010"}},
};

class RbnTypeMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(RbnTypeMask, KIsTakenOnlyUnderTheMasksBlack) {
    const MaskCase& c = GetParam();
    // Each case writes a file of its own name, so cases cannot overwrite each other's mask.
    const std::string path = WriteMask(std::string(c.name) + ".bmp", c.mask);
    TestJob job(c.model, c.options);
    Probe probe(job.Context(), BlackPage());

    ASSERT_TRUE(probe.ExtractK(path.c_str()));

    EXPECT_EQ(KRows(probe.K()), c.k);
    // What K did not take stays black in the page, for the colour planes.
    for (unsigned r = 0; r < 6; ++r) {
        for (unsigned col = 0; col < 4; ++col) {
            const unsigned char* p = probe.Page().GetScanLine(static_cast<int>(r)) + 3 * col;
            const bool moved = c.k[r][col] == '1';
            // A pixel that moved to K is whitened in the page, so it is not printed again in
            // colour. Comparing blue alone also suits the near-black pixel, whose only nonzero
            // byte is red.
            EXPECT_EQ(p[0], moved ? 255 : 0) << r << "," << col;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RbnTypeMask, ::testing::ValuesIn(kMasks),
                         [](const auto& info) { return std::string(info.param.name); });

// A mask that cannot be loaded is logged but is no error: K is then taken without restriction,
// still leaving out the near-black pixel.
TEST(RbnType, WithoutMaskEveryPureBlackPixelGoesToK) {
    TestJob job(120, {});
    Probe probe(job.Context(), BlackPage());
    LogCapture capture;
    ASSERT_TRUE(probe.ExtractK((std::string(ZAVCP_TEST_TMP) + "/no-such-mask.bmp").c_str()));
    EXPECT_TRUE(capture.Has("Load kValid bitmap failed"));
    EXPECT_EQ(KRows(probe.K()),
              (std::vector<std::string>{"1111", "1111", "1111", "1111", "1111", "1110"}));
}

TEST(RbnType, NullPageFailsThePageSteps) {
    TestJob job(120, {});
    Probe probe(job.Context(), nullptr);
    EXPECT_FALSE(probe.ExtractK(nullptr));
    EXPECT_FALSE(probe.ExtractYMC());
    EXPECT_FALSE(probe.YMCToOutputSize());
    EXPECT_FALSE(probe.CreateMonoPage());
    EXPECT_FALSE(probe.ColorTransform());
}

// K plane larger than the mono output is reduced and re-thresholded; otherwise box-scaled.
TEST(RbnType, KToOutputSizeThresholdsOnlyWhenShrinking) {
    TestJob job(120, {});  // mono output 656 x 1016
    Probe probe(job.Context(), WhitePage(8, 6));

    probe.K().Create(656, 2032, 8);
    // The width is a multiple of 4, so rows have no filler and one memset can cover many. Halving
    // the height maps result row 200 to source rows near 400 (faint) and row 700 to those near
    // 1400 (strong), both well inside their bands.
    memset(probe.K().GetScanLine(0), 30, 656 * 1000);     // faint: drops out
    memset(probe.K().GetScanLine(1200), 200, 656 * 400);  // strong: becomes full ink
    ASSERT_TRUE(probe.KToOutputSize());
    ASSERT_EQ(probe.K().GetWidth(), 656u);
    ASSERT_EQ(probe.K().GetHeight(), 1016u);
    EXPECT_EQ(probe.K().GetScanLine(200)[100], 0);
    EXPECT_EQ(probe.K().GetScanLine(700)[100], 255);
    for (unsigned i = 0; i < probe.K().GetDataSize(); ++i) {
        ASSERT_TRUE(probe.K().GetBits()[i] == 0 || probe.K().GetBits()[i] == 255) << i;
    }

    probe.K().Create(328, 508, 8);
    memset(probe.K().GetScanLine(0), 30, 328 * 508);
    ASSERT_TRUE(probe.KToOutputSize());
    ASSERT_EQ(probe.K().GetHeight(), 1016u);
    // The plane doubles in both directions and the faint 30 survives in the far corner; a
    // threshold would have made it 0 or 255.
    EXPECT_EQ(probe.K().GetScanLine(1015)[655], 30);
}

TEST(RbnType, ColourManagementOnlyWhenAsked) {
    for (int cms : {0, 1}) {
        SCOPED_TRACE(cms);
        TestJob job(120, {{"CMS", cms}});
        auto page = WhitePage(8, 6);
        SetPixel(*page, 1, 1, 10, 100, 200);
        Probe probe(job.Context(), std::move(page));
        LogCapture capture;
        ASSERT_TRUE(probe.ColorTransform());
        const std::string folder = job.Info().ConfigFolder();
        // The log line must appear with the setting on and be absent with it off. The pixel values
        // are compared only in the second case, where the page must come through untouched.
        EXPECT_EQ(
            capture.Has("Use cms pathIn:" + folder + "sRGB.icc, pathOut:" + folder + "cms.icc"),
            cms == 1);
        if (cms == 0) {
            EXPECT_FALSE(capture.Has("OpenProfileFromFile"));
            const unsigned char* p = probe.Page().GetScanLine(1) + 3;
            EXPECT_EQ(p[0], 10);
            EXPECT_EQ(p[1], 100);
            EXPECT_EQ(p[2], 200);
        }
    }
}

struct MonoCase {
    const char* name;
    int model;
    TestJob::Options options;
    int halftone;    // expected method: 1 ordered dither, 2 threshold, 0 error diffusion
    int ditherMode;  // ordered-dither table for method 1
    // Must equal the job's mono output size, since the reference is halftoned without scaling and
    // then compared dot for dot.
    unsigned width, height;
};

// On model 120 the finer mono modes lengthen the page, 1016 to 2032 to 4064 rows, and each picks
// its own table. The table number is ignored for threshold and error diffusion.
const MonoCase kMono[] = {
    {"OrderedAt300", 120, {{"Halftone", 1}}, 1, 0, 656, 1016},
    {"OrderedAt600", 120, {{"Halftone", 1}, {"ResolutionMono", 2}}, 1, 1, 656, 2032},
    {"OrderedAt1200", 120, {{"Halftone", 1}, {"ResolutionMono", 4}}, 1, 2, 656, 4064},
    {"OrderedOnRetransfer", 240, {{"Halftone", 1}}, 1, 3, 1324, 2112},
    {"Threshold", 120, {{"Halftone", 2}}, 2, 0, 656, 1016},
    {"ErrorDiffusion", 122, {}, 0, 0, 656, 1016},
};

class RbnTypeMono : public ::testing::TestWithParam<MonoCase> {};

// A mid-grey page: each method and table gives its own dot pattern.
TEST_P(RbnTypeMono, HalftonesByTheJobsMethodAndMonoMode) {
    const MonoCase& c = GetParam();
    TestJob job(c.model, c.options);
    auto page = std::make_unique<xImage>();
    page->Create(c.width, c.height, 24);
    memset(page->GetBits(), 120, page->GetDataSize());
    xImage reference;
    // The copy has to be taken before the page is moved into the probe.
    page->CopyTo(&reference, true);
    if (c.halftone == 1) {
        reference.OrderDitherByte(c.ditherMode);
    } else {
        reference.Dither(c.halftone == 2 ? 2 : 0);
        // Brings the dithered reference to one byte per pixel, so that the loop below can index it
        // by column.
        reference.ToGray();
    }
    Probe probe(job.Context(), std::move(page));

    ASSERT_TRUE(probe.CreateMonoPage());

    ASSERT_EQ(probe.K().GetWidth(), c.width);
    ASSERT_EQ(probe.K().GetHeight(), c.height);
    size_t mismatches = 0;
    for (unsigned r = 0; r < c.height; ++r) {
        for (unsigned col = 0; col < c.width; ++col) {
            const bool dot = reference.GetScanLine(static_cast<int>(r))[col] == 0;
            // Polarity is opposite on the two sides: a dot is 0 in the reference and 255 in K.
            // Differences are counted and checked once, as a wrong table could otherwise report a
            // failure for each of up to 2.6 million pixels.
            mismatches += (probe.K().GetScanLine(static_cast<int>(r))[col] == 255) != dot;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RbnTypeMono, ::testing::ValuesIn(kMono),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
