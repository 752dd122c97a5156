// Uncompressed BMP files, written by the configuration generator and by the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvbmp {

// `rows` holds the pixel rows as the file stores them: bottom row first, each padded to a
// multiple of 4 bytes. `palette` is blue, green, red, 0 per entry (empty above 8 bits per
// pixel). 300 dpi. False when the file cannot be written.
bool WriteBmpFile(const std::string& path, uint32_t width, uint32_t height, uint16_t bpp,
                  const std::vector<uint8_t>& palette, const uint8_t* rows, size_t size);

}  // namespace zvbmp
