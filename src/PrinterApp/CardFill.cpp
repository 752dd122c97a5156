/*
 * Stretches a page drawn on the 54 x 86 mm card over a card of another size. FillHeader decides
 * whether a page qualifies and derives the target header; FillPixels then resamples the rows to
 * that size, with positions and weights from Taps. The header check has to come first, since the
 * resampling relies on sizes above zero, 8-bit colours and rows without padding.
 */
#include "PrinterApp/CardFill.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The PWG card in points, as PAPPL writes it in the page header (54 x 86 mm).
constexpr float kCardWidth = 5400 * 72.0f / 2540;
constexpr float kCardLength = 8600 * 72.0f / 2540;

// PageSize holds whole points while the card measures about 153.07 x 243.78, so 153 x 244 has to
// match.
bool Near(float points, float wanted) {
    return std::fabs(points - wanted) <= 1.0f;
}

// Source position and weight of each target position along one axis, sampled at the pixel
// centres.
struct Tap {
    unsigned low;
    unsigned high;
    float weight;  // of `high`
};

// With from 2 and to 4 the scale is 0.5 and the positions are -0.25, 0.25, 0.75 and 1.25. The
// first is raised to 0; the last gets low and high both 1, so its weight changes nothing. from
// must be above 0, or from - 1 would wrap.
std::vector<Tap> Taps(unsigned from, unsigned to) {
    std::vector<Tap> taps(to);
    float scale = static_cast<float>(from) / static_cast<float>(to);
    for (unsigned i = 0; i < to; ++i) {
        float at = std::max(0.0f, (static_cast<float>(i) + 0.5f) * scale - 0.5f);
        unsigned low = std::min(static_cast<unsigned>(at), from - 1);
        taps[i] = {low, std::min(low + 1, from - 1), at - static_cast<float>(low)};
    }
    return taps;
}

}  // namespace

bool FillHeader(const cups_page_header2_t& page, float width, float length,
                cups_page_header2_t& card) {
    bool landscape = page.PageSize[0] > page.PageSize[1];
    float pageWidth = static_cast<float>(page.PageSize[landscape ? 1 : 0]);
    float pageLength = static_cast<float>(page.PageSize[landscape ? 0 : 1]);
    if (!Near(pageWidth, kCardWidth) || !Near(pageLength, kCardLength) ||
        page.cupsBitsPerColor != 8 || page.cupsBitsPerPixel % 8 != 0 || page.cupsWidth == 0 ||
        page.cupsHeight == 0 || page.cupsBytesPerLine != page.cupsWidth * page.cupsBitsPerPixel / 8)
        return false;
    // The caller gives the model's card upright, so a landscape page needs the two lengths
    // exchanged to match its own axes.
    if (landscape)
        std::swap(width, length);
    card = page;
    // At 300 dpi a width of 157.44 points gives 157.44 * 300 / 72 = 656 pixels, while PageSize[0]
    // is rounded to 157.
    card.cupsWidth = static_cast<unsigned>(std::lround(width * page.HWResolution[0] / 72.0f));
    card.cupsHeight = static_cast<unsigned>(std::lround(length * page.HWResolution[1] / 72.0f));
    card.cupsBytesPerLine = card.cupsWidth * (page.cupsBitsPerPixel / 8);
    card.PageSize[0] = static_cast<unsigned>(std::lround(width));
    card.PageSize[1] = static_cast<unsigned>(std::lround(length));
    card.cupsPageSize[0] = width;
    card.cupsPageSize[1] = length;
    card.ImagingBoundingBox[0] = card.ImagingBoundingBox[1] = 0;
    card.ImagingBoundingBox[2] = card.PageSize[0];
    card.ImagingBoundingBox[3] = card.PageSize[1];
    card.cupsImagingBBox[0] = card.cupsImagingBBox[1] = 0;
    card.cupsImagingBBox[2] = width;
    card.cupsImagingBBox[3] = length;
    return true;
}

void FillPixels(const unsigned char* from, unsigned fromWidth, unsigned fromHeight,
                unsigned char* to, unsigned toWidth, unsigned toHeight, unsigned channels) {
    const std::vector<Tap> across = Taps(fromWidth, toWidth);
    const std::vector<Tap> along = Taps(fromHeight, toHeight);
    const size_t fromLine = static_cast<size_t>(fromWidth) * channels;
    for (unsigned y = 0; y < toHeight; ++y) {
        const unsigned char* top = from + along[y].low * fromLine;
        const unsigned char* bottom = from + along[y].high * fromLine;
        const float down = along[y].weight;
        for (unsigned x = 0; x < toWidth; ++x) {
            const size_t left = across[x].low * channels;
            const size_t right = across[x].high * channels;
            const float side = across[x].weight;
            for (unsigned c = 0; c < channels; ++c) {
                // The difference is a signed int, so falling values work too: 20 and 10 at weight
                // 0.25 give 17.5. Blending between source values keeps the result within 0 to 255.
                float upper = top[left + c] + (top[right + c] - top[left + c]) * side;
                float lower = bottom[left + c] + (bottom[right + c] - bottom[left + c]) * side;
                *to++ = static_cast<unsigned char>(std::lround(upper + (lower - upper) * down));
            }
        }
    }
}
