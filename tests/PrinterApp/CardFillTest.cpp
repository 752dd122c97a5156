#include <gtest/gtest.h>

#include <vector>

#include "PrinterApp/CardFill.h"

namespace {

cups_page_header2_t Page(unsigned widthPt, unsigned lengthPt, unsigned width, unsigned height,
                         unsigned dpi, unsigned bitsPerPixel) {
    cups_page_header2_t h = {};
    h.PageSize[0] = widthPt;
    h.PageSize[1] = lengthPt;
    h.HWResolution[0] = h.HWResolution[1] = dpi;
    h.cupsWidth = width;
    h.cupsHeight = height;
    h.cupsBitsPerColor = 8;
    h.cupsBitsPerPixel = bitsPerPixel;
    h.cupsBytesPerLine = width * bitsPerPixel / 8;
    return h;
}

// Pages on the PWG card go onto the model's card, turned as they come; pages of the model's
// own size, and pages the stretch cannot take, stay as they are.
TEST(CardFill, PagesOnThePwgCardGetTheModelsCard) {
    struct Row {
        cups_page_header2_t page;
        float width, length;  // the model's card, points
        bool filled;
        unsigned width_px, height_px, bytesPerLine;
    };
    const Row rows[] = {
        {Page(153, 244, 637, 1015, 300, 24), 157.44f, 243.84f, true, 656, 1016, 1968},
        {Page(153, 244, 637, 1015, 300, 8), 155.52f, 243.84f, true, 648, 1016, 648},
        {Page(244, 153, 1015, 637, 300, 24), 157.44f, 243.84f, true, 1016, 656, 3048},
        {Page(153, 244, 1275, 2031, 600, 24), 158.88f, 253.44f, true, 1324, 2112, 3972},
        // The model's own card: as the filter prints it.
        {Page(157, 244, 656, 1016, 300, 24), 157.44f, 243.84f, false, 0, 0, 0},
        // One bit a pixel.
        {Page(153, 244, 637, 1015, 300, 1), 157.44f, 243.84f, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        cups_page_header2_t card = {};
        SCOPED_TRACE(std::to_string(row.page.cupsWidth) + "x" +
                     std::to_string(row.page.cupsHeight) + " at " +
                     std::to_string(row.page.cupsBitsPerPixel) + " bits");
        ASSERT_EQ(FillHeader(row.page, row.width, row.length, card), row.filled);
        if (!row.filled)
            continue;
        EXPECT_EQ(card.cupsWidth, row.width_px);
        EXPECT_EQ(card.cupsHeight, row.height_px);
        EXPECT_EQ(card.cupsBytesPerLine, row.bytesPerLine);
        EXPECT_EQ(card.cupsBitsPerPixel, row.page.cupsBitsPerPixel);
        EXPECT_EQ(card.ImagingBoundingBox[2], card.PageSize[0]);
        EXPECT_EQ(card.ImagingBoundingBox[3], card.PageSize[1]);
    }
}

// Stretched, the picture's edges reach the card's edges and its colours stay: a solid
// picture stays solid, the corners keep their pixels and a ramp keeps rising.
TEST(CardFill, PixelsReachTheEdgesOfTheCard) {
    // 3 x 2 RGB: red ramp across, the green a row's number, blue constant.
    const std::vector<unsigned char> from = {0, 0,   50, 100, 0,   50, 200, 0,   50,
                                             0, 255, 50, 100, 255, 50, 200, 255, 50};
    std::vector<unsigned char> to(7 * 5 * 3, 1);
    FillPixels(from.data(), 3, 2, to.data(), 7, 5, 3);
    auto at = [&](unsigned x, unsigned y, unsigned c) { return to[(y * 7 + x) * 3 + c]; };
    EXPECT_EQ(at(0, 0, 0), 0);
    EXPECT_EQ(at(6, 0, 0), 200);
    EXPECT_EQ(at(0, 4, 1), 255);
    EXPECT_EQ(at(6, 4, 1), 255);
    for (unsigned y = 0; y < 5; ++y) {
        for (unsigned x = 0; x < 7; ++x) {
            EXPECT_EQ(at(x, y, 2), 50) << x << "," << y;
            if (x > 0) {
                EXPECT_GE(at(x, y, 0), at(x - 1, y, 0)) << x << "," << y;
            }
        }
    }
}

}  // namespace
