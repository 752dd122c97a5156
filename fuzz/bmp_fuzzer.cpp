// libFuzzer entry: any bytes through the mask loader's BMP and PNG decoders, which must
// refuse or read them soundly.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Image/ximage.h"

namespace {

// Pictures declared above this many pixels are skipped: a few RLE bytes or a short PNG may
// legally describe a huge blank picture, and filling it would only slow the search. Far
// above any mask (1324 x 2112); the run's -malloc_limit_mb bounds what the decoders allocate.
constexpr uint64_t kMaxPixels = uint64_t{1} << 22;

uint64_t Le(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

uint64_t Be32(const uint8_t* p) {
    return uint64_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const uint8_t* data, size_t size) {
    return size >= 8 && std::equal(kPngSignature, kPngSignature + 8, data);
}

// libpng refuses a chunk whose CRC is wrong, which nearly every mutation makes it: the CRCs
// are set right so that the search gets past them to the chunks' content.
void FixPngCrcs(std::vector<uint8_t>& png) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint64_t length = Be32(&png[at]);
        if (length > png.size() - at - 12)
            break;
        const uint32_t crc =
            crc32(crc32(0, nullptr, 0), &png[at + 4], static_cast<uInt>(length + 4));
        uint8_t* field = &png[at + 8 + length];
        for (int i = 0; i < 4; ++i)
            field[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// Width x height as the headers declare them, signs dropped.
uint64_t DeclaredPixels(const uint8_t* data, size_t size) {
    if (size >= 24 && IsPng(data, size))
        return Be32(data + 16) * Be32(data + 20);
    const size_t at = size >= 2 && data[0] == 'B' && data[1] == 'M' ? 14 : 0;
    if (size < at + 12)
        return 0;
    if (Le(data + at, 4) == 12)  // OS/2 core header: 16-bit sizes
        return Le(data + at + 4, 2) * Le(data + at + 6, 2);
    auto magnitude = [](uint64_t v) {
        const int64_t s = static_cast<int32_t>(static_cast<uint32_t>(v));
        return static_cast<uint64_t>(s < 0 ? -s : s);
    };
    return magnitude(Le(data + at + 4, 4)) * magnitude(Le(data + at + 8, 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || DeclaredPixels(data, size) > kMaxPixels)
        return 0;
    // The format a caller asks for: each has its own fallback to the other decoder.
    static const ENUM_CXIMAGE_FORMATS kFormats[] = {CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_PNG,
                                                    CXIMAGE_FORMAT_UNKNOWN};
    const uint8_t last = data[size - 1];
    std::vector<uint8_t> bytes(data, data + size);
    if (IsPng(data, size))
        FixPngCrcs(bytes);
    xImage img;
    if (!img.Decode(bytes.data(), size, kFormats[last % 3]))
        return 0;
    // Small decoded pictures, of every depth and palette a file can give, go on through the
    // operations that masks meet after loading. Re-sampling costs about the source's height
    // times the target's width, so thin pictures are kept short too.
    if (static_cast<uint64_t>(img.GetWidth()) * img.GetHeight() <= 4096 && img.GetWidth() <= 512 &&
        img.GetHeight() <= 512) {
        const unsigned w = img.GetWidth();
        const unsigned h = img.GetHeight();
        img.Resample(w * 3 / 2 + 1, h / 2 + 1, (last & 4) ? IM_LANCZOS : IM_BOX);
        img.Rotate(-90);
        img.Rotate(180);
        img.FlipVertical();
        img.Resample(w, h, IM_BOX);
        img.ToGray();
        img.CenFormat(static_cast<int>(h) + 1, static_cast<int>(w) / 2 + 1);
    }
    return 0;
}
