// A one-bit picture written as a BMP file, the form of the filter's mask bitmaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Bitmap {
public:
    // Every pixel white or black. Palette entry 0 is black, entry 1 white.
    Bitmap(unsigned width, unsigned height, bool white);

    unsigned Width() const { return m_width; }
    unsigned Height() const { return m_height; }

    // Paints columns [left, right) of rows [top, bottom), rows counted from the top of the
    // picture; the parts outside the picture are left out.
    void Fill(int left, int top, int right, int bottom, bool white);

    // Uncompressed, bottom-up, 1 bit per pixel. False when the file cannot be written.
    bool WriteBmp(const std::string& path) const;

private:
    unsigned m_width;
    unsigned m_height;
    unsigned m_pitch;  // bytes per row, a multiple of 4
    // Bottom row first, as the file stores them; leftmost pixel in the high bit.
    std::vector<uint8_t> m_rows;

    // Where row `y`, counted from the top, starts in m_rows.
    size_t RowStart(unsigned y) const { return static_cast<size_t>(m_height - 1 - y) * m_pitch; }
};
