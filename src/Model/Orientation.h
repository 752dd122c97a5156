// The one rule that takes a page or a mask from how it arrives to how the model stores it.
#pragma once

#include <functional>

#include "Image/ximage.h"
#include "Model/Model.h"

struct Orientation {
    RowOrder arrives;
    RowOrder stored;
    bool halfTurn = false;
    // Sizing runs on the rows in their stored order rather than as they arrived: the box
    // filter rounds halves one way, so the two orders can differ by a row.
    bool sizeStored = false;
};

enum class OrientStep { QuarterTurn, HalfTurn, Reorder };

// Puts the rows of an image that lie in order `from` in order `to`; false when it could not.
bool Reorder(xImage& image, RowOrder from, RowOrder to);

// A landscape image takes a quarter turn back to portrait, `size` (when given) brings it to
// its size, a half turn follows when asked, and its rows are put in the stored order.
// `before` (when given) hears of each of the three steps just before it is taken. False when
// a step (sizing included) failed.
bool Orient(xImage& image, const Orientation& how,
            const std::function<bool(xImage&)>& size = nullptr,
            const std::function<void(OrientStep, const xImage&)>& before = nullptr);
