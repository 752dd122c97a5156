// Ink planes, valid areas, mask fills, shifts and row packing.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <vector>

#include "Image/ximage.h"
#include "Image/xpixel.h"

namespace {

// The stored mask byte that counts as `level`: a mask whose palette entry 0 is not black is
// read inverted.
uint8_t StoredLevel(const xImage& mask, uint8_t level) {
    return mask.GetColorType() == 1 ? level : static_cast<uint8_t>(255 - level);
}

bool SameSize(const xImage& a, const xImage& b) {
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}

// Index of the first of `n` bytes that is not `bg`, or n.
size_t FirstOther(const uint8_t* p, size_t n, uint8_t bg) {
    size_t i = 0;
    const uint64_t pattern = 0x0101010101010101ull * bg;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        memcpy(&word, p + i, 8);
        if (word != pattern) {
            break;
        }
    }
    while (i < n && p[i] == bg) {
        ++i;
    }
    return i;
}

// d[x] = min(d[x], from[x] + step) for x < n. Values never exceed the cap and steps stay below
// it, so a counter that holds twice the cap never overflows.
template <typename D>
void Relax(D* d, const D* from, unsigned n, unsigned step) {
    const D add = static_cast<D>(step);
    for (unsigned x = 0; x < n; ++x) {
        d[x] = std::min(d[x], static_cast<D>(from[x] + add));
    }
}

// The union of the city-block diamonds of `radius` around the source pixels, by a distance
// transform in two passes over the rows. `sources(y, d)` sets d[x] to 0 at the sources of row y
// and leaves the cap elsewhere; it runs in the first pass, top to bottom, before any
// `paint(y, d, reach)` call, which gets each row's final distances bottom to top:
// d[x] <= reach inside the union.
template <typename D, typename Sources, typename Paint>
void DiamondUnion(unsigned width, unsigned height, unsigned radius, Sources sources, Paint paint) {
    const unsigned cap = radius + 1;
    std::vector<D> dist(static_cast<size_t>(width) * height, static_cast<D>(cap));
    std::vector<D> copy(width);
    // Down the columns.
    for (unsigned y = 0; y < height; ++y) {
        D* d = &dist[static_cast<size_t>(y) * width];
        sources(y, d);
        if (y > 0) {
            Relax(d, d - width, width, 1);
        }
    }
    for (unsigned y = height; y-- > 0;) {
        D* d = &dist[static_cast<size_t>(y) * width];
        // Up the columns, then along the row in steps of 1, 2, 4 ... which reach every offset up
        // to the radius without a serial sweep.
        if (y + 1 < height) {
            Relax(d, d + width, width, 1);
        }
        for (unsigned step = 1; step < cap && step < width; step *= 2) {
            std::copy(d, d + width, copy.data());
            Relax(d + step, copy.data(), width - step, step);
            Relax(d, copy.data() + step, width - step, step);
        }
        paint(y, static_cast<const D*>(d), radius);
    }
}

// Distances never need to exceed the image's own city-block extent, so the radius is cut to it
// and the narrowest counter that holds twice the cap is used.
template <typename Sources, typename Paint>
void DiamondUnion(unsigned width, unsigned height, unsigned radius, Sources sources, Paint paint) {
    radius = std::min(radius, width + height);
    if (2 * (radius + 1) <= std::numeric_limits<uint8_t>::max()) {
        DiamondUnion<uint8_t>(width, height, radius, sources, paint);
    } else if (2 * (radius + 1) <= std::numeric_limits<uint16_t>::max()) {
        DiamondUnion<uint16_t>(width, height, radius, sources, paint);
    } else {
        DiamondUnion<uint32_t>(width, height, radius, sources, paint);
    }
}

// Sets all b (1 or 3) bytes of the pixels of a row where covered(x) holds.
template <typename Covered>
void FillWhere(uint8_t* row, unsigned width, unsigned b, uint8_t fill, Covered covered) {
    if (b == 1) {
        for (unsigned x = 0; x < width; ++x) {
            row[x] = covered(x) ? fill : row[x];
        }
        return;
    }
    for (unsigned x = 0; x < width; ++x) {
        if (covered(x)) {
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = fill;
        }
    }
}

