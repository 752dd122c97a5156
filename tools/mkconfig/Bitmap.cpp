#include "Bitmap.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

void Put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

Bitmap::Bitmap(unsigned width, unsigned height, bool white)
    : m_width(width),
      m_height(height),
      m_pitch((width + 31) / 32 * 4),
      m_rows(static_cast<size_t>(m_pitch) * height, white ? 0xFF : 0x00) {}

void Bitmap::Fill(int left, int top, int right, int bottom, bool white) {
    unsigned x0 = static_cast<unsigned>(std::max(left, 0));
    unsigned y0 = static_cast<unsigned>(std::max(top, 0));
    unsigned x1 = std::min(static_cast<unsigned>(std::max(right, 0)), m_width);
    unsigned y1 = std::min(static_cast<unsigned>(std::max(bottom, 0)), m_height);
    for (unsigned y = y0; y < y1; ++y) {
        uint8_t* row = &m_rows[static_cast<size_t>(y) * m_pitch];
        for (unsigned x = x0; x < x1; ++x) {
            uint8_t bit = 0x80 >> (x % 8);
            row[x / 8] = white ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
        }
    }
}

bool Bitmap::IsWhite(unsigned x, unsigned y) const {
    return (m_rows[static_cast<size_t>(y) * m_pitch + x / 8] & (0x80 >> (x % 8))) != 0;
}

bool Bitmap::WriteBmp(const std::string& path) const {
    const uint32_t headers = 14 + 40 + 2 * 4;
    const uint32_t dataSize = m_pitch * m_height;
    std::vector<uint8_t> out;
    out.reserve(headers + dataSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, headers + dataSize);
    Put32(out, 0);
    Put32(out, headers);
    Put32(out, 40);
    Put32(out, m_width);
    Put32(out, m_height);  // positive: bottom-up
    Put16(out, 1);         // planes
    Put16(out, 1);         // bits per pixel
    Put32(out, 0);         // uncompressed
    Put32(out, dataSize);
    Put32(out, 11811);  // 300 dpi in pixels per metre
    Put32(out, 11811);
    Put32(out, 2);  // palette entries
    Put32(out, 2);
    Put32(out, 0x00000000);  // entry 0: black
    Put32(out, 0x00FFFFFF);  // entry 1: white
    for (unsigned y = m_height; y-- > 0;) {
        const uint8_t* row = &m_rows[static_cast<size_t>(y) * m_pitch];
        out.insert(out.end(), row, row + m_pitch);
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    return std::fwrite(out.data(), 1, out.size(), file.get()) == out.size() &&
           std::fflush(file.get()) == 0;
}
