// Storage of xImage: the raster constructor, Create, the accessors, CopyTo, palettes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Image/ximage.h"

namespace {

// The factor 13 is odd, so no value repeats within 256 bytes and a shifted row shows up. The first
// 0 comes at index 59 (59 * 13 + 1 = 768); the rasters built here are at most 48 bytes long, so
// copied bytes cannot be mistaken for zero padding.
std::vector<unsigned char> Pattern(size_t n) {
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 13 + 1);
    return bytes;
}

// True for n = 0, which the case with no bytes left over after the copy relies on.
bool AllZero(const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != 0)
            return false;
    }
    return true;
}

TEST(xImageStorage, RasterRowsAreCopiedAsTheyComeWithZeroPadding) {
    const unsigned width = 5, height = 3;  // 15 bytes of pixels, pitch 16
    std::vector<unsigned char> raster = Pattern(3 * width * height);
    // The raster is packed, so its row r starts at r * 15, while the image keeps that row at r *
    // 16.
    xImage image(raster.data(), 3 * width, width, height, 24);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetPitch(), 16u);
    EXPECT_EQ(image.GetDataSize(), 48u);
    EXPECT_TRUE(image.GetPalette().empty());
    for (unsigned r = 0; r < height; ++r) {
        const unsigned char* row = image.GetScanLine(static_cast<int>(r));
        // Row 0 is the first raster line; the bytes keep their red, green, blue order.
        EXPECT_EQ(memcmp(row, raster.data() + r * 3 * width, 3 * width), 0) << "row " << r;
        EXPECT_EQ(row[15], 0) << "padding of row " << r;
    }
}