// Whether the B-byte pixel at `p` is black by `tol`. Most pixels of a card are far from
// black, and their first byte alone rules them out.
template <unsigned B>
inline bool IsBlack(const uint8_t* p, black_tolerance_t tol) {
    if (p[0] > tol.level) {
        return false;
    }
    unsigned hi = p[0];
    unsigned lo = p[0];
    if (B == 3) {
        hi = std::max(hi, std::max<unsigned>(p[1], p[2]));
        lo = std::min(lo, std::min<unsigned>(p[1], p[2]));
    }
    return (hi <= tol.level) & (hi - lo <= tol.spread);
}

// Pure black alone needs no range test: one OR of the channels.
template <unsigned B>
inline bool IsPureBlack(const uint8_t* p) {
    return B == 1 ? p[0] == 0 : (p[0] | p[1] | p[2]) == 0;
}

// Whether the B-byte pixel at `p` moves to the black plane. A tolerance keeps IsBlack's early
// out: a branchless range test of every pixel costs more than two and a half times as much.
template <unsigned B, bool Masked, bool Exact>
inline bool MovesToBlack(const uint8_t* __restrict p, const uint8_t* __restrict m, unsigned x,
                         uint8_t moveAt, black_tolerance_t tol) {
    const bool black = Exact ? IsPureBlack<B>(p) : IsBlack<B>(p, tol);
    return Masked ? black & (m[x] == moveAt) : black;
}

// Pixels that moved to the black plane (k 255) become white; few do, so whole words of k
// that are 0 are skipped.
template <unsigned B>
void WhitenMoved(uint8_t* px, const uint8_t* k, unsigned width) {
    unsigned x = 0;
    for (; x + 8 <= width; x += 8) {
        uint64_t word;
        memcpy(&word, k + x, 8);
        for (unsigned i = 0; word != 0 && i < 8; ++i) {
            if (k[x + i]) {
                memset(px + B * (x + i), 0xFF, B);
            }
        }
    }
    for (; x < width; ++x) {
        if (k[x]) {
            memset(px + B * x, 0xFF, B);
        }
    }
}

using xpixel::kSsse3;

#if defined(__x86_64__) || defined(__i386__)
using xpixel::Channels16;
using xpixel::Deinterleave16;
using xpixel::Store16;

// 0xFF where the pixel moves to black: pure black, and the mask at `moveAt` when given.
ZAVCP_SSSE3 inline __m128i Moves16(const Channels16& ch, const uint8_t* m, uint8_t moveAt) {
    __m128i black = _mm_cmpeq_epi8(_mm_or_si128(_mm_or_si128(ch.first, ch.second), ch.third),
                                   _mm_setzero_si128());
    if (m) {
        const __m128i level = _mm_set1_epi8(static_cast<char>(moveAt));
        black = _mm_and_si128(
            black, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m)), level));
    }
    return black;
}

// The whole groups of 16 of a row; each returns how many pixels it did.
ZAVCP_SSSE3 unsigned BlackRow16(const uint8_t* px, uint8_t* k, const uint8_t* m, unsigned width,
                                uint8_t moveAt) {
    unsigned x = 0;
    for (; x + 16 <= width; x += 16) {
        Store16(k + x, Moves16(Deinterleave16(px + 3 * x), m ? m + x : nullptr, moveAt));
    }
    return x;
}

ZAVCP_SSSE3 unsigned SplitRow16(const uint8_t* px, uint8_t* k, uint8_t* yellow, uint8_t* magenta,
                                uint8_t* cyan, const uint8_t* m, unsigned width, uint8_t moveAt) {
    const __m128i ones = _mm_set1_epi8(-1);
    unsigned x = 0;
    for (; x + 16 <= width; x += 16) {
        const Channels16 ch = Deinterleave16(px + 3 * x);
        const __m128i moves = Moves16(ch, m ? m + x : nullptr, moveAt);
        Store16(k + x, moves);
        Store16(yellow + x, _mm_andnot_si128(moves, _mm_xor_si128(ch.first, ones)));
        Store16(magenta + x, _mm_andnot_si128(moves, _mm_xor_si128(ch.second, ones)));
        Store16(cyan + x, _mm_andnot_si128(moves, _mm_xor_si128(ch.third, ones)));
    }
    return x;
}

