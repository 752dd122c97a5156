#include "Image/xhalftone.h"

#include <algorithm>
#include <vector>

#include "Image/ximage.h"

namespace {

template <int R, int C>
struct Grid {
    uint8_t at[R][C];
};

// Rows from S on repeat the row S above, rotated right by `shift` (its last `shift` entries
// moved to the front).
template <int R, int C, int S>
constexpr Grid<R, C> RotatedRows(const uint8_t (&seed)[S][C], int shift) {
    Grid<R, C> g{};
    for (int y = 0; y < R; ++y) {
        for (int x = 0; x < C; ++x) {
            g.at[y][x] = y < S ? seed[y][x] : g.at[y - S][(x + C - shift) % C];
        }
    }
    return g;
}

constexpr uint8_t kMode0Seed[1][15] = {{14, 7, 12, 1, 6, 5, 4, 10, 9, 11, 3, 15, 8, 13, 2}};
constexpr uint8_t kMode1Seed[2][11] = {{11, 15, 8, 10, 2, 18, 19, 4, 14, 22, 6},
                                       {12, 20, 7, 9, 1, 13, 17, 3, 16, 21, 5}};
constexpr uint8_t kMode2Seed[4][11] = {{3, 8, 1, 21, 15, 34, 43, 38, 23, 30, 25},
                                       {7, 13, 9, 16, 10, 28, 39, 32, 29, 36, 31},
                                       {12, 18, 14, 11, 5, 22, 33, 26, 35, 41, 37},
                                       {17, 24, 19, 6, 2, 16, 27, 20, 40, 44, 42}};

// Clustered dots at 45 degrees: low thresholds at the corners and centre of the cell.
constexpr uint8_t kCell45[10][10] = {
    {1, 6, 65, 169, 237, 254, 252, 188, 82, 21},
    {15, 25, 46, 138, 219, 247, 232, 209, 112, 42},
    {76, 51, 87, 132, 146, 180, 207, 165, 123, 108},
    {180, 149, 136, 94, 60, 75, 105, 121, 160, 199},
    {249, 225, 158, 65, 34, 15, 39, 100, 196, 226},
    {255, 253, 190, 84, 24, 5, 9, 69, 174, 242},
    {246, 235, 213, 116, 44, 19, 29, 49, 141, 215},
    {177, 205, 169, 126, 111, 79, 55, 89, 128, 143},
    {73, 104, 119, 163, 201, 184, 153, 133, 91, 56},
    {13, 37, 99, 193, 230, 251, 220, 154, 62, 31},
};

// The cell has 96 distinct levels; the 100 tiles of the full table move each entry by -4 to +4
// (tile 0 by nothing), every shift as often, so that all levels from 1 to 255 occur and the
// cell's mean tone stays put. Units modulo 9 scatter the shifts inside a tile.
constexpr Grid<100, 100> Screen45() {
    constexpr int kUnits[6] = {1, 2, 4, 5, 7, 8};
    Grid<100, 100> g{};
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            int r = y % 10;
            int c = x % 10;
            int n = ((4 * (x / 10) + 7 * (y / 10)) * kUnits[(3 * r + c) % 6]) % 9;
            int level = kCell45[r][c] + (n > 4 ? n - 9 : n);
            g.at[y][x] = static_cast<uint8_t>(level < 1 ? 1 : (level > 255 ? 255 : level));
        }
    }
    return g;
}

// v * divisor > t * 255 holds for the integer v exactly when v > floor(t * 255 / divisor);
// 255 is white whatever the entry, so no threshold exceeds 254.
template <int R, int C>
constexpr Grid<R, C> Thresholds(const Grid<R, C>& entries, int divisor, int offset) {
    Grid<R, C> g{};
    for (int y = 0; y < R; ++y) {
        for (int x = 0; x < C; ++x) {
            int t = entries.at[y][x] > offset ? entries.at[y][x] - offset : 0;
            int level = t * 255 / divisor;
            g.at[y][x] = static_cast<uint8_t>(level > 254 ? 254 : level);
        }
    }
    return g;
}

