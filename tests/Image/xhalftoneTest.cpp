/*
 * Checks the halftoning of grey and colour images, first the threshold tables and then the pixels
 * made with them. Expected pixels are computed here from each stated rule, an integer comparison
 * or a plain error diffusion, and compared with what the image methods leave in their scan lines.
 * OrderDitherByte and Threshold8Bits give 8-bit pixels of 0 or 255, while Dither and Threshold
 * give packed bits, which Bit reads. These calls overwrite their input, so the loops over levels
 * and modes fill a new image each time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Image/xhalftone.h"
#include "Image/ximage.h"
#include "support/TestBytes.h"

namespace {

// Writes the pixels only; padding bytes stay as Create left them.
void Gray(xImage& img, unsigned width, unsigned height, uint8_t level) {
    img.Create(width, height, 8);
    for (unsigned y = 0; y < height; ++y) {
        std::fill(img.GetScanLine(y), img.GetScanLine(y) + width, level);
    }
}

// The leftmost pixel is the highest bit of its byte: x = 9 is in byte 1, shifted down by 6, so its
// mask is 0x40.
bool Bit(const xImage& img, unsigned x, unsigned y) {
    return (img.GetScanLine(y)[x / 8] >> (7 - x % 8)) & 1;
}

// A set bit must mean white, so entry 1 has to be 255 in all three colours. The size is asserted
// first because entry 1 is read afterwards. A failed ASSERT here leaves only this helper, and the
// calling test goes on.
void ExpectBlackWhitePalette(const xImage& img) {
    ASSERT_EQ(img.GetBpp(), 1);
    ASSERT_EQ(img.GetPalette().size(), 2u);
    EXPECT_EQ(img.GetColorType(), 1);
    const xRgbQuad& white = img.GetPalette()[1];
    EXPECT_EQ(white.blue + white.green + white.red, 3 * 255);
}

// Repeats the table in both directions, so x and y can be any pixel position. Entries are stored
// row by row.
int Entry(const halftone::OrderTable& t, unsigned x, unsigned y) {
    return t.entries[(y % t.rows) * t.cols + x % t.cols];
}

// Shape and value counts of each table, and rows 0 of the seeded tables.
TEST(OrderDitherTable, SizesDivisorsOffsetsAndValueCounts) {
    struct Case {
        int mode, rows, cols, divisor, offset;
        std::map<int, int> counts;  // value -> occurrences in the whole table
    };
    std::vector<Case> cases;
    Case m0{0, 15, 15, 16, 0, {}};
    for (int v = 1; v <= 15; ++v)
        m0.counts[v] = 15;
    Case m1{1, 22, 11, 23, 1, {}};
    for (int v = 1; v <= 22; ++v)
        m1.counts[v] = 11;
    Case m2{2, 44, 11, 45, 0, {}};
    // Mode 2 has no 4 and twice as many 16s. The counts fill the table: 42 values * 11 + 22 = 484
    // = 44 * 11.
    for (int v = 1; v <= 44; ++v)
        m2.counts[v] = v == 4 ? 0 : (v == 16 ? 22 : 11);
    // The loop stored a count of 0 for 4, but the map counted from the table has no key for a
    // value that never occurs, and maps with different keys are not equal.
    m2.counts.erase(4);
    cases = {m0, m1, m2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const halftone::OrderTable* t = halftone::OrderDitherTable(c.mode);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rows, c.rows);
        EXPECT_EQ(t->cols, c.cols);
        EXPECT_EQ(t->divisor, c.divisor);
        EXPECT_EQ(t->offset, c.offset);
        std::map<int, int> counts;
        for (int i = 0; i < t->rows * t->cols; ++i)
            ++counts[t->entries[i]];
        EXPECT_EQ(counts, c.counts);
    }
    // Modes 0 to 3 have a table; the numbers just outside that range give null, which callers must
    // check before use.
    EXPECT_EQ(halftone::OrderDitherTable(-1), nullptr);
    EXPECT_EQ(halftone::OrderDitherTable(4), nullptr);
}

// Each table's stated rows and the rotation that makes the others.
TEST(OrderDitherTable, RowsFollowTheirRotationRule) {
    // The first period rows are the seed. Each later row is the row one period above it, moved
    // right by shift columns with wrap-around.
    struct Case {
        int mode, period, shift;
        std::vector<std::vector<int>> seed;
    };
    const Case cases[] = {
        {0, 1, 4, {{14, 7, 12, 1, 6, 5, 4, 10, 9, 11, 3, 15, 8, 13, 2}}},
        {1,
         2,
         3,
         {{11, 15, 8, 10, 2, 18, 19, 4, 14, 22, 6}, {12, 20, 7, 9, 1, 13, 17, 3, 16, 21, 5}}},
        {2,
         4,
         3,
         {{3, 8, 1, 21, 15, 34, 43, 38, 23, 30, 25},
          {7, 13, 9, 16, 10, 28, 39, 32, 29, 36, 31},
          {12, 18, 14, 11, 5, 22, 33, 26, 35, 41, 37},
          {17, 24, 19, 6, 2, 16, 27, 20, 40, 44, 42}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const halftone::OrderTable& t = *halftone::OrderDitherTable(c.mode);
        for (int y = 0; y < c.period; ++y) {
            for (int x = 0; x < t.cols; ++x)
                EXPECT_EQ(Entry(t, x, y), c.seed[y][x]);
        }
        for (int y = c.period; y < t.rows; ++y) {
            for (int x = 0; x < t.cols; ++x) {
                // In mode 1, for example, the 11 at row 0, column 0 must be found again at row 2,
                // column 3.
                EXPECT_EQ(Entry(t, (x + c.shift) % t.cols, y), Entry(t, x, y - c.period))
                    << "row " << y << " column " << x;
            }
        }
    }
    // The stated second row of mode 0.
    const int row1[] = {15, 8, 13, 2, 14, 7, 12, 1, 6, 5, 4, 10, 9, 11, 3};
    for (int x = 0; x < 15; ++x)
        EXPECT_EQ(Entry(*halftone::OrderDitherTable(0), x, 1), row1[x]);
}

TEST(OrderDitherTable, Mode3RepeatsItsCellWithinFourAndHasEveryLevel) {
    // The 10 x 10 screen behind mode 3. It can hold at most 100 different levels, so the 100 x 100
    // table has to vary its copies a little to reach all 255.
    const int cell[10][10] = {
        {1, 6, 65, 169, 237, 254, 252, 188, 82, 21},
        {15, 25, 46, 138, 219, 247, 232, 209, 112, 42},
        {76, 51, 87, 132, 146, 180, 207, 165, 123, 108},
        {180, 149, 136, 94, 60, 75, 105, 121, 160, 199},
        {249, 225, 158, 65, 34, 15, 39, 100, 196, 226},
        {255, 253, 190, 84, 24, 5, 9, 69, 174, 242},
        {246, 235, 213, 116, 44, 19, 29, 49, 141, 215},
        {177, 205, 169, 126, 111, 79, 55, 89, 128, 143},
        {73, 104, 119, 163, 201, 184, 153, 133, 91, 56},
        {13, 37, 99, 193, 230, 251, 220, 154, 62, 31},
    };
    const halftone::OrderTable& t = *halftone::OrderDitherTable(3);
    ASSERT_EQ(t.rows, 100);
    ASSERT_EQ(t.cols, 100);
    EXPECT_EQ(t.divisor, 255);
    EXPECT_EQ(t.offset, 0);
    std::set<int> levels;
    long sum = 0;
    long cellSum = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            int e = Entry(t, x, y);
            int c = cell[y % 10][x % 10];
            // The first copy of the cell is exact; the others may differ from it by up to 4.
            if (y < 10 && x < 10) {
                EXPECT_EQ(e, c) << y << "," << x;
            }
            EXPECT_LE(std::abs(e - c), 4) << y << "," << x;
            levels.insert(e);
            sum += e;
            cellSum += c;
        }
    }
    // With 255 different integers, a lowest of 1 and a highest of 255, every level from 1 to 255
    // must occur.
    EXPECT_EQ(levels.size(), 255u);
    EXPECT_EQ(*levels.begin(), 1);
    EXPECT_EQ(*levels.rbegin(), 255);
    // The spread keeps the screen's tone: its mean stays within a level of the cell's.
    EXPECT_NEAR(double(sum) / 10000, double(cellSum) / 10000, 1.0);
}

// Every mode and level, a little over one period, against the stated comparison.
TEST(OrderDitherByte, MatchesTheIntegerComparisonOfEachTable) {
    for (int mode = 0; mode < 4; ++mode) {
        const halftone::OrderTable& t = *halftone::OrderDitherTable(mode);
        for (int v = 0; v < 256; ++v) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " level " + std::to_string(v));
            // Slightly more than one period each way, so the wrap back to the first column and the
            // first row is checked too.
            const unsigned w = t.cols + 3;
            const unsigned h = t.rows + 2;
            xImage img;
            Gray(img, w, h, static_cast<uint8_t>(v));
            ASSERT_TRUE(img.OrderDitherByte(mode));
            ASSERT_EQ(img.GetBpp(), 8);
            // Mismatches are counted and checked once per image: mode 3 alone has 103 * 102 pixels
            // at each of 256 levels, too many for a check and a message each.
            int wrong = 0;
            for (unsigned y = 0; y < h; ++y) {
                for (unsigned x = 0; x < w; ++x) {
                    // The offset lowers each threshold, so in mode 1 an entry of 1 becomes 0 and
                    // any level above black passes it.
                    int entry = std::max(Entry(t, x, y) - t.offset, 0);
                    // This is v / 255 > entry / divisor, multiplied out so that nothing is
                    // rounded. In mode 0, level 16 gives 256, which is above 255 for entry 1 but
                    // not above 510 for entry 2. White needs its own condition: in mode 3 an entry
                    // of 255 gives 65025 on both sides, and a pixel of 255 would turn black.
                    bool white = v * t.divisor > entry * 255 || v == 255;
                    wrong += img.GetScanLine(y)[x] != (white ? 255 : 0);
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(OrderDitherByte, StatedLevelsGiveTheirShareOfWhite) {
    struct Case {
        int mode;
        uint8_t level;
        int whitePerPeriod;  // why
    } cases[] = {
        {0, 16, 15},      // 16 * 16 > 255 only where the table holds 1: one in fifteen
        {0, 0, 0},        // black stays black
        {0, 255, 225},    // white stays white
        {1, 1, 11},       // any level above 0 is white where the table holds 1
        {1, 0, 0},        // 0 is above no threshold, not even mode 1's lowest (0)
        {3, 255, 10000},  // even where the entry is 255
        {3, 1, 0},        // no entry is below 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const halftone::OrderTable& t = *halftone::OrderDitherTable(c.mode);
        xImage img;
        // Exactly one period in size, so each table entry is used once and the white count equals
        // the number of entries the level passes.
        Gray(img, t.cols, t.rows, c.level);
        img.OrderDitherByte(c.mode);
        int white = 0;
        for (int y = 0; y < t.rows; ++y) {
            for (int x = 0; x < t.cols; ++x)
                white += img.GetScanLine(y)[x] == 255;
        }
        EXPECT_EQ(white, c.whitePerPeriod);
    }
}

TEST(OrderDitherByte, ConvertsColourToGreyAndLeavesAClean8BitImage) {
    // Blue 255 is grey level 29; mode 3 is then white exactly where the entry is below 29.
    xImage page;
    // A width of 101 goes one column past the 100-column table and leaves three padding bytes
    // before the pitch of 104.
    page.Create(101, 3, 24);
    for (unsigned y = 0; y < 3; ++y) {
        for (unsigned x = 0; x < 101; ++x)
            page.GetScanLine(y)[3 * x] = 255;
    }
    xImage gray;
    Gray(gray, 101, 3, 29);
    ASSERT_TRUE(page.OrderDitherByte(3));
    gray.OrderDitherByte(3);
    ASSERT_EQ(page.GetBpp(), 8);
    ASSERT_EQ(page.GetPitch(), 104u);
    EXPECT_EQ(page.GetColorType(), 1);
    EXPECT_TRUE(page.IsIdentityGrayPalette());
    for (unsigned y = 0; y < 3; ++y) {
        // Only the 101 pixels are compared with the grey image; the padding is checked separately
        // against 0.
        EXPECT_EQ(0, memcmp(page.GetScanLine(y), gray.GetScanLine(y), 101));
        for (unsigned x = 101; x < 104; ++x)
            EXPECT_EQ(page.GetScanLine(y)[x], 0) << "padding";
    }
}

TEST(OrderDitherByte, UnknownModeAndEmptyImage) {
    xImage img;
    Gray(img, 4, 4, 100);
    EXPECT_FALSE(img.OrderDitherByte(4));  // no table: nothing to apply
    EXPECT_EQ(img.GetScanLine(0)[0], 100);
    xImage empty;
    // An empty image counts as done, not as a failure, and stays empty.
    EXPECT_TRUE(empty.OrderDitherByte(0));
    EXPECT_TRUE(empty.IsEmpty());
}

// Floyd-Steinberg as stated: raster order, truncated shares, clamping at each store, edge
// shares lost.
std::vector<std::vector<bool>> ReferenceDiffusion(std::vector<std::vector<int>> g) {
    const int h = static_cast<int>(g.size());
    const int w = static_cast<int>(g[0].size());
    std::vector<std::vector<bool>> out(h, std::vector<bool>(w));
    // Only x and the lower edge need checking, as shares go to the current row or the next one.
    // Each store is clamped at once, so what goes beyond 0 or 255 is lost and cannot be balanced
    // by a later share of the opposite sign.
    auto add = [&](int x, int y, int share) {
        if (x >= 0 && x < w && y < h)
            g[y][x] = std::clamp(g[y][x] + share, 0, 255);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int v = g[y][x];
            out[y][x] = v > 128;
            // The error is the level minus the level shown: a black pixel passes on its whole
            // value, a white one a negative amount. 184 turns white and passes on -71.
            int e = v > 128 ? v - 255 : v;
            // Multiply first, then divide. Integer division drops the fraction towards zero, so
            // -71 gives -497 / 16 = -31, where a shift that rounds down would give -32 and could
            // change later pixels.
            add(x + 1, y, 7 * e / 16);
            add(x - 1, y + 1, 3 * e / 16);
            add(x, y + 1, 5 * e / 16);
            add(x + 1, y + 1, e / 16);
        }
    }
    return out;
}

TEST(Dither, ErrorDiffusionMatchesTheReferenceOnRandomImages) {
    // The fixed seed gives the same images on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // The sizes cover a single pixel, a single column, a single row, a width of exactly one byte,
    // and widths that end inside a byte.
    const std::pair<unsigned, unsigned> sizes[] = {{1, 1}, {1, 9},  {9, 1},
                                                   {8, 3}, {13, 7}, {37, 5}};
    for (auto [w, h] : sizes) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " kind " +
                         std::to_string(kind));
            // Any level; extremes only (the shares then push past 0 and 255); near the
            // threshold.
            std::vector<std::vector<int>> g(h, std::vector<int>(w));
            xImage img;
            Gray(img, w, h, 0);
            for (unsigned y = 0; y < h; ++y) {
                for (unsigned x = 0; x < w; ++x) {
                    // Kind 0 gives 0 to 255, kind 1 gives 0 to 5 or 250 to 255, and kind 2 gives
                    // 120 to 136, where a share that is off by one can turn a pixel over.
                    int v = kind == 0   ? int(rng() % 256)
                            : kind == 1 ? (rng() % 2 ? 250 + int(rng() % 6) : int(rng() % 6))
                                        : 120 + int(rng() % 17);
                    g[y][x] = v;
                    img.GetScanLine(y)[x] = static_cast<uint8_t>(v);
                }
            }
            auto expected = ReferenceDiffusion(g);
            ASSERT_TRUE(img.Dither(0));
            ExpectBlackWhitePalette(img);
            for (unsigned y = 0; y < h; ++y) {
                for (unsigned x = 0; x < w; ++x) {
                    EXPECT_EQ(Bit(img, x, y), expected[y][x]) << x << "," << y;
                }
                // At width 13 the second byte holds five pixels, and the mask 0xFF >> 5 = 0x07
                // selects the three unused bits, which must be 0. A width that is a multiple of 8
                // has no partly used byte, and reading one more could leave the pixel data of the
                // row.
                if (w % 8) {
                    EXPECT_EQ(img.GetScanLine(y)[w / 8] & (0xFF >> (w % 8)), 0) << "tail bits";
                }
            }
        }
    }
}

TEST(Dither, ErrorDiffusionOfMidGreyStartsBlackThenWhite) {
    xImage img;
    Gray(img, 4, 2, 128);
    img.Dither(0);
    EXPECT_FALSE(Bit(img, 0, 0));  // 128 is not above 128
    // The share to the right is 7 * 128 / 16 = 56.
    EXPECT_TRUE(Bit(img, 1, 0));   // 128 + 56 = 184
}

TEST(Dither, ClusteredTableAndItsOrientation) {
    // The first index is the column of the image and the second its row, so the table as printed
    // lies on its side compared with the picture.
    const int T[6][6] = {
        {126, 154, 140, 112, 84, 98}, {168, 238, 224, 70, 0, 14}, {182, 196, 210, 56, 42, 28},
        {112, 84, 98, 126, 154, 140}, {70, 0, 14, 168, 238, 224}, {56, 42, 28, 182, 196, 210},
    };
    std::map<int, int> counts;
    for (auto& line : halftone::ClusteredTable()) {
        for (int v : line)
            ++counts[v];
    }
    std::map<int, int> expected;
    // The 18 multiples of 14 from 0 to 238, each used twice, fill the 36 places.
    for (int v = 0; v <= 238; v += 14)
        expected[v] = 2;
    EXPECT_EQ(counts, expected);
    // Level 15 is white at T[1][5] = 14 but not at the transposed T[5][1] = 42.
    for (int level : {0, 1, 15, 127, 238, 239, 255}) {
        SCOPED_TRACE(level);
        xImage img;
        // 13 x 8 is more than one 6 x 6 period each way, and its rows run into a second byte.
        Gray(img, 13, 8, static_cast<uint8_t>(level));
        ASSERT_TRUE(img.Dither(1));
        ExpectBlackWhitePalette(img);
        for (unsigned y = 0; y < 8; ++y) {
            for (unsigned x = 0; x < 13; ++x) {
                EXPECT_EQ(Bit(img, x, y), level > T[x % 6][y % 6]) << x << "," << y;
            }
        }
    }
}

TEST(Dither, FixedThresholdAt128) {
    for (auto [level, white] : {std::pair{128, false}, std::pair{129, true}}) {
        xImage img;
        Gray(img, 9, 2, static_cast<uint8_t>(level));
        ASSERT_TRUE(img.Dither(2));
        ExpectBlackWhitePalette(img);
        EXPECT_EQ(img.GetScanLine(1)[0], white ? 0xFF : 0x00);
        // The ninth pixel is alone in the second byte, so white sets only its top bit and the rest
        // stays 0.
        EXPECT_EQ(img.GetScanLine(1)[1], white ? 0x80 : 0x00);
    }
}

TEST(Dither, LogsTheResultSizeAndLeavesOtherModesAndBitmapsAlone) {
    struct Case {
        int mode;
        unsigned bpp, bppAfter;
        const char* size;
    } cases[] = {
        {0, 8, 1, "12, width: 10, height: 3, pitch: 4"},   // 1-bit result
        {7, 8, 8, "36, width: 10, height: 3, pitch: 12"},  // no such mode: unchanged
        {1, 1, 1, "12, width: 10, height: 3, pitch: 4"},   // already two levels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        xImage img;
        img.Create(10, 3, c.bpp);
        // A mark in the first byte, to be found again where the call must leave the pixels alone.
        img.GetScanLine(0)[0] = 0x5A;
        LogCapture capture;
        ASSERT_TRUE(img.Dither(c.mode));
        EXPECT_EQ(img.GetBpp(), c.bppAfter);
        if (c.mode == 7 || c.bpp == 1) {
            EXPECT_EQ(img.GetScanLine(0)[0], 0x5A);
        }
        ASSERT_EQ(capture.Lines().size(), 1u);
        // The text ends at the colon after the file name, so the source line number that follows
        // may change freely.
        EXPECT_NE(capture.Lines()[0].find(std::string("LOG_DEBUG Size of image after dither: ") +
                                          c.size + " ximage.cpp:"),
                  std::string::npos)
            << capture.Lines()[0];
    }
    xImage empty;
    EXPECT_TRUE(empty.Dither(0));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Threshold8Bits, AboveTheLevelIsWhiteAndPaddingIsKept) {
    xImage img;
    img.Create(3, 1, 8);
    // This pointer is used again after the call, so an 8-bit image must be thresholded in its own
    // buffer. The colour page below changes depth, and its rows are fetched anew.
    uint8_t* row = img.GetScanLine(0);
    row[0] = 55;
    row[1] = 56;
    row[2] = 255;
    row[3] = 7;  // padding
    ASSERT_TRUE(img.Threshold8Bits(55));
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 255);
    EXPECT_EQ(row[2], 255);
    EXPECT_EQ(row[3], 7);

    // Colour goes through grey first: pure blue is level 29.
    xImage page;
    page.Create(2, 1, 24);
    // Blue comes first in each pixel: byte 0 belongs to pixel 0, bytes 3 and 4 are blue and green
    // of pixel 1.
    page.GetScanLine(0)[0] = 255;
    page.GetScanLine(0)[3] = 255;
    page.GetScanLine(0)[4] = 255;
    ASSERT_TRUE(page.Threshold8Bits(29));
    EXPECT_EQ(page.GetBpp(), 8);
    EXPECT_EQ(page.GetScanLine(0)[0], 0);    // 29 is not above 29
    EXPECT_EQ(page.GetScanLine(0)[1], 255);  // blue and green: 178

    xImage empty;
    EXPECT_TRUE(empty.Threshold8Bits(55));
}

TEST(Threshold, MaskBecomesBitsWithTheLeftmostPixelInTheTopBit) {
    xImage mask;
    mask.Create(10, 2, 8);
    mask.GetScanLine(0)[0] = 255;
    mask.GetScanLine(0)[9] = 255;
    // 56 is just above the threshold and 55 is equal to it, so in this row only x = 3 is set,
    // giving 0x10.
    mask.GetScanLine(1)[3] = 56;
    mask.GetScanLine(1)[4] = 55;
    ASSERT_TRUE(mask.Threshold(55));
    ExpectBlackWhitePalette(mask);
    EXPECT_EQ(mask.GetPitch(), 4u);
    EXPECT_EQ(mask.GetScanLine(0)[0], 0x80);
    EXPECT_EQ(mask.GetScanLine(0)[1], 0x40);
    EXPECT_EQ(mask.GetScanLine(1)[0], 0x10);
    EXPECT_EQ(mask.GetScanLine(1)[1], 0x00);

    // A bitmap is left as it is; an empty image is refused.
    mask.GetScanLine(0)[0] = 0x01;
    EXPECT_TRUE(mask.Threshold(200));
    EXPECT_EQ(mask.GetScanLine(0)[0], 0x01);
    xImage empty;
    // Unlike Threshold8Bits and Dither, which return true for an empty image, this call reports
    // failure.
    EXPECT_FALSE(empty.Threshold(55));
}

}  // namespace
