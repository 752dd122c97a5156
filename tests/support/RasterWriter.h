// Writes CUPS raster streams of chosen pages, for the filter's input.
#pragma once

#include <string>
#include <vector>

struct RasterPage {
    unsigned width = 64;
    unsigned height = 32;
    unsigned bitsPerPixel = 24;  // 1, 8 or 24
    unsigned xDpi = 300;
    unsigned yDpi = 300;
    // bytesPerLine x height bytes; empty means a fixed pattern (RasterPattern).
    std::vector<unsigned char> pixels;
    // Only the header: for pages whose pixels could never be written.
    bool headerOnly = false;

    unsigned BytesPerLine() const { return (width * bitsPerPixel + 7) / 8; }
};

// Byte `col` of raster line `row` of a page without explicit pixels.
unsigned char RasterPattern(unsigned row, unsigned col);

// The page's pixel bytes as written: its own or the pattern.
std::vector<unsigned char> RasterPixels(const RasterPage& page);

bool WriteRaster(int fd, const std::vector<RasterPage>& pages);
bool WriteRasterFile(const std::string& path, const std::vector<RasterPage>& pages);
// The whole stream in memory, e.g. to feed a filter's standard input.
std::string RasterStream(const std::vector<RasterPage>& pages);