ZAVCP_SSSE3 unsigned ComplementRow16(const uint8_t* px, uint8_t* yellow, uint8_t* magenta,
                                     uint8_t* cyan, unsigned width) {
    const __m128i ones = _mm_set1_epi8(-1);
    unsigned x = 0;
    for (; x + 16 <= width; x += 16) {
        const Channels16 ch = Deinterleave16(px + 3 * x);
        Store16(yellow + x, _mm_xor_si128(ch.first, ones));
        Store16(magenta + x, _mm_xor_si128(ch.second, ones));
        Store16(cyan + x, _mm_xor_si128(ch.third, ones));
    }
    return x;
}

ZAVCP_SSSE3 unsigned WhiteMapRow16(const uint8_t* px, uint8_t* out, unsigned width) {
    const __m128i ones = _mm_set1_epi8(-1);
    unsigned x = 0;
    for (; x + 16 <= width; x += 16) {
        const Channels16 ch = Deinterleave16(px + 3 * x);
        Store16(out + x,
                _mm_cmpeq_epi8(_mm_and_si128(_mm_and_si128(ch.first, ch.second), ch.third), ones));
    }
    return x;
}
#else
unsigned BlackRow16(const uint8_t*, uint8_t*, const uint8_t*, unsigned, uint8_t) {
    return 0;
}
unsigned SplitRow16(const uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, const uint8_t*,
                    unsigned, uint8_t) {
    return 0;
}
unsigned ComplementRow16(const uint8_t*, uint8_t*, uint8_t*, uint8_t*, unsigned) {
    return 0;
}
unsigned WhiteMapRow16(const uint8_t*, uint8_t*, unsigned) {
    return 0;
}
#endif

// 0xFF in the bytes of the four pixels from x on that stay, 0 in those that move to black (as
// MovesToBlack with Exact).
template <bool Masked>
inline uint32_t Stays4(const xpixel::Channels4& ch, const uint8_t* m, unsigned x, uint8_t moveAt) {
    uint32_t stays = xpixel::NonZeroBytes(ch.first | ch.second | ch.third);
    if (Masked) {
        uint32_t mw;
        memcpy(&mw, m + x, 4);
        stays |= xpixel::NonZeroBytes(mw ^ (0x01010101u * moveAt));
    }
    return stays;
}

template <unsigned B, bool Masked, bool Exact>
void ExtractBlackRow(uint8_t* __restrict px, uint8_t* __restrict k, const uint8_t* __restrict m,
                     unsigned width, uint8_t moveAt, black_tolerance_t tol) {
    unsigned x = 0;
    if (kSsse3 && B == 3 && Exact) {
        x = BlackRow16(px, k, Masked ? m : nullptr, width, moveAt);
    }
    if (xpixel::kWords && B == 3 && Exact) {
        for (; x + 4 <= width; x += 4) {
            xpixel::Store4(k + x, ~Stays4<Masked>(xpixel::Deinterleave4(px + 3 * x), m, x, moveAt));
        }
    }
    for (; x < width; ++x) {
        k[x] = MovesToBlack<B, Masked, Exact>(px + B * x, m, x, moveAt, tol) ? 255 : 0;
    }
    WhitenMoved<B>(px, k, width);
}

