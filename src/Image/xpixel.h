// Palette indices inside packed rows of 1, 4 and 8 bits per pixel (leftmost pixel high), and
// 3-byte pixels four at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace xpixel {

inline unsigned GetIndex(const unsigned char* row, unsigned x, unsigned bpp) {
    switch (bpp) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0Fu;
        default:
            return row[x];
    }
}

inline void SetIndex(unsigned char* row, unsigned x, unsigned bpp, unsigned index) {
    switch (bpp) {
        case 1: {
            unsigned char bit = static_cast<unsigned char>(0x80u >> (x & 7));
            row[x >> 3] =
                static_cast<unsigned char>(index ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case 4: {
            unsigned shift = (x & 1) ? 0 : 4;
            unsigned char& b = row[x >> 1];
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

// Exchanges the first and third bytes of the four 3-byte pixels at `p`, in place.
inline void SwapOuterBytes4(uint8_t* p) {
    uint32_t w0, w1, w2;
    memcpy(&w0, p, 4);
    memcpy(&w1, p + 4, 4);
    memcpy(&w2, p + 8, 4);
    const uint32_t n0 =
        ((w0 >> 16) & 0xFFu) | (w0 & 0xFF00u) | ((w0 & 0xFFu) << 16) | ((w1 & 0xFF00u) << 16);
    const uint32_t n1 =
        (w1 & 0xFFu) | ((w0 >> 16) & 0xFF00u) | ((w2 & 0xFFu) << 16) | (w1 & 0xFF000000u);
    const uint32_t n2 =
        ((w1 >> 16) & 0xFFu) | ((w2 >> 16) & 0xFF00u) | (w2 & 0xFF0000u) | ((w2 & 0xFF00u) << 16);
    memcpy(p, &n0, 4);
    memcpy(p + 4, &n1, 4);
    memcpy(p + 8, &n2, 4);
}

// 0xFF in each byte of `v` that is not 0, else 0.
inline uint32_t NonZeroBytes(uint32_t v) {
    return (((v | ((v & 0x7F7F7F7Fu) + 0x7F7F7F7Fu)) & 0x80808080u) >> 7) * 0xFFu;
}

inline void Store4(uint8_t* p, uint32_t v) {
    memcpy(p, &v, 4);
}

}  // namespace xpixel
