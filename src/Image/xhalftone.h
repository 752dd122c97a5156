// Halftone tables and the kernels behind xImage's two-level operations.
#pragma once

#include <cstdint>

#include "Image/ximage.h"

namespace halftone {

// An ordered-dither table anchored at row 0, column 0: a level v is white at (x, y) when
// v * divisor > max(entry - offset, 0) * 255 or v is 255, entry = entries[y % rows][x % cols].
struct OrderTable {
    int rows;
    int cols;
    int divisor;
    int offset;
    const uint8_t* entries;     // rows * cols, row after row
    const uint8_t* thresholds;  // same shape: the comparison above as "v > threshold"
};

// The table of OrderDitherByte's mode 0 to 3; null for any other mode.
const OrderTable* OrderDitherTable(int mode);

// The clustered 6 x 6 table, T[x % 6][y % 6]: white where the level is above it.
using ClusterTable = uint8_t[6][6];
const ClusterTable& ClusteredTable();

// Floyd-Steinberg of 8-bit grey `gray` into the 1-bit `bits` of the same size; `gray` is
// used as the scratch that carries the diffused error.
void DiffuseErrors(xImage& gray, xImage& bits);
// The clustered ordered dither of 8-bit grey `gray` into the 1-bit `bits` of the same size.
void ClusteredDither(const xImage& gray, xImage& bits);

}  // namespace halftone