// ExtractBlackRow and then the complements of what stays into Y, M and C, in one pass.
template <bool Masked, bool Exact>
void SplitRow(uint8_t* __restrict px, uint8_t* __restrict k, uint8_t* __restrict yellow,
              uint8_t* __restrict magenta, uint8_t* __restrict cyan, const uint8_t* __restrict m,
              unsigned width, uint8_t moveAt, black_tolerance_t tol) {
    unsigned x = 0;
    if (kSsse3 && Exact) {
        x = SplitRow16(px, k, yellow, magenta, cyan, Masked ? m : nullptr, width, moveAt);
    }
    if (xpixel::kWords && Exact) {
        for (; x + 4 <= width; x += 4) {
            const xpixel::Channels4 ch = xpixel::Deinterleave4(px + 3 * x);
            const uint32_t stays = Stays4<Masked>(ch, m, x, moveAt);
            xpixel::Store4(k + x, ~stays);
            xpixel::Store4(yellow + x, ~ch.first & stays);
            xpixel::Store4(magenta + x, ~ch.second & stays);
            xpixel::Store4(cyan + x, ~ch.third & stays);
        }
    }
    for (; x < width; ++x) {
        const uint8_t* p = px + 3 * x;
        const uint8_t keep = MovesToBlack<3, Masked, Exact>(p, m, x, moveAt, tol) ? 0 : 0xFF;
        k[x] = static_cast<uint8_t>(~keep);
        yellow[x] = static_cast<uint8_t>((255 - p[0]) & keep);
        magenta[x] = static_cast<uint8_t>((255 - p[1]) & keep);
        cyan[x] = static_cast<uint8_t>((255 - p[2]) & keep);
    }
    WhitenMoved<3>(px, k, width);
}

template <unsigned B>
void BlackenRow(uint8_t* px, unsigned width, black_tolerance_t tol) {
    for (unsigned x = 0; x < width; ++x, px += B) {
        if (IsBlack<B>(px, tol)) {
            memset(px, 0, B);
        }
    }
}

// No mask, or an 8-bit one of the page's size.
bool FitsAsMask(const xImage* mask, const xImage& page) {
    return !mask || (mask->GetBpp() == 8 && SameSize(*mask, page));
}

// Recreates each plane as 8 bits at the page's size, for writing every pixel.
bool CreatePlanes(const xImage& page, std::initializer_list<xImage*> planes) {
    for (xImage* plane : planes) {
        if (!plane->CreateForPixels(page.GetWidth(), page.GetHeight(), 8)) {
            return false;
        }
    }
    return true;
}

// Calls row(masked, exact) with std::bool_constant arguments for the mask and tolerance at
// hand, so the per-pixel loops carry no tests of the options.
template <typename Row>
void WithOptions(bool masked, black_tolerance_t tol, Row row) {
    const bool exact = tol.level == 0;
    if (masked) {
        exact ? row(std::true_type{}, std::true_type{}) : row(std::true_type{}, std::false_type{});
    } else {
        exact ? row(std::false_type{}, std::true_type{})
              : row(std::false_type{}, std::false_type{});
    }
}

}  // namespace

// Black pixels (by `tolerance`) of this 8- or 24-bit page where the (same-size 8-bit) mask
// counts 0, or all without a mask, become 255 in the recreated 8-bit `black` and white here.
bool xImage::ExtractBlack(xImage* mask, xImage* black, black_tolerance_t tolerance) {
    if (!black || m_bpp < 8) {
        return false;
    }
    if (!FitsAsMask(mask, *this) || !CreatePlanes(*this, {black})) {
        return false;
    }
    const uint8_t moveAt = mask ? StoredLevel(*mask, 0) : 0;
    WithOptions(mask != nullptr, tolerance, [&](auto masked, auto exact) {
        for (unsigned y = 0; y < m_height; ++y) {
            uint8_t* row = GetScanLine(static_cast<int>(y));
            uint8_t* k = black->GetScanLine(static_cast<int>(y));
            const uint8_t* m = mask ? mask->GetScanLine(static_cast<int>(y)) : nullptr;
            if (m_bpp == 8) {
                ExtractBlackRow<1, masked, exact>(row, k, m, m_width, moveAt, tolerance);
            } else {
                ExtractBlackRow<3, masked, exact>(row, k, m, m_width, moveAt, tolerance);
            }
        }
    });
    return true;
}

// ExtractBlack followed by ExtractYMC on a 24-bit page, in one pass over it.
bool xImage::ExtractPlanes(xImage* mask, xImage* black, xImage* yellow, xImage* magenta,
                           xImage* cyan, black_tolerance_t tolerance) {
    if (!black || !yellow || !magenta || !cyan || m_bpp != 24) {
        return false;
    }
    if (!FitsAsMask(mask, *this) || !CreatePlanes(*this, {black, yellow, magenta, cyan})) {
        return false;
    }
    const uint8_t moveAt = mask ? StoredLevel(*mask, 0) : 0;
    WithOptions(mask != nullptr, tolerance, [&](auto masked, auto exact) {
        for (unsigned y = 0; y < m_height; ++y) {
            const int r = static_cast<int>(y);
            SplitRow<masked, exact>(GetScanLine(r), black->GetScanLine(r), yellow->GetScanLine(r),
                                    magenta->GetScanLine(r), cyan->GetScanLine(r),
                                    mask ? mask->GetScanLine(r) : nullptr, m_width, moveAt,
                                    tolerance);
        }
    });
    return true;
}

