// Turns, row flips and centring on a canvas.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Image/ximage.h"
#include "Image/xpixel.h"

namespace {

// Square tiles keep both the rows read and the rows written in cache during a quarter turn.
constexpr unsigned kTile = 64;

// new[r][c] = old[H - 1 - c][r] for pixels of `bytes` bytes (8 and 24 bits).
void QuarterTurnBytes(const xImage& src, xImage& dst, unsigned bytes) {
    const unsigned w = src.GetWidth();
    const unsigned h = src.GetHeight();
    // Addressed from the buffer: a checked row lookup per pixel costs more than the copy.
    const unsigned char* bits = src.GetBits();
    const size_t pitch = src.GetPitch();
    for (unsigned r0 = 0; r0 < w; r0 += kTile) {
        const unsigned r1 = std::min(w, r0 + kTile);
        for (unsigned c0 = 0; c0 < h; c0 += kTile) {
            const unsigned c1 = std::min(h, c0 + kTile);
            for (unsigned r = r0; r < r1; ++r) {
                unsigned char* out = dst.GetScanLine(static_cast<int>(r)) + c0 * bytes;
                for (unsigned c = c0; c < c1; ++c, out += bytes) {
                    memcpy(out, bits + (h - 1 - c) * pitch + r * bytes, bytes);
                }
            }
        }
    }
}

void QuarterTurnPacked(const xImage& src, xImage& dst) {
    const unsigned w = src.GetWidth();
    const unsigned h = src.GetHeight();
    const unsigned bpp = src.GetBpp();
    for (unsigned r = 0; r < w; ++r) {
        unsigned char* out = dst.GetScanLine(static_cast<int>(r));
        for (unsigned c = 0; c < h; ++c) {
            const unsigned char* in = src.GetScanLine(static_cast<int>(h - 1 - c));
            xpixel::SetIndex(out, c, bpp, xpixel::GetIndex(in, r, bpp));
        }
    }
}

// Reverses the pixels of one row in place.
void MirrorRow(unsigned char* row, unsigned width, unsigned bpp) {
    if (bpp == 8) {
        std::reverse(row, row + width);
        return;
    }
    if (bpp == 24) {
        for (unsigned a = 0, b = width - 1; a < b; ++a, --b) {
            std::swap_ranges(row + 3 * a, row + 3 * a + 3, row + 3 * b);
        }
        return;
    }
    for (unsigned a = 0, b = width - 1; a < b; ++a, --b) {
        unsigned ia = xpixel::GetIndex(row, a, bpp);
        xpixel::SetIndex(row, a, bpp, xpixel::GetIndex(row, b, bpp));
        xpixel::SetIndex(row, b, bpp, ia);
    }
}

}  // namespace

// Turns in place by a multiple of 180 degrees (same size) or by -90 (width and height
// exchanged, new[r][c] = old[H-1-c][r], one new buffer); false when empty or for other angles.
bool xImage::Rotate(double degrees) {
    if (IsEmpty()) {
        return false;
    }
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) {
        turn += 360.0;
    }
    if (turn == 0) {
        return true;
    }
    if (turn == 180) {
        // new[r][c] = old[H-1-r][W-1-c]: swap mirrored rows pairwise, no second buffer.
        for (unsigned a = 0; a < (m_height + 1) / 2; ++a) {
            const unsigned b = m_height - 1 - a;
            unsigned char* ra = GetScanLine(static_cast<int>(a));
            unsigned char* rb = GetScanLine(static_cast<int>(b));
            MirrorRow(ra, m_width, m_bpp);
            if (a != b) {
                MirrorRow(rb, m_width, m_bpp);
                std::swap_ranges(ra, ra + m_pitch, rb);
            }
        }
        return true;
    }
    if (turn != 270) {
        return false;
    }
    xImage turned;
    turned.CreateForPixels(m_height, m_width, m_bpp);
    if (turned.IsEmpty()) {
        return false;
    }
    if (m_bpp == 8 || m_bpp == 24) {
        QuarterTurnBytes(*this, turned, m_bpp / 8);
    } else {
        QuarterTurnPacked(*this, turned);
    }
    turned.m_palette = m_palette;
    turned.SetResolution(m_yDpi, m_xDpi);
    Swap(turned);
    return true;
}

// Reverses the order of the stored rows in place: new row r = old row H-1-r.
bool xImage::FlipVertical() {
    if (IsEmpty()) {
        return false;
    }
    for (unsigned a = 0, b = m_height - 1; a < b; ++a, --b) {
        unsigned char* ra = GetScanLine(static_cast<int>(a));
        std::swap_ranges(ra, ra + m_pitch, GetScanLine(static_cast<int>(b)));
    }
    return true;
}

// Centres the 8- or 24-bit image on a white width x height canvas, cropping or padding equally
// (the odd pixel on the high side), never scaling; one new buffer. False for other depths, and
// for a canvas that cannot be made (no standard size at the page's resolution): the page stays.
bool xImage::CenFormat(int width, int height) {
    if ((m_bpp != 8 && m_bpp != 24) || width <= 0 || height <= 0) {
        return false;
    }
    const unsigned w = static_cast<unsigned>(width);
    const unsigned h = static_cast<unsigned>(height);
    xImage canvas;
    canvas.CreateForOverwrite(w, h, m_bpp);
    if (canvas.IsEmpty()) {
        return false;
    }
    const unsigned b = m_bpp / 8;
    const unsigned dy = (h > m_height ? h - m_height : 0) / 2;
    const unsigned dx = (w > m_width ? w - m_width : 0) / 2;
    const unsigned sy = (m_height > h ? m_height - h : 0) / 2;
    const unsigned sx = (m_width > w ? m_width - w : 0) / 2;
    const unsigned rows = std::min(m_height, h);
    const size_t span = static_cast<size_t>(std::min(m_width, w)) * b;
    const size_t left = static_cast<size_t>(dx) * b;
    // Every canvas byte is written once: white margins around the copied block.
    for (unsigned r = 0; r < h; ++r) {
        unsigned char* out = canvas.GetScanLine(static_cast<int>(r));
        if (r < dy || r >= dy + rows) {
            memset(out, 0xFF, canvas.m_pitch);
            continue;
        }
        memset(out, 0xFF, left);
        memcpy(out + left, GetScanLine(static_cast<int>(sy + r - dy)) + sx * b, span);
        memset(out + left + span, 0xFF, canvas.m_pitch - left - span);
    }
    canvas.SetResolution(m_xDpi, m_yDpi);
    Swap(canvas);
    return true;
}
