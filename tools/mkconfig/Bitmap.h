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
    bool IsWhite(unsigned x, unsigned y) const;

    // Uncompressed, bottom-up, 1 bit per pixel. False when the file cannot be written.
    bool WriteBmp(const std::string& path) const;

private:
    unsigned m_width;
    unsigned m_height;
    unsigned m_pitch;             // bytes per row, a multiple of 4
    std::vector<uint8_t> m_rows;  // top row first, leftmost pixel in the high bit
};
