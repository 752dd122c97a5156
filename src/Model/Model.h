// The printer models: one row each, read by the filter, the configuration generator and the
// inspector. A model of an existing family is one row here plus its entry in data/zavcp.drv.
#pragma once

#include <cstddef>

enum class ModelFamily {
    DirectToCard,      // prints each side straight onto the card
    Rewritable,        // writes and erases rewritable cards, no ribbon
    Retransfer,        // prints onto film, then transfers the film onto the card
    ColourRewritable,  // colour from a ribbon beside a rewritable area
};

// How the rows of an image lie in memory: raster pages arrive top row first, masks loaded
// from BMP files bottom row first.
enum class RowOrder { TopFirst, BottomFirst };

// Basic frames, or model 241's extended frames (magic, code, frame number, checksum).
enum class FrameFormat { Basic, Extended };

struct ModelInfo {
    int number;  // the PPD's model number
    const char* name;
    ModelFamily family;
    const char* folder;       // configuration folder below the root
    unsigned baseDpi;         // resolution of the card size below, and the raster's
    unsigned cardWidth;       // dots across the card at baseDpi
    unsigned cardHeight;      // dots along it
    bool selectableDpi;       // ResolutionColor and ResolutionMono set the dots along
    bool colour;              // prints from a ribbon: colour profiles and panel masks
    RowOrder colourRows;      // how colour panels and their masks are stored
    RowOrder rewritableRows;  // how rewritable bitmaps and erase masks are stored
    FrameFormat frames;
    unsigned replyLength;  // bytes of a command reply
    // Bands are placed by area commands counted from the plane's far end, which carry the
    // resolution mode; without, by their first stored row and with no mode at all.
    bool areaCommands;
    bool overlayPanel;         // the overlay panel of YMCKO ribbons is printed
    unsigned rewritableWidth;  // dots across the rewritable bitmap; 0 without one
    unsigned duplexSides;      // sides printed of a two-sided card: 1 when only the front
};

// The CMake build reads the model numbers from the first field of these rows.
inline constexpr ModelInfo kModels[] = {
    {120, "Vela", ModelFamily::DirectToCard, "VelaDriver/Filter/", 300, 656, 1016, true, true,
     RowOrder::BottomFirst, RowOrder::TopFirst, FrameFormat::Basic, 8, true, true, 0, 2},
    {121, "Lyra", ModelFamily::Rewritable, "LyraDriver/Filter/", 300, 648, 1016, false, false,
     RowOrder::TopFirst, RowOrder::TopFirst, FrameFormat::Basic, 8, true, false, 648, 1},
    {122, "Mira", ModelFamily::DirectToCard, "MiraDriver/Filter/", 300, 656, 1016, true, true,
     RowOrder::BottomFirst, RowOrder::TopFirst, FrameFormat::Basic, 8, true, true, 0, 2},
    {123, "Nova", ModelFamily::DirectToCard, "NovaDriver/Filter/", 300, 656, 1016, false, true,
     RowOrder::BottomFirst, RowOrder::TopFirst, FrameFormat::Basic, 8, true, true, 0, 2},
    {240, "Orca", ModelFamily::Retransfer, "OrcaDriver/Filter/", 600, 1324, 2112, false, true,
     RowOrder::TopFirst, RowOrder::TopFirst, FrameFormat::Basic, 8, false, false, 0, 2},
    {241, "Pike", ModelFamily::Retransfer, "PikeDriver/Filter/", 600, 1324, 2112, false, true,
     RowOrder::TopFirst, RowOrder::TopFirst, FrameFormat::Extended, 22, false, true, 0, 2},
    {350, "Hydra", ModelFamily::ColourRewritable, "HydraDriver/Filter/", 300, 656, 1016, true, true,
     RowOrder::BottomFirst, RowOrder::TopFirst, FrameFormat::Basic, 8, true, true, 656, 2},
};

// The row of a model number; null for a number no row has.
constexpr const ModelInfo* FindModel(int number) {
    for (const ModelInfo& model : kModels) {
        if (model.number == number)
            return &model;
    }
    return nullptr;
}

// A model with a rewritable bitmap gets its page in the bitmap's row order (the bitmap is
// made from the page as rendered); any other in its colour panels' order.
constexpr RowOrder PageRows(const ModelInfo& model) {
    return model.rewritableWidth != 0 ? model.rewritableRows : model.colourRows;
}

// Bytes of one row of the rewritable bitmap.
constexpr size_t RewritableRowBytes(const ModelInfo& model) {
    return (model.rewritableWidth + 7) / 8;
}
