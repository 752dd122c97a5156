#include "support/BmpWriter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

void Put16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool WriteBmp(const std::string& path, const xImage& image) {
    if (image.IsEmpty()) {
        return false;
    }
    const auto& palette = image.GetPalette();
    const uint32_t colours = image.GetBpp() <= 8 ? static_cast<uint32_t>(palette.size()) : 0;
    const uint32_t offset = 14 + 40 + 4 * colours;
    std::vector<unsigned char> head;
    head.push_back('B');
    head.push_back('M');
    Put32(head, offset + image.GetDataSize());
    Put32(head, 0);
    Put32(head, offset);
    Put32(head, 40);
    Put32(head, image.GetWidth());
    Put32(head, image.GetHeight());
    Put16(head, 1);
    Put16(head, image.GetBpp());
    Put32(head, 0);  // uncompressed
    Put32(head, image.GetDataSize());
    Put32(head, 11811);  // 300 dpi
    Put32(head, 11811);
    Put32(head, colours);
    Put32(head, 0);
    for (uint32_t i = 0; i < colours; ++i) {
        head.push_back(palette[i].blue);
        head.push_back(palette[i].green);
        head.push_back(palette[i].red);
        head.push_back(0);
    }
    const std::filesystem::path file(path);
    if (file.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()),
              static_cast<std::streamsize>(head.size()));
    // Rows are kept 4-byte aligned, as the file wants them.
    out.write(reinterpret_cast<const char*>(image.GetBits()),
              static_cast<std::streamsize>(image.GetDataSize()));
    return static_cast<bool>(out);
}
