#include "golden/GoldenPage.h"

#include <algorithm>

namespace {

struct Canvas {
    unsigned width, height;
    std::vector<unsigned char>& pixels;

    void Set(unsigned x, unsigned y, unsigned char r, unsigned char g, unsigned char b) {
        if (x >= width || y >= height)
            return;
        unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    // A box given in thousandths of the side, so portrait and landscape sides share a layout.
    void Box(unsigned x0, unsigned y0, unsigned x1, unsigned y1, unsigned char r, unsigned char g,
             unsigned char b) {
        for (unsigned y = y0 * height / 1000; y < y1 * height / 1000; ++y) {
            for (unsigned x = x0 * width / 1000; x < x1 * width / 1000; ++x)
                Set(x, y, r, g, b);
        }
    }
    // A stroke of `thick` pixels, whatever the resolution.
    void Stroke(unsigned x0, unsigned y0, unsigned x1, unsigned y1, unsigned thick) {
        unsigned ax = x0 * width / 1000, ay = y0 * height / 1000;
        unsigned bx = std::max(x1 * width / 1000, ax + thick);
        unsigned by = std::max(y1 * height / 1000, ay + thick);
        for (unsigned y = ay; y < by; ++y) {
            for (unsigned x = ax; x < bx; ++x)
                Set(x, y, 0, 0, 0);
        }
    }
};

// Hue along x, light along y; never pure black, which would go to the black panel.
void Photo(Canvas& c, unsigned top, unsigned bottom, bool back) {
    unsigned y0 = top * c.height / 1000, y1 = bottom * c.height / 1000;
    unsigned x0 = c.width * 6 / 100, x1 = c.width * 94 / 100;
    for (unsigned y = y0; y < y1; ++y) {
        for (unsigned x = x0; x < x1; ++x) {
            unsigned u = (x - x0) * 255 / (x1 - x0);
            unsigned v = (y - y0) * 255 / (y1 - y0);
            if (back)
                u = 255 - u;
            unsigned r = u, g = (u * v) / 255, b = 255 - (u + v) / 2;
            r = std::max(r, 8u);
            c.Set(x, y, static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                  static_cast<unsigned char>(b));
        }
    }
}

}  // namespace

RasterPage GoldenSide(unsigned width, unsigned height, unsigned dpi, bool back) {
    RasterPage page;
    page.width = width;
    page.height = height;
    page.xDpi = page.yDpi = dpi;
    page.bitsPerPixel = 24;
    page.pixels.assign(static_cast<size_t>(width) * height * 3, 255);
    Canvas c{width, height, page.pixels};
    const unsigned thin = dpi / 150, bold = dpi / 60;  // 2 and 5 dots at 300 dpi

    Photo(c, back ? 520 : 60, back ? 900 : 420, back);
    // Grey steps, darkest first on the front, lightest first on the back.
    for (unsigned i = 0; i < 8; ++i) {
        unsigned char level = static_cast<unsigned char>(back ? 224 - 28 * i : 28 + 28 * i);
        c.Box(60 + 110 * i, back ? 440 : 450, 160 + 110 * i, back ? 500 : 510, level, level, level);
    }
    // Solid colours: red and cyan on the front, green and yellow on the back.
    if (back) {
        c.Box(700, 80, 900, 200, 0, 200, 0);
        c.Box(700, 220, 900, 300, 255, 230, 0);
    } else {
        c.Box(80, 560, 300, 680, 230, 0, 0);
        c.Box(320, 560, 460, 620, 0, 190, 230);
    }
    // Block letter F (front) or L (back): strokes of pure black.
    const unsigned lx = back ? 120 : 560, ly = back ? 80 : 560;
    c.Stroke(lx, ly, lx + 20, ly + 300, bold);
    if (back) {
        c.Stroke(lx, ly + 280, lx + 200, ly + 300, bold);
    } else {
        c.Stroke(lx, ly, lx + 260, ly + 20, bold);
        c.Stroke(lx, ly + 130, lx + 180, ly + 150, bold);
    }
    // A bar code: bars of 1 to 4 strokes, pure black.
    unsigned x = back ? 80 : 300;
    for (unsigned i = 0; i < 23 && x < 960; ++i) {
        unsigned bars = 1 + (i * 7 + (back ? 3 : 0)) % 4;
        c.Stroke(x, back ? 920 : 900, x, back ? 980 : 970, bars * thin);
        x += 5 + 4 * bars;
    }
    // A line of "text" over the photo: short strokes that K must take out of the colour.
    for (unsigned i = 0; i < 12; ++i) {
        unsigned tx = 100 + 60 * i;
        unsigned ty = back ? 700 : 200;
        c.Stroke(tx, ty, tx + 40 - (i % 3) * 10, ty, thin);
        c.Stroke(tx, ty, tx, ty + 40 + (i % 2) * 20, thin);
    }
    return page;
}