// In place on an 8- or 24-bit page: pixels black by `tolerance` become pure black.
bool xImage::BlackenNearBlack(black_tolerance_t tolerance) {
    if (IsEmpty() || m_bpp < 8) {
        return false;
    }
    for (unsigned y = 0; y < m_height; ++y) {
        uint8_t* row = GetScanLine(static_cast<int>(y));
        if (m_bpp == 8) {
            BlackenRow<1>(row, m_width, tolerance);
        } else {
            BlackenRow<3>(row, m_width, tolerance);
        }
    }
    return true;
}

// Recreates three 8-bit ink planes of this 24-bit page's size: 255 minus blue, green and red.
bool xImage::ExtractYMC(xImage* yellow, xImage* magenta, xImage* cyan) {
    if (!yellow || !magenta || !cyan || m_bpp != 24) {
        return false;
    }
    if (!CreatePlanes(*this, {yellow, magenta, cyan})) {
        return false;
    }
    for (unsigned y = 0; y < m_height; ++y) {
        const int r = static_cast<int>(y);
        const uint8_t* __restrict px = GetScanLine(r);
        uint8_t* __restrict y0 = yellow->GetScanLine(r);
        uint8_t* __restrict m0 = magenta->GetScanLine(r);
        uint8_t* __restrict c0 = cyan->GetScanLine(r);
        unsigned x = kSsse3 ? ComplementRow16(px, y0, m0, c0, m_width) : 0;
        for (; xpixel::kWords && x + 4 <= m_width; x += 4) {
            const xpixel::Channels4 ch = xpixel::Deinterleave4(px + 3 * x);
            xpixel::Store4(y0 + x, ~ch.first);
            xpixel::Store4(m0 + x, ~ch.second);
            xpixel::Store4(c0 + x, ~ch.third);
        }
        for (; x < m_width; ++x) {
            y0[x] = static_cast<uint8_t>(255 - px[3 * x]);
            m0[x] = static_cast<uint8_t>(255 - px[3 * x + 1]);
            c0[x] = static_cast<uint8_t>(255 - px[3 * x + 2]);
        }
    }
    return true;
}

// A 24-bit image becomes 8 bits: 255 where it was white, 0 elsewhere; same size. False, the
// image unchanged, at other depths.
bool xImage::ToWhiteMap() {
    if (m_bpp != 24) {
        return false;
    }
    xImage map;
    if (!CreatePlanes(*this, {&map})) {
        return false;
    }
    for (unsigned y = 0; y < m_height; ++y) {
        const uint8_t* __restrict px = GetScanLine(static_cast<int>(y));
        uint8_t* __restrict out = map.GetScanLine(static_cast<int>(y));
        unsigned x = kSsse3 ? WhiteMapRow16(px, out, m_width) : 0;
        for (; xpixel::kWords && x + 4 <= m_width; x += 4) {
            const xpixel::Channels4 ch = xpixel::Deinterleave4(px + 3 * x);
            xpixel::Store4(out + x, ~xpixel::NonZeroBytes(~(ch.first & ch.second & ch.third)));
        }
        for (; x < m_width; ++x) {
            out[x] = (px[3 * x] & px[3 * x + 1] & px[3 * x + 2]) == 0xFF ? 0xFF : 0;
        }
    }
    map.SetResolution(m_xDpi, m_yDpi);
    Swap(map);
    return true;
}

