// Palette indices inside packed rows of 1, 4 and 8 bits per pixel (leftmost pixel high).
#pragma once

#include <cstdint>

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

}  // namespace xpixel
