/*
 * Writes one small picture as BMP files of many layouts, decodes them with xImage and compares the
 * pixels. A Variant chooses the layout; WriteBmp joins file header, bitmap header, masks or
 * palette, and pixels from EncodeRaw or EncodeRle; ExpectPicture then looks for the picture with
 * its bottom row in row 0. The damaged files and the load tests pick variants by their index in
 * kVariants, so a new variant belongs at the end of that table. The load tests go through a file
 * on disk and add PNG.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Image/ximage.h"
#include "Image/xpixel.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The picture every fixture stores: 5 x 3 (odd width, so rows carry padding), top row first,
// as palette indices into kColours (blue, green, red).
constexpr unsigned kW = 5;
constexpr unsigned kH = 3;
const unsigned kPicture[kH][kW] = {{0, 1, 2, 3, 0}, {1, 1, 0, 2, 3}, {3, 2, 1, 0, 1}};
// Channels are in the order blue, green, red. They are 0 or 255 throughout, so they survive any
// mask width exactly and MaskedPixel need not scale them.
const xRgbQuad kColours[4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};

void Put16(Bytes& b, size_t at, unsigned v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

enum Encoding { kRaw, kRleRuns, kRleLiteral };

struct Variant {
    const char* name;
    unsigned headerSize;
    unsigned bpp;
    uint32_t compression;
    Encoding encoding;
    bool topDown;
    bool fileHeader;
    // At compression 0 no masks are written, but MaskedPixel still uses these for 16 and 32 bits,
    // so they must then match the layout a reader assumes without masks.
    uint32_t masks[3];  // red, green, blue; written when compression is 3
};

void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.name;
}

// One bit per pixel keeps the low bit of the index: 2 becomes 0 and 3 becomes 1. The encoders and
// ExpectPicture share this, so both sides agree on the reduced picture.
unsigned IndexAt(const Variant& v, unsigned topRow, unsigned x) {
    unsigned i = kPicture[topRow][x];
    return v.bpp == 1 ? i & 1 : i;
}

// One pixel of a 16- or 32-bit row: each channel's 0 or 255 becomes its mask's zero or all ones.
uint32_t MaskedPixel(const Variant& v, const xRgbQuad& c) {
    const uint32_t* m = v.masks;
    return (c.red ? m[0] : 0) | (c.green ? m[1] : 0) | (c.blue ? m[2] : 0);
}

Bytes EncodeRle(const Variant& v) {
    Bytes out;
    const bool four = v.bpp == 4;
    for (unsigned f = 0; f < kH; ++f) {
        // f is the row's place in the file. Bottom-up, file row 0 is picture row 2; top-down, it
        // is picture row 0.
        unsigned top = v.topDown ? f : kH - 1 - f;
        if (v.encoding == kRleLiteral) {
            // Zero and then a count opens a literal. The count must be 3 or more, since 0, 1 and 2
            // in that place mean end of line, end of bitmap and jump; the width of 5 meets that.
            out.push_back(0);
            out.push_back(kW);
            Bytes lit;
            for (unsigned x = 0; x < kW; ++x) {
                unsigned i = IndexAt(v, top, x);
                if (!four) {
                    lit.push_back(static_cast<unsigned char>(i));
                } else if (x % 2 == 0) {
                    // The left pixel takes the high half of the byte and the right one is merged
                    // in below: 0 1 2 3 0 becomes 01 23 00.
                    lit.push_back(static_cast<unsigned char>(i << 4));
                } else {
                    lit.back() |= static_cast<unsigned char>(i);
                }
            }
            // Literals are padded to an even length: 5 bytes grow to 6 at 8 bits, 3 grow to 4 at 4
            // bits.
            if (lit.size() % 2) {
                lit.push_back(0);
            }
            out.insert(out.end(), lit.begin(), lit.end());
        } else {
            for (unsigned x = 0; x < kW;) {
                unsigned i = IndexAt(v, top, x);
                unsigned n = 1;
                // Takes the longest run of one index within the row: 1 1 0 2 3 becomes 02 01, 01
                // 00, 01 02, 01 03 at 8 bits. n is at least 1, so x moves on.
                while (x + n < kW && IndexAt(v, top, x + n) == i) {
                    ++n;
                }
                out.push_back(static_cast<unsigned char>(n));
                // A 4-bit run alternates between the two halves of its byte, so both hold the
                // index: 3 gives 33.
                out.push_back(static_cast<unsigned char>(four ? (i << 4) | i : i));
                x += n;
            }
        }
        // Each row ends with 00 00, the last one too, and the data with 00 01. The damaged files
        // below count back from these four closing bytes.
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

Bytes EncodeRaw(const Variant& v) {
    // Rows are rounded up to 4 bytes: 5 pixels take 4 bytes at 1 bit, 8 at 8 bits, 12 at 16 and 16
    // at 24.
    const unsigned stride = ((kW * v.bpp + 31) / 32) * 4;
    Bytes out(stride * kH, 0);
    for (unsigned f = 0; f < kH; ++f) {
        unsigned top = v.topDown ? f : kH - 1 - f;
        unsigned char* row = out.data() + f * stride;
        for (unsigned x = 0; x < kW; ++x) {
            unsigned i = IndexAt(v, top, x);
            const xRgbQuad& c = kColours[i];
            if (v.bpp <= 8) {
                xpixel::SetIndex(row, x, v.bpp, i);
            } else if (v.bpp == 24) {
                row[3 * x] = c.blue;
                row[3 * x + 1] = c.green;
                row[3 * x + 2] = c.red;
            } else if (v.bpp == 16) {
                Bytes px(2);
                Put16(px, 0, MaskedPixel(v, c));
                memcpy(row + 2 * x, px.data(), 2);
            } else {
                Bytes px(4);
                Put32(px, 0, MaskedPixel(v, c));
                memcpy(row + 4 * x, px.data(), 4);
            }
        }
    }
    return out;
}

Bytes WriteBmp(const Variant& v) {
    Bytes pixels = v.encoding == kRaw ? EncodeRaw(v) : EncodeRle(v);
    // The 12-byte header has 16-bit sizes and no compression field, and its palette entries are 3
    // bytes instead of 4.
    const bool core = v.headerSize == 12;
    Bytes head(v.headerSize, 0);
    Put32(head, 0, v.headerSize);
    if (core) {
        Put16(head, 4, kW);
        Put16(head, 6, kH);
        Put16(head, 8, 1);
        Put16(head, 10, v.bpp);
    } else {
        Put32(head, 4, kW);
        // A top-down height wraps to two's complement: -3 is written as 0xFFFFFFFD.
        Put32(head, 8, v.topDown ? static_cast<uint32_t>(-static_cast<int32_t>(kH)) : kH);
        Put16(head, 12, 1);
        Put16(head, 14, v.bpp);
        Put32(head, 16, v.compression);
        Put32(head, 20, static_cast<uint32_t>(pixels.size()));
        Put32(head, 24, 3780);  // 96 dpi
        Put32(head, 28, 3780);
    }
    Bytes extra;
    if (v.compression == 3) {
        // From 52 bytes on, the header has its own mask fields at offset 40; the 40-byte header is
        // followed by the masks instead, which moves the pixel offset by 12.
        if (v.headerSize >= 52) {
            for (int i = 0; i < 3; ++i) {
                Put32(head, 40 + 4 * i, v.masks[i]);
            }
        } else {
            extra.resize(12);
            for (int i = 0; i < 3; ++i) {
                Put32(extra, 4 * i, v.masks[i]);
            }
        }
    }
    if (v.bpp <= 8) {
        unsigned entry = core ? 3 : 4;
        extra.resize(entry << v.bpp, 0);
        // The table has full size, 256 entries at 8 bits, with the four colours first and zeros
        // after; at 1 bit the loop stops after two.
        for (unsigned i = 0; i < (1u << v.bpp) && i < 4; ++i) {
            extra[entry * i] = kColours[i].blue;
            extra[entry * i + 1] = kColours[i].green;
            extra[entry * i + 2] = kColours[i].red;
        }
    }
    Bytes file;
    if (v.fileHeader) {
        file.assign(14, 0);
        file[0] = 'B';
        file[1] = 'M';
        Put32(file, 2, static_cast<uint32_t>(14 + head.size() + extra.size() + pixels.size()));
        Put32(file, 10, static_cast<uint32_t>(14 + head.size() + extra.size()));
    }
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), extra.begin(), extra.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

xRgbQuad ColourAt(const xImage& img, unsigned row, unsigned x) {
    const unsigned char* p = img.GetScanLine(static_cast<int>(row));
    if (img.GetBpp() == 24) {
        return xRgbQuad{p[3 * x], p[3 * x + 1], p[3 * x + 2], 0};
    }
    return img.GetPalette()[xpixel::GetIndex(p, x, img.GetBpp())];
}

// The picture as it must come out: bottom row in row 0, palette depths kept, others at 24.
void ExpectPicture(const xImage& img, const Variant& v) {
    // A failed ASSERT leaves this helper, so no pixel is read from an image of the wrong size; the
    // calling test goes on.
    ASSERT_EQ(img.GetWidth(), kW);
    ASSERT_EQ(img.GetHeight(), kH);
    EXPECT_EQ(img.GetBpp(), v.bpp <= 8 ? v.bpp : 24u);
    for (unsigned r = 0; r < kH; ++r) {
        for (unsigned x = 0; x < kW; ++x) {
            xRgbQuad want = kColours[IndexAt(v, kH - 1 - r, x)];
            xRgbQuad got = ColourAt(img, r, x);
            EXPECT_EQ(got.blue, want.blue) << "row " << r << " x " << x;
            EXPECT_EQ(got.green, want.green) << "row " << r << " x " << x;
            EXPECT_EQ(got.red, want.red) << "row " << r << " x " << x;
        }
    }
}

constexpr uint32_t k555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t k565[3] = {0xF800, 0x07E0, 0x001F};
constexpr uint32_t k888[3] = {0xFF0000, 0x00FF00, 0x0000FF};
// One byte higher than the default layout, so a loader that ignored the masks would get the
// colours wrong.
constexpr uint32_t kHigh888[3] = {0xFF000000, 0x00FF0000, 0x0000FF00};

// Every header size, depth and compression the loader reads, both row orders.
const Variant kVariants[] = {
    {"bpp1", 40, 1, 0, kRaw, false, true, {}},
    {"bpp4", 40, 4, 0, kRaw, false, true, {}},
    {"bpp8", 40, 8, 0, kRaw, false, true, {}},
    {"bpp8TopDown", 40, 8, 0, kRaw, true, true, {}},
    {"bpp8Core12", 12, 8, 0, kRaw, false, true, {}},
    {"bpp4Os2V2Header64", 64, 4, 0, kRaw, false, true, {}},
    {"bpp8V5Header124", 124, 8, 0, kRaw, false, true, {}},
    {"bpp8V4Header108", 108, 8, 0, kRaw, false, true, {}},
    {"bpp8WithoutFileHeader", 40, 8, 0, kRaw, false, false, {}},
    {"bpp24", 40, 24, 0, kRaw, false, true, {}},
    {"bpp24TopDown", 40, 24, 0, kRaw, true, true, {}},
    {"bpp24Core12", 12, 24, 0, kRaw, false, true, {}},
    {"bpp16Default555", 40, 16, 0, kRaw, false, true, {k555[0], k555[1], k555[2]}},
    {"bpp16BitFields565", 40, 16, 3, kRaw, true, true, {k565[0], k565[1], k565[2]}},
    {"bpp32Default", 40, 32, 0, kRaw, false, true, {k888[0], k888[1], k888[2]}},
    {"bpp32BitFieldsInV5", 124, 32, 3, kRaw, false, true, {kHigh888[0], kHigh888[1], kHigh888[2]}},
    {"rle8Runs", 40, 8, 1, kRleRuns, false, true, {}},
    {"rle8Literal", 40, 8, 1, kRleLiteral, false, true, {}},
    {"rle8TopDown", 40, 8, 1, kRleRuns, true, true, {}},
    {"rle4Runs", 40, 4, 2, kRleRuns, false, true, {}},
    {"rle4Literal", 40, 4, 2, kRleLiteral, false, true, {}},
};

class BmpVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(BmpVariant, DecodesToThePictureWithItsBottomRowFirst) {
    Bytes file = WriteBmp(GetParam());
    xImage img;
    ASSERT_TRUE(img.DecodeBmp(file.data(), file.size()));
    ExpectPicture(img, GetParam());
}

// Whatever byte a file ends at, the loader refuses it and stays within it (ASan watches).
TEST_P(BmpVariant, EveryTruncationIsRefused) {
    Bytes file = WriteBmp(GetParam());
    for (size_t n = 0; n < file.size(); ++n) {
        // A copy of exactly n bytes, so that reading byte n is out of bounds for ASan and not
        // merely the rest of the file.
        Bytes cut(file.begin(), file.begin() + static_cast<long>(n));
        xImage img;
        EXPECT_FALSE(img.DecodeBmp(cut.empty() ? nullptr : cut.data(), n)) << "length " << n;
    }
}

// gtest accepts letters, digits and underscores in these names, and they must differ.
INSTANTIATE_TEST_SUITE_P(Bmp, BmpVariant, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bmp, SixteenBitChannelsScaleToFullRange) {
    // 5-bit levels 31, 16 and 0 -> 255, 132, 0.
    Variant v = {"", 40, 16, 0, kRaw, false, true, {}};
    Bytes file = WriteBmp(v);
    const size_t pixels = file.size() - ((kW * 16 + 31) / 32) * 4 * kH;
    // The masks are zero, so the file starts out black. The first stored pixel, which is the
    // bottom left one, is then set to red 31, green 16, blue 0. A plain shift by 3 would give 248
    // and 128.
    Put16(file, pixels, (31 << 10) | (16 << 5));
    xImage img;
    ASSERT_TRUE(img.DecodeBmp(file.data(), file.size()));
    const unsigned char* p = img.GetScanLine(0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 132);
    EXPECT_EQ(p[2], 255);
}

TEST(Bmp, RleJumpSkipsPixelsAndLeavesThemAtIndexZero) {
    Variant v = {"", 40, 8, 1, kRleRuns, false, true, {}};
    Bytes file = WriteBmp(v);
    const size_t at = file.size() - EncodeRle(v).size();
    file.resize(at);
    // Jump 2 right and 1 up, a run of two 3s, end of bitmap.
    for (unsigned char b : {0, 2, 2, 1, 2, 3, 0, 1}) {
        file.push_back(b);
    }
    xImage img;
    ASSERT_TRUE(img.DecodeBmp(file.data(), file.size()));
    // Row 0 is the bottom. The jump leads from x 0 in row 0 to x 2 in row 1, where the run fills x
    // 2 and 3.
    const unsigned char expected[kH][kW] = {{0, 0, 0, 0, 0}, {0, 0, 3, 3, 0}, {0, 0, 0, 0, 0}};
    for (unsigned r = 0; r < kH; ++r) {
        EXPECT_EQ(0, memcmp(img.GetScanLine(static_cast<int>(r)), expected[r], kW)) << r;
    }
}

struct Lie {
    const char* why;
    const Variant* base;
    void (*mutate)(Bytes&);
};

// Offsets into a 40-byte header that follows the 14-byte file header.
constexpr size_t kInfo = 14;
// Start of the pixel data of an 8-bit file: both headers and 256 palette entries.
constexpr long kRlePixels = 14 + 40 + 1024;

// Offsets in the 40-byte header: 4 width, 8 height, 12 planes, 14 bits per pixel, 16 compression,
// 32 colour count. Some RLE cases count from the end: in the run file the last pair is at size - 6
// with count 1, and raising it to 2 makes a row of 6 pixels. In the literal file the count is at
// size - 11: 4 closing bytes, 6 pixel bytes and the count itself.
const Lie kLies[] = {
    {"palette count beyond the depth's 256 entries", &kVariants[2],
     [](Bytes& f) { Put32(f, kInfo + 32, 257); }},
    {"palette count beyond the 4-bit 16 entries", &kVariants[1],
     [](Bytes& f) { Put32(f, kInfo + 32, 17); }},
    {"pixel offset past the end of the file", &kVariants[2],
     [](Bytes& f) { Put32(f, 10, static_cast<uint32_t>(f.size())); }},
    {"pixel offset inside the headers", &kVariants[2], [](Bytes& f) { Put32(f, 10, 20); }},
    {"pixel offset that leaves too few rows", &kVariants[9],
     [](Bytes& f) { Put32(f, 10, static_cast<uint32_t>(f.size() - 4)); }},
    {"zero width", &kVariants[9], [](Bytes& f) { Put32(f, kInfo + 4, 0); }},
    {"negative width", &kVariants[9], [](Bytes& f) { Put32(f, kInfo + 4, 0xFFFFFFFBu); }},
    {"zero height", &kVariants[9], [](Bytes& f) { Put32(f, kInfo + 8, 0); }},
    {"most negative height", &kVariants[9], [](Bytes& f) { Put32(f, kInfo + 8, 0x80000000u); }},
    {"size far beyond the file", &kVariants[9],
     [](Bytes& f) {
         // Needs 3000000 bytes of pixels where the file has 48.
         Put32(f, kInfo + 4, 1000);
         Put32(f, kInfo + 8, 1000);
     }},
    {"size beyond the pixel limit", &kVariants[9],
     [](Bytes& f) { Put32(f, kInfo + 4, 0x7FFFFFFF); }},
    {"2 bits per pixel", &kVariants[2], [](Bytes& f) { Put16(f, kInfo + 14, 2); }},
    {"0 bits per pixel", &kVariants[2], [](Bytes& f) { Put16(f, kInfo + 14, 0); }},
    {"RLE8 on a 24-bit file", &kVariants[9], [](Bytes& f) { Put32(f, kInfo + 16, 1); }},
    {"RLE4 on an 8-bit file", &kVariants[16], [](Bytes& f) { Put32(f, kInfo + 16, 2); }},
    {"JPEG compression", &kVariants[9], [](Bytes& f) { Put32(f, kInfo + 16, 4); }},
    {"bit fields on an 8-bit file", &kVariants[2], [](Bytes& f) { Put32(f, kInfo + 16, 3); }},
    // The masks after the 40-byte header would read as the 64-byte header's tail.
    {"Huffman coding (compression 3) in a 64-byte header", &kVariants[13],
     [](Bytes& f) { Put32(f, kInfo, 64); }},
    {"header of 30 bytes", &kVariants[2], [](Bytes& f) { Put32(f, kInfo, 30); }},
    {"header size beyond the file", &kVariants[2], [](Bytes& f) { Put32(f, kInfo, 100000); }},
    {"uncommon header size with a colour count", &kVariants[7],
     [](Bytes& f) { Put32(f, kInfo + 32, 4); }},
    {"uncommon header size with two planes", &kVariants[7],
     [](Bytes& f) { Put16(f, kInfo + 12, 2); }},
    {"bit-field mask with a gap", &kVariants[13], [](Bytes& f) { Put32(f, kInfo + 40, 0xF0F0); }},
    {"RLE8 run one pixel longer than the row", &kVariants[16],
     [](Bytes& f) { f[f.size() - 2 - 2 - 2] = static_cast<unsigned char>(f[f.size() - 6] + 1); }},
    {"RLE8 literal longer than the row", &kVariants[17],
     [](Bytes& f) { f[f.size() - 2 - 2 - 6 - 1] = kW + 1; }},
    {"RLE8 literal longer than the data", &kVariants[17],
     [](Bytes& f) {
         // The end marker gives way to a literal that promises 200 pixels with nothing behind it.
         f.resize(f.size() - 2);
         f.insert(f.end(), {0, 200});
     }},
    {"RLE8 jump above the top row", &kVariants[16],
     [](Bytes& f) {
         // Four rows up from row 0 is row 4; the top row is 2.
         f.insert(f.begin() + kRlePixels, {0, 2, 0, kH + 1});
     }},
    {"RLE8 jump past the right edge", &kVariants[16],
     [](Bytes& f) {
         // Six to the right of x 0, in rows of 5.
         f.insert(f.begin() + kRlePixels, {0, 2, kW + 1, 0});
     }},
    {"RLE8 end of line after the last row", &kVariants[16],
     [](Bytes& f) {
         // The three rows have ended already, so a fourth end of line has no row to close.
         f.resize(f.size() - 2);
         f.insert(f.end(), {0, 0, 0, 1});
     }},
    {"RLE8 run after the last row", &kVariants[16],
     [](Bytes& f) {
         // A one-pixel run after the third end of line would land in row 3, which does not exist.
         f.resize(f.size() - 2);
         f.insert(f.end(), {1, 1, 0, 1});
     }},
    {"RLE4 run one pixel longer than the row", &kVariants[19],
     [](Bytes& f) { f[f.size() - 6] = static_cast<unsigned char>(f[f.size() - 6] + 1); }},
    {"neither a BMP file header nor a bitmap header", &kVariants[2], [](Bytes& f) { f[0] = 'P'; }},
};

TEST(Bmp, LyingFilesAreRefused) {
    for (const Lie& lie : kLies) {
        Bytes file = WriteBmp(*lie.base);
        xImage sound;
        // The untouched file must load first; otherwise a refusal further down would prove nothing
        // about the change.
        ASSERT_TRUE(sound.DecodeBmp(file.data(), file.size())) << lie.why;
        lie.mutate(file);
        xImage img;
        EXPECT_FALSE(img.DecodeBmp(file.data(), file.size())) << lie.why;
    }
}

class LoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(ZAVCP_TEST_TMP);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the test, so tests run at the same time do not share a file.
        m_path = std::string(ZAVCP_TEST_TMP) + "/load_" + info->name();
    }
    // The failure test counts on the file being absent at its start.
    void TearDown() override { std::remove(m_path.c_str()); }
    void Write(const Bytes& bytes) {
        FILE* f = fopen(m_path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) {
            fwrite(bytes.data(), 1, bytes.size(), f);
        }
        fclose(f);
    }
    // A PNG of the picture, top row first as PNG stores it.
    void WritePng(bool gray) {
        png_image png;
        // libpng's simplified API wants the struct cleared and its version set before the call.
        memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = kW;
        png.height = kH;
        png.format = gray ? PNG_FORMAT_GRAY : PNG_FORMAT_BGR;
        Bytes px;
        for (unsigned r = 0; r < kH; ++r) {
            for (unsigned x = 0; x < kW; ++x) {
                const xRgbQuad& c = kColours[kPicture[r][x]];
                if (gray) {
                    px.push_back(static_cast<unsigned char>(40 * kPicture[r][x]));
                } else {
                    px.insert(px.end(), {c.blue, c.green, c.red});
                }
            }
        }
        // Row stride 0 means tightly packed rows, top row first.
        ASSERT_TRUE(png_image_write_to_file(&png, m_path.c_str(), 0, px.data(), 0, nullptr));
    }
    std::string m_path;
};

TEST_F(LoadTest, ReadsABmpFile) {
    Write(WriteBmp(kVariants[10]));
    xImage img;
    ASSERT_TRUE(img.Load(m_path.c_str(), CXIMAGE_FORMAT_BMP));
    ExpectPicture(img, kVariants[10]);
}

TEST_F(LoadTest, RecognisesAColourPngByItsContent) {
    WritePng(false);
    xImage img;
    // The format argument says BMP; the file's signature has to win.
    ASSERT_TRUE(img.Load(m_path.c_str(), CXIMAGE_FORMAT_BMP));
    ExpectPicture(img, kVariants[9]);
}

TEST_F(LoadTest, GreyPngBecomesEightBitGrey) {
    WritePng(true);
    xImage img;
    ASSERT_TRUE(img.Load(m_path.c_str(), CXIMAGE_FORMAT_BMP));
    ASSERT_EQ(img.GetBpp(), 8);
    EXPECT_TRUE(img.IsIdentityGrayPalette());
    for (unsigned r = 0; r < kH; ++r) {
        for (unsigned x = 0; x < kW; ++x) {
            EXPECT_EQ(img.GetScanLine(static_cast<int>(r))[x], 40 * kPicture[kH - 1 - r][x]);
        }
    }
}

TEST_F(LoadTest, FailsWithoutAReadableImage) {
    xImage img;
    EXPECT_FALSE(img.Load(nullptr, CXIMAGE_FORMAT_BMP));
    EXPECT_FALSE(img.Load(m_path.c_str(), CXIMAGE_FORMAT_BMP));  // missing
    Write(Bytes{});
    EXPECT_FALSE(img.Load(m_path.c_str(), CXIMAGE_FORMAT_BMP));
    // A GIF signature belongs to neither format the other tests load; the bare PNG signature below
    // is a known one, but with no image behind it.
    Write(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0});
    EXPECT_FALSE(img.Load(m_path.c_str(), CXIMAGE_FORMAT_BMP));
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};  // signature, no chunks
    Write(png);
    EXPECT_FALSE(img.Load(m_path.c_str(), CXIMAGE_FORMAT_BMP));
}

}  // namespace