// Inclusive corners of the pixels that differ from white (or black); {w-1, h-1, 0, 0} when none
// does (always below 8 bits), {0, 0, 0, 0} when empty.
PixelBounds xImage::GetContentBounds(bool blackBackground) const {
    if (IsEmpty()) {
        return PixelBounds{0, 0, 0, 0};
    }
    PixelBounds r{static_cast<int32_t>(m_width) - 1, static_cast<int32_t>(m_height) - 1, 0, 0};
    const unsigned b = m_bpp / 8;
    if (b == 0) {
        return r;
    }
    const uint8_t bg = blackBackground ? 0x00 : 0xFF;
    const size_t n = static_cast<size_t>(m_width) * b;
    for (unsigned y = 0; y < m_height; ++y) {
        const uint8_t* row = GetScanLine(static_cast<int>(y));
        size_t first = FirstOther(row, n, bg);
        if (first == n) {
            continue;
        }
        size_t last = n - 1;
        while (row[last] == bg) {
            --last;
        }
        r.left = std::min(r.left, static_cast<int32_t>(first / b));
        r.right = std::max(r.right, static_cast<int32_t>(last / b));
        r.top = std::min(r.top, static_cast<int32_t>(y));
        r.bottom = static_cast<int32_t>(y);
    }
    return r;
}

// In place on an 8- or 24-bit image: every pixel where the same-size 8-bit mask does not count
// `valid`, or within city-block `radius` of one when radius > 0, gets `fill` in all its bytes.
bool xImage::CombiMask(xImage* mask, mask_valid_t valid, int radius, unsigned char fill) {
    if (!mask || IsEmpty() || m_bpp < 8 || mask->GetBpp() != 8 || !SameSize(*mask, *this)) {
        return false;
    }
    const unsigned b = m_bpp / 8;
    const uint8_t keep = StoredLevel(*mask, static_cast<uint8_t>(valid));
    if (radius <= 0) {
        for (unsigned y = 0; y < m_height; ++y) {
            const uint8_t* m = mask->GetScanLine(static_cast<int>(y));
            FillWhere(GetScanLine(static_cast<int>(y)), m_width, b, fill,
                      [m, keep](unsigned x) { return m[x] != keep; });
        }
        return true;
    }
    DiamondUnion(
        m_width, m_height, static_cast<unsigned>(radius),
        [&](unsigned y, auto* d) {
            const uint8_t* m = mask->GetScanLine(static_cast<int>(y));
            for (unsigned x = 0; x < m_width; ++x) {
                if (m[x] != keep) {
                    d[x] = 0;
                }
            }
        },
        [&](unsigned y, const auto* d, unsigned reach) {
            FillWhere(GetScanLine(static_cast<int>(y)), m_width, b, fill,
                      [d, reach](unsigned x) { return d[x] <= reach; });
        });
    return true;
}

bool xImage::CountsEverywhere(mask_valid_t valid) const {
    if (IsEmpty() || m_bpp != 8) {
        return false;
    }
    const uint8_t keep = StoredLevel(*this, static_cast<uint8_t>(valid));
    for (unsigned y = 0; y < m_height; ++y) {
        const uint8_t* m = GetScanLine(static_cast<int>(y));
        if (FirstOther(m, m_width, keep) != m_width) {
            return false;
        }
    }
    return true;
}

bool xImage::IsUniform() const {
    if (IsEmpty()) {
        return false;
    }
    const uint8_t* first = GetScanLine(0);
    if (m_bpp >= 8) {
        const size_t b = m_bpp / 8;
        const size_t used = static_cast<size_t>(m_width) * b;
        for (unsigned y = 0; y < m_height; ++y) {
            const uint8_t* row = GetScanLine(static_cast<int>(y));
            // A row is one pixel over and over exactly when it matches itself a pixel on.
            if (memcmp(row, first, b) != 0 || memcmp(row, row + b, used - b) != 0) {
                return false;
            }
        }
        return true;
    }
    // Packed pixels: the first one's bits repeated through a byte.
    const unsigned value = first[0] >> (8 - m_bpp);
    uint8_t pattern = 0;
    for (unsigned shift = 0; shift < 8; shift += m_bpp) {
        pattern = static_cast<uint8_t>(pattern | (value << shift));
    }
    const size_t bits = static_cast<size_t>(m_width) * m_bpp;
    const size_t whole = bits / 8;
    const uint8_t tailMask = static_cast<uint8_t>(0xFF00u >> (bits % 8));
    for (unsigned y = 0; y < m_height; ++y) {
        const uint8_t* row = GetScanLine(static_cast<int>(y));
        if (FirstOther(row, whole, pattern) != whole ||
            (bits % 8 != 0 && ((row[whole] ^ pattern) & tailMask) != 0)) {
            return false;
        }
    }
    return true;
}

