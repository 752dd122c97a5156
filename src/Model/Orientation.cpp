#include "Model/Orientation.h"

void Reorder(xImage& image, RowOrder from, RowOrder to) {
    if (from != to)
        image.FlipVertical();
}

void Orient(xImage& image, const Orientation& how, const std::function<void(xImage&)>& size,
            const std::function<void(OrientStep, const xImage&)>& before) {
    const auto step = [&](OrientStep s) {
        if (before)
            before(s, image);
    };
    const auto reorder = [&] {
        if (how.arrives != how.stored) {
            step(OrientStep::Reorder);
            Reorder(image, how.arrives, how.stored);
        }
    };
    if (image.GetWidth() > image.GetHeight()) {
        step(OrientStep::QuarterTurn);
        image.Rotate(-90);
    }
    // A half turn and a reorder commute; only sizing must keep its place.
    if (how.sizeStored)
        reorder();
    if (size)
        size(image);
    if (how.halfTurn) {
        step(OrientStep::HalfTurn);
        image.Rotate(180);
    }
    if (!how.sizeStored)
        reorder();
}
