/*
 * Exercises the plane and mask operations of xImage: splitting a page into black and colour
 * planes, mapping its white areas, finding bounds, filling through a mask, growing a mask,
 * shifting and packing rows. Tables of hand-worked cases pin the limits of each rule, while the
 * larger tests fill images with random bytes and compare the outcome with a slow reference worked
 * out pixel by pixel in the test itself. The helpers build images, read or write one pixel and
 * copy the whole buffer out. Random generators start from fixed seeds, so a failing run can be
 * repeated. Many operations change their image in place, so the tests take copies or compute the
 * expected result before the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Image/ximage.h"

namespace {

// The pixel size is taken from the length of `bytes`, not from the image, so pass exactly bpp / 8
// bytes. On a 24-bit page x = 2 with three bytes writes at offset 6; a one-byte vector would land
// inside pixel 0. Channel order is blue, green, red.
void SetPixel(xImage& img, unsigned x, unsigned y, std::vector<uint8_t> bytes) {
    memcpy(img.GetScanLine(y) + x * bytes.size(), bytes.data(), bytes.size());
}

// Works for whole-byte depths only: at 1 bpp the division gives 0 and the result is an empty
// vector.
std::vector<uint8_t> Pixel(const xImage& img, unsigned x, unsigned y) {
    unsigned b = img.GetBpp() / 8;
    const uint8_t* p = img.GetScanLine(y) + x * b;
    return std::vector<uint8_t>(p, p + b);
}

// The memset covers the whole buffer, so row padding takes `value` as well, and at 1 bpp one byte
// sets eight pixels. The bounds and uniformity tests depend on padding holding a known byte.
void Fill(xImage& img, unsigned w, unsigned h, unsigned bpp, uint8_t value) {
    img.Create(w, h, bpp);
    memset(img.GetBits(), value, img.GetDataSize());
}

// Palette entry 0 white: the mask reads inverted.
void ReversePalette(xImage& mask) {
    // Complements the palette the image already has, so the image must be created first. Stored
    // bytes stay as they are and only their meaning flips: with a grey ramp, a stored 255 now
    // counts as 0.
    std::vector<xRgbQuad> palette = mask.GetPalette();
    for (xRgbQuad& e : palette) {
        e = xRgbQuad{uint8_t(255 - e.blue), uint8_t(255 - e.green), uint8_t(255 - e.red), 0};
    }
    mask.SetPalette(palette);
}

// Row padding is part of the copy, so comparing two results also shows whether an operation
// touched the bytes after the last pixel of a row.
std::vector<uint8_t> Bytes(const xImage& img) {
    return std::vector<uint8_t>(img.GetBits(), img.GetBits() + img.GetDataSize());
}

// Without a tolerance a pixel moves only when all its bytes are 0. Moving means 255 in the black
// plane and white left behind in the page, so both images are checked for each of the three
// pixels.
TEST(ExtractBlack, OnlyExactBlackMovesToTheBlackPlane) {
    for (unsigned bpp : {24u, 8u}) {
        SCOPED_TRACE(bpp);
        xImage page;
        Fill(page, 3, 1, bpp, 0x80);
        std::vector<uint8_t> black(bpp / 8, 0), nearBlack(bpp / 8, 0);
        // Raises the red byte of a colour pixel, or the only byte of a grey one, by a single step;
        // that must be enough to keep the pixel in the page.
        nearBlack.back() = 1;
        SetPixel(page, 0, 0, black);
        SetPixel(page, 1, 0, nearBlack);
        xImage k;
        ASSERT_TRUE(page.ExtractBlack(nullptr, &k));
        ASSERT_EQ(k.GetBpp(), 8);
        ASSERT_EQ(k.GetWidth(), 3u);
        EXPECT_EQ(k.GetColorType(), 1);
        EXPECT_EQ(k.GetScanLine(0)[0], 255);
        EXPECT_EQ(k.GetScanLine(0)[1], 0);
        EXPECT_EQ(k.GetScanLine(0)[2], 0);
        EXPECT_EQ(Pixel(page, 0, 0), std::vector<uint8_t>(bpp / 8, 0xFF));
        EXPECT_EQ(Pixel(page, 1, 0), nearBlack);
        EXPECT_EQ(Pixel(page, 2, 0), std::vector<uint8_t>(bpp / 8, 0x80));
    }
}

// The page is black throughout, so the mask alone decides. What counts is the level after the
// palette is applied: stored 255 under a reversed palette counts as 0 and lets the pixel move.
TEST(ExtractBlack, MaskDecidesByItsCountedLevel) {
    struct Case {
        uint8_t maskLevel;
        bool reversed;
        bool moves;
    } cases[] = {
        {0, false, true},   // black part of a grey mask
        {1, false, false},  // anything but 0 keeps the pixel in the colour panels
        {255, true, true},  // a reversed palette counts stored 255 as 0
        {0, true, false},   // ... and stored 0 as 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maskLevel) + std::string(c.reversed ? " reversed" : ""));
        xImage page, mask, k;
        Fill(page, 2, 2, 24, 0);
        Fill(mask, 2, 2, 8, c.maskLevel);
        if (c.reversed) {
            ReversePalette(mask);
        }
        ASSERT_TRUE(page.ExtractBlack(&mask, &k));
        // Checked at the last pixel of the last row. K and page must agree: either 255 in K and
        // white in the page, or 0 in K and the black pixel untouched.
        EXPECT_EQ(k.GetScanLine(1)[1], c.moves ? 255 : 0);
        EXPECT_EQ(Pixel(page, 1, 1), std::vector<uint8_t>(3, c.moves ? 0xFF : 0));
    }
}

// A tolerance takes neutral near-blacks to K whole; anything else stays as it was.
TEST(ExtractBlack, ToleranceTakesNeutralNearBlacksOnly) {
    // Each pair is the highest channel level allowed, then the largest gap between the highest and
    // lowest channel; both limits are inclusive. With {48, 12}, the pixel {20, 20, 32} has a gap
    // of 12 and moves, while {20, 20, 33} has 13 and stays. Dark navy {89, 20, 13} is under the
    // level of 112 but its gap of 76 exceeds 20, so it keeps its colour.
    const black_tolerance_t low{48, 12}, high{112, 20};
    struct Case {
        const char* why;
        std::vector<uint8_t> px;  // blue, green, red; one byte for a grey page
        black_tolerance_t tol;
        bool moves;
    } cases[] = {
        {"K=100 black as rasterized", {32, 31, 35}, low, true},
        {"pure black", {0, 0, 0}, low, true},
        {"every channel at the level", {48, 40, 48}, low, true},
        {"one channel past the level", {48, 48, 49}, low, false},
        {"spread at the limit", {20, 20, 32}, low, true},
        {"spread one past the limit", {20, 20, 33}, low, false},
        {"dark navy", {89, 20, 13}, high, false},
        {"dark brown", {10, 31, 77}, high, false},
        {"dark neutral grey", {100, 104, 110}, high, true},
        {"mid grey", {113, 113, 113}, high, false},
        {"grey page at the level", {48}, low, true},
        {"grey page past the level", {49}, low, false},
        {"exact keeps today's rule", {0, 0, 1}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The page depth follows from the sample: three bytes make a 24-bit page, one byte an
        // 8-bit page, where the gap between channels plays no part.
        const unsigned bpp = static_cast<unsigned>(c.px.size()) * 8;
        // The mask holds 0 everywhere and so permits every move. Runs with and without it must
        // therefore give the same result.
        for (bool masked : {false, true}) {
            xImage page, mask, k;
            Fill(page, 2, 1, bpp, 0xFF);
            SetPixel(page, 1, 0, c.px);
            Fill(mask, 2, 1, 8, 0);
            ASSERT_TRUE(page.ExtractBlack(masked ? &mask : nullptr, &k, c.tol));
            EXPECT_EQ(k.GetScanLine(0)[1], c.moves ? 255 : 0);
            EXPECT_EQ(k.GetScanLine(0)[0], 0);  // white never moves
            // A moved pixel leaves full white behind, not the remainder above black; a kept one
            // must be byte for byte what it was.
            EXPECT_EQ(Pixel(page, 1, 0), c.moves ? std::vector<uint8_t>(c.px.size(), 0xFF) : c.px);
        }
    }
}

// A refusal must come before anything is written. The pages are black, so a pixel moved by mistake
// would turn from 0 to 0xFF, and `k` starts as a 1 x 1 image holding 42, so recreating or
// overwriting it would show as well.
TEST(ExtractBlack, RefusedInputsChangeNothing) {
    xImage page, k;
    Fill(page, 4, 3, 24, 0);
    Fill(k, 1, 1, 8, 42);
    xImage mask24, narrow, short_, empty, bitmap;
    Fill(mask24, 4, 3, 24, 0);  // masks are 8-bit
    Fill(narrow, 3, 3, 8, 0);   // one column short
    Fill(short_, 4, 2, 8, 0);   // one row short
    Fill(bitmap, 4, 3, 1, 0);   // a bitmap page has no pixel bytes to test
    struct Case {
        const char* why;
        xImage* page;
        xImage* mask;
        xImage* black;
    } cases[] = {
        {"no target", &page, nullptr, nullptr}, {"24-bit mask", &page, &mask24, &k},
        {"narrower mask", &page, &narrow, &k},  {"shorter mask", &page, &short_, &k},
        {"1-bit page", &bitmap, nullptr, &k},   {"empty page", &empty, nullptr, &k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The buffer is copied only for pages that have one; the empty page is left out of the
        // byte comparison.
        std::vector<uint8_t> before = c.page->IsEmpty() ? std::vector<uint8_t>() : Bytes(*c.page);
        EXPECT_FALSE(c.page->ExtractBlack(c.mask, c.black));
        if (!c.page->IsEmpty()) {
            EXPECT_EQ(Bytes(*c.page), before);
        }
        EXPECT_EQ(k.GetWidth(), 1u);
        EXPECT_EQ(k.GetScanLine(0)[0], 42);
    }
}

// Each plane is 255 minus one channel: yellow from blue, magenta from green, cyan from red. White
// therefore gives no ink in any plane.
TEST(ExtractYMC, PlanesAreTheComplementsOfBlueGreenRed) {
    xImage page, y, m, c;
    Fill(page, 3, 2, 24, 0xFF);
    SetPixel(page, 1, 0, {0, 0, 255});  // red
    SetPixel(page, 2, 1, {10, 20, 30});
    std::vector<uint8_t> before = Bytes(page);
    ASSERT_TRUE(page.ExtractYMC(&y, &m, &c));
    // Splitting only reads the page, unlike black extraction, which whitens what it moves.
    EXPECT_EQ(Bytes(page), before);
    // Worked values: red {0, 0, 255} gives yellow 255, magenta 255 and cyan 0; {10, 20, 30} gives
    // 245, 235 and 225.
    struct Probe {
        unsigned x, y;
        uint8_t yellow, magenta, cyan;
    } probes[] = {{0, 0, 0, 0, 0}, {1, 0, 255, 255, 0}, {2, 1, 245, 235, 225}};
    for (const Probe& p : probes) {
        EXPECT_EQ(y.GetScanLine(p.y)[p.x], p.yellow);
        EXPECT_EQ(m.GetScanLine(p.y)[p.x], p.magenta);
        EXPECT_EQ(c.GetScanLine(p.y)[p.x], p.cyan);
    }
    for (xImage* plane : {&y, &m, &c}) {
        EXPECT_EQ(plane->GetBpp(), 8);
        EXPECT_EQ(plane->GetColorType(), 1);
    }
}

TEST(ExtractYMC, RefusesMissingTargetsAndNonColourPages) {
    xImage page, gray, a, b, c;
    Fill(page, 2, 2, 24, 0);
    Fill(gray, 2, 2, 8, 0);
    EXPECT_FALSE(page.ExtractYMC(nullptr, &b, &c));
    EXPECT_FALSE(page.ExtractYMC(&a, nullptr, &c));
    EXPECT_FALSE(page.ExtractYMC(&a, &b, nullptr));
    EXPECT_FALSE(gray.ExtractYMC(&a, &b, &c));  // no channels to split
    // `a` was passed to three of the refused calls, so its being empty shows that arguments are
    // checked before the first plane is created.
    EXPECT_TRUE(a.IsEmpty());
}

// Black goes to K alone: no pixel may carry K ink and colour ink at once.
TEST(ExtractBlackThenYMC, NeverInksOnePixelTwice) {
    // Works because the two calls depend on each other: black extraction turns a moved pixel
    // white, and the complement of white is 0 in all three colour planes.
    std::mt19937 rng(3);
    for (int trial = 0; trial < 4; ++trial) {
        xImage page, mask, k, y, m, c;
        page.Create(23, 17, 24);
        mask.Create(23, 17, 8);
        for (unsigned r = 0; r < 17; ++r) {
            for (unsigned x = 0; x < 23; ++x) {
                // Mostly black or near black, so both branches are hit often.
                for (int ch = 0; ch < 3; ++ch) {
                    // A channel is 0 with a chance of 2/3 + 1/3 x 1/3 = 7/9, so close to half of
                    // the pixels are exact black and the rest mostly miss it by 1 or 2.
                    page.GetScanLine(r)[3 * x + ch] = rng() % 3 ? 0 : uint8_t(rng() % 3);
                }
                mask.GetScanLine(r)[x] = rng() % 2 ? 0 : uint8_t(rng() % 256);
            }
        }
        // The black plane must be taken first. Splitting the colours beforehand would give a black
        // pixel 255 in yellow, magenta and cyan, and K ink on top. Odd trials use the mask, even
        // ones do not.
        ASSERT_TRUE(page.ExtractBlack(trial % 2 ? &mask : nullptr, &k));
        ASSERT_TRUE(page.ExtractYMC(&y, &m, &c));
        int moved = 0;
        for (unsigned r = 0; r < 17; ++r) {
            for (unsigned x = 0; x < 23; ++x) {
                if (k.GetScanLine(r)[x]) {
                    ++moved;
                    // The OR of the three planes is 0 only if each of them is 0.
                    EXPECT_EQ(y.GetScanLine(r)[x] | m.GetScanLine(r)[x] | c.GetScanLine(r)[x], 0)
                        << x << "," << r;
                }
            }
        }
        // Guards against an empty pass: if nothing moved, the check in the loop would not have run
        // at all.
        EXPECT_GT(moved, 0);
    }
}

// Planes taken sixteen or four pixels at a time must agree with the pixel-by-pixel definition at
// every width (row ends), with and without a mask (either palette), exact and tolerant, and the
// one-pass split must equal black extraction followed by the split.
TEST(ExtractPlanes, EqualsBlackThenYMCByTheirDefinition) {
    // Builds the expected planes one pixel at a time, then runs the two-call route on a copy and
    // the one-call route on the page itself, and holds both against the same reference.
    std::mt19937 rng(11);
    const black_tolerance_t tolerances[] = {{0, 0}, {48, 12}};
    // The widths fall below, on and just past multiples of 4 and 16. A width of 53, for example,
    // leaves 5 pixels after three groups of sixteen: one group of four and a single pixel.
    for (unsigned width : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 13u, 16u, 17u, 20u, 31u, 35u, 48u, 53u}) {
        // Odd variants use the tolerance, even ones exact black. Variants 0 and 1 have no mask, 2
        // and 3 a plain one, 4 and 5 one with a reversed palette.
        for (int variant = 0; variant < 6; ++variant) {
            const black_tolerance_t tol = tolerances[variant % 2];
            const bool masked = variant >= 2;
            const unsigned h = 5;
            xImage page, mask;
            page.Create(width, h, 24);
            mask.Create(width, h, 8);
            if (variant >= 4) {
                ReversePalette(mask);
            }
            // The stored mask byte that counts as 0 and lets a pixel move. It is 255 under the
            // reversed palette because the raw byte is compared below.
            const uint8_t moveAt = variant >= 4 ? 255 : 0;
            for (unsigned r = 0; r < h; ++r) {
                for (unsigned x = 0; x < width; ++x) {
                    for (int ch = 0; ch < 3; ++ch) {
                        // Half of the channels are 0, a quarter lie in 0 to 49 and a quarter
                        // anywhere. The middle group straddles the level limit of 48, so pixels on
                        // both sides of it turn up.
                        const unsigned pick = rng() % 4;
                        page.GetScanLine(r)[3 * x + ch] = uint8_t(pick == 0   ? rng() % 256
                                                                  : pick == 1 ? rng() % 50
                                                                              : 0);
                    }
                    mask.GetScanLine(r)[x] = rng() % 2 ? moveAt : uint8_t(rng() % 256);
                }
            }
            // `after` starts as a full copy of the page and is whitened in place, so it also
            // carries the page's padding, which both routes must leave alone.
            std::vector<uint8_t> k, y, m, c, after = Bytes(page);
            for (unsigned r = 0; r < h; ++r) {
                for (unsigned x = 0; x < width; ++x) {
                    // Offsets into the copy assume that row r starts r * pitch bytes into the
                    // buffer.
                    uint8_t* p = &after[r * page.GetPitch() + 3 * x];
                    const unsigned hi = std::max({p[0], p[1], p[2]});
                    const unsigned lo = std::min({p[0], p[1], p[2]});
                    const bool black = hi <= tol.level && hi - lo <= tol.spread &&
                                       (!masked || mask.GetScanLine(r)[x] == moveAt);
                    if (black) {
                        // Whitening has to come before the three complements below, which read the
                        // same bytes: that is how a moved pixel ends up with 0 in every colour
                        // plane.
                        memset(p, 0xFF, 3);
                    }
                    k.push_back(black ? 255 : 0);
                    y.push_back(uint8_t(255 - p[0]));
                    m.push_back(uint8_t(255 - p[1]));
                    c.push_back(uint8_t(255 - p[2]));
                }
            }
            // Strips the padding so that a plane can be compared with the tightly packed
            // reference, after checking that the padding bytes are 0.
            const auto plane = [width](const xImage& img) {
                std::vector<uint8_t> out;
                for (unsigned r = 0; r < img.GetHeight(); ++r) {
                    const uint8_t* row = img.GetScanLine(r);
                    out.insert(out.end(), row, row + width);
                    // Row padding is 0.
                    EXPECT_TRUE(std::all_of(row + width, row + img.GetPitch(),
                                            [](uint8_t b) { return b == 0; }));
                }
                return out;
            };
            xImage twoPass, kp, yp, mp, cp, k1, y1, m1, c1;
            // The copy has to be made before ExtractPlanes runs, since that call whitens moved
            // pixels in the page.
            page.CopyTo(&twoPass, true);
            ASSERT_TRUE(twoPass.ExtractBlack(masked ? &mask : nullptr, &kp, tol));
            ASSERT_TRUE(twoPass.ExtractYMC(&yp, &mp, &cp));
            ASSERT_TRUE(page.ExtractPlanes(masked ? &mask : nullptr, &k1, &y1, &m1, &c1, tol));
            const std::string why =
                "width " + std::to_string(width) + ", variant " + std::to_string(variant);
            EXPECT_EQ(Bytes(page), after) << why;
            EXPECT_EQ(Bytes(twoPass), after) << why;
            // Both sets of planes are compared with the reference rather than with each other, so
            // a mistake shared by the two routes still shows.
            for (const auto& [got, want] : {std::pair{&kp, &k},
                                            {&yp, &y},
                                            {&mp, &m},
                                            {&cp, &c},
                                            {&k1, &k},
                                            {&y1, &y},
                                            {&m1, &m},
                                            {&c1, &c}}) {
                EXPECT_EQ(plane(*got), *want) << why;
            }
        }
    }
    xImage grey, k, y, m, c;
    grey.Create(4, 2, 8);
    EXPECT_FALSE(grey.ExtractPlanes(nullptr, &k, &y, &m, &c)) << "a page without colour";
}

// A page that waits for the card's other side is kept as this map: it must answer where the
// page is white exactly as the page did, at every row end.
TEST(ToWhiteMap, WhiteWhereThePageWasWhiteAndTheSameContentBounds) {
    // The conversion runs in place, so it is done on a copy and the untouched page stays available
    // as the reference. Three quarters of the bytes are forced to 0xFF, which makes roughly four
    // pixels in ten white; one differing channel makes a pixel non-white.
    std::mt19937 rng(5);
    for (unsigned width : {1u, 3u, 4u, 5u, 8u, 11u, 16u, 21u, 37u}) {
        xImage page;
        page.Create(width, 4, 24);
        for (unsigned r = 0; r < 4; ++r) {
            for (unsigned i = 0; i < 3 * width; ++i) {
                page.GetScanLine(r)[i] = rng() % 4 ? 0xFF : uint8_t(rng() % 256);
            }
        }
        const PixelBounds before = page.GetContentBounds(false);
        xImage map;
        page.CopyTo(&map, true);
        ASSERT_TRUE(map.ToWhiteMap());
        ASSERT_EQ(map.GetBpp(), 8);
        for (unsigned r = 0; r < 4; ++r) {
            for (unsigned x = 0; x < width; ++x) {
                const bool white = Pixel(page, x, r) == std::vector<uint8_t>{0xFF, 0xFF, 0xFF};
                EXPECT_EQ(map.GetScanLine(r)[x], white ? 0xFF : 0)
                    << width << ": " << x << "," << r;
            }
            // Padding in the map is 0, which is not white, so the equal bounds below also show
            // that the scan stops at the last real pixel.
            EXPECT_TRUE(std::all_of(map.GetScanLine(r) + width, map.GetScanLine(r) + map.GetPitch(),
                                    [](uint8_t b) { return b == 0; }));
        }
        const PixelBounds after = map.GetContentBounds(false);
        EXPECT_EQ(std::vector<int>({before.left, before.top, before.right, before.bottom}),
                  std::vector<int>({after.left, after.top, after.right, after.bottom}));
    }
    xImage grey;
    grey.Create(2, 2, 8);
    // A refused page must keep its depth, not be left half converted.
    EXPECT_FALSE(grey.ToWhiteMap());
    EXPECT_EQ(grey.GetBpp(), 8);
}

// Bounds are inclusive pixel positions in the order left, top, right, bottom. If nothing differs
// the start values come back, width - 1 and height - 1 with 0 and 0, so a 20 x 15 page gives {19,
// 14, 0, 0} with left beyond right. An empty image gives four zeros.
TEST(GetContentBounds, BoundingBoxOfWhatDiffersFromTheBackground) {
    xImage kPlane, whitePage, colour, bitmap, empty;
    Fill(kPlane, 20, 15, 8, 0);
    for (unsigned x = 5; x <= 7; ++x)
        kPlane.GetScanLine(10)[x] = 255;
    Fill(whitePage, 20, 15, 24, 0xFF);  // row padding stays 0xFF too
    Fill(colour, 5, 4, 24, 0xFF);
    // The two marked pixels at (1, 2) and (3, 1) span columns 1 to 3 and rows 1 to 2; neither lies
    // on a corner of the expected box {1, 1, 3, 2}.
    SetPixel(colour, 1, 2, {0xFF, 0xFE, 0xFF});  // one channel is enough
    SetPixel(colour, 3, 1, {0xFF, 0xFF, 0x00});
    Fill(bitmap, 16, 2, 1, 0x00);
    struct Case {
        const char* why;
        const xImage* img;
        bool blackBackground;
        PixelBounds expected;
    } cases[] = {
        {"ink in one row", &kPlane, true, {5, 10, 7, 10}},
        {"nothing differs: start values", &whitePage, false, {19, 14, 0, 0}},
        {"colour pixels, any channel", &colour, false, {1, 1, 3, 2}},
        {"bitmaps compare no bytes", &bitmap, false, {15, 1, 0, 0}},
        {"empty", &empty, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PixelBounds r = c.img->GetContentBounds(c.blackBackground);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
    // Padding is not a pixel: a 5-wide 24-bit row has one padding byte that must not count.
    xImage padded;
    // Five pixels take bytes 0 to 14, so byte 15 is the padding. Were it counted, `right` would
    // move off its start value of 0.
    Fill(padded, 5, 1, 24, 0xFF);
    padded.GetScanLine(0)[15] = 0;
    EXPECT_EQ(padded.GetContentBounds(false).right, 0);
}

// One value throughout, whatever the row filler holds; a single other pixel anywhere, the
// packed tail bits included, is enough to break it.
TEST(IsUniform, OneValueThroughoutRowFillerAside) {
    // The offsets follow from the packing, leftmost pixel in the highest bits. A 13-pixel bitmap
    // row ends in byte 1, where 0x08 is the last pixel and 0x07 the three unused bits. Seven 4-bit
    // pixels end in the high half of byte 3, so 0x10 changes a pixel. In a 24-bit row byte 13 is
    // the green channel of pixel 4.
    struct Case {
        const char* name;
        unsigned width, height, bpp;
        uint8_t fill;
        // Byte offset (row, byte in row) to change and the bits to flip; none when row < 0.
        int row, byte;
        uint8_t flip;
        bool uniform;
    } cases[] = {
        {"Bits", 13, 5, 1, 0x00, -1, 0, 0, true},
        {"BitsSet", 13, 5, 1, 0xFF, -1, 0, 0, true},
        {"BitsLastPixel", 13, 5, 1, 0x00, 4, 1, 0x08, false},
        {"BitsFillerOnly", 13, 5, 1, 0x00, 4, 1, 0x07, true},
        {"BitsFillerBytes", 13, 5, 1, 0x00, 2, 3, 0xFF, true},
        {"Nibbles", 7, 3, 4, 0x55, -1, 0, 0, true},
        {"NibblesOdd", 7, 3, 4, 0x55, 0, 3, 0x10, false},
        {"Grey", 6, 4, 8, 0x80, -1, 0, 0, true},
        {"GreyLastRow", 6, 4, 8, 0x80, 3, 5, 0x01, false},
        {"GreyFiller", 6, 4, 8, 0x80, 1, 6, 0xFF, true},
        {"Colour", 5, 3, 24, 0x40, -1, 0, 0, true},
        {"ColourOneChannel", 5, 3, 24, 0x40, 2, 13, 0x01, false},
        {"ColourFirstPixel", 5, 3, 24, 0x40, 0, 0, 0x01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xImage image;
        Fill(image, c.width, c.height, c.bpp, c.fill);
        if (c.row >= 0) {
            // XOR changes the chosen bits whatever the fill was, so a row's outcome depends only
            // on where they lie.
            image.GetScanLine(c.row)[c.byte] ^= c.flip;
        }
        EXPECT_EQ(image.IsUniform(), c.uniform);
    }
    // An image without pixels does not count as uniform.
    EXPECT_FALSE(xImage().IsUniform());
}

// A mask pixel that does not count as the valid level makes the page take the fill value at every
// pixel within `radius` steps, horizontal plus vertical. Radius 2 fills 1 + 3 + 5 + 3 + 1 = 13
// pixels. The single rejected pixel sits at the centre of a 9 x 9 page, so the diamond is not
// clipped.
TEST(CombiMask, FillsWhereTheMaskIsNotValid) {
    struct Case {
        const char* why;
        int radius;
        bool reversed;
        int filled;
    } cases[] = {
        {"the pixel itself", 0, false, 1},
        {"negative radius is the pixel itself", -3, false, 1},
        {"diamond of radius 2", 2, false, 13},
        {"reversed palette: stored 255 counts 0", 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        xImage page, mask;
        Fill(page, 9, 9, 24, 0x10);
        // With the reversed palette the stored levels swap as well, so that in each case the mask
        // counts as 255 except for one pixel that counts as 0.
        Fill(mask, 9, 9, 8, c.reversed ? 0 : 255);
        mask.GetScanLine(4)[4] = c.reversed ? 255 : 0;
        if (c.reversed) {
            ReversePalette(mask);
        }
        ASSERT_TRUE(page.CombiMask(&mask, MASK_VALID_WHITE, c.radius, 0xFF));
        int filled = 0;
        for (unsigned y = 0; y < 9; ++y) {
            for (unsigned x = 0; x < 9; ++x) {
                std::vector<uint8_t> p = Pixel(page, x, y);
                bool white = p == std::vector<uint8_t>(3, 0xFF);
                EXPECT_TRUE(white || p == std::vector<uint8_t>(3, 0x10)) << "all bytes or none";
                filled += white;
                if (white) {
                    // Together with the count below this fixes the shape: every filled pixel lies
                    // inside the diamond, and there are as many of them as the diamond holds.
                    EXPECT_LE(std::abs(int(x) - 4) + std::abs(int(y) - 4), std::max(c.radius, 0));
                }
            }
        }
        EXPECT_EQ(filled, c.filled);
    }
}

// The masks hold 0, which is not valid under MASK_VALID_WHITE, so a call that went ahead would
// fill the page with 0xFF and be noticed.
TEST(CombiMask, RefusedInputsChangeNothing) {
    xImage page, mask, mask24, narrow, empty, bitmap;
    Fill(page, 4, 4, 8, 7);
    Fill(mask, 4, 4, 8, 0);
    Fill(mask24, 4, 4, 24, 0);
    Fill(narrow, 3, 4, 8, 0);
    Fill(bitmap, 4, 4, 1, 0);
    struct Case {
        const char* why;
        xImage* img;
        xImage* mask;
    } cases[] = {
        {"no mask", &page, nullptr},      {"24-bit mask", &page, &mask24},
        {"size differs", &page, &narrow}, {"empty image", &empty, &mask},
        {"1-bit image", &bitmap, &mask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(c.img->CombiMask(c.mask, MASK_VALID_WHITE, 2, 0xFF));
    }
    // Both buffers are 16 bytes: four 8-bit pixels fill a 4-byte row, and four 1-bit pixels need
    // one byte that is padded to 4.
    EXPECT_EQ(Bytes(page), std::vector<uint8_t>(16, 7));
    EXPECT_EQ(Bytes(bitmap), std::vector<uint8_t>(16, 0));
}

// The fills as stated: a diamond painted around every chosen pixel.
void PaintDiamonds(xImage& img, const std::vector<std::pair<int, int>>& centres, int radius,
                   uint8_t value) {
    // Serves as the plain reference for both the mask fill and the growth test. A row dy away from
    // the centre reaches radius - |dy| pixels to each side, so radius 2 gives row widths 1, 3, 5,
    // 3, 1. Rows and columns are clamped to the image before writing, and overlapping diamonds do
    // no harm because they write the same value.
    const int w = int(img.GetWidth()), h = int(img.GetHeight()), b = img.GetBpp() / 8;
    for (auto [cx, cy] : centres) {
        for (int y = std::max(0, cy - radius); y <= std::min(h - 1, cy + radius); ++y) {
            int reach = radius - std::abs(y - cy);
            for (int x = std::max(0, cx - reach); x <= std::min(w - 1, cx + reach); ++x) {
                memset(img.GetScanLine(y) + x * b, value, b);
            }
        }
    }
}

struct RandomMask {
    unsigned w, h;
    int percentOther;  // share of pixels at the "other" level
};

// Covers a single pixel, a single column, a single row, sparse and dense masks. The last entry has
// no "other" pixels at all, so the operations must leave the image as it was.
const RandomMask kMasks[] = {{1, 1, 100},  {1, 17, 30},  {19, 1, 30}, {31, 23, 3},
                             {31, 23, 40}, {40, 33, 90}, {64, 48, 0}};

TEST(CombiMask, RadiusFillEqualsPaintingEveryDiamond) {
    std::mt19937 rng(11);
    for (const RandomMask& rm : kMasks) {
        // A radius of 200 exceeds every mask size in the table, so one rejected pixel fills the
        // whole page and clipping is needed on all sides.
        for (int radius : {1, 2, 3, 7, 30, 200}) {
            for (int variant = 0; variant < 4; ++variant) {
                // Bit 0 of the variant reverses the palette; bit 1 switches the valid level and
                // the page depth together.
                const bool reversed = variant & 1;
                const mask_valid_t valid = variant & 2 ? MASK_VALID_BLACK : MASK_VALID_WHITE;
                const unsigned bpp = variant & 2 ? 8 : 24;
                SCOPED_TRACE(std::to_string(rm.w) + "x" + std::to_string(rm.h) + " r" +
                             std::to_string(radius) + " v" + std::to_string(variant));
                xImage mask, page, expected;
                mask.Create(rm.w, rm.h, 8);
                page.Create(rm.w, rm.h, bpp);
                // Random bytes go into the padding too, so the final comparison fails if a fill
                // runs past the end of a row.
                for (unsigned i = 0; i < page.GetDataSize(); ++i)
                    page.GetBits()[i] = rng() % 256;
                page.CopyTo(&expected, true);
                // Rejected pixels sit at a random level that is not the counted `valid`.
                const uint8_t keepStored = uint8_t(reversed ? 255 - valid : valid);
                std::vector<std::pair<int, int>> rejected;
                for (unsigned y = 0; y < rm.h; ++y) {
                    for (unsigned x = 0; x < rm.w; ++x) {
                        bool reject = int(rng() % 100) < rm.percentOther;
                        uint8_t level = keepStored;
                        // Draws again until the level differs from the valid one; otherwise a
                        // pixel listed as rejected could by chance be valid. For a kept pixel the
                        // loop ends at once.
                        while (reject && level == keepStored)
                            level = rng() % 256;
                        mask.GetScanLine(y)[x] = level;
                        if (reject)
                            rejected.emplace_back(x, y);
                    }
                }
                if (reversed) {
                    ReversePalette(mask);
                }
                PaintDiamonds(expected, rejected, radius, 0x00);
                ASSERT_TRUE(page.CombiMask(&mask, valid, radius, 0x00));
                EXPECT_EQ(Bytes(page), Bytes(expected));
            }
        }
    }
}

// Growth starts from boundary pixels: those not at `other` with at least one direct neighbour that
// is. Each one paints a diamond of `value`. Radius 0 still matters, since a boundary pixel at some
// level in between is then set to `value` itself.
TEST(EnlargeWhite, GrowthEqualsPaintingDiamondsAroundBoundaryPixels) {
    std::mt19937 rng(5);
    for (const RandomMask& rm : kMasks) {
        for (int radius : {0, 1, 2, 5, 30, 200}) {
            for (uint8_t value : {uint8_t(255), uint8_t(0), uint8_t(100)}) {
                SCOPED_TRACE(std::to_string(rm.w) + "x" + std::to_string(rm.h) + " r" +
                             std::to_string(radius) + " value " + std::to_string(value));
                // The background level is the complement of the growing one: 155 when `value` is
                // 100. Other levels belong to the shape.
                const uint8_t other = uint8_t(255 - value);
                xImage mask, expected;
                mask.Create(rm.w, rm.h, 8);
                for (unsigned y = 0; y < rm.h; ++y) {
                    for (unsigned x = 0; x < rm.w; ++x) {
                        // Other, value or (a third of the rest) some level in between.
                        bool isOther = int(rng() % 100) < rm.percentOther;
                        mask.GetScanLine(y)[x] =
                            isOther ? other : (rng() % 3 ? value : uint8_t(rng() % 256));
                    }
                }
                mask.CopyTo(&expected, true);
                // A neighbour outside the image is replaced by the nearest pixel inside. For a
                // pixel on the border that is the pixel itself, so the image edge alone does not
                // make a boundary.
                auto at = [&](int x, int y) {
                    x = std::clamp(x, 0, int(rm.w) - 1);
                    y = std::clamp(y, 0, int(rm.h) - 1);
                    return mask.GetScanLine(y)[x];
                };
                // The boundary is collected from the unchanged mask before anything is painted,
                // and painting goes to `expected`, so newly grown pixels do not start further
                // growth.
                std::vector<std::pair<int, int>> edge;
                for (int y = 0; y < int(rm.h); ++y) {
                    for (int x = 0; x < int(rm.w); ++x) {
                        if (at(x, y) != other && (at(x, y - 1) == other || at(x, y + 1) == other ||
                                                  at(x - 1, y) == other || at(x + 1, y) == other)) {
                            edge.emplace_back(x, y);
                        }
                    }
                }
                PaintDiamonds(expected, edge, radius, value);
                ASSERT_TRUE(mask.EnlargeWhite(radius, value));
                EXPECT_EQ(Bytes(mask), Bytes(expected));
            }
        }
    }
}

// A fixed picture of the smallest growth: the lone pixel is its own boundary and radius 1 adds its
// four direct neighbours, five white pixels in all.
TEST(EnlargeWhite, OneWhitePixelGrowsIntoAPlus) {
    xImage mask;
    Fill(mask, 5, 5, 8, 0);
    mask.GetScanLine(2)[2] = 255;
    ASSERT_TRUE(mask.EnlargeWhite(1, 255));
    for (unsigned y = 0; y < 5; ++y) {
        for (unsigned x = 0; x < 5; ++x) {
            bool plus = std::abs(int(x) - 2) + std::abs(int(y) - 2) <= 1;
            EXPECT_EQ(mask.GetScanLine(y)[x], plus ? 255 : 0) << x << "," << y;
        }
    }
}

TEST(EnlargeWhite, RefusesEmptyAndNon8BitImages) {
    xImage empty, page;
    Fill(page, 3, 3, 24, 0);
    EXPECT_FALSE(empty.EnlargeWhite(1, 255));
    EXPECT_FALSE(page.EnlargeWhite(1, 255));
    // The refused 24-bit image must keep its bytes, padding included.
    EXPECT_EQ(Bytes(page), std::vector<uint8_t>(page.GetDataSize(), 0));
}

// Positive dx moves content right and positive dy towards higher rows. The vacated bytes depend on
// the image: on an 8-bit one the byte its palette shows as white, so 0xFF or, reversed, 0x00; on a
// 24-bit one 0. A shift past the edge or by nothing still succeeds.
TEST(Offset, ShiftsAndFillsTheVacatedArea) {
    struct Case {
        const char* why;
        unsigned bpp;
        bool reversed;
        int dx, dy;
        uint8_t fill;
    } cases[] = {
        {"grey right by 3: white comes in", 8, false, 3, 0, 0xFF},
        {"grey up and left", 8, false, -2, -1, 0xFF},
        {"reversed palette: 0 comes in", 8, true, 1, 2, 0x00},
        {"colour: 0 comes in", 24, false, -1, 3, 0x00},
        {"beyond the image: all fill", 8, false, 100, 0, 0xFF},
        {"no shift", 24, false, 0, 0, 0x00},
    };
    const unsigned w = 6, h = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        xImage img, before;
        img.Create(w, h, c.bpp);
        const unsigned b = c.bpp / 8;
        for (unsigned y = 0; y < h; ++y) {
            // The pattern runs from 1 to at most 1 + 150 + 17 = 168, so no pixel byte equals a
            // fill of 0x00 or 0xFF and content cannot be mistaken for filler.
            for (unsigned i = 0; i < w * b; ++i)
                img.GetScanLine(y)[i] = uint8_t(1 + y * 50 + i);
        }
        if (c.reversed) {
            ReversePalette(img);
        }
        img.CopyTo(&before, true);
        ASSERT_TRUE(img.Offset(c.dx, c.dy));
        for (int y = 0; y < int(h); ++y) {
            for (int x = 0; x < int(w); ++x) {
                // Looks up where each target pixel came from. For a shift of (-2, -1), pixel (0,
                // 0) takes the old (2, 1), while x = 4 would need column 6 of a 6-wide image and
                // gets the fill.
                int sx = x - c.dx, sy = y - c.dy;
                bool inside = sx >= 0 && sx < int(w) && sy >= 0 && sy < int(h);
                std::vector<uint8_t> want =
                    inside ? Pixel(before, sx, sy) : std::vector<uint8_t>(b, c.fill);
                EXPECT_EQ(Pixel(img, x, y), want) << x << "," << y;
            }
        }
    }
    xImage bitmap, empty;
    Fill(bitmap, 8, 2, 1, 0);
    EXPECT_FALSE(bitmap.Offset(1, 0));  // no whole-byte pixels to move
    EXPECT_FALSE(empty.Offset(1, 0));
}

// A row of 648 bits is 81 bytes, padded to a pitch of 84. Zero for the row length means the
// unpadded length and zero for the row count means all rows; a count above the height is cut to
// the height.
TEST(ExtractValidBytes, PacksRowsWithoutPadding) {
    xImage bitmap;
    bitmap.Create(648, 3, 1);
    ASSERT_EQ(bitmap.GetPitch(), 84u);
    for (unsigned y = 0; y < 3; ++y) {
        // Padding is written too, and the values 0 to 251 are all different, so a row taken from
        // the wrong offset or padding copied by mistake cannot match.
        for (unsigned i = 0; i < 84; ++i)
            bitmap.GetScanLine(y)[i] = uint8_t(y * 84 + i);
    }
    struct Case {
        const char* why;
        bool invert;
        unsigned bytesPerRow, maxRows;
        unsigned perRow, rows;
    } cases[] = {
        {"unpadded rows", false, 0, 0, 81, 3},
        {"complemented", true, 0, 0, 81, 3},
        {"given row length, first two rows", false, 84, 2, 84, 2},
        {"more rows asked than there are", false, 10, 9, 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The vector starts with leftover bytes: the call must replace its content, not append to
        // it.
        std::vector<unsigned char> bytes(5, 0xAA);
        ASSERT_TRUE(bitmap.ExtractValidBytes(bytes, c.invert, c.bytesPerRow, c.maxRows));
        ASSERT_EQ(bytes.size(), size_t(c.perRow) * c.rows);
        for (unsigned y = 0; y < c.rows; ++y) {
            for (unsigned i = 0; i < c.perRow; ++i) {
                uint8_t v = bitmap.GetScanLine(y)[i];
                // The 84-byte case compares padding as well, since a caller may ask for any row
                // length up to the pitch.
                ASSERT_EQ(bytes[y * c.perRow + i], c.invert ? 255 - v : v) << y << "," << i;
            }
        }
    }
}

// Refusal and emptiness are told apart: a refused call returns false and leaves the vector as it
// was, whereas an empty image is a success that clears it.
TEST(ExtractValidBytes, RowLongerThanThePitchIsRefusedAndEmptyGivesNothing) {
    xImage gray, empty;
    Fill(gray, 4, 2, 8, 9);
    std::vector<unsigned char> bytes(3, 1);
    // Reading 5 bytes of a 4-byte row would run past the last row.
    EXPECT_FALSE(gray.ExtractValidBytes(bytes, false, 5, 0));
    EXPECT_EQ(bytes, std::vector<unsigned char>(3, 1));
    EXPECT_TRUE(empty.ExtractValidBytes(bytes, true, 0, 0));
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
