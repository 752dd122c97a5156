/*
 * Keeps a one-bit picture in the row order and padding of a BMP file, so WriteBmp passes the
 * buffer on unconverted.
 */
#include "Bitmap.h"

#include <algorithm>

#include "bmp/BmpFile.h"

// The pitch rounds up to whole 32-bit units: width 33 gives 64 / 32 * 4 = 8 bytes.
Bitmap::Bitmap(unsigned width, unsigned height, bool white)
    : m_width(width),
      m_height(height),
      m_pitch((width + 31) / 32 * 4),
      m_rows(static_cast<size_t>(m_pitch) * height, white ? 0xFF : 0x00) {}

void Bitmap::Fill(int left, int top, int right, int bottom, bool white) {
    // Negative edges become 0 before the cast, which would otherwise make them huge.
    unsigned x0 = static_cast<unsigned>(std::max(left, 0));
    unsigned y0 = static_cast<unsigned>(std::max(top, 0));
    unsigned x1 = std::min(static_cast<unsigned>(std::max(right, 0)), m_width);
    unsigned y1 = std::min(static_cast<unsigned>(std::max(bottom, 0)), m_height);
    for (unsigned y = y0; y < y1; ++y) {
        uint8_t* row = &m_rows[RowStart(y)];
        for (unsigned x = x0; x < x1; ++x) {
            // Column 10 is bit 0x20 of byte 1.
            uint8_t bit = 0x80 >> (x % 8);
            row[x / 8] = white ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
        }
    }
}

bool Bitmap::WriteBmp(const std::string& path) const {
    // Entry 0 black, entry 1 white.
    static const std::vector<uint8_t> palette = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    return zvbmp::WriteBmpFile(path, m_width, m_height, 1, palette, m_rows.data(), m_rows.size());
}
