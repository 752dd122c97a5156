// Little-endian fields of the printer commands, written byte by byte: the fields of the
// colour-data header start at odd offsets.
#pragma once

namespace zvwire {

inline void Put16(unsigned char* p, unsigned int v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

inline void Put32(unsigned char* p, unsigned int v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

inline unsigned int Get32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned int>(p[3]) << 24;
}

}  // namespace zvwire
