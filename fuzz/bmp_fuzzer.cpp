// libFuzzer entry: any bytes through the BMP decoder, which must refuse or read them soundly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Image/ximage.h"

namespace {

// Pictures above this many pixels are skipped: a few RLE bytes may legally describe a huge
// blank picture, and zero-filling it would only slow the search.
constexpr int64_t kMaxPixels = int64_t{1} << 16;

int64_t Field(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24));
}

bool DeclaresHugePicture(const uint8_t* data, size_t size) {
    size_t at = size >= 2 && data[0] == 'B' && data[1] == 'M' ? 14 : 0;
    if (size < at + 12) {
        return false;
    }
    return std::llabs(Field(data + at + 4) * Field(data + at + 8)) > kMaxPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (DeclaresHugePicture(data, size)) {
        return 0;
    }
    xImage img;
    if (!img.DecodeBmp(data, size)) {
        return 0;
    }
    // Small decoded pictures, of every depth and palette a file can give, go on through the
    // operations that masks meet after loading.
    if (static_cast<uint64_t>(img.GetWidth()) * img.GetHeight() <= 4096) {
        const unsigned w = img.GetWidth();
        const unsigned h = img.GetHeight();
        img.Resample(w * 3 / 2 + 1, h / 2 + 1, (data[size - 1] & 1) ? IM_LANCZOS : IM_BOX);
        img.Rotate(-90);
        img.Rotate(180);
        img.FlipVertical();
        img.Resample(w, h, IM_BOX);
        img.ToGray();
        img.CenFormat(static_cast<int>(h) + 1, static_cast<int>(w) / 2 + 1);
    }
    return 0;
}
