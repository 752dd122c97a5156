#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Image/ximage.h"
#include "Image/xpixel.h"

namespace {

// Copies n bytes, not pixels, so n must stay within the pitch. They are widened to unsigned so
// that a failed comparison prints numbers instead of characters.
std::vector<unsigned> Row(const xImage& img, unsigned n) {
    const unsigned char* p = img.GetScanLine(0);
    return std::vector<unsigned>(p, p + n);
}

TEST(ToGray, ColourPixelsTakeTheLumaWeights) {
    struct Case {
        const char* why;
        unsigned char blue, green, red;
        unsigned level;
    };
    // The weighted sum is cut off, not rounded: 0.114 * 10 + 0.587 * 20 + 0.299 * 30 = 21.85 gives
    // 21. Swapping blue and red would give 18, which is why that case uses three different bytes.
    const Case cases[] = {
        {"pure blue", 255, 0, 0, 29},
        {"pure green", 0, 255, 0, 149},
        {"pure red", 0, 0, 255, 76},
        {"white", 255, 255, 255, 255},
        {"black", 0, 0, 0, 0},
        {"weights apply to blue, green, red in memory order", 10, 20, 30, 21},
    };
    xImage img;
    img.Create(6, 1, 24);
    for (size_t i = 0; i < 6; ++i) {
        img.GetScanLine(0)[3 * i] = cases[i].blue;
        img.GetScanLine(0)[3 * i + 1] = cases[i].green;
        img.GetScanLine(0)[3 * i + 2] = cases[i].red;
    }
    ASSERT_TRUE(img.ToGray());
    // Stops here on failure, because the loop below reads one byte per pixel.
    ASSERT_EQ(img.GetBpp(), 8);
    EXPECT_TRUE(img.IsIdentityGrayPalette());
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(img.GetScanLine(0)[i], cases[i].level) << cases[i].why;
    }
}

TEST(ToGray, PaletteImagesBecomeTheLevelsOfTheirEntries) {
    // A halftoned bitmap: entry 0 black, entry 1 white.
    xImage bits;
    bits.Create(9, 1, 1);
    bits.SetBlackWhitePalette();
    xpixel::SetIndex(bits.GetScanLine(0), 0, 1, 1);
    // Pixel 8 is the first one in the second byte of the row, so the unpacking has to cross a byte
    // boundary.
    xpixel::SetIndex(bits.GetScanLine(0), 8, 1, 1);
    ASSERT_TRUE(bits.ToGray());
    EXPECT_EQ(Row(bits, 9), (std::vector<unsigned>{255, 0, 0, 0, 0, 0, 0, 0, 255}));

    // 4 bits with the grey palette of 16 entries: steps of 17.
    xImage nibbles;
    nibbles.Create(3, 1, 4);
    for (unsigned x = 0; x < 3; ++x) {
        // Stores the indices 15, 8 and 1, which times 17 are 255, 136 and 17.
        xpixel::SetIndex(nibbles.GetScanLine(0), x, 4, 15 - 7 * x);
    }
    ASSERT_TRUE(nibbles.ToGray());
    EXPECT_EQ(Row(nibbles, 3), (std::vector<unsigned>{255, 136, 17}));

    // 8 bits with a colour palette: each byte becomes its entry's level, the palette grey.
    xImage mapped;
    mapped.Create(3, 1, 8);
    std::vector<xRgbQuad> palette(256, xRgbQuad{0, 0, 0, 0});
    palette[1] = {255, 0, 0, 0};
    palette[2] = {255, 255, 255, 0};
    mapped.SetPalette(palette);
    const unsigned char indices[] = {1, 2, 0};
    memcpy(mapped.GetScanLine(0), indices, 3);
    ASSERT_TRUE(mapped.ToGray());
    EXPECT_EQ(Row(mapped, 3), (std::vector<unsigned>{29, 255, 0}));
    EXPECT_TRUE(mapped.IsIdentityGrayPalette());
}

