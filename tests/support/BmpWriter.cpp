/*
 * Turns an in-memory image into a BMP file: it builds the palette bytes, makes the parent folders
 * and passes the rows on unchanged.
 */
#include "support/BmpWriter.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "bmp/BmpFile.h"

bool WriteBmp(const std::string& path, const xImage& image) {
    if (image.IsEmpty()) {
        return false;
    }
    std::vector<uint8_t> palette;
    // A palette entry takes four bytes, blue first and the last one zero; a 24-bit image leaves
    // the palette empty.
    if (image.GetBpp() <= 8) {
        for (const xRgbQuad& entry : image.GetPalette()) {
            palette.insert(palette.end(), {entry.blue, entry.green, entry.red, 0});
        }
    }
    const std::filesystem::path file(path);
    if (file.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    // Rows are kept 4-byte aligned and bottom row first, as the file wants them.
    return zvbmp::WriteBmpFile(path, image.GetWidth(), image.GetHeight(),
                               static_cast<uint16_t>(image.GetBpp()), palette, image.GetBits(),
                               image.GetDataSize());
}
