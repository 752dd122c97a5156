/*
 * Checks the colour operations of xImage: brightness and contrast, saturation, swapping red and
 * blue, and ICC colour transforms. Most tests write a few known bytes with Channels, run one
 * operation in place and read the bytes back. The transform tests share a fixture that gives each
 * test its own directory of profiles written by Little CMS; Apply loads a pair of them and runs
 * the result on an image. Refusals count as much as results: the tests check return values, log
 * lines and, after a failed transform, that the pixels are unchanged.
 */
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Image/xcms.h"
#include "Image/ximage.h"
#include "support/TestBytes.h"

namespace {

// A 24-bit image of one row holding `bytes` as its pixels' channels.
void Channels(xImage& img, const std::vector<unsigned>& bytes) {
    // Rounds up to whole pixels: the four bytes of a contrast case need two pixels, whose last two
    // channels stay as Create left them.
    img.Create(static_cast<unsigned>(bytes.size() + 2) / 3, 1, 24);
    for (size_t i = 0; i < bytes.size(); ++i) {
        img.GetBits()[i] = static_cast<unsigned char>(bytes[i]);
    }
}

// Reads straight from the start of the data, so n may include padding but must not exceed the data
// size.
std::vector<unsigned> Bytes(const xImage& img, size_t n) {
    return std::vector<unsigned>(img.GetBits(), img.GetBits() + n);
}

struct Tone {
    const char* why;
    bool brightness;  // else contrast
    int value;
    std::vector<unsigned> in;
    std::vector<unsigned> out;
};

// Bytes outside 6..249 are kept, the rest are mapped and clamped. With +20, 240 would become 260
// and ends at 255, while 252 is untouched. Contrast scales the distance from 128 by 1 + value /
// 100: at +50, 200 gives 128 + 72 * 1.5 = 236, and at -50 it gives 128 + 36 = 164. A 0 stays 0
// although the formula alone would give 64.
const Tone kTones[] = {
    {"brightness +20 shifts, keeps the ends, clamps",
     true,
     20,
     {100, 3, 252, 240, 6, 249},
     {120, 3, 252, 255, 26, 255}},
    {"brightness -30 clamps at 0, keeps 5 and 255",
     true,
     -30,
     {20, 200, 5, 255, 250, 6},
     {0, 170, 5, 255, 250, 0}},
    {"contrast +50 stretches about 128", false, 50, {200, 64, 128, 100}, {236, 32, 128, 86}},
    {"contrast -50 compresses about 128", false, -50, {200, 64, 128, 0}, {164, 96, 128, 0}},
    {"brightness 0 changes nothing", true, 0, {6, 100, 128, 249}, {6, 100, 128, 249}},
    {"contrast 0 changes nothing", false, 0, {6, 100, 128, 249}, {6, 100, 128, 249}},
};

TEST(ToneTable, TwentyFourBitBytesFollowTheTable) {
    for (const Tone& t : kTones) {
        xImage img;
        Channels(img, t.in);
        // The flag picks the method; both must also report success for value 0, where the bytes do
        // not change.
        ASSERT_TRUE(t.brightness ? img.AdjustBrightness(t.value) : img.AdjustContrast(t.value));
        EXPECT_EQ(Bytes(img, t.in.size()), t.out) << t.why;
    }
}

TEST(ToneTable, RowPaddingIsMappedToo) {
    xImage img;
    img.Create(1, 1, 24);  // pitch 4: one padding byte
    memset(img.GetBits(), 100, 4);
    img.AdjustBrightness(20);
    // The fourth byte belongs to no pixel, yet 100 becomes 120 there too.
    EXPECT_EQ(Bytes(img, 4), (std::vector<unsigned>{120, 120, 120, 120}));
}

TEST(ToneTable, GreyImagesMapTheirLevelsButNotBlackAndWhite) {
    xImage img;
    img.Create(5, 1, 8);
    const unsigned char levels[] = {0, 3, 100, 252, 255};
    memcpy(img.GetBits(), levels, 5);
    ASSERT_TRUE(img.AdjustBrightness(20));
    // Palette entries have no 6..249 rule: only pure black and white are kept.
    EXPECT_EQ(Bytes(img, 5), (std::vector<unsigned>{0, 23, 120, 255, 255}));
    // The pixels were changed rather than the palette, which still maps each level to itself.
    EXPECT_TRUE(img.IsIdentityGrayPalette());
}

TEST(ToneTable, OtherPalettesChangeTheirEntriesOnly) {
    xImage img;
    img.Create(2, 1, 1);
    // Blue comes first: entry 0 has blue 10, green 20 and red 30, which brightness +20 turns into
    // 30, 40 and 50. White is kept.
    img.SetPalette({{10, 20, 30, 0}, {255, 255, 255, 0}});
    // Binary 01 followed by zeros: the left pixel uses entry 0 and the right one entry 1. The byte
    // must survive, since the change is made in the palette.
    img.GetBits()[0] = 0x40;
    ASSERT_TRUE(img.AdjustBrightness(20));
    EXPECT_EQ(img.GetBits()[0], 0x40);
    EXPECT_EQ(img.GetPalette()[0].blue, 30);
    EXPECT_EQ(img.GetPalette()[0].red, 50);
    EXPECT_EQ(img.GetPalette()[1].green, 255);
    xImage empty;
    EXPECT_FALSE(empty.AdjustBrightness(10));
    EXPECT_FALSE(empty.AdjustContrast(10));
}

TEST(Saturate, WorkedPixel) {
    struct Case {
        int value;
        std::vector<unsigned> out;
    };
    // The channels 100, 100, 200 have their midpoint at 150. At -50 each keeps half its distance
    // from it, giving 125, 125, 175; at -100 all meet at 150. The cases for 100 and 300 expect the
    // same bytes, so larger values act like 100.
    const Case cases[] = {
        {100, {44, 44, 255}},    {300, {44, 44, 255}}, {-50, {125, 125, 175}},
        {-100, {150, 150, 150}}, {0, {100, 100, 200}},
    };
    for (const Case& c : cases) {
        xImage img;
        Channels(img, {100, 100, 200});
        ASSERT_TRUE(img.AdjustSaturate(c.value));
        EXPECT_EQ(Bytes(img, 3), c.out) << c.value;
    }
}

TEST(Saturate, GreyStaysGreyAndMinusHundredGreysEverything) {
    // The list goes beyond -100 and 100 to cover out-of-range values as well. Equal channels have
    // no spread to scale, so grey must come back exactly.
    for (int value : {-200, -100, -30, 0, 40, 100, 250}) {
        xImage img;
        Channels(img, {0, 0, 0, 77, 77, 77, 255, 255, 255});
        ASSERT_TRUE(img.FreeImage_AdjustSaturate(value));
        EXPECT_EQ(Bytes(img, 9), (std::vector<unsigned>{0, 0, 0, 77, 77, 77, 255, 255, 255}))
            << value;
    }
    xImage img;
    img.Create(50, 20, 24);
    srand(3);
    for (unsigned i = 0; i < img.GetDataSize(); ++i) {
        img.GetBits()[i] = static_cast<unsigned char>(rand() % 256);
    }
    ASSERT_TRUE(img.AdjustSaturate(-100));
    for (unsigned r = 0; r < 20; ++r) {
        // Each row starts from GetScanLine because 150 bytes of pixels are followed by padding
        // that must not be read as a pixel.
        const unsigned char* p = img.GetScanLine(static_cast<int>(r));
        for (unsigned x = 0; x < 50; ++x, p += 3) {
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << r << "," << x;
        }
    }
}

TEST(Saturate, NeedsATwentyFourBitImage) {
    xImage gray;
    // Refusal is reported through the return value; an 8-bit image is not converted to 24 bits on
    // the way.
    gray.Create(2, 2, 8);
    EXPECT_FALSE(gray.AdjustSaturate(50));
    xImage empty;
    EXPECT_FALSE(empty.AdjustSaturate(50));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ConvertRgbAndBgr, SwapsFirstAndThirdBytesAndLogs) {
    LogCapture log;
    xImage img;
    Channels(img, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(img.ConvertRgbAndBgr());
    EXPECT_EQ(Bytes(img, 6), (std::vector<unsigned>{3, 2, 1, 6, 5, 4}));
    // The expected text stops after the file name and colon, so the test does not depend on what
    // follows them.
    EXPECT_TRUE(log.Has("LOG_DEBUG ConvertRgbAndBgr height: 1, width: 2 ximage.cpp:"));
    // Swapping twice must restore the original order.
    img.ConvertRgbAndBgr();
    EXPECT_EQ(Bytes(img, 6), (std::vector<unsigned>{1, 2, 3, 4, 5, 6}));

    // 37 pixels: two groups of sixteen taken together and five alone.
    std::vector<unsigned> bytes(111), swapped(111);
    for (unsigned i = 0; i < 111; ++i) {
        bytes[i] = i + 1;
        // Byte i holds i + 1, so all values differ and a misplaced byte shows. Within a pixel the
        // first byte takes the value two places on, i + 3, the third takes i - 1, and the middle
        // one stays: 1, 2, 3 becomes 3, 2, 1.
        swapped[i] = i % 3 == 1 ? i + 1 : i % 3 == 0 ? i + 3 : i - 1;
    }
    xImage wide;
    Channels(wide, bytes);
    ASSERT_TRUE(wide.ConvertRgbAndBgr());
    EXPECT_EQ(Bytes(wide, 111), swapped);

    xImage gray;
    gray.Create(2, 2, 8);
    EXPECT_FALSE(gray.ConvertRgbAndBgr());
}

// Gives each test a directory named after it, so tests do not overwrite each other's profiles. It
// is removed with its contents after the test.
class ColorTransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(ZAVCP_TEST_TMP);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::string(ZAVCP_TEST_TMP) + "/cms_" + info->name();
        std::filesystem::create_directories(m_dir);
        // Save builds its path from m_dir, so the directory has to be set and created first.
        m_srgb = Save(cmsCreate_sRGBProfile(), "sRGB.icc");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Takes over the profile and closes it, so callers must not use the handle afterwards. That
    // allows passing a newly created profile directly. A failed write marks the test as failed but
    // still returns the path.
    std::string Save(cmsHPROFILE profile, const char* name) {
        std::string path = m_dir + "/" + name;
        EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
        cmsCloseProfile(profile);
        return path;
    }
    // sRGB primaries with a linear tone curve: sRGB mid grey becomes much darker.
    std::string LinearRgb() {
        cmsCIExyY white = {0.3127, 0.3290, 1.0};
        cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
        // All three channels share one curve, which is why it is freed once, and only after the
        // profile has been built from it.
        cmsToneCurve* curves[3] = {linear, linear, linear};
        cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsFreeToneCurve(linear);
        return Save(p, "linear.icc");
    }
    // The fixed seed gives the same picture each time. Seven pixels take 21 bytes a row, which
    // leaves padding for the tests to look at.
    void Noise(xImage& img) {
        img.Create(7, 5, 24);
        srand(5);
        for (unsigned i = 0; i < img.GetDataSize(); ++i) {
            img.GetBits()[i] = static_cast<unsigned char>(rand() % 256);
        }
    }
    std::string m_dir;
    std::string m_srgb;
};

// The transform of a profile pair, applied; false when none was made.
bool Apply(xImage& img, const std::string& in, const std::string& out) {
    // Owns the loaded transform, so it must live until ColorTransform has returned.
    xcms::FileTransform t;
    // The order matters: a failed load or an identical pair ends the chain before the transform
    // pointer is used.
    return xcms::LoadTransform(in.c_str(), out.c_str(), t) && !t.identical &&
           img.ColorTransform(t.transform.get());
}

TEST_F(ColorTransformTest, SrgbToSrgbIsNearlyTheIdentityAndZeroesThePadding) {
    xImage img;
    Noise(img);
    xImage before;
    // Keeps the original pixels, because ColorTransform overwrites the image.
    img.CopyTo(&before, true);
    xcms::Profile srgb(cmsCreate_sRGBProfile());
    xcms::Transform transform = xcms::CreateBgrTransform(srgb.get(), srgb.get());
    ASSERT_TRUE(img.ColorTransform(transform.get()));
    for (unsigned r = 0; r < 5; ++r) {
        const unsigned char* a = before.GetScanLine(static_cast<int>(r));
        const unsigned char* b = img.GetScanLine(static_cast<int>(r));
        for (unsigned i = 0; i < 21; ++i) {
            // Going through the transform and back to bytes may shift a channel slightly, so two
            // levels either way are accepted.
            EXPECT_NEAR(a[i], b[i], 2) << r << "," << i;
        }
        EXPECT_EQ(b[21], 0);  // padding
    }
}

TEST_F(ColorTransformTest, ConvertsBetweenTwoProfiles) {
    xImage img;
    Channels(img, {128, 128, 128, 255, 0, 0});
    // Only the tone curve differs between the two profiles, so grey stays grey but darker: 0.216 *
    // 255 is about 55.
    ASSERT_TRUE(Apply(img, m_srgb, LinearRgb()));
    const unsigned char* p = img.GetBits();
    // sRGB level 128 is 21.6 % of full intensity.
    EXPECT_NEAR(p[0], 55, 3);
    EXPECT_NEAR(p[1], 55, 3);
    EXPECT_NEAR(p[2], 55, 3);
    // Pure blue (first byte) stays pure blue.
    EXPECT_GE(p[3], 250);
    EXPECT_LE(p[4], 3);
    EXPECT_LE(p[5], 3);
}

// Only profiles that map every colour alike are identical: a shipped-style pair differs in
// device class and description alone.
TEST_F(ColorTransformTest, IdenticalProfilesNeedNoTransform) {
    // Returns an open profile that Save closes. The description text can be freed here because
    // cmsWriteTag stores its own copy.
    const auto srgbAs = [&](cmsProfileClassSignature deviceClass, const char* name) {
        cmsHPROFILE p = cmsCreate_sRGBProfile();
        cmsSetDeviceClass(p, deviceClass);
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(text, "en", "US", name);
        cmsWriteTag(p, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
        return p;
    };
    // Differs from plain sRGB in its version number alone, which is already enough for the pair
    // not to count as identical.
    cmsHPROFILE v2 = cmsCreate_sRGBProfile();
    cmsSetProfileVersion(v2, 2.1);
    // An sRGB whose perceptual table (darker mid tones) Little CMS takes over its matrix.
    cmsHPROFILE tabled = cmsCreate_sRGBProfile();
    cmsToneCurve* dark = cmsBuildGamma(nullptr, 2.0);
    cmsToneCurve* curves[3] = {dark, dark, dark};
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    // The stage copies the curves, so the curve can be freed right after. The pipeline owns the
    // stage and frees it along with itself.
    cmsPipelineInsertStage(lut, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 3, curves));
    cmsFreeToneCurve(dark);
    // The tag keeps a copy of the pipeline, so the local one can be freed before the profile is
    // saved.
    cmsWriteTag(tabled, cmsSigAToB0Tag, lut);
    cmsPipelineFree(lut);
    const struct {
        const char* what;
        std::string out;
        bool identical;
    } cases[] = {
        {"sRGB as an output profile", Save(srgbAs(cmsSigOutputClass, "printer"), "out.icc"), true},
        {"linear tone curves", LinearRgb(), false},
        {"another version", Save(v2, "v2.icc"), false},
        {"a perceptual table", Save(tabled, "tabled.icc"), false},
        {"Lab", Save(cmsCreateLab4Profile(nullptr), "lab.icc"), false},
    };
    const std::string in = Save(srgbAs(cmsSigInputClass, "sRGB"), "in.icc");
    for (const auto& c : cases) {
        xcms::FileTransform t;
        LogCapture log;
        // The Lab case is recognised by "lab" in its path, so no other case's file name may
        // contain those letters.
        const bool loaded = xcms::LoadTransform(in.c_str(), c.out.c_str(), t);
        // Lab is no blue-green-red space: no transform, as before.
        EXPECT_EQ(loaded, c.out.find("lab") == std::string::npos) << c.what;
        EXPECT_EQ(t.identical, c.identical) << c.what;
        // A transform exists exactly when loading succeeded and the profiles differ. For an
        // identical pair loading succeeds with no transform, so callers must look at the flag
        // before using the pointer.
        EXPECT_EQ(t.transform != nullptr, loaded && !c.identical) << c.what;
    }
}

TEST_F(ColorTransformTest, FailuresLogTheirErrorAndLeaveTheImage) {
    const std::string missing = m_dir + "/missing.icc";
    // This file exists but holds plain text, so opening it gets as far as Little CMS, unlike the
    // missing one.
    const std::string garbage = m_dir + "/garbage.icc";
    FILE* f = fopen(garbage.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("not a colour profile at all, just text", f);
    fclose(f);
    const std::string gray = Save(cmsCreateGrayProfile(cmsD50_xyY(), nullptr), "gray.icc");
    struct Case {
        const char* why;
        std::string in;
        std::string out;
        std::string line;
        bool lcms;  // Little CMS saw the file
    };
    // Missing files are reported without Little CMS being asked, so its own warning must be absent
    // there. The grey profile opens without trouble, and the failure comes only when the transform
    // is created.
    const Case cases[] = {
        {"missing input profile", missing, m_srgb,
         "OpenProfileFromFile " + missing + " failed: it is missing", false},
        {"missing output profile", m_srgb, missing,
         "OpenProfileFromFile " + missing + " failed: it is missing", false},
        {"unreadable input profile", garbage, m_srgb,
         "OpenProfileFromFile " + garbage + " failed: it is not an ICC profile Little CMS reads",
         true},
        // A grey profile has one channel, so no blue-green-red transform exists.
        {"no transform for the pair", m_srgb, gray, "cmsCreateTransform failed", true},
    };
    for (const Case& c : cases) {
        xImage img;
        Noise(img);
        xImage before;
        img.CopyTo(&before, true);
        LogCapture log;
        EXPECT_FALSE(Apply(img, c.in, c.out)) << c.why;
        EXPECT_TRUE(log.Has("LOG_ERROR " + c.line + " xcms.cpp:")) << c.why;
        // Little CMS says why in its own words, through our log.
        EXPECT_EQ(log.Has("LOG_WARN lcms error "), c.lcms) << c.why;
        // Compares the whole data block, since a failure must not leave a partly converted
        // picture.
        EXPECT_EQ(0, memcmp(img.GetBits(), before.GetBits(), img.GetDataSize())) << c.why;
    }
}

TEST_F(ColorTransformTest, RefusesSilentlyWithoutTransformOrTwentyFourBits) {
    xcms::Profile srgb(cmsCreate_sRGBProfile());
    // A working transform, so the refusals of the grey and empty images below can only come from
    // the images.
    xcms::Transform transform = xcms::CreateBgrTransform(srgb.get(), srgb.get());
    LogCapture log;
    xImage img;
    Noise(img);
    EXPECT_FALSE(img.ColorTransform(nullptr));
    xImage gray;
    gray.Create(4, 4, 8);
    EXPECT_FALSE(gray.ColorTransform(transform.get()));
    xImage empty;
    EXPECT_FALSE(empty.ColorTransform(transform.get()));
    // Unlike the failures to load a profile, these refusals must leave no log line at all.
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
