// Brightness, contrast and saturation.
#include <algorithm>
#include <cstring>

#include "Image/ximage.h"

namespace {

// Level i -> (i - 128) * (100 + contrast) / 100 + brightness + 128, rounded, clamped.
void BuildToneTable(int brightness, int contrast, unsigned char table[256]) {
    const float k = static_cast<float>(100 + contrast) / 100.0f;
    const float shift = static_cast<float>(brightness + 128);
    for (int i = 0; i < 256; ++i) {
        float v = static_cast<float>(i - 128) * k + shift + 0.5f;
        table[i] = static_cast<unsigned char>(std::min(std::max(v, 0.0f), 255.0f));
    }
}

bool IsBlackOrWhite(const xRgbQuad& e) {
    return (e.blue == 0 && e.green == 0 && e.red == 0) ||
           (e.blue == 255 && e.green == 255 && e.red == 255);
}

// One pixel (blue, green, red) with its saturation changed by `inc` (-1 = grey, +1 = full),
// in place.
void Saturate(unsigned char* px, double inc) {
    const double mx = std::max({px[0], px[1], px[2]});
    const double mn = std::min({px[0], px[1], px[2]});
    const double delta = (mx - mn) / 255;
    if (delta == 0) {
        return;
    }
    const double sum = (mx + mn) / 255;
    const double l = sum * 0.5;
    const double s = l < 0.5 ? delta / sum : delta / (2 - sum);
    for (int c = 0; c < 3; ++c) {
        const double x = px[c];
        const double dev = x - l * 255;
        double v;
        if (inc >= 0) {
            const double a = inc + s >= 1 ? s : 1 - inc;
            v = x + dev * (1 / a - 1);
        } else {
            v = l * 255 + (1 + inc) * dev;
        }
        // Values below -200 could leave the byte range; every other value stays within it.
        px[c] = static_cast<unsigned char>(std::min(std::max(static_cast<int>(v), 0), 255));
    }
}

// The tone table behind brightness and contrast, in place. 24 bits: each byte 6..249 is
// mapped (0..5 and 250..255 stay). Palettes: each entry but pure black and white is mapped,
// and an identity grey palette is then folded back into the pixels. False when empty.
bool ApplyToneTable(xImage& img, int brightness, int contrast) {
    if (img.IsEmpty()) {
        return false;
    }
    unsigned char table[256];
    BuildToneTable(brightness, contrast, table);
    if (img.GetBpp() == 24) {
        for (int i = 0; i < 6; ++i) {
            table[i] = static_cast<unsigned char>(i);
            table[255 - i] = static_cast<unsigned char>(255 - i);
        }
        unsigned char* p = img.GetBits();
        for (unsigned n = img.GetDataSize(); n > 0; --n, ++p) {
            *p = table[*p];
        }
        return true;
    }
    const bool gray = img.IsIdentityGrayPalette();
    std::vector<xRgbQuad> palette = img.GetPalette();
    for (xRgbQuad& e : palette) {
        if (!IsBlackOrWhite(e)) {
            e = xRgbQuad{table[e.blue], table[e.green], table[e.red], e.reserved};
        }
    }
    img.SetPalette(palette);
    return !gray || img.ToGray();
}

}  // namespace

// Adds `value` to every level through the tone table; false when empty.
bool xImage::AdjustBrightness(int value) {
    return ApplyToneTable(*this, value, 0);
}

// Stretches (value > 0) or compresses levels about 128 through the tone table; false when empty.
bool xImage::AdjustContrast(int value) {
    return ApplyToneTable(*this, 0, value);
}

// The saturation change below under the name the renderers use.
bool xImage::AdjustSaturate(int value) {
    return FreeImage_AdjustSaturate(value);
}

// Saturation of a 24-bit image changed by `value` per cent (-100 grey, 100 or more full),
// in place with the row padding cleared. False when empty or not 24 bits.
bool xImage::FreeImage_AdjustSaturate(int value) {
    if (m_bpp != 24) {
        return false;
    }
    const double inc = value / 100.0;
    const size_t used = static_cast<size_t>(m_width) * 3;
    for (unsigned r = 0; r < m_height; ++r) {
        unsigned char* row = GetScanLine(static_cast<int>(r));
        for (unsigned x = 0; x < m_width; ++x) {
            Saturate(row + 3 * x, inc);
        }
        memset(row + used, 0, m_pitch - used);
    }
    return true;
}