constexpr auto kMode0 = RotatedRows<15, 15>(kMode0Seed, 4);
constexpr auto kMode1 = RotatedRows<22, 11>(kMode1Seed, 3);
constexpr auto kMode2 = RotatedRows<44, 11>(kMode2Seed, 3);
constexpr auto kMode3 = Screen45();
constexpr auto kMode0Limits = Thresholds(kMode0, 16, 0);
constexpr auto kMode1Limits = Thresholds(kMode1, 23, 1);
constexpr auto kMode2Limits = Thresholds(kMode2, 45, 0);
constexpr auto kMode3Limits = Thresholds(kMode3, 255, 0);

const halftone::OrderTable kOrderTables[4] = {
    {15, 15, 16, 0, &kMode0.at[0][0], &kMode0Limits.at[0][0]},
    {22, 11, 23, 1, &kMode1.at[0][0], &kMode1Limits.at[0][0]},
    {44, 11, 45, 0, &kMode2.at[0][0], &kMode2Limits.at[0][0]},
    {100, 100, 255, 0, &kMode3.at[0][0], &kMode3Limits.at[0][0]},
};

// The eighteen multiples of 14 from 0 to 238, each twice; first index x % 6.
constexpr halftone::ClusterTable kCluster = {
    {126, 154, 140, 112, 84, 98}, {168, 238, 224, 70, 0, 14}, {182, 196, 210, 56, 42, 28},
    {112, 84, 98, 126, 154, 140}, {70, 0, 14, 168, 238, 224}, {56, 42, 28, 182, 196, 210},
};

// The thresholds of each table row repeated across the image width, so the kernels compare
// two rows element by element.
class Screen {
public:
    Screen(const uint8_t* thresholds, int rows, int cols, unsigned width)
        : m_rows(rows), m_width(width), m_lines(static_cast<size_t>(rows) * width) {
        for (int y = 0; y < rows; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                m_lines[y * width + x] = thresholds[y * cols + x % cols];
            }
        }
    }
    const uint8_t* Line(unsigned y) const { return &m_lines[(y % m_rows) * m_width]; }

private:
    int m_rows;
    unsigned m_width;
    std::vector<uint8_t> m_lines;
};

// 8-bit or 1-bit `out` (same size as `gray`): white where the level is above the screen.
void ApplyScreen(const xImage& gray, const Screen& screen, xImage& out) {
    const unsigned width = gray.GetWidth();
    for (unsigned y = 0; y < gray.GetHeight(); ++y) {
        const uint8_t* src = gray.GetScanLine(static_cast<int>(y));
        const uint8_t* line = screen.Line(y);
        uint8_t* dst = out.GetScanLine(static_cast<int>(y));
        if (out.GetBpp() == 8) {
            for (unsigned x = 0; x < width; ++x) {
                dst[x] = src[x] > line[x] ? 255 : 0;
            }
            continue;
        }
        unsigned x = 0;
        for (; x + 8 <= width; x += 8) {
            unsigned bits = 0;
            for (unsigned k = 0; k < 8; ++k) {
                bits = (bits << 1) | (src[x + k] > line[x + k] ? 1u : 0u);
            }
            dst[x / 8] = static_cast<uint8_t>(bits);
        }
        if (x < width) {
            unsigned bits = 0;
            for (unsigned k = x; k < width; ++k) {
                bits = (bits << 1) | (src[k] > line[k] ? 1u : 0u);
            }
            dst[x / 8] = static_cast<uint8_t>(bits << (8 - (width - x)));
        }
    }
}

// Error shares of a pixel by its level: truncated 7/16, 3/16, 5/16 and 1/16 of the error.
struct Shares {
    int16_t right;
    int16_t downLeft;
    int16_t down;
    int16_t downRight;
};

struct ShareTable {
    Shares of[256];
};

