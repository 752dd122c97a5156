// The orientation rule on a tiny image whose one marked pixel shows where each step puts it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Model/Orientation.h"

namespace {

using Cell = std::pair<unsigned, unsigned>;  // stored row, column

// An 8-bit image of `width` x `height` with one pixel of 255 at `marked`.
void Marked(xImage& image, unsigned width, unsigned height, Cell marked) {
    ASSERT_TRUE(image.Create(width, height, 8));
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned x = 0; x < width; ++x)
            image.GetScanLine(static_cast<int>(row))[x] = 0;
    }
    image.GetScanLine(static_cast<int>(marked.first))[marked.second] = 255;
}

Cell Find(const xImage& image) {
    for (unsigned row = 0; row < image.GetHeight(); ++row) {
        for (unsigned x = 0; x < image.GetWidth(); ++x) {
            if (image.GetScanLine(static_cast<int>(row))[x] == 255)
                return {row, x};
        }
    }
    return {~0u, ~0u};
}

constexpr RowOrder kTop = RowOrder::TopFirst;
constexpr RowOrder kBottom = RowOrder::BottomFirst;

TEST(Orient, PortraitImageIsTurnedAndReorderedAsAsked) {
    struct Case {
        const char* why;
        Orientation how;
        Cell at;
    };
    const Case cases[] = {
        {"same order, no turn", {kTop, kTop}, {0, 0}},
        {"other order", {kTop, kBottom}, {3, 0}},
        {"other order, from bottom first", {kBottom, kTop}, {3, 0}},
        {"half turn", {kBottom, kBottom, true}, {3, 2}},
        {"half turn and other order", {kTop, kBottom, true}, {0, 2}},
        {"other order, sized as stored", {kTop, kBottom, false, true}, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        xImage image;
        Marked(image, 3, 4, {0, 0});
        Orient(image, c.how);
        EXPECT_EQ(image.GetWidth(), 3u);
        EXPECT_EQ(image.GetHeight(), 4u);
        EXPECT_EQ(Find(image), c.at);
    }
}

// Sizing must see the rows where the caller asked: the box filter's rounding differs between
// the two orders, so a moved sizing step changes the printed rows.
TEST(Orient, SizingRunsUprightAndBeforeOrAfterTheReorder) {
    // Where a landscape image's marked pixel lies once upright, before any other step.
    Cell upright{};
    {
        xImage image;
        Marked(image, 4, 3, {0, 0});
        Orient(image, {kTop, kTop}, [&](xImage& m) {
            upright = Find(m);
            return true;
        });
        ASSERT_EQ(image.GetWidth(), 3u);
        ASSERT_EQ(Find(image), upright);
    }
    for (bool sizeStored : {false, true}) {
        SCOPED_TRACE(sizeStored ? "sized as stored" : "sized as arrived");
        xImage image;
        Marked(image, 4, 3, {0, 0});
        std::vector<OrientStep> steps;
        Cell seen{};
        Orient(
            image, {kBottom, kTop, true, sizeStored},
            [&](xImage& m) {
                seen = Find(m);
                return true;
            },
            [&](OrientStep step, const xImage&) { steps.push_back(step); });
        const Cell reordered{3 - upright.first, upright.second};
        EXPECT_EQ(seen, sizeStored ? reordered : upright);
        const std::vector<OrientStep> order =
            sizeStored ? std::vector<OrientStep>{OrientStep::QuarterTurn, OrientStep::Reorder,
                                                 OrientStep::HalfTurn}
                       : std::vector<OrientStep>{OrientStep::QuarterTurn, OrientStep::HalfTurn,
                                                 OrientStep::Reorder};
        EXPECT_EQ(steps, order);
        // The same end either way for an image the sizing leaves alone.
        EXPECT_EQ(Find(image), (Cell{upright.first, 2 - upright.second}));
    }
}

TEST(Reorder, FlipsOnlyBetweenDifferentOrders) {
    xImage image;
    Marked(image, 2, 5, {1, 1});
    Reorder(image, kTop, kTop);
    EXPECT_EQ(Find(image), (Cell{1, 1}));
    Reorder(image, kBottom, kTop);
    EXPECT_EQ(Find(image), (Cell{3, 1}));
}

}  // namespace

// A step that fails stops the rule there and says so, so no half-turned page prints.
TEST(Orient, FailedStepIsReported) {
    xImage image;
    Marked(image, 4, 3, {0, 0});
    EXPECT_FALSE(Orient(image, {kTop, kTop, true}, [](xImage&) { return false; }));
    xImage empty;
    EXPECT_FALSE(Orient(empty, {kTop, kTop, true}));
    EXPECT_TRUE(Orient(image, {kTop, kBottom, true}));
}
