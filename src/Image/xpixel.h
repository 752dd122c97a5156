// Palette indices inside packed rows of 1, 4 and 8 bits per pixel (leftmost pixel high), and
// 3-byte pixels four at a time.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace xpixel {

inline unsigned GetIndex(const unsigned char* row, unsigned x, unsigned bpp) {
    switch (bpp) {
        case 1:
            // Pixel 10 is in byte 1 and needs a right shift of 5.
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0Fu;
        default:
            return row[x];
    }
}

// Pixels sharing the byte keep their values; x must lie inside the row.
inline void SetIndex(unsigned char* row, unsigned x, unsigned bpp, unsigned index) {
    switch (bpp) {
        case 1: {
            unsigned char bit = static_cast<unsigned char>(0x80u >> (x & 7));
            // Any non-zero index sets the bit: 2 stores 1, not its low bit.
            row[x >> 3] =
                static_cast<unsigned char>(index ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case 4: {
            unsigned shift = (x & 1) ? 0 : 4;
            unsigned char& b = row[x >> 1];
            // Masking keeps an oversized index out of the neighbouring pixel: 0x12 stores 2.
            b = static_cast<unsigned char>((b & ~(0x0Fu << shift)) | ((index & 0x0Fu) << shift));
            break;
        }
        default:
            row[x] = static_cast<unsigned char>(index);
    }
}

// Compilers do not vectorise loops over 3-byte pixels, so four of them are taken at once in
// 32-bit words, on little-endian machines where byte i of a word is pixel i.
constexpr bool kWords = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

struct Channels4 {
    uint32_t first, second, third;
};

// The first, second and third bytes of the four 3-byte pixels at `p`.
inline Channels4 Deinterleave4(const uint8_t* p) {
    uint32_t w0, w1, w2;
    memcpy(&w0, p, 4);
    memcpy(&w1, p + 4, 4);
    memcpy(&w2, p + 8, 4);
    return {(w0 & 0xFFu) | ((w0 >> 16) & 0xFF00u) | (w1 & 0xFF0000u) | ((w2 << 16) & 0xFF000000u),
            ((w0 >> 8) & 0xFFu) | ((w1 << 8) & 0xFF00u) | ((w1 >> 8) & 0xFF0000u) |
                ((w2 << 8) & 0xFF000000u),
            ((w0 >> 16) & 0xFFu) | (w1 & 0xFF00u) | ((w2 << 16) & 0xFF0000u) | (w2 & 0xFF000000u)};
}

// 0xFF in each byte of `v` that is not 0, else 0.
inline uint32_t NonZeroBytes(uint32_t v) {
    return (((v | ((v & 0x7F7F7F7Fu) + 0x7F7F7F7Fu)) & 0x80808080u) >> 7) * 0xFFu;
}

inline void Store4(uint8_t* p, uint32_t v) {
    memcpy(p, &v, 4);
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen 3-byte pixels at a time with the byte shuffle of SSSE3, where the processor has it.
#define ZAVCP_SSSE3 __attribute__((target("ssse3")))

// Set before main, possibly ahead of the runtime's own processor probe.
inline const bool kSsse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

// shuffle[out][in][i]: where in register `in` of 48 bytes the byte that goes to byte i of
// register `out` lies, or -1 (not there), for `source(j)`, the byte that lands at j.
struct Shuffle48 {
    int8_t shuffle[3][3][16];
};

template <typename Source>
constexpr Shuffle48 MakeShuffle48(Source source) {
    Shuffle48 s{};
    for (int out = 0; out < 3; ++out) {
        for (int in = 0; in < 3; ++in) {
            for (int i = 0; i < 16; ++i) {
                const int at = source(16 * out + i);
                s.shuffle[out][in][i] = static_cast<int8_t>(at / 16 == in ? at % 16 : -1);
            }
        }
    }
    return s;
}

// Channel c of pixel i to byte 16c + i: the three channels of 16 pixels, one register each.
inline constexpr Shuffle48 kDeinterleave =
    MakeShuffle48([](int j) { return 3 * (j % 16) + j / 16; });
// The first and third byte of every pixel exchanged.
inline constexpr Shuffle48 kSwapOuter = MakeShuffle48([](int j) {
    return j % 3 == 0 ? j + 2 : j % 3 == 2 ? j - 2 : j;
});

ZAVCP_SSSE3 inline void Apply48(const Shuffle48& s, const uint8_t* p, __m128i out[3]) {
    const __m128i in[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))};
    for (int o = 0; o < 3; ++o) {
        out[o] = _mm_setzero_si128();
        for (int i = 0; i < 3; ++i) {
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.shuffle[o][i]));
            out[o] = _mm_or_si128(out[o], _mm_shuffle_epi8(in[i], m));
        }
    }
}

struct Channels16 {
    __m128i first, second, third;
};

ZAVCP_SSSE3 inline Channels16 Deinterleave16(const uint8_t* p) {
    __m128i out[3];
    Apply48(kDeinterleave, p, out);
    return {out[0], out[1], out[2]};
}

inline void Store16(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Exchanges the first and third bytes of the 16 pixels at `p`, in place.
ZAVCP_SSSE3 inline void SwapOuterBytes16(uint8_t* p) {
    __m128i out[3];
    Apply48(kSwapOuter, p, out);
    for (int o = 0; o < 3; ++o) {
        Store16(p + 16 * o, out[o]);
    }
}
#else
constexpr bool kSsse3 = false;
#endif

}  // namespace xpixel
