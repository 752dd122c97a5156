// Pictures of panel bitmaps: where a band of rows lies on the card, each panel as ink on
// white, and the preview of one card side with every panel combined.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "decoder/StreamDecoder.h"

namespace zvinspect {

// One panel placed on its card, top row of the card first: 0 no ink ... 255 full ink.
struct Plane {
    int width = 0;
    int height = 0;
    int yScale = 1;  // rows per column's worth of card: 2 at 300 x 600 dpi, 4 at 300 x 1200
    // Model 350's print bitmap: the printer writes it only within the side's erase bitmap.
    bool withinErase = false;
    std::vector<unsigned char> ink;
};

// 8-bit RGB, top row first, no row padding.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> px;
};

// Where the rows of a panel bitmap go on the card.
struct Band {
    int x = 0;  // the band's left column and top row on the card as a person sees it
    int top = 0;
    int width = 0;  // pixels across; rows of data
    int rows = 0;
    int cardWidth = 0;
    int cardHeight = 0;
    int yScale = 1;  // as Plane::yScale
    bool withinErase = false;
    // Data rows run up the card: the direct-to-card colour printers take planes stored
    // bottom row first.
    bool bottomUp = false;
};

// What the panel's printer family tells about its geometry.
struct Printer {
    bool retransfer = false;  // models 240 and 241
    int rwRowBytes = 81;      // packed row of the rewritable printer's data commands
};

// The band of a panel command (colour data or rewritable data); `area` is the set-area
// command that announced it, when there was one. A band of width 0 cannot be placed.
Band PanelBand(const zvdec::Event& panel, const zvdec::Event* area, const Printer& printer);

// 8 when the data holds `rows` rows of a pitch of at least `width` bytes, 1 when it holds
// packed one-bit rows, 0 when its size fits neither.
int BandBits(size_t size, int width, int rows);

// The band on a white card; false, with the reason, when the data does not fit the band.
bool PlaceBand(const unsigned char* data, size_t size, const Band& band, Plane& out,
               std::string& why);

// One panel in its own ink on white.
Rgb PanelPicture(const std::string& name, const Plane& plane);

// All panels of a side on one card in the card's proportions, as wide as the narrowest ink
// panel: yellow, magenta, cyan, black and the rewritable print as inks, special panels
// tinted, overlay as a light hatch. Rows of a finer resolution along the card are averaged.
Rgb Composite(const std::vector<std::pair<std::string, const Plane*>>& panels);

}  // namespace zvinspect
