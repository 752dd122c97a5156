// libFuzzer entry: any bytes through the BMP decoder, which must refuse or read them soundly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Image/ximage.h"

namespace {

// Pictures above this many pixels are skipped: a few RLE bytes may legally describe a huge
// blank picture, and zero-filling it would only slow the search.
constexpr int64_t kMaxPixels = int64_t{1} << 22;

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
    if (img.DecodeBmp(data, size)) {
        // A decoded image must be fully addressable.
        volatile unsigned char sink = 0;
        for (unsigned r = 0; r < img.GetHeight(); ++r) {
            sink = sink ^ img.GetScanLine(static_cast<int>(r))[img.GetPitch() - 1];
        }
    }
    return 0;
}
