// BMP decoding and the recognition of other image files.
#include <png.h>

#include <cstring>
#include <memory>
#include <string>

#include "Image/xfile.h"
#include "Image/ximage.h"
#include "Image/xpixel.h"
#include "Log/Logger.h"

namespace {

// Headers whose compression field counts.
enum Compression : uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
};

constexpr size_t kFileHeaderSize = 14;
// The largest file worth reading: the pixel limit plus headers and a full palette.
constexpr uint64_t kMaxFileSize = xImage::kMaxDataSize + 65536;

uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t I32(const unsigned char* p) {
    return static_cast<int32_t>(U32(p));
}

// One colour channel of a 16- or 32-bit pixel, selected by a bit mask, scaled to 0..255.
class Channel {
public:
    // False for a mask whose bits are not contiguous.
    bool Set(uint32_t mask) {
        m_shift = 0;
        m_max = 0;
        if (mask == 0) {
            return true;
        }
        while (!(mask & 1u)) {
            mask >>= 1;
            ++m_shift;
        }
        if (mask & (mask + 1)) {
            return false;
        }
        m_max = mask;
        return true;
    }
    uint8_t Of(uint32_t pixel) const {
        if (m_max == 0) {
            return 0;
        }
        uint64_t v = (pixel >> m_shift) & m_max;
        return static_cast<uint8_t>((v * 255 + m_max / 2) / m_max);
    }

private:
    unsigned m_shift = 0;
    uint32_t m_max = 0;
};

struct BmpInfo {
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;  // rows, always positive
    bool topDown = false;
    unsigned planes = 1;
    unsigned bpp = 0;
    uint32_t compression = kRgb;
    uint32_t colorsUsed = 0;
    int32_t xPpm = 0;
    int32_t yPpm = 0;
    bool hasMasks = false;
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue
};

// Reads the bitmap header at `p`; false for a size or field this loader refuses.
bool ParseInfo(const unsigned char* p, size_t avail, BmpInfo& info) {
    if (avail < 4) {
        return false;
    }
    info.headerSize = U32(p);
    if (info.headerSize < 12 || info.headerSize > avail) {
        return false;
    }
    if (info.headerSize == 12) {
        // OS/2 core header: 16-bit fields, always bottom-up.
        info.width = U16(p + 4);
        info.height = U16(p + 6);
        info.planes = U16(p + 8);
        info.bpp = U16(p + 10);
        return info.width > 0 && info.height > 0;
    }
    if (info.headerSize < 40) {
        return false;
    }
    info.width = I32(p + 4);
    int64_t h = I32(p + 8);
    info.topDown = h < 0;
    info.height = h < 0 ? -h : h;
    info.planes = U16(p + 12);
    info.bpp = U16(p + 14);
    info.compression = U32(p + 16);
    info.xPpm = I32(p + 24);
    info.yPpm = I32(p + 28);
    info.colorsUsed = U32(p + 32);
    bool known = info.headerSize == 40 || info.headerSize == 64 || info.headerSize == 124;
    if (!known && (info.compression != kRgb || info.planes != 1 || info.colorsUsed != 0)) {
        return false;
    }
    // In the OS/2 2.x header compression 3 means Huffman coding, which is not read here.
    if (info.headerSize == 64 && info.compression == kBitFields) {
        return false;
    }
    if (info.compression == kBitFields && info.headerSize >= 52) {
        info.hasMasks = true;
        for (int i = 0; i < 3; ++i) {
            info.masks[i] = U32(p + 40 + 4 * i);
        }
    }
    return info.width > 0 && info.height > 0;
}

bool DepthFitsCompression(const BmpInfo& info) {
    switch (info.compression) {
        case kRgb:
            return info.bpp == 1 || info.bpp == 4 || info.bpp == 8 || info.bpp == 16 ||
                   info.bpp == 24 || info.bpp == 32;
        case kRle8:
            return info.bpp == 8;
        case kRle4:
            return info.bpp == 4;
        case kBitFields:
            return info.bpp == 16 || info.bpp == 32;
        default:
            return false;
    }
}

