// libFuzzer entry: any bytes through the BMP decoder, which must refuse or read them soundly.
#include <cstddef>
#include <cstdint>

#include "Image/ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