TEST(xImageStorage, RasterLinesWiderOrNarrowerThanThePitch) {
    struct Case {
        const char* name;
        unsigned bytesPerLine;
        unsigned copied;  // bytes of each row taken from the raster
    };
    // 6 pixels of 8 bits: pitch 8.
    const Case cases[] = {
        {"longer lines: the extra bytes are skipped", 12, 8},
        {"shorter lines: the rest of the row stays 0", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> raster = Pattern(c.bytesPerLine * 4);
        xImage image(raster.data(), c.bytesPerLine, 6, 4, 8);
        ASSERT_EQ(image.GetPitch(), 8u);
        for (int r = 0; r < 4; ++r) {
            const unsigned char* row = image.GetScanLine(r);
            // The number of bytes copied is the smaller of line length and pitch, not the pixel
            // width: with 12-byte lines, 8 bytes arrive although the row has only 6 pixels, so
            // raster bytes land in the padding too.
            EXPECT_EQ(memcmp(row, raster.data() + r * c.bytesPerLine, c.copied), 0);
            EXPECT_TRUE(AllZero(row + c.copied, 8 - c.copied));
        }
    }
}

TEST(xImageStorage, ThirtyTwoBitRasterKeepsThreeBytesPerPixel) {
    const unsigned char raster[] = {1, 2, 3, 99, 4, 5, 6, 99};
    xImage image(const_cast<unsigned char*>(raster), 8, 2, 1, 32);
    ASSERT_EQ(image.GetBpp(), 24);
    // The fourth byte of both pixels is dropped, leaving 2 * 3 = 6 bytes, and the pitch of 8 adds
    // two zeros.
    const unsigned char expected[] = {1, 2, 3, 4, 5, 6, 0, 0};
    EXPECT_EQ(memcmp(image.GetScanLine(0), expected, sizeof expected), 0);
}

TEST(xImageStorage, RasterConstructorRefusesWhatItCannotHold) {
    // Large enough for 4 lines of 8 bytes, so the refusals of the depths do not come from a short
    // buffer.
    unsigned char bytes[64] = {};
    // Depths the image has no layout for.
    for (unsigned bpp : {0u, 2u, 16u, 48u}) {
        EXPECT_TRUE(xImage(bytes, 8, 4, 4, bpp).IsEmpty()) << bpp;
    }
    EXPECT_TRUE(xImage(nullptr, 8, 4, 4, 8).IsEmpty());
    EXPECT_TRUE(xImage(bytes, 8, 0, 4, 8).IsEmpty());
}

TEST(xImageStorage, LowDepthRasterGetsTheGreyPalette) {
    unsigned char bytes[16] = {};
    xImage one(bytes, 4, 8, 2, 1);
    ASSERT_EQ(one.GetPalette().size(), 2u);
    EXPECT_EQ(one.GetPalette()[1].red, 255);
    EXPECT_EQ(one.GetColorType(), 1);
    xImage eight(bytes, 4, 4, 2, 8);
    EXPECT_TRUE(eight.IsIdentityGrayPalette());
}

TEST(xImageStorage, CreateRoundsTheDepthAndPadsRows) {
    struct Case {
        unsigned width, requested;
        unsigned bpp, pitch, paletteSize;
    };
    // The depth goes up to the next of 1, 4, 8 and 24, and anything larger becomes 24. The pitch
    // is the row's bits rounded up to 32: 33 pixels of 1 bit need two words, 8 bytes, and 9 pixels
    // of 4 bits are 36 bits, also 8 bytes.
    const Case cases[] = {
        {1324, 8, 8, 1324, 256}, {5, 24, 24, 16, 0}, {1, 0, 1, 4, 2},    {33, 1, 1, 8, 2},
        {9, 2, 4, 8, 16},        {3, 5, 8, 4, 256},  {5, 32, 24, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " px at " + std::to_string(c.requested));
        xImage image;
        EXPECT_TRUE(image.Create(c.width, 7, c.requested));
        EXPECT_EQ(image.GetBpp(), c.bpp);
        EXPECT_EQ(image.GetPitch(), c.pitch);
        EXPECT_EQ(image.GetDataSize(), c.pitch * 7);
        EXPECT_EQ(image.GetPalette().size(), c.paletteSize);
        EXPECT_TRUE(AllZero(image.GetBits(), image.GetDataSize()));
    }
    xImage sixteen;
    sixteen.Create(2, 2, 4);
    // Sixteen greys from 0 to 255 lie 255 / 15 = 17 apart.
    EXPECT_EQ(sixteen.GetPalette()[1].green, 17);
    EXPECT_EQ(sixteen.GetPalette()[15].blue, 255);
}

// Buffers of images that went are handed to new images of the same size: Create must still
// give zeros, whether the buffer comes from an image that went or from the image itself.
TEST(xImageStorage, CreateZeroFillsABufferUsedBefore) {
    const auto dirty = [](xImage& image) {
        image.Create(640, 400, 8);
        memset(image.GetBits(), 0xAB, image.GetDataSize());
    };
    {
        xImage gone;
        dirty(gone);
    }
    xImage image;
    EXPECT_TRUE(image.Create(640, 400, 8));
    EXPECT_TRUE(AllZero(image.GetBits(), image.GetDataSize()))
        << "a buffer from an image that went";
    memset(image.GetBits(), 0xAB, image.GetDataSize());
    EXPECT_TRUE(image.Create(640, 400, 8));
    EXPECT_TRUE(AllZero(image.GetBits(), image.GetDataSize())) << "the image's own buffer";
    xImage other;
    dirty(other);
    EXPECT_TRUE(other.Create(320, 800, 8));
    EXPECT_TRUE(AllZero(other.GetBits(), other.GetDataSize())) << "the same bytes in other rows";
}

TEST(xImageStorage, CreateLeavesTheImageEmptyBeyondItsLimits) {
    struct Case {
        const char* why;
        unsigned width, height, bpp;
    };
    const Case cases[] = {
        {"no width", 0, 10, 8},
        {"no height", 10, 0, 24},
        {"one row over the limit", 16384, 16385, 8},
        // 2^32 pixels: a 32-bit product would wrap to 0.
        {"size wraps in 32 bits", 65536, 65536, 24},
        // 250 MB of pixels, but every 1-bit row is padded to 4 bytes: 8 GB stored.
        {"padded rows over the limit", 1, 2000000000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        xImage image;
        // Starts from a valid picture, so the checks below also prove that a failed Create drops
        // the old one.
        image.Create(4, 4, 8);
        // Create returns true even when it leaves the image empty. A caller has to ask IsEmpty to
        // learn whether there is a buffer.
        EXPECT_TRUE(image.Create(c.width, c.height, c.bpp));
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetBits(), nullptr);
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_EQ(image.GetDataSize(), 0u);
    }
}

TEST(xImageStorage, ScanLinesOutsideTheImageAreNull) {
    xImage image;
    EXPECT_EQ(image.GetScanLine(0), nullptr);
    image.Create(3, 2, 8);
    // Rows lie in memory from row 0 upwards, one pitch apart.
    EXPECT_EQ(image.GetScanLine(1), image.GetBits() + image.GetPitch());
    EXPECT_EQ(image.GetScanLine(2), nullptr);
    EXPECT_EQ(image.GetScanLine(-1), nullptr);
}

// Type 2 is 24 bits and type 3 is 4 bits, whose grey palette does not make it type 1. For 1 and 8
// bits the first entry decides: black gives 1, white gives 0.
TEST(xImageStorage, ColorTypeByDepthAndFirstPaletteEntry) {
    xImage gray, white, colour, nibble;
    gray.Create(2, 2, 8);
    white.Create(2, 2, 1);
    white.SetPalette({{255, 255, 255, 0}, {0, 0, 0, 0}});
    colour.Create(2, 2, 24);
    nibble.Create(2, 2, 4);
    EXPECT_EQ(gray.GetColorType(), 1);
    EXPECT_EQ(white.GetColorType(), 0);
    EXPECT_EQ(colour.GetColorType(), 2);
    EXPECT_EQ(nibble.GetColorType(), 3);
}

TEST(xImageStorage, CopyToRecreatesTheTargetWithGreyPalette) {
    std::vector<unsigned char> raster = Pattern(6 * 3);
    xImage source(raster.data(), 6, 6, 3, 8);
    // A palette of equal entries is far from the grey ramp, so a copied palette would be noticed
    // below.
    source.SetPalette(std::vector<xRgbQuad>(256, xRgbQuad{9, 9, 9, 0}));
    EXPECT_FALSE(source.CopyTo(nullptr, true));

    xImage shape;
    // The target starts larger and at another depth, so leftovers of its old shape would show.
    shape.Create(100, 100, 24);
    // With false only size and depth are taken over, and the pixels are 0.
    EXPECT_TRUE(source.CopyTo(&shape, false));
    EXPECT_EQ(shape.GetWidth(), 6u);
    EXPECT_EQ(shape.GetHeight(), 3u);
    EXPECT_EQ(shape.GetBpp(), 8);
    EXPECT_TRUE(AllZero(shape.GetBits(), shape.GetDataSize()));
    // The palette is the grey one, not the source's.
    EXPECT_TRUE(shape.IsIdentityGrayPalette());

    xImage copy;
    EXPECT_TRUE(source.CopyTo(&copy, true));
    ASSERT_EQ(copy.GetDataSize(), source.GetDataSize());
    // Compares the whole buffer, row padding included.
    EXPECT_EQ(memcmp(copy.GetBits(), source.GetBits(), source.GetDataSize()), 0);
}

}  // namespace
