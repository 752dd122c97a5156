/*
 * Checks the geometry operations of xImage against small tables of pixel numbers. Fill writes such
 * a table into an image at a given depth, the operation under test runs on it, and Read turns the
 * result back into a table that is compared as a whole. Expected tables are in scan-line order, so
 * their row 0 is GetScanLine(0). Non-empty images that an operation refuses are read back as well,
 * to show that a false return left them unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Image/ximage.h"
#include "Image/xpixel.h"

namespace {

using Rows = std::vector<std::vector<unsigned>>;

// Pixel v is stored as index v at 1, 4 and 8 bits and as bytes (v, v + 1, v + 2) at 24 bits,
// so a 24-bit pixel whose bytes were moved apart or reordered shows up; white reads as 255.
void Fill(xImage& img, const Rows& rows, unsigned bpp) {
    // The width comes from the first row alone, so rows must be non-empty and all of one length.
    img.Create(static_cast<unsigned>(rows[0].size()), static_cast<unsigned>(rows.size()), bpp);
    for (size_t r = 0; r < rows.size(); ++r) {
        unsigned char* p = img.GetScanLine(static_cast<int>(r));
        for (size_t x = 0; x < rows[r].size(); ++x) {
            unsigned v = rows[r][x];
            if (bpp == 24) {
                p[3 * x] = static_cast<unsigned char>(v);
                p[3 * x + 1] = static_cast<unsigned char>(v + 1);
                p[3 * x + 2] = static_cast<unsigned char>(v + 2);
            } else {
                xpixel::SetIndex(p, static_cast<unsigned>(x), bpp, v);
            }
        }
    }
}

// Undoes Fill. At 24 bits it also checks the byte order inside each pixel, which holds for values
// up to 253 only: 254 would be stored as 254, 255, 0 and fail the comparison.
Rows Read(const xImage& img) {
    Rows rows(img.GetHeight(), std::vector<unsigned>(img.GetWidth()));
    for (unsigned r = 0; r < img.GetHeight(); ++r) {
        const unsigned char* p = img.GetScanLine(static_cast<int>(r));
        for (unsigned x = 0; x < img.GetWidth(); ++x) {
            if (img.GetBpp() != 24) {
                rows[r][x] = xpixel::GetIndex(p, x, img.GetBpp());
            } else if (p[3 * x] == 255 && p[3 * x + 1] == 255 && p[3 * x + 2] == 255) {
                rows[r][x] = 255;  // canvas
            } else {
                EXPECT_EQ(p[3 * x + 1], p[3 * x] + 1);
                EXPECT_EQ(p[3 * x + 2], p[3 * x] + 2);
                rows[r][x] = p[3 * x];
            }
        }
    }
    return rows;
}

// a..f of the 3 x 2 example as values that fit every depth (1-bit pictures use 0 and 1).
const Rows kSmall = {{1, 2, 3}, {4, 5, 6}};
const Rows kBits = {{1, 0, 0}, {1, 1, 0}};

struct Turn {
    const char* why;
    double degrees;
    Rows small;  // result for kSmall
    Rows bits;   // result for kBits
};

// Angles that differ by 360 must give the same result, so -90 and 270 share their tables. -540 is
// -3 * 180 and acts as a half turn, and 720 is two full turns, which must succeed and change
// nothing.
const Turn kTurns[] = {
    {"-90: rows (d a) (e b) (f c)", -90, {{4, 1}, {5, 2}, {6, 3}}, {{1, 1}, {1, 0}, {0, 0}}},
    {"270 is the same quarter turn", 270, {{4, 1}, {5, 2}, {6, 3}}, {{1, 1}, {1, 0}, {0, 0}}},
    {"180: rows (f e d) (c b a)", 180, {{6, 5, 4}, {3, 2, 1}}, {{0, 1, 1}, {0, 0, 1}}},
    {"-540 is an odd multiple of 180", -540, {{6, 5, 4}, {3, 2, 1}}, {{0, 1, 1}, {0, 0, 1}}},
    {"720 leaves the image", 720, kSmall, kBits},
};

TEST(Rotate, TurnsEveryDepthByTheTable) {
    for (const Turn& t : kTurns) {
        for (unsigned bpp : {1u, 4u, 8u, 24u}) {
            const Rows& in = bpp == 1 ? kBits : kSmall;
            xImage img;
            Fill(img, in, bpp);
            // A copy, taken before the turn, so that the size compared below is the one from
            // before.
            std::vector<xRgbQuad> palette = img.GetPalette();
            ASSERT_TRUE(img.Rotate(t.degrees)) << t.why;
            EXPECT_EQ(Read(img), bpp == 1 ? t.bits : t.small) << t.why << ", bpp " << bpp;
            EXPECT_EQ(img.GetBpp(), bpp);
            EXPECT_EQ(img.GetPalette().size(), palette.size());
        }
    }
}

// With three rows the middle one has no partner to change places with and must be reversed within
// itself: 3, 4 becomes 4, 3.
TEST(Rotate, OddHeightHalfTurnMirrorsTheMiddleRow) {
    xImage img;
    Fill(img, {{1, 2}, {3, 4}, {5, 6}}, 24);
    ASSERT_TRUE(img.Rotate(180));
    EXPECT_EQ(Read(img), (Rows{{6, 5}, {4, 3}, {2, 1}}));
}

TEST(Rotate, QuarterTurnOfALargeImageCrossesTiles) {
    // Larger than one tile in both directions, with sizes that are not multiples of it.
    const unsigned w = 150;
    const unsigned h = 70;
    Rows in(h, std::vector<unsigned>(w));
    for (unsigned r = 0; r < h; ++r) {
        for (unsigned c = 0; c < w; ++c) {
            // The remainder keeps values at 249 or less, within what Read can check at 24 bits,
            // and neighbours differ in both directions, so a pixel shifted by one place is
            // noticed.
            in[r][c] = (r * 7 + c * 3) % 250;
        }
    }
    xImage img;
    Fill(img, in, 24);
    ASSERT_TRUE(img.Rotate(-90));
    Rows out = Read(img);
    ASSERT_EQ(out.size(), w);
    for (unsigned r = 0; r < w; ++r) {
        for (unsigned c = 0; c < h; ++c) {
            // The rule for -90: column c of the result is source row h - 1 - c. For example
            // out[0][0] is in[69][0], which is 69 * 7 % 250 = 233.
            ASSERT_EQ(out[r][c], in[h - 1 - c][r]) << r << "," << c;
        }
    }
}

TEST(Rotate, RefusesEmptyImagesAndUnusedAngles) {
    xImage empty;
    EXPECT_FALSE(empty.Rotate(180));
    xImage img;
    Fill(img, kSmall, 8);
    // 90 is refused although -90 and 270 are accepted: it is the opposite quarter turn, not
    // another name for the same one.
    EXPECT_FALSE(img.Rotate(90));
    EXPECT_FALSE(img.Rotate(45));
    EXPECT_EQ(Read(img), kSmall);
}

TEST(FlipVertical, ReversesTheStoredRows) {
    for (unsigned bpp : {1u, 8u, 24u}) {
        const Rows in = {{1, 0}, {0, 0}, {0, 1}};
        xImage img;
        Fill(img, in, bpp);
        ASSERT_TRUE(img.FlipVertical());
        EXPECT_EQ(Read(img), (Rows{{0, 1}, {0, 0}, {1, 0}})) << bpp;
    }
    xImage empty;
    EXPECT_FALSE(empty.FlipVertical());
}

struct Centring {
    const char* why;
    Rows in;
    int width;
    int height;
    Rows out;  // 255 = white canvas
};

// The start is half the difference in size, rounded down. Cropping 5 to 2 skips 3 / 2 = 1 column
// and keeps 1 and 2; padding 1 to 4 puts one white column before the pixel and two after it. Each
// direction is worked out by itself, so one case can crop across and pad down.
const Centring kCentrings[] = {
    {"2 x 2 padded to 4 x 4 sits at rows and columns 1 to 2",
     {{1, 2}, {3, 4}},
     4,
     4,
     {{255, 255, 255, 255}, {255, 1, 2, 255}, {255, 3, 4, 255}, {255, 255, 255, 255}}},
    {"5 x 5 cropped to 2 x 2 keeps rows and columns 1 to 2",
     {{0, 1, 2, 3, 4},
      {5, 6, 7, 8, 9},
      {10, 11, 12, 13, 14},
      {15, 16, 17, 18, 19},
      {20, 21, 22, 23, 24}},
     2,
     2,
     {{6, 7}, {11, 12}}},
    {"odd padding goes to the high side", {{1}}, 4, 2, {{255, 1, 255, 255}, {255, 255, 255, 255}}},
    {"odd crop is lost on the high side", {{1, 2, 3, 4}}, 1, 1, {{2}}},
    {"wider but lower: crop across, pad down", {{1, 2, 3}}, 1, 3, {{255}, {2}, {255}}},
};

TEST(CenFormat, CentresOnAWhiteCanvas) {
    for (const Centring& c : kCentrings) {
        for (unsigned bpp : {8u, 24u}) {
            xImage img;
            Fill(img, c.in, bpp);
            ASSERT_TRUE(img.CenFormat(c.width, c.height)) << c.why;
            EXPECT_EQ(Read(img), c.out) << c.why << ", bpp " << bpp;
            // Padding is canvas too.
            const unsigned char* last = img.GetScanLine(static_cast<int>(img.GetHeight() - 1));
            // The first byte after the pixels: an 8-bit row of width 2 has its padding from byte 2
            // up to the pitch.
            for (unsigned i = img.GetWidth() * bpp / 8; i < img.GetPitch(); ++i) {
                EXPECT_EQ(last[i], 255) << c.why;
            }
        }
    }
}

TEST(CenFormat, EightBitCanvasHasTheGreyPalette) {
    xImage img;
    Fill(img, {{7}}, 8);
    // Sets another palette first, so that the grey one cannot simply be carried over from the
    // source.
    img.SetBlackWhitePalette();
    ASSERT_TRUE(img.CenFormat(3, 3));
    EXPECT_TRUE(img.IsIdentityGrayPalette());
}

TEST(CenFormat, RefusesOtherDepthsAndKeepsTheImage) {
    for (unsigned bpp : {1u, 4u}) {
        xImage img;
        Fill(img, kBits, bpp);
        EXPECT_FALSE(img.CenFormat(4, 4));
        EXPECT_EQ(Read(img), kBits);
    }
    xImage empty;
    EXPECT_FALSE(empty.CenFormat(4, 4));
}

TEST(CenFormat, CanvasThatCannotBeMadeKeepsThePage) {
    // 0 x 0 is the standard size of a page whose resolution the model has no size for; an
    // empty result would go on as a blank card.
    for (auto [w, h] : {std::pair{0, 0}, {4, -1}, {70000, 70000}}) {
        xImage img;
        Fill(img, kSmall, 24);
        EXPECT_FALSE(img.CenFormat(w, h)) << w << "x" << h;
        EXPECT_EQ(Read(img), kSmall) << w << "x" << h;
    }
}

}  // namespace
