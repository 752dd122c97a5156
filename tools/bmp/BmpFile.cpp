/*
 * Writes a BMP as a header block built in memory, palette included, followed by the caller's rows
 * unchanged. Numbers go in byte by byte, low byte first, so the file is the same on any host.
 */
#include "bmp/BmpFile.h"

#include <cstdio>
#include <memory>

namespace zvbmp {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first: 11811, or 0x2E23, becomes 23 2E 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool WriteBmpFile(const std::string& path, uint32_t width, uint32_t height, uint16_t bpp,
                  const std::vector<uint8_t>& palette, const uint8_t* rows, size_t size) {
    const uint32_t colours = static_cast<uint32_t>(palette.size() / 4);
    // The pixels start after both headers and the palette: 54 without one, 54 + 1024 = 1078 with
    // 256 entries.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
    const uint32_t dataSize = static_cast<uint32_t>(size);
    std::vector<uint8_t> head;
    head.reserve(offset);
    head.push_back('B');
    head.push_back('M');
    Put32(head, offset + dataSize);
    Put32(head, 0);
    Put32(head, offset);
    Put32(head, 40);
    Put32(head, width);
    Put32(head, height);  // positive: bottom-up
    Put16(head, 1);       // planes
    Put16(head, bpp);
    Put32(head, 0);  // uncompressed
    Put32(head, dataSize);
    Put32(head, 11811);  // 300 dpi in pixels per metre
    Put32(head, 11811);
    Put32(head, colours);
    Put32(head, colours);  // all of them important
    head.insert(head.end(), palette.begin(), palette.end());
    // Closes the file on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    // The flush brings out write errors that closing the file would hide, as the deleter's result
    // is lost.
    return std::fwrite(head.data(), 1, head.size(), file.get()) == head.size() &&
           std::fwrite(rows, 1, size, file.get()) == size && std::fflush(file.get()) == 0;
}

}  // namespace zvbmp