// Decodes RLE8 or RLE4 data of a w x h picture into `img`, or only checks it when `img` is
// null; false for a run or jump that leaves the picture, or data without its end marker.
bool DecodeRle(const unsigned char* p, size_t n, bool four, unsigned w, unsigned h, xImage* img) {
    unsigned x = 0;
    unsigned y = 0;
    size_t i = 0;
    const unsigned bpp = four ? 4 : 8;
    auto put = [&](unsigned value) {
        if (img) {
            xpixel::SetIndex(img->GetScanLine(static_cast<int>(y)), x, bpp, value);
        }
        ++x;
    };
    while (i + 2 <= n) {
        unsigned count = p[i];
        unsigned value = p[i + 1];
        i += 2;
        if (count > 0) {
            if (y >= h || count > w - x) {
                return false;
            }
            for (unsigned k = 0; k < count; ++k) {
                // RLE4 runs alternate the two nibbles of the value.
                put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
            }
            continue;
        }
        switch (value) {
            case 0:  // end of line
                if (y >= h) {
                    return false;
                }
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                return true;
            case 2: {  // jump
                if (i + 2 > n) {
                    return false;
                }
                unsigned dx = p[i];
                unsigned dy = p[i + 1];
                i += 2;
                if (y >= h || dx > w - x || dy > h - y) {
                    return false;
                }
                x += dx;
                y += dy;
                break;
            }
            default: {  // literal run of `value` pixels, padded to a 16-bit boundary
                size_t bytes = four ? (value + 1) / 2 : value;
                size_t padded = (bytes + 1) & ~size_t{1};
                if (y >= h || value > w - x || padded > n - i) {
                    return false;
                }
                for (unsigned k = 0; k < value; ++k) {
                    unsigned char b = p[i + (four ? k / 2 : k)];
                    put(four ? ((k & 1) ? b & 0x0Fu : b >> 4u) : b);
                }
                i += padded;
                break;
            }
        }
    }
    // Data ended before the end-of-bitmap marker.
    return false;
}

// 16- and 32-bit rows through their channel masks into 24-bit rows.
bool DecodeMasked(const unsigned char* pixels, size_t stride, const BmpInfo& info,
                  const uint32_t masks[3], xImage& img) {
    Channel red;
    Channel green;
    Channel blue;
    if (!red.Set(masks[0]) || !green.Set(masks[1]) || !blue.Set(masks[2])) {
        return false;
    }
    const unsigned w = img.GetWidth();
    const unsigned bytesPer = info.bpp / 8;
    for (unsigned r = 0; r < img.GetHeight(); ++r) {
        const unsigned char* src = pixels + r * stride;
        unsigned char* dst = img.GetScanLine(static_cast<int>(r));
        for (unsigned x = 0; x < w; ++x, src += bytesPer, dst += 3) {
            uint32_t v = bytesPer == 2 ? U16(src) : U32(src);
            dst[0] = blue.Of(v);
            dst[1] = green.Of(v);
            dst[2] = red.Of(v);
        }
    }
    return true;
}

// Reads a PNG held in memory; grey files become 8-bit grey, all others 24-bit.
bool DecodePng(const unsigned char* data, size_t size, xImage& img) {
    png_image png;
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        return false;
    }
    bool gray = !(png.format & PNG_FORMAT_FLAG_COLOR);
    png.format = gray ? PNG_FORMAT_GRAY : PNG_FORMAT_BGR;
    img.Create(png.width, png.height, gray ? 8 : 24);
    if (img.IsEmpty()) {
        png_image_free(&png);
        return false;
    }
    // Transparent parts are laid on white, the colour of an unprinted card.
    png_color white = {255, 255, 255};
    // A negative stride stores the first (top) row last, so row 0 is the bottom.
    int ok = png_image_finish_read(&png, &white, img.GetBits(),
                                   -static_cast<png_int_32>(img.GetPitch()), nullptr);
    png_image_free(&png);
    return ok != 0;
}

bool IsPng(const unsigned char* data, size_t size) {
    return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

}  // namespace

