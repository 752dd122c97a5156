// Writes the whole-job fuzzer's seeds into a folder: small raster streams of the depths and
// encodings CUPS writes, under a few option sets of every model.
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Page {
    unsigned width, height, bitsPerPixel;
    bool otherDpi;  // 600 dpi on a 300 dpi model and the reverse, else the model's own
};

// Header fields as CUPS's raster filters fill them.
cups_page_header2_t HeaderFor(const Page& page, unsigned dpi, bool duplex) {
    cups_page_header2_t h;
    memset(&h, 0, sizeof h);
    h.HWResolution[0] = h.HWResolution[1] = dpi;
    h.PageSize[0] = page.width * 72 / dpi;
    h.PageSize[1] = page.height * 72 / dpi;
    h.NumCopies = 1;
    h.Duplex = duplex ? CUPS_TRUE : CUPS_FALSE;
    h.cupsWidth = page.width;
    h.cupsHeight = page.height;
    h.cupsBitsPerPixel = page.bitsPerPixel;
    h.cupsBitsPerColor = page.bitsPerPixel == 24 ? 8 : page.bitsPerPixel;
    h.cupsBytesPerLine = (page.width * page.bitsPerPixel + 7) / 8;
    h.cupsColorOrder = CUPS_ORDER_CHUNKED;
    h.cupsColorSpace = page.bitsPerPixel == 24 ? CUPS_CSPACE_RGB : CUPS_CSPACE_W;
    return h;
}

bool WriteSeed(const std::string& path, const std::vector<uint8_t>& prefix,
               const std::vector<Page>& pages, unsigned modelDpi, cups_mode_t mode) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(prefix.data(), 1, prefix.size(), f) != prefix.size())
        return false;
    fflush(f);
    cups_raster_t* raster = cupsRasterOpen(fileno(f), mode);
    bool ok = raster != nullptr;
    for (size_t i = 0; ok && i < pages.size(); ++i) {
        const unsigned dpi = pages[i].otherDpi ? 900 - modelDpi : modelDpi;
        cups_page_header2_t h = HeaderFor(pages[i], dpi, pages.size() > 1);
        std::vector<unsigned char> pixels(size_t{h.cupsBytesPerLine} * h.cupsHeight);
        for (size_t b = 0; b < pixels.size(); ++b)  // a black bar, grey steps and white
            pixels[b] = b % h.cupsBytesPerLine < h.cupsBytesPerLine / 4 ? 0 : (b * 37) & 0xFF;
        ok = cupsRasterWriteHeader2(raster, &h) &&
             cupsRasterWritePixels(raster, pixels.data(), pixels.size()) == pixels.size();
    }
    if (raster != nullptr)
        cupsRasterClose(raster);
    return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: job_seeds FOLDER\n");
        return 2;
    }
    const std::vector<std::vector<Page>> streams = {
        {{24, 16, 24, false}},
        {{16, 24, 8, false}, {16, 24, 8, false}},
        {{40, 8, 1, false}},
        {{20, 12, 24, true}, {12, 20, 24, true}},
    };
    // The stream and the byte of every option: defaults, then every option at its first,
    // second ... choice; from 0xF0 on the resolutions too (finer ones at 0xF1 and 0xF2).
    const std::pair<size_t, uint8_t> sets[] = {{0, 0}, {1, 1},    {2, 2},
                                               {3, 3}, {0, 0xF1}, {0, 0xF2}};
    int n = 0;
    for (uint8_t model = 0; model < 7; ++model) {
        // Pages at the queue's resolution, as CUPS renders them, are not scaled to the card's,
        // which would cost a job most of its time; the two-page stream is at the other one.
        const unsigned modelDpi = model == 4 || model == 5 ? 600 : 300;
        for (const auto& [s, choice] : sets) {
            std::vector<uint8_t> prefix(42, choice);
            prefix[0] = model;
            prefix[1] = 0;
            const cups_mode_t mode = s % 2 ? CUPS_RASTER_WRITE_COMPRESSED : CUPS_RASTER_WRITE;
            const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
            if (!WriteSeed(path, prefix, streams[s], modelDpi, mode)) {
                perror(path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