// In place on an 8-bit image: every pixel within city-block `radius` of a pixel that is not
// 255 - `value` but has such a 4-neighbour becomes `value`. Decisions read the image as it was.
bool xImage::EnlargeWhite(int radius, unsigned char value) {
    if (IsEmpty() || m_bpp != 8) {
        return false;
    }
    if (radius < 0) {
        return true;
    }
    const uint8_t other = static_cast<uint8_t>(255 - value);
    const unsigned w = m_width;
    // Sources are read in the first pass, before anything is painted.
    DiamondUnion(
        w, m_height, static_cast<unsigned>(radius),
        [&](unsigned y, auto* d) {
            const uint8_t* row = GetScanLine(static_cast<int>(y));
            const uint8_t* up = y > 0 ? row - m_pitch : row;
            const uint8_t* down = y + 1 < m_height ? row + m_pitch : row;
            for (unsigned x = 0; x < w; ++x) {
                const uint8_t left = x > 0 ? row[x - 1] : row[x];
                const uint8_t right = x + 1 < w ? row[x + 1] : row[x];
                bool edge =
                    (up[x] == other) | (down[x] == other) | (left == other) | (right == other);
                d[x] = ((row[x] != other) & edge) ? 0 : d[x];
            }
        },
        [&](unsigned y, const auto* d, unsigned reach) {
            FillWhere(GetScanLine(static_cast<int>(y)), w, 1, value,
                      [d, reach](unsigned x) { return d[x] <= reach; });
        });
    return true;
}

// Shifts an 8- or 24-bit image by dx columns and dy stored rows, in place; the vacated area
// becomes white on a grey image (entry 0 black), else 0.
bool xImage::Offset(int dx, int dy) {
    if (IsEmpty() || (m_bpp != 8 && m_bpp != 24)) {
        return false;
    }
    const uint8_t fill = (m_bpp == 8 && GetColorType() == 1) ? 0xFF : 0x00;
    Bytes shifted(m_bits.size(), fill);
    const int64_t w = m_width;
    const int64_t h = m_height;
    const int64_t x0 = std::max<int64_t>(0, -int64_t{dx});
    const int64_t x1 = std::min<int64_t>(w, w - dx);
    const int64_t y0 = std::max<int64_t>(0, -int64_t{dy});
    const int64_t y1 = std::min<int64_t>(h, h - dy);
    const unsigned b = m_bpp / 8;
    for (int64_t y = y0; y < y1 && x0 < x1; ++y) {
        memcpy(&shifted[static_cast<size_t>((y + dy) * m_pitch + (x0 + dx) * b)],
               &m_bits[static_cast<size_t>(y * m_pitch + x0 * b)],
               static_cast<size_t>((x1 - x0) * b));
    }
    m_bits.swap(shifted);
    return true;
}

// The first `bytesPerRow` bytes (0: the row without padding) of at most `maxRows` rows (0: all),
// back to back, complemented when `invert`. False, array untouched, when a row is too short.
bool xImage::ExtractValidBytes(std::vector<unsigned char>& bytes, bool invert, unsigned bytesPerRow,
                               unsigned maxRows) const {
    if (bytesPerRow > m_pitch) {
        return false;
    }
    const unsigned perRow =
        bytesPerRow ? bytesPerRow
                    : static_cast<unsigned>((static_cast<uint64_t>(m_width) * m_bpp + 7) / 8);
    const unsigned rows = maxRows ? std::min(m_height, maxRows) : m_height;
    bytes.clear();
    bytes.reserve(static_cast<size_t>(rows) * perRow);
    for (unsigned y = 0; y < rows; ++y) {
        const uint8_t* row = GetScanLine(static_cast<int>(y));
        bytes.insert(bytes.end(), row, row + perRow);
    }
    if (invert) {
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(255 - byte);
        }
    }
    return true;
}