// Packed rows are expanded a byte at a time; every width ends its rows differently.
TEST(ToGray, PackedRowsOfEveryWidthMatchTheirPixelsEntries) {
    const std::vector<xRgbQuad> palettes[] = {
        {{0, 0, 0, 0}, {255, 255, 255, 0}},
        {{255, 255, 255, 0}, {10, 20, 30, 0}},
    };
    const unsigned widths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 648, 656, 1324};
    unsigned seed = 7;
    for (unsigned bpp : {1u, 4u}) {
        for (unsigned width : widths) {
            xImage img;
            img.Create(width, 3, bpp);
            if (bpp == 1) {
                img.SetPalette(palettes[width % 2]);
            }
            for (unsigned i = 0; i < img.GetDataSize(); ++i) {
                seed = seed * 1103515245u + 12345u;
                img.GetBits()[i] = static_cast<unsigned char>(seed >> 16);
            }
            std::vector<unsigned> expected;
            for (unsigned r = 0; r < 3; ++r) {
                for (unsigned x = 0; x < width; ++x) {
                    const xRgbQuad e = img.GetPalette()[xpixel::GetIndex(
                        img.GetScanLine(static_cast<int>(r)), x, bpp)];
                    expected.push_back((117u * e.blue + 601u * e.green + 306u * e.red) >> 10);
                }
            }
            ASSERT_TRUE(img.ToGray());
            std::vector<unsigned> got;
            for (unsigned r = 0; r < 3; ++r) {
                const unsigned char* row = img.GetScanLine(static_cast<int>(r));
                got.insert(got.end(), row, row + width);
            }
            EXPECT_EQ(got, expected) << bpp << " bits, width " << width;
        }
    }
}

TEST(ToGray, GreyImageStaysAsItIsAndEmptyIsRefused) {
    xImage img;
    img.Create(2, 1, 8);
    img.GetScanLine(0)[0] = 77;
    // An equal address afterwards shows that the buffer was kept, not rebuilt.
    const unsigned char* before = img.GetBits();
    ASSERT_TRUE(img.ToGray());
    EXPECT_EQ(img.GetBits(), before);
    EXPECT_EQ(img.GetScanLine(0)[0], 77);
    xImage empty;
    EXPECT_FALSE(empty.ToGray());
}

TEST(Invert, BytesOrPaletteAreComplemented) {
    // 24 bits: every byte, padding too (width 1 leaves one padding byte).
    xImage colour;
    colour.Create(1, 1, 24);
    const unsigned char pixel[] = {0, 100, 255, 7};
    memcpy(colour.GetBits(), pixel, 4);
    ASSERT_TRUE(colour.Invert());
    EXPECT_EQ(Row(colour, 4), (std::vector<unsigned>{255, 155, 0, 248}));

    // 8 bits with the identity palette: the bytes, palette kept.
    xImage gray;
    gray.Create(2, 1, 8);
    gray.GetScanLine(0)[0] = 30;
    ASSERT_TRUE(gray.Invert());
    // The second pixel was left at the 0 that Create wrote, so it becomes 255.
    EXPECT_EQ(Row(gray, 2), (std::vector<unsigned>{225, 255}));
    EXPECT_TRUE(gray.IsIdentityGrayPalette());

    // A halftoned bitmap keeps its bits and swaps its entries: 0 white, 1 black.
    xImage bits;
    bits.Create(8, 1, 1);
    bits.SetBlackWhitePalette();
    bits.GetScanLine(0)[0] = 0xA5;
    ASSERT_TRUE(bits.Invert());
    EXPECT_EQ(bits.GetScanLine(0)[0], 0xA5);
    EXPECT_EQ(bits.GetPalette()[0].red, 255);
    EXPECT_EQ(bits.GetPalette()[1].blue, 0);
    EXPECT_EQ(bits.GetColorType(), 0);

    // 8 bits with any other palette: the entries, not the bytes.
    xImage mapped;
    mapped.Create(1, 1, 8);
    // All entries are alike, so the index 3 used below is arbitrary.
    std::vector<xRgbQuad> palette(256, xRgbQuad{10, 20, 30, 9});
    mapped.SetPalette(palette);
    mapped.GetScanLine(0)[0] = 3;
    ASSERT_TRUE(mapped.Invert());
    EXPECT_EQ(mapped.GetScanLine(0)[0], 3);
    const xRgbQuad& e = mapped.GetPalette()[3];
    EXPECT_EQ(e.blue, 245);
    EXPECT_EQ(e.green, 235);
    EXPECT_EQ(e.red, 225);

    xImage empty;
    EXPECT_FALSE(empty.Invert());
}

}  // namespace
