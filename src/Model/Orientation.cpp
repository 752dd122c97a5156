/*
 * Brings an image to portrait, to its size and to the stored row order, stopping at the first step
 * that fails, with the earlier steps left in place.
 */
#include "Model/Orientation.h"

bool Reorder(xImage& image, RowOrder from, RowOrder to) {
    return from == to || image.FlipVertical();
}

bool Orient(xImage& image, const Orientation& how, const std::function<bool(xImage&)>& size,
            const std::function<void(OrientStep, const xImage&)>& before) {
    const auto step = [&](OrientStep s) {
        if (before)
            before(s, image);
    };
    const auto reorder = [&] {
        if (how.arrives == how.stored)
            return true;
        step(OrientStep::Reorder);
        return Reorder(image, how.arrives, how.stored);
    };
    // 1016 x 656 becomes 656 x 1016; a square image is not turned.
    if (image.GetWidth() > image.GetHeight()) {
        step(OrientStep::QuarterTurn);
        if (!image.Rotate(-90))
            return false;
    }
    // A half turn and a reorder commute; only sizing must keep its place.
    if (how.sizeStored && !reorder())
        return false;
    if (size && !size(image))
        return false;
    if (how.halfTurn) {
        step(OrientStep::HalfTurn);
        if (!image.Rotate(180))
            return false;
    }
    // With sizeStored the rows were already reordered above, and a second flip would undo the
    // first.
    return how.sizeStored || reorder();
}
