/*
 * Turns printer panel bitmaps into RGB pictures. PanelBand works out from a command's parameters
 * where its rows lie on the card, PlaceBand unpacks the bitmap into a full-card Plane at that
 * spot, and PanelPicture or Composite then colours one plane or stacks several. The order matters
 * because each step relies on the sizes set by the one before it. No state is kept between calls;
 * the ink table ties a panel's name to its colour and its drawing pass.
 */
#include "inspect/PanelImage.h"

#include <algorithm>
#include <cstring>

namespace zvinspect {
namespace {

using zvdec::Command;
using zvdec::Event;

// This width and the retransfer sizes serve only as proportions: a card's height is scaled from
// the width the panel really has.
constexpr int kDirectWidth = 656;  // card at 300 dpi on the direct-to-card printers
constexpr int kDirectHeight = 1016;
constexpr int kRetransferWidth = 1324;  // card at 600 dpi on the retransfer printers
constexpr int kRetransferHeight = 2112;
constexpr int kRewritableRows = 1016;
// Beyond any card of these printers (at most 1324 columns, 4064 rows): a bound on what
// garbage in a header can make us allocate.
constexpr int kMaxCardWidth = 2048;
constexpr int kMaxCardHeight = 8192;

enum class Kind { Ink, Tint, Hatch };

struct InkRow {
    const char* name;
    unsigned char rgb[3];
    Kind kind;
};

// Names must match the panel's text exactly. The kind decides both the pass in Composite and
// whether the panel takes precedence in setting the picture's size. Real white would leave no mark
// on a white card, so that row holds a bluish colour.
const InkRow kInks[] = {
    {"Yellow", {255, 255, 0}, Kind::Ink},    {"Magenta", {255, 0, 255}, Kind::Ink},
    {"Cyan", {0, 255, 255}, Kind::Ink},      {"Black", {0, 0, 0}, Kind::Ink},
    {"BlackPl", {0, 0, 0}, Kind::Ink},       {"BlackPa", {0, 0, 0}, Kind::Ink},
    {"WrBitMap", {25, 25, 70}, Kind::Ink},   {"OverCort", {90, 110, 150}, Kind::Hatch},
    {"Fluor", {190, 60, 230}, Kind::Tint},   {"HeatSeal", {230, 140, 30}, Kind::Tint},
    {"Interval", {40, 170, 90}, Kind::Tint}, {"Silver", {150, 150, 165}, Kind::Tint},
    {"White", {120, 170, 235}, Kind::Tint},  {"ErBitMap", {230, 110, 110}, Kind::Tint},
};
// A name not in the table is drawn as a grey tint, so it still shows but cannot set the picture's
// size while an ink panel is present.
const InkRow kUnknownInk = {"", {128, 128, 128}, Kind::Tint};

const InkRow& InkOf(const std::string& name) {
    for (const InkRow& row : kInks)
        if (name == row.name)
            return row;
    return kUnknownInk;
}

// Rows per 300 dpi row for a set-area command's resolution mode (300 to 1200 dpi along).
int DirectScale(long long mode) {
    switch (mode) {
        case 1:
        case 2:
        case 4:
            return static_cast<int>(mode);
        // Zero marks an unknown mode; PanelBand then derives the height from the width and keeps a
        // yScale of 1.
        default:
            return 0;
    }
}

// A set-area command counts only for panels of its own group, so a position given for black is not
// applied to OverCort.
bool Announces(Command area, const std::string& panel) {
    switch (area) {
        case Command::SetYMC:
            return panel == "Yellow" || panel == "Magenta" || panel == "Cyan";
        case Command::SetK:
            return panel == "Black" || panel == "BlackPl" || panel == "BlackPa";
        case Command::SetO:
            return panel == "OverCort";
        default:
            return false;
    }
}

Band RewritableBand(size_t size, const Printer& printer) {
    Band b;
    b.rows = kRewritableRows;
    // A size that is not a whole number of rows leaves width 0, which PlaceBand refuses.
    if (size == 0 || size % kRewritableRows != 0)
        return b;
    // With the default of 81 bytes the limit is 89: a pitch of 81 gives 648 packed pixels, while a
    // pitch of 648 is read as one byte per pixel.
    const int pitch = static_cast<int>(size / kRewritableRows);
    // A packed one-bit row is the only size near the printer's row of bytes.
    b.width = pitch <= printer.rwRowBytes + 8 ? pitch * 8 : pitch;
    b.cardWidth = b.width;
    b.cardHeight = b.rows;
    return b;
}

// The plane's rows at the resolution across the card.
int CardRows(const Plane& plane) {
    // Rounds up so that a partial last group still counts: 2033 rows at yScale 2 make 1017.
    return (plane.height + plane.yScale - 1) / plane.yScale;
}

// The plane's ink under pixel (x, y) of a picture of the whole card.
unsigned char InkAt(const Plane& plane, int x, int y, const Rgb& picture) {
    // Scaling by both sizes lets a plane of another resolution than the picture be sampled; the
    // result rounds down.
    const long long py = 1LL * y * plane.height / picture.height;
    const long long px = 1LL * x * plane.width / picture.width;
    return plane.ink[static_cast<size_t>(py * plane.width + px)];
}

}  // namespace

Band PanelBand(const Event& panel, const Event* area, const Printer& printer) {
    if (panel.command == Command::RWImageData || panel.command == Command::RWEraseImageData)
        return RewritableBand(static_cast<size_t>(std::max(0LL, panel.Param("size"))), printer);
    Band b;
    if (panel.command != Command::ColorData)
        return b;
    b.width = static_cast<int>(panel.Param("width", 0));
    b.rows = static_cast<int>(panel.Param("height", 0));
    b.top = static_cast<int>(panel.Param("top", 0));
    if (b.width <= 0 || b.rows <= 0) {
        // Width 0 is the sign for a band that cannot be placed, so it is set even when only the
        // row count is bad.
        b.width = 0;
        return b;
    }
    const bool rewritable = panel.text == "WrBitMap" || panel.text == "ErBitMap";
    int height = 0;
    if (rewritable) {
        height = kDirectHeight;
        b.withinErase = panel.text == "WrBitMap";
    } else if (printer.retransfer) {
        height = static_cast<int>(1LL * kRetransferHeight * b.width / kRetransferWidth);
    } else {
        b.bottomUp = true;
        if (area && Announces(area->command, panel.text)) {
            b.x = static_cast<int>(area->Param("x", 0));
            b.top = static_cast<int>(area->Param("y", b.top));
            const int scale = DirectScale(area->Param("mode"));
            b.yScale = std::max(1, scale);
            // Mode 2 gives a card of 2032 rows. An unknown mode leaves 0 for the fallback below,
            // where a width of 656 gives 1016 rows.
            height = scale * kDirectHeight;
        }
        if (height == 0)
            height = static_cast<int>(1LL * kDirectHeight * b.width / kDirectWidth);
    }
    b.cardWidth = b.x + b.width;
    // A band that runs past the nominal height extends the card instead of failing PlaceBand's
    // height check.
    b.cardHeight = std::max(height, b.top + b.rows);
    return b;
}

int BandBits(size_t size, int width, int rows) {
    if (width <= 0 || rows <= 0 || size % static_cast<size_t>(rows) != 0)
        return 0;
    const size_t pitch = size / static_cast<size_t>(rows);
    // Extra bytes at the end of a row are accepted here, whereas a packed row must match exactly:
    // 648 pixels need 81 bytes.
    if (pitch >= static_cast<size_t>(width))
        return 8;
    if (pitch == (static_cast<size_t>(width) + 7) / 8)
        return 1;
    return 0;
}

bool PlaceBand(const unsigned char* data, size_t size, const Band& band, Plane& out,
               std::string& why) {
    const int bits = BandBits(size, band.width, band.rows);
    if (bits == 0 || band.cardWidth < band.x + band.width ||
        band.cardHeight < band.top + band.rows) {
        why = "bitmap size does not fit the panel's geometry";
        return false;
    }
    // Must come before the assign below, which allocates card width times card height bytes.
    if (band.cardWidth > kMaxCardWidth || band.cardHeight > kMaxCardHeight) {
        why = "panel lies beyond any card";
        return false;
    }
    out.width = band.cardWidth;
    out.height = band.cardHeight;
    out.yScale = band.yScale;
    out.withinErase = band.withinErase;
    out.ink.assign(static_cast<size_t>(out.width) * out.height, 0);
    const size_t pitch = size / static_cast<size_t>(band.rows);
    for (int r = 0; r < band.rows; ++r) {
        const unsigned char* src = data + pitch * r;
        // With top 10 and 3 rows stored bottom first, data row 0 lands on card row 12 and data row
        // 2 on card row 10.
        const int y = band.top + (band.bottomUp ? band.rows - 1 - r : r);
        unsigned char* dst = &out.ink[static_cast<size_t>(y) * out.width + band.x];
        if (bits == 8) {
            std::memcpy(dst, src, static_cast<size_t>(band.width));
            continue;
        }
        // The leftmost pixel is the high bit: column 10 is bit 5 of byte 1.
        for (int c = 0; c < band.width; ++c)
            dst[c] = (src[c >> 3] >> (7 - (c & 7)) & 1) ? 255 : 0;
    }
    return true;
}

Rgb PanelPicture(const std::string& name, const Plane& plane) {
    const InkRow& ink = InkOf(name);
    Rgb out{plane.width, plane.height, std::vector<unsigned char>(plane.ink.size() * 3)};
    // Blends from white to the ink by coverage: a value of 51 in yellow leaves blue at 204.
    for (size_t i = 0; i < plane.ink.size(); ++i) {
        const int v = plane.ink[i];
        for (int ch = 0; ch < 3; ++ch)
            out.px[3 * i + ch] =
                static_cast<unsigned char>((255 * (255 - v) + ink.rgb[ch] * v) / 255);
    }
    return out;
}

Rgb Composite(const std::vector<std::pair<std::string, const Plane*>>& panels) {
    Rgb out;
    const Plane* erase = nullptr;
    // Every panel covers the card. The narrowest ink panel sets the picture's size (any
    // panel when there is no ink): special panels of 600 dpi on a 300 dpi printer, and the
    // 300 dpi overlay on a 600 dpi one, are drawn on the card of the inks.
    const Plane* card = nullptr;
    bool cardInk = false;
    for (const auto& p : panels) {
        const bool ink = InkOf(p.first).kind == Kind::Ink;
        const Plane& plane = *p.second;
        // The first ink replaces a non-ink choice whatever the order of the list; at equal width
        // the plane with more card rows wins.
        if (!card || (ink && !cardInk) ||
            (ink == cardInk &&
             (plane.width < card->width ||
              (plane.width == card->width && CardRows(plane) > CardRows(*card))))) {
            card = &plane;
            cardInk = ink;
        }
        if (p.first == "ErBitMap")
            erase = &plane;
    }
    if (card) {
        out.width = card->width;
        out.height = CardRows(*card);
    }
    out.px.assign(static_cast<size_t>(out.width) * out.height * 3, 255);
    // Inks multiply (they absorb light); tints and the hatch are laid over the result.
    for (Kind pass : {Kind::Ink, Kind::Tint, Kind::Hatch}) {
        for (const auto& p : panels) {
            const InkRow& ink = InkOf(p.first);
            if (ink.kind != pass)
                continue;
            const Plane& plane = *p.second;
            // Without an erase panel in the list the print is drawn unclipped.
            const Plane* clip = plane.withinErase ? erase : nullptr;
            for (int y = 0; y < out.height; ++y) {
                // The plane's rows that make up this row of the card.
                const int y0 = static_cast<int>(1LL * y * plane.height / out.height);
                // At least one row is taken, so a plane coarser than the picture repeats rows and
                // the division below never meets zero. A 2032-row plane on 1016 rows averages its
                // rows 2 and 3 for y = 1.
                const int y1 =
                    std::max(y0 + 1, static_cast<int>(1LL * (y + 1) * plane.height / out.height));
                unsigned char* dst = &out.px[static_cast<size_t>(y) * out.width * 3];
                for (int x = 0; x < out.width; ++x) {
                    if (clip && !InkAt(*clip, x, y, out))
                        continue;
                    // Columns are picked, not averaged: a plane twice as wide as the picture
                    // contributes every second pixel.
                    const size_t px = static_cast<size_t>(1LL * x * plane.width / out.width);
                    int sum = 0;
                    for (int r = y0; r < y1; ++r)
                        sum += plane.ink[static_cast<size_t>(r) * plane.width + px];
                    const int v = sum / (y1 - y0);
                    // The hatch marks two of every eight diagonals, which leaves the picture under
                    // the overlay visible.
                    if (v == 0 || (pass == Kind::Hatch && (x + y) % 8 >= 2))
                        continue;
                    // In the ink pass full black takes 255 to 0, and a value of 128 takes it to
                    // 127. The other passes stop at half strength: a full tint averages its colour
                    // with what lies beneath.
                    for (int ch = 0; ch < 3; ++ch) {
                        unsigned char& d = dst[3 * x + ch];
                        if (pass == Kind::Ink)
                            d = static_cast<unsigned char>(
                                d * (255 * 255 - v * (255 - ink.rgb[ch])) / (255 * 255));
                        else
                            d = static_cast<unsigned char>((d * (510 - v) + ink.rgb[ch] * v) / 510);
                    }
                }
            }
        }
    }
    return out;
}

}  // namespace zvinspect