constexpr ShareTable MakeShares() {
    ShareTable t{};
    for (int v = 0; v < 256; ++v) {
        int e = v > 128 ? v - 255 : v;
        t.of[v] = Shares{static_cast<int16_t>(7 * e / 16), static_cast<int16_t>(3 * e / 16),
                         static_cast<int16_t>(5 * e / 16), static_cast<int16_t>(e / 16)};
    }
    return t;
}

constexpr ShareTable kShares = MakeShares();

inline uint8_t Clamp(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

namespace halftone {

const OrderTable* OrderDitherTable(int mode) {
    return mode >= 0 && mode < 4 ? &kOrderTables[mode] : nullptr;
}

const ClusterTable& ClusteredTable() {
    return kCluster;
}

void DiffuseErrors(xImage& gray, xImage& bits) {
    const unsigned width = gray.GetWidth();
    const unsigned height = gray.GetHeight();
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* row = gray.GetScanLine(static_cast<int>(y));
        uint8_t* below = gray.GetScanLine(static_cast<int>(y + 1));
        uint8_t* dst = bits.GetScanLine(static_cast<int>(y));
        // The level at x with every share it has received; row y itself is never written.
        int v = row[0];
        unsigned acc = 0;
        for (unsigned x = 0; x < width; ++x) {
            const Shares& s = kShares.of[v];
            acc = (acc << 1) | (v > 128 ? 1u : 0u);
            if ((x & 7) == 7) {
                dst[x / 8] = static_cast<uint8_t>(acc);
                acc = 0;
            }
            if (below) {
                if (x > 0) {
                    below[x - 1] = Clamp(below[x - 1] + s.downLeft);
                }
                below[x] = Clamp(below[x] + s.down);
                if (x + 1 < width) {
                    below[x + 1] = Clamp(below[x + 1] + s.downRight);
                }
            }
            if (x + 1 < width) {
                v = Clamp(row[x + 1] + s.right);
            }
        }
        if (width % 8) {
            dst[width / 8] = static_cast<uint8_t>(acc << (8 - width % 8));
        }
    }
}

void ClusteredDither(const xImage& gray, xImage& bits) {
    uint8_t byRow[6][6];
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            byRow[y][x] = kCluster[x][y];
        }
    }
    ApplyScreen(gray, Screen(&byRow[0][0], 6, 6, gray.GetWidth()), bits);
}

}  // namespace halftone

// Any depth -> 8-bit 0/255 (grey palette) by the mode's table (0 to 3), in place; false for
// another mode.
bool xImage::OrderDitherByte(int mode) {
    const halftone::OrderTable* table = halftone::OrderDitherTable(mode);
    if (!table) {
        return false;
    }
    if (IsEmpty()) {
        return true;
    }
    if (m_bpp != 8 && !ToGray()) {
        return false;
    }
    SetGrayPalette();
    ApplyScreen(*this, Screen(table->thresholds, table->rows, table->cols, m_width), *this);
    for (unsigned y = 0; y < m_height; ++y) {
        std::fill(GetScanLine(static_cast<int>(y)) + m_width,
                  GetScanLine(static_cast<int>(y)) + m_pitch, 0);
    }
    return true;
}

// Any depth -> 8-bit, in place: 255 above `level`, else 0; row padding untouched.
bool xImage::Threshold8Bits(unsigned char level) {
    if (IsEmpty()) {
        return true;
    }
    if (m_bpp != 8 && !ToGray()) {
        return false;
    }
    ApplyScreen(*this, Screen(&level, 1, 1, m_width), *this);
    return true;
}

// Any depth -> 1 bit (entry 0 black): bit 1 above `level`; 1-bit images unchanged; false when
// empty.
bool xImage::Threshold(unsigned char level) {
    if (IsEmpty()) {
        return false;
    }
    if (m_bpp == 1) {
        return true;
    }
    xImage bits;
    if (!ToGray() || !bits.Create(m_width, m_height, 1)) {
        return false;
    }
    bits.SetBlackWhitePalette();
    bits.SetResolution(m_xDpi, m_yDpi);
    ApplyScreen(*this, Screen(&level, 1, 1, m_width), bits);
    Swap(bits);
    return true;
}
