// Plane cutting, valid areas and mask fills on the page sizes of the direct-to-card
// (656 x 1016) and retransfer (1324 x 2112) models.
#include <benchmark/benchmark.h>

#include <vector>

#include "FreshCopy.h"
#include "Image/ximage.h"

namespace {

// A colour page with a pure-black band and text-like black specks on a light background.
void ColourPage(xImage& img, unsigned w, unsigned h) {
    img.Create(w, h, 24);
    for (unsigned y = 0; y < h; ++y) {
        unsigned char* px = img.GetScanLine(static_cast<int>(y));
        for (unsigned x = 0; x < w; ++x, px += 3) {
            // Two sources of black. The band is 39 rows high, for h = 1016 rows 339 to 377. The
            // specks are blocks of 3 x 5 pixels, one in every 33 pixels across, moving 3 pixels
            // left with every 5 rows down.
            bool black = (y > h / 3 && y < h / 3 + 40) || ((x / 3 + y / 5) % 11 == 0);
            // The colours stay within 200 to 249, 180 to 249 and 230, so no background pixel has a
            // zero channel and only the band and specks are pure black.
            px[0] = black ? 0 : static_cast<unsigned char>(200 + x % 50);
            px[1] = black ? 0 : static_cast<unsigned char>(180 + y % 70);
            px[2] = black ? 0 : 230;
        }
    }
}

// Black over the middle three fifths of the card, white around it: the large black area that
// makes per-pixel diamond painting slow.
void CardMask(xImage& mask, unsigned w, unsigned h) {
    mask.Create(w, h, 8);
    for (unsigned y = 0; y < h; ++y) {
        unsigned char* row = mask.GetScanLine(static_cast<int>(y));
        for (unsigned x = 0; x < w; ++x) {
            // Both comparisons are strict and the bounds are integer divisions: at 656 x 1016
            // black covers columns 132 to 523 and rows 204 to 811.
            bool black = x > w / 5 && x < 4 * w / 5 && y > h / 5 && y < 4 * h / 5;
            row[x] = black ? 0 : 255;
        }
    }
}

// Width and Height read the first two benchmark arguments, so every registration must give the
// page size first and any radius third.
unsigned Width(const benchmark::State& state) {
    return static_cast<unsigned>(state.range(0));
}
unsigned Height(const benchmark::State& state) {
    return static_cast<unsigned>(state.range(1));
}

void BM_ExtractBlack(benchmark::State& state) {
    xImage page, mask, black;
    ColourPage(page, Width(state), Height(state));
    CardMask(mask, Width(state), Height(state));
    // Only `img` is renewed for each iteration. The mask and the output image are captured by
    // reference, and `black` carries over from one iteration to the next.
    RunOnFreshCopy(state, page, [&](xImage& img) { img.ExtractBlack(&mask, &black); });
}

// The tolerant rule, where every pixel needs its channels' spread.
void BM_ExtractBlackTolerant(benchmark::State& state) {
    xImage page, mask, black;
    ColourPage(page, Width(state), Height(state));
    CardMask(mask, Width(state), Height(state));
    RunOnFreshCopy(state, page, [&](xImage& img) { img.ExtractBlack(&mask, &black, {48, 12}); });
}

void BM_ExtractYMC(benchmark::State& state) {
    xImage page, y, m, c;
    ColourPage(page, Width(state), Height(state));
    // The same page is read in every iteration without a fresh copy, and the three output images
    // are reused. The item count is therefore set here and not by RunOnFreshCopy.
    for (auto _ : state) {
        page.ExtractYMC(&y, &m, &c);
        benchmark::DoNotOptimize(c.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// Black through the mask and the Y, M, C split in the one pass a page at its output size takes.
void BM_ExtractPlanes(benchmark::State& state) {
    xImage page, mask, k, y, m, c;
    ColourPage(page, Width(state), Height(state));
    CardMask(mask, Width(state), Height(state));
    RunOnFreshCopy(state, page, [&](xImage& img) { img.ExtractPlanes(&mask, &k, &y, &m, &c); });
}

// What a side that waits for the card's other side keeps of its page.
void BM_ToWhiteMap(benchmark::State& state) {
    xImage page;
    ColourPage(page, Width(state), Height(state));
    RunOnFreshCopy(state, page, [](xImage& img) { img.ToWhiteMap(); });
}

void BM_GetContentBounds(benchmark::State& state) {
    xImage page, k;
    ColourPage(page, Width(state), Height(state));
    // The black plane is extracted once, with no mask, before timing starts; the loop measures
    // only the bounds search.
    page.ExtractBlack(nullptr, &k);
    for (auto _ : state) {
        benchmark::DoNotOptimize(k.GetContentBounds(true));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void BM_CombiMask(benchmark::State& state) {
    xImage page, mask;
    ColourPage(page, Width(state), Height(state));
    CardMask(mask, Width(state), Height(state));
    // The radius is the third argument, read once outside the timed lambda.
    const int radius = static_cast<int>(state.range(2));
    RunOnFreshCopy(state, page,
                   [&](xImage& img) { img.CombiMask(&mask, MASK_VALID_WHITE, radius, 255); });
}

void BM_EnlargeWhite(benchmark::State& state) {
    xImage mask;
    CardMask(mask, Width(state), Height(state));
    const int radius = static_cast<int>(state.range(2));
    RunOnFreshCopy(state, mask, [&](xImage& img) { img.EnlargeWhite(radius, 255); });
}

void BM_Offset(benchmark::State& state) {
    xImage mask;
    CardMask(mask, Width(state), Height(state));
    // The two shifts have opposite signs, so one run covers a positive and a negative offset.
    RunOnFreshCopy(state, mask, [](xImage& img) { img.Offset(12, -7); });
}

void BM_ExtractValidBytes(benchmark::State& state) {
    xImage mask;
    CardMask(mask, Width(state), Height(state));
    // The mask is thresholded once before the loop, so only the extraction is timed. `bytes` also
    // lives outside the loop, which lets the vector keep its storage between iterations.
    mask.Threshold(128);
    std::vector<unsigned char> bytes;
    for (auto _ : state) {
        mask.ExtractValidBytes(bytes, true, 0, 0);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({656, 1016})->Args({1324, 2112})->Unit(benchmark::kMillisecond);
}

// Registers both page sizes for each radius: {0, 2, 30} gives six runs, {2, 30} gives four.
void SizesAndRadii(benchmark::internal::Benchmark* b, std::vector<int> radii) {
    for (int r : radii) {
        b->Args({656, 1016, r})->Args({1324, 2112, r});
    }
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ExtractBlack)->Apply(Sizes);
BENCHMARK(BM_ExtractBlackTolerant)->Apply(Sizes);
BENCHMARK(BM_ExtractYMC)->Apply(Sizes);
BENCHMARK(BM_ExtractPlanes)->Apply(Sizes);
BENCHMARK(BM_ToWhiteMap)->Apply(Sizes);
BENCHMARK(BM_GetContentBounds)->Apply(Sizes);
BENCHMARK(BM_CombiMask)->Apply([](benchmark::internal::Benchmark* b) {
    SizesAndRadii(b, {0, 2, 30});
});
BENCHMARK(BM_EnlargeWhite)->Apply([](benchmark::internal::Benchmark* b) {
    SizesAndRadii(b, {2, 30});
});
BENCHMARK(BM_Offset)->Apply(Sizes);
BENCHMARK(BM_ExtractValidBytes)->Apply(Sizes);
