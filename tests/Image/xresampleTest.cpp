/*
 * Checks how xImage::Resample computes pixels when it enlarges, reduces, or does one on each axis.
 * Gray and Noise fill images, Levels reads one back, and the tests compare results with worked
 * values, with invariants such as uniform images staying uniform, or with a second, slower
 * computation. For that computation Direct splits a target pixel's footprint with Pieces and
 * values the parts through Sample or Interpolate. Resample works in place, so a test that needs
 * the source afterwards builds it twice from one seed or copies it before the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Image/ximage.h"
#include "Image/xpixel.h"

namespace {

void Gray(xImage& img, unsigned w, unsigned h, const std::vector<unsigned>& levels) {
    img.Create(w, h, 8);
    for (unsigned r = 0; r < h; ++r) {
        for (unsigned x = 0; x < w; ++x) {
            img.GetScanLine(static_cast<int>(r))[x] = static_cast<unsigned char>(levels[r * w + x]);
        }
    }
}

// Reads one byte per pixel, so it suits 8-bit images only. Going through GetScanLine keeps row
// padding out of the result, which can then be compared directly with a table of w * h values.
std::vector<unsigned> Levels(const xImage& img) {
    std::vector<unsigned> out;
    for (unsigned r = 0; r < img.GetHeight(); ++r) {
        for (unsigned x = 0; x < img.GetWidth(); ++x) {
            out.push_back(img.GetScanLine(static_cast<int>(r))[x]);
        }
    }
    return out;
}

// Reseeds rand on every call, so two calls with the same size, depth and seed give identical
// pixels. Tests rely on this to keep an untouched twin of the image they resample.
void Noise(xImage& img, unsigned w, unsigned h, unsigned bpp, unsigned seed) {
    img.Create(w, h, bpp);
    srand(seed);
    for (unsigned r = 0; r < h; ++r) {
        unsigned char* p = img.GetScanLine(static_cast<int>(r));
        // The count rounds down to whole bytes, so padding at the row end keeps what Create left
        // there.
        for (unsigned i = 0; i < w * bpp / 8; ++i) {
            p[i] = static_cast<unsigned char>(rand() % 256);
        }
    }
}

TEST(Resample, WorkedValues) {
    struct Case {
        const char* why;
        unsigned w, h;
        std::vector<unsigned> in;
        unsigned tw, th;
        InterpolationMethod method;
        std::vector<unsigned> out;
    };
    // Means are truncated, not rounded: (10 + 20 + 30 + 41) / 4 = 25.25 gives 25, and rows 200 and
    // 255 average 227.5, which gives 227. In the 2 to 3 case, target 1 lies at 1.5 * 2/3 - 0.5 =
    // 0.5, midway between both pixels, and takes the 10.
    const Case cases[] = {
        {"2 x 2 to 1 x 1 is the truncated mean", 2, 2, {10, 20, 30, 41}, 1, 1, IM_LANCZOS, {25}},
        {"the mean does not depend on the method", 2, 2, {10, 20, 30, 41}, 1, 1, IM_BOX, {25}},
        {"box doubling repeats each pixel", 2, 1, {10, 20}, 4, 1, IM_BOX, {10, 10, 20, 20}},
        {"box: a position half-way between pixels takes the lower one",
         2,
         1,
         {10, 20},
         3,
         1,
         IM_BOX,
         {10, 10, 20}},
        {"box halving over pairs of columns", 4, 1, {10, 20, 30, 50}, 2, 1, IM_BOX, {15, 40}},
        {"one reducing axis: box columns, pairs of rows",
         1,
         4,
         {0, 100, 200, 255},
         3,
         2,
         IM_BOX,
         {50, 50, 50, 227, 227, 227}},
        {"edges clamp: a single pixel stays itself",
         1,
         1,
         {77},
         3,
         2,
         IM_LANCZOS,
         {77, 77, 77, 77, 77, 77}},
    };
    for (const Case& c : cases) {
        xImage img;
        Gray(img, c.w, c.h, c.in);
        // The fatal checks come first because comparing levels tells nothing once the call or the
        // size is wrong.
        ASSERT_TRUE(img.Resample(c.tw, c.th, c.method)) << c.why;
        ASSERT_EQ(img.GetWidth(), c.tw) << c.why;
        ASSERT_EQ(img.GetHeight(), c.th) << c.why;
        EXPECT_EQ(Levels(img), c.out) << c.why;
    }
}

TEST(Resample, SameSizeOrNoSizeChangesNothing) {
    xImage img;
    Gray(img, 2, 1, {10, 20});
    const unsigned char* before = img.GetBits();
    EXPECT_TRUE(img.Resample(2, 1, IM_LANCZOS));
    // An equal pointer shows that the pixel buffer was not replaced, which comparing levels alone
    // could not show.
    EXPECT_EQ(img.GetBits(), before);
    // Sizes Create refuses keep the page rather than leave a blank card.
    for (auto [w, h] : {std::pair{0u, 5u}, {0u, 0u}, {70000u, 70000u}}) {
        // A refused size still reports true, so the return value alone does not tell a caller that
        // the size changed.
        EXPECT_TRUE(img.Resample(w, h, IM_BOX));
        EXPECT_EQ(Levels(img), (std::vector<unsigned>{10, 20})) << w << "x" << h;
    }
    xImage empty;
    // An empty image is no error either: the call succeeds and there is still no picture, not a
    // blank 4 x 4 one.
    EXPECT_TRUE(empty.Resample(4, 4, IM_BOX));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Resample, LanczosKeepsSourcePixelsWherePositionsFallOnCentres) {
    // Tripling puts destination 3k + 1 exactly on source k: every other tap must weigh 0.
    xImage src;
    // Same size, depth and seed as the image below, so src holds the pixels from before the
    // resampling.
    Noise(src, 8, 6, 24, 1);
    xImage img;
    Noise(img, 8, 6, 24, 1);
    ASSERT_TRUE(img.Resample(24, 18, IM_LANCZOS));
    for (unsigned r = 0; r < 6; ++r) {
        for (unsigned x = 0; x < 8; ++x) {
            const unsigned char* want = src.GetScanLine(static_cast<int>(r)) + 3 * x;
            // Row 3r + 1 and pixel 3x + 1 form the target that falls on source (x, r). At three
            // bytes a pixel, 3 * (3x + 1) gives the offset 9x + 3.
            const unsigned char* got = img.GetScanLine(static_cast<int>(3 * r + 1)) + 9 * x + 3;
            EXPECT_EQ(0, memcmp(want, got, 3)) << r << "," << x;
        }
    }
}

// White must stay white (or ink would appear on a blank card), black black, any level itself.
TEST(Resample, UniformImagesStayExactlyUniform) {
    struct Case {
        unsigned w, h, tw, th;
    };
    // The sizes cover one axis kept, both enlarged, both reduced, and one enlarged while the other
    // shrinks, as in 3 x 3 to 1000 x 1. Weights that do not add up to exactly one would show here
    // as a level off by one.
    const Case sizes[] = {
        {656, 1016, 656, 2032},  {656, 1016, 656, 4064}, {1324, 2112, 656, 1016},
        {656, 1016, 1324, 2112}, {656, 1016, 328, 2032}, {7, 5, 3, 11},
        {5, 7, 17, 3},           {3, 3, 1000, 1},        {1000, 3, 7, 999},
    };
    for (const Case& c : sizes) {
        for (InterpolationMethod m : {IM_LANCZOS, IM_BOX}) {
            for (unsigned level : {255u, 0u, 77u}) {
                xImage img;
                img.Create(c.w, c.h, 8);
                memset(img.GetBits(), static_cast<int>(level), img.GetDataSize());
                img.Resample(c.tw, c.th, m);
                ASSERT_EQ(img.GetWidth(), c.tw);
                bool uniform = true;
                // The scan stops at the first bad row and reports once per combination, instead of
                // once for each of up to millions of pixels.
                for (unsigned r = 0; r < c.th && uniform; ++r) {
                    const unsigned char* p = img.GetScanLine(static_cast<int>(r));
                    uniform = std::all_of(p, p + c.tw, [&](unsigned char v) { return v == level; });
                }
                EXPECT_TRUE(uniform) << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th
                                     << " method " << m << " level " << level;
            }
        }
    }
}

// The definition evaluated directly, one destination pixel at a time, in single precision.
float Weight(float t) {
    // The formula below would divide 0 by 0 here; its limit at 0 is 1.
    if (t == 0) {
        return 1;
    }
    // The window ends six pixels from the centre, which is why Interpolate needs no more than
    // twelve taps per axis.
    if (std::fabs(t) >= 6) {
        return 0;
    }
    const float pi = 3.14159265f;
    // A sinc multiplied by a sinc stretched six times. At whole t other than 0 the first factor is
    // zero but for rounding, so a position on a pixel centre picks up that pixel alone.
    return std::sin(pi * t) / (pi * t) * std::sin(pi * t / 6) / (pi * t / 6);
}

// Coordinates outside the image are pulled to the nearest edge pixel, so filter taps beyond the
// border repeat the edge. The image must have 24 bits, as the offset assumes three bytes a pixel.
float Sample(const xImage& img, int c, int r, unsigned ch) {
    c = std::clamp(c, 0, static_cast<int>(img.GetWidth()) - 1);
    r = std::clamp(r, 0, static_cast<int>(img.GetHeight()) - 1);
    return img.GetScanLine(r)[3 * c + ch];
}

// Takes a position in source coordinates, where pixel j has its centre at j. Box picks one pixel;
// the other method sums weighted pixels and may leave 0..255, which Direct clamps later.
float Interpolate(const xImage& img, float x, float y, InterpolationMethod m, unsigned ch) {
    if (m == IM_BOX) {
        // Subtracting a half and rounding up sends ties to the lower pixel: 0.5 becomes ceil(0) =
        // 0, while 0.6 becomes ceil(0.1) = 1.
        return Sample(img, static_cast<int>(std::ceil(x - 0.5f)),
                      static_cast<int>(std::ceil(y - 0.5f)), ch);
    }
    float sum = 0;
    const int bx = static_cast<int>(std::floor(x));
    const int by = static_cast<int>(std::floor(y));
    // Taps from by - 5 to by + 6 reach every pixel less than six away. When y is whole, row by - 6
    // lies exactly six away and would weigh 0.
    for (int r = by - 5; r <= by + 6; ++r) {
        for (int c = bx - 5; c <= bx + 6; ++c) {
            sum += Weight(static_cast<float>(c) - x) * Weight(static_cast<float>(r) - y) *
                   Sample(img, c, r, ch);
        }
    }
    return sum;
}

// Overlaps of the unit squares with [lo, hi] along one axis: (index, length, centre).
struct Piece {
    // May lie outside the image; Sample clamps it.
    int index;
    float length;
    // Middle of the overlap, not of the pixel. It is where Interpolate is evaluated when only one
    // axis is reduced.
    float centre;
};
// Pixel j covers j - 0.5 to j + 0.5. Reducing 20 to 7, target 0 spans -0.5 to about 2.357: pixels
// 0 and 1 overlap fully, and pixel 2 has length 0.857 and centre 1.929. The lengths add up to hi -
// lo.
std::vector<Piece> Pieces(float lo, float hi) {
    std::vector<Piece> out;
    // The range is one wider than needed on either side, so rounding cannot drop a pixel; the test
    // on b > a discards those without overlap.
    for (int j = static_cast<int>(std::floor(lo)) - 1; j <= static_cast<int>(hi) + 1; ++j) {
        float a = std::max(lo, j - 0.5f);
        float b = std::min(hi, j + 0.5f);
        if (b > a) {
            out.push_back({j, b - a, (a + b) / 2});
        }
    }
    return out;
}

// Computes one channel of one target pixel with no shared state or tables, so it can be checked
// against the definition by reading it. The cost per pixel is high, hence the small images in its
// test.
unsigned Direct(const xImage& img, unsigned tw, unsigned th, unsigned x, unsigned y,
                InterpolationMethod m, unsigned ch) {
    const float sx = static_cast<float>(img.GetWidth()) / tw;
    const float sy = static_cast<float>(img.GetHeight()) / th;
    // Maps the centre of the target pixel into source coordinates. Reducing 2 to 1 gives 0.5 * 2 -
    // 0.5 = 0.5, midway between both pixels.
    const float px = (x + 0.5f) * sx - 0.5f;
    const float py = (y + 0.5f) * sy - 0.5f;
    float v;
    // With no axis reduced, a single interpolated point is the answer. A kept axis has scale 1 and
    // counts as not reduced.
    if (sx <= 1 && sy <= 1) {
        v = Interpolate(img, px, py, m, ch);
    } else {
        float sum = 0;
        // The footprint is sx by sy source pixels around the mapped centre. On an enlarged axis it
        // is narrower than one pixel but can still straddle two.
        for (const Piece& row : Pieces(py - sy / 2, py + sy / 2)) {
            for (const Piece& col : Pieces(px - sx / 2, px + sx / 2)) {
                // With both axes reduced this is a plain area mean and the method plays no part.
                // With one reduced, each overlap is valued by interpolating at its centre.
                float value = sx > 1 && sy > 1 ? Sample(img, col.index, row.index, ch)
                                               : Interpolate(img, col.centre, row.centre, m, ch);
                sum += col.length * row.length * value;
            }
        }
        // Dividing by the footprint's area turns the weighted sum into a mean.
        v = sum / (sx * sy);
    }
    // Clamping must precede the cast, since a negative float converted to unsigned is undefined.
    // The cast then drops the fraction.
    return static_cast<unsigned>(std::clamp(v, 0.0f, 255.0f));
}

TEST(Resample, StaysWithinOneLevelOfTheDirectDefinition) {
    struct Case {
        unsigned w, h, tw, th;
    };
    const Case sizes[] = {
        {9, 7, 23, 17}, {23, 17, 9, 7}, {20, 6, 7, 13}, {6, 20, 13, 7}, {10, 10, 31, 10}};
    for (const Case& c : sizes) {
        for (InterpolationMethod m : {IM_LANCZOS, IM_BOX}) {
            xImage src;
            // Both images use w * h as seed, so src matches img as it was before the call.
            Noise(src, c.w, c.h, 24, c.w * c.h);
            xImage img;
            Noise(img, c.w, c.h, 24, c.w * c.h);
            img.Resample(c.tw, c.th, m);
            int worst = 0;
            for (unsigned y = 0; y < c.th; ++y) {
                for (unsigned x = 0; x < c.tw; ++x) {
                    for (unsigned ch = 0; ch < 3; ++ch) {
                        int want = static_cast<int>(Direct(src, c.tw, c.th, x, y, m, ch));
                        int got = img.GetScanLine(static_cast<int>(y))[3 * x + ch];
                        // Keeping only the largest difference gives one message per size and
                        // method. One level is allowed because a tiny rounding difference next to
                        // a whole number changes the truncated result.
                        worst = std::max(worst, std::abs(want - got));
                    }
                }
            }
            EXPECT_LE(worst, 1) << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th << " method "
                                << m;
        }
    }
}

TEST(Resample, PaletteImagesTakeTheNearestEntryAndKeepTheirPalette) {
    // 1-bit black/white mask doubled with the box method keeps its bits.
    xImage mask;
    mask.Create(3, 1, 1);
    mask.SetBlackWhitePalette();
    // Sets the middle pixel to entry 1, making the row 0, 1, 0.
    xpixel::SetIndex(mask.GetScanLine(0), 1, 1, 1);
    ASSERT_TRUE(mask.Resample(6, 2, IM_BOX));
    EXPECT_EQ(mask.GetBpp(), 1);
    for (int r = 0; r < 2; ++r) {
        std::vector<unsigned> bits;
        for (unsigned x = 0; x < 6; ++x) {
            bits.push_back(xpixel::GetIndex(mask.GetScanLine(r), x, 1));
        }
        EXPECT_EQ(bits, (std::vector<unsigned>{0, 0, 1, 1, 0, 0}));
    }
    EXPECT_EQ(mask.GetPalette()[1].red, 255);

    // 8 bits with a colour palette: the mean of red and blue is nearest to the purple entry.
    xImage img;
    img.Create(2, 1, 8);
    // xRgbQuad lists blue first, so the filler is green, entry 1 red, entry 2 blue and entry 3
    // purple.
    std::vector<xRgbQuad> palette(256, xRgbQuad{0, 255, 0, 0});
    palette[1] = {0, 0, 255, 0};
    palette[2] = {255, 0, 0, 0};
    palette[3] = {120, 0, 120, 0};
    img.SetPalette(palette);
    img.GetScanLine(0)[0] = 1;
    img.GetScanLine(0)[1] = 2;
    ASSERT_TRUE(img.Resample(1, 1, IM_LANCZOS));
    // Averaging the indices 1 and 2 could not give 3, so this shows that colours are blended first
    // and then matched to the palette.
    EXPECT_EQ(img.GetScanLine(0)[0], 3);
    EXPECT_EQ(img.GetPalette()[3].blue, 120);
}

// Enlarging by box takes, for each target coordinate i, the source pixel whose centre lies in
// [p - 0.5, p + 0.5) with p = (i + 0.5) * scale - 0.5 in single precision, the lower one on a
// tie; a palette index becomes the first entry of the same colour.
TEST(Resample, BoxEnlargementCopiesTheSourcePixelUnderEachTarget) {
    // Going from 2 to 3 pixels, targets 0, 1 and 2 lie at about -0.17, 0.5 and 1.17 and take
    // sources 0, 0 and 1. The arithmetic stays in float because a tie may fall the other way in
    // double.
    const auto source = [](unsigned i, unsigned from, unsigned to) {
        const float scale = static_cast<float>(from) / static_cast<float>(to);
        const float p = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
        return static_cast<unsigned>(
            std::clamp<long>(std::lround(std::ceil(p - 0.5f)), 0, static_cast<long>(from) - 1));
    };
    struct Size {
        unsigned w, h, tw, th;
    };
    // Whole factors, one axis kept, odd sizes; the shipped masks onto the 600 dpi card below.
    const Size sizes[] = {{2, 2, 4, 6},    {3, 5, 7, 11}, {1, 1, 5, 3},
                          {13, 7, 13, 20}, {9, 9, 17, 9}, {21, 2, 64, 3}};
    const Size shipped[] = {{656, 1016, 1324, 2112}, {648, 1016, 1324, 2112}};
    struct Depth {
        const char* why;
        unsigned bpp;
        std::vector<xRgbQuad> palette;  // empty: the image's own
    };
    const std::vector<xRgbQuad> white0 = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    // Index 1 has the colour of index 0, so every pixel of the result is expected to hold index 0.
    const std::vector<xRgbQuad> same = {{9, 9, 9, 0}, {9, 9, 9, 0}};
    std::vector<xRgbQuad> colours(256);
    for (unsigned i = 0; i < 256; ++i) {
        colours[i] = {static_cast<uint8_t>(i / 2), static_cast<uint8_t>(i % 7), 0, 0};
    }
    const Depth depths[] = {{"1 bit, black first", 1, {}},
                            {"1 bit, white first", 1, white0},
                            {"1 bit, both entries alike", 1, same},
                            {"4 bits", 4, {}},
                            {"8 bits grey", 8, {}},
                            {"8 bits, repeated colours", 8, colours},
                            {"24 bits", 24, {}}};
    struct Run {
        // A reference into depths, which must therefore outlive runs.
        const Depth& depth;
        Size size;
    };
    std::vector<Run> runs;
    for (const Depth& depth : depths) {
        for (const Size& size : sizes) {
            runs.push_back({depth, size});
        }
    }
    for (const Size& size : shipped) {
        // The large masks run only with the white-first palette. The index depends on the order of
        // depths, so keep that entry second.
        runs.push_back({depths[1], size});
    }
    unsigned seed = 1;
    for (const Run& run : runs) {
        const Depth& depth = run.depth;
        const Size& size = run.size;
        xImage img;
        Noise(img, size.w, size.h, depth.bpp, seed++);
        if (!depth.palette.empty()) {
            img.SetPalette(depth.palette);
        }
        // Taken before the call, so expected indices are worked out from the original palette.
        const std::vector<xRgbQuad> pal = img.GetPalette();
        xImage src;
        img.CopyTo(&src, true);
        ASSERT_TRUE(img.Resample(size.tw, size.th, IM_BOX));
        ASSERT_EQ(img.GetWidth(), size.tw);
        ASSERT_EQ(img.GetHeight(), size.th);
        // Compares three colour bytes and ignores the fourth. The search needs no bound, because
        // it stops at index itself at the latest.
        const auto first = [&](unsigned index) {
            unsigned j = 0;
            while (memcmp(&pal[j], &pal[index], 3) != 0) {
                ++j;
            }
            return j;
        };
        // Wrong pixels and stray padding bytes are added into one count, so a faulty run yields a
        // single message.
        unsigned wrong = 0;
        for (unsigned y = 0; y < size.th; ++y) {
            const unsigned char* in = src.GetScanLine(static_cast<int>(source(y, size.h, size.th)));
            const unsigned char* out = img.GetScanLine(static_cast<int>(y));
            for (unsigned x = 0; x < size.tw; ++x) {
                const unsigned sx = source(x, size.w, size.tw);
                if (depth.bpp == 24) {
                    wrong += memcmp(out + 3 * x, in + 3 * sx, 3) != 0;
                } else {
                    wrong += xpixel::GetIndex(out, x, depth.bpp) !=
                             first(xpixel::GetIndex(in, sx, depth.bpp));
                }
            }
            // Row padding stays 0.
            const unsigned used = (size.tw * depth.bpp + 7) / 8;
            wrong += static_cast<unsigned>(std::count_if(out + used, out + img.GetPitch(),
                                                         [](unsigned char b) { return b != 0; }));
            if (depth.bpp < 8 && (size.tw * depth.bpp) % 8 != 0) {
                // Pixels fill a byte from its high bits, so the unused ones are the low bits. Five
                // 1-bit pixels leave three, and 0xFF >> 5 = 0x07 selects them.
                wrong += (out[used - 1] & (0xFFu >> ((size.tw * depth.bpp) % 8))) != 0;
            }
        }
        EXPECT_EQ(wrong, 0u) << depth.why << ", " << size.w << " x " << size.h << " to " << size.tw
                             << " x " << size.th;
    }
}

}  // namespace