// BMP bytes -> the picture with its bottom row in row 0; false (content unspecified) when the
// data is not a BMP this loader reads or does not hold what its headers claim.
bool xImage::DecodeBmp(const unsigned char* data, size_t size) {
    if (!data) {
        return false;
    }
    size_t headerAt = 0;
    uint64_t pixelsAt = 0;  // 0: right after header, masks and palette
    if (size >= kFileHeaderSize && data[0] == 'B' && data[1] == 'M') {
        headerAt = kFileHeaderSize;
        pixelsAt = U32(data + 10);
    }
    BmpInfo info;
    if (!ParseInfo(data + headerAt, size - headerAt, info) || !DepthFitsCompression(info)) {
        return false;
    }
    uint64_t at = headerAt + info.headerSize;
    if (info.compression == kBitFields && !info.hasMasks) {
        if (at + 12 > size) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            info.masks[i] = U32(data + at + 4 * i);
        }
        at += 12;
    }
    std::vector<xRgbQuad> palette;
    if (info.bpp <= 8) {
        uint32_t full = 1u << info.bpp;
        uint32_t count = info.colorsUsed ? info.colorsUsed : full;
        unsigned entry = info.headerSize == 12 ? 3 : 4;
        if (count > full || at + uint64_t{count} * entry > size) {
            return false;
        }
        palette.assign(full, xRgbQuad{0, 0, 0, 0});
        for (uint32_t i = 0; i < count; ++i, at += entry) {
            palette[i] = xRgbQuad{data[at], data[at + 1], data[at + 2], 0};
        }
    }
    if (pixelsAt == 0) {
        pixelsAt = at;
    } else if (pixelsAt < headerAt + info.headerSize) {
        return false;
    }
    if (pixelsAt >= size) {
        return false;
    }

    const unsigned char* pixels = data + pixelsAt;
    const size_t avail = size - static_cast<size_t>(pixelsAt);
    const bool rle = info.compression == kRle8 || info.compression == kRle4;
    // Checked before allocating, so that a small lying file never costs a large buffer.
    const uint64_t stride = (static_cast<uint64_t>(info.width) * info.bpp + 31) / 32 * 4;
    if (!rle && stride > avail / static_cast<uint64_t>(info.height)) {
        return false;
    }
    const unsigned w = static_cast<unsigned>(info.width);
    const unsigned h = static_cast<unsigned>(info.height);
    if (rle && !DecodeRle(pixels, avail, info.compression == kRle4, w, h, nullptr)) {
        return false;
    }
    // Create refuses sizes beyond the pixel limit; 16-bit files are checked at 24 bits.
    Create(w, h, info.bpp <= 8 ? info.bpp : 24);
    if (IsEmpty()) {
        return false;
    }
    if (!palette.empty()) {
        m_palette = palette;
    }
    bool ok = false;
    if (rle) {
        ok = DecodeRle(pixels, avail, info.compression == kRle4, w, h, this);
    } else {
        if (info.bpp == 16 || info.bpp == 32) {
            static const uint32_t kDefault16[3] = {0x7C00, 0x03E0, 0x001F};
            static const uint32_t kDefault32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
            const uint32_t* masks = info.compression == kBitFields ? info.masks
                                    : info.bpp == 16               ? kDefault16
                                                                   : kDefault32;
            ok = DecodeMasked(pixels, static_cast<size_t>(stride), info, masks, *this);
        } else {
            // Same depth, so a file row and a stored row have the same padded length.
            for (unsigned r = 0; r < m_height; ++r) {
                memcpy(GetScanLine(static_cast<int>(r)), pixels + r * stride, m_pitch);
            }
            ok = true;
        }
    }
    if (!ok) {
        return false;
    }
    if (info.topDown) {
        FlipVertical();
    }
    auto dpi = [](int32_t ppm) { return static_cast<unsigned>((ppm * 254LL + 5000) / 10000); };
    if (info.xPpm > 0 && info.yPpm > 0) {
        SetResolution(dpi(info.xPpm), dpi(info.yPpm));
    }
    return true;
}

// Reads the file in `format`; when that fails, in the format its content shows.
bool xImage::Load(const char* path, ENUM_CXIMAGE_FORMATS format, std::string* problem) {
    std::string why;
    const bool ok = path != nullptr && LoadFile(path, format, why);
    if (!ok && path != nullptr) {
        // A missing mask is the normal case before the configuration is installed.
        if (why == "is missing")
            LOGD("%s %s", path, why.c_str());
        else
            LOGW("%s %s; not used", path, why.c_str());
    }
    if (problem != nullptr)
        *problem = path != nullptr ? why : "has no path";
    return ok;
}

bool xImage::LoadFile(const char* path, ENUM_CXIMAGE_FORMATS format, std::string& problem) {
    std::vector<unsigned char> bytes;
    if (!xfile::ReadRegular(path, kMaxFileSize, bytes, problem)) {
        return false;
    }
    if (Decode(bytes.data(), bytes.size(), format)) {
        return true;
    }
    problem = "is not a BMP or PNG picture this filter reads";
    return false;
}

bool xImage::Decode(const unsigned char* data, size_t size, ENUM_CXIMAGE_FORMATS format) {
    if (!data) {
        return false;
    }
    if (format == CXIMAGE_FORMAT_BMP && DecodeBmp(data, size)) {
        return true;
    }
    if (format == CXIMAGE_FORMAT_PNG && DecodePng(data, size, *this)) {
        return true;
    }
    if (format != CXIMAGE_FORMAT_PNG && IsPng(data, size)) {
        return DecodePng(data, size, *this);
    }
    if (format != CXIMAGE_FORMAT_BMP && size >= 2 && data[0] == 'B' && data[1] == 'M') {
        return DecodeBmp(data, size);
    }
    return false;
}
