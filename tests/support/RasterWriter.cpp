/*
 * Turns page descriptions into a CUPS raster stream. WriteRaster does the work on an open
 * descriptor, writing a header and then the pixels of each page, and stops at the first failure.
 * The file and in-memory variants only supply the descriptor and close it, since closing the
 * raster stream leaves it open.
 */
#include "support/RasterWriter.h"

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Wraps at 256: row 40, column 0 gives 280 - 256 = 24. Each row starts 7 higher than the one
// before, so a shifted line can be told apart.
unsigned char RasterPattern(unsigned row, unsigned col) {
    return static_cast<unsigned char>(row * 7 + col);
}

std::vector<unsigned char> RasterPixels(const RasterPage& page) {
    // Explicit pixels are passed on without a size check; the caller must provide BytesPerLine() x
    // height bytes.
    if (!page.pixels.empty())
        return page.pixels;
    std::vector<unsigned char> bytes(static_cast<size_t>(page.BytesPerLine()) * page.height);
    for (unsigned r = 0; r < page.height; ++r) {
        for (unsigned c = 0; c < page.BytesPerLine(); ++c) {
            bytes[static_cast<size_t>(r) * page.BytesPerLine() + c] = RasterPattern(r, c);
        }
    }
    return bytes;
}

namespace {

cups_page_header2_t HeaderFor(const RasterPage& page) {
    cups_page_header2_t h;
    // Fields not set below must read as zero rather than as leftover stack contents.
    memset(&h, 0, sizeof h);
    h.HWResolution[0] = page.xDpi;
    h.HWResolution[1] = page.yDpi;
    // Pixels to points, rounded down: 656 pixels at 300 dpi give 157. Both resolutions divide
    // here, so they must not be zero.
    h.PageSize[0] = page.width * 72 / page.xDpi;
    h.PageSize[1] = page.height * 72 / page.yDpi;
    h.NumCopies = 1;
    h.cupsWidth = page.width;
    h.cupsHeight = page.height;
    h.cupsBitsPerPixel = page.bitsPerPixel;
    // 24 bits are three colours of 8; at 1 or 8 bits the single channel has the whole pixel.
    h.cupsBitsPerColor = page.bitsPerPixel == 24 ? 8 : page.bitsPerPixel;
    h.cupsBytesPerLine = page.BytesPerLine();
    h.cupsColorOrder = CUPS_ORDER_CHUNKED;
    h.cupsColorSpace = page.bitsPerPixel == 24 ? CUPS_CSPACE_RGB : CUPS_CSPACE_W;
    snprintf(h.cupsString[0], sizeof h.cupsString[0], "test");
    return h;
}

}  // namespace

bool WriteRaster(int fd, const std::vector<RasterPage>& pages) {
    cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
    if (raster == nullptr)
        return false;
    bool ok = true;
    for (const RasterPage& page : pages) {
        cups_page_header2_t header = HeaderFor(page);
        if (!cupsRasterWriteHeader2(raster, &header)) {
            ok = false;
            break;
        }
        if (page.headerOnly)
            continue;
        std::vector<unsigned char> bytes = RasterPixels(page);
        // The call returns the number of bytes written, so anything other than the full size is a
        // failure.
        if (cupsRasterWritePixels(raster, bytes.data(), static_cast<unsigned>(bytes.size())) !=
            bytes.size()) {
            ok = false;
            break;
        }
    }
    cupsRasterClose(raster);
    return ok;
}

bool WriteRasterFile(const std::string& path, const std::vector<RasterPage>& pages) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = WriteRaster(fd, pages);
    // close comes first in the condition so that it runs even after a failed write, and its own
    // error counts too.
    return close(fd) == 0 && ok;
}

std::string RasterStream(const std::vector<RasterPage>& pages) {
    char path[] = "/tmp/zv_rasterXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return std::string();
    // The name goes at once while the open descriptor keeps the data, so no exit path leaves a
    // file behind.
    unlink(path);
    std::string out;
    // Writing left the offset at the end; without the rewind the read would return nothing. A
    // failure here gives an empty string.
    if (WriteRaster(fd, pages) && lseek(fd, 0, SEEK_SET) == 0) {
        char buf[65536];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return out;
}
