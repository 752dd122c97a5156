// Two-level conversions on the page sizes of the direct-to-card (656 x 1016) and retransfer
// (1324 x 2112) models.
#include <benchmark/benchmark.h>

#include "FreshCopy.h"
#include "Image/ximage.h"

namespace {

// A smooth diagonal ramp with a fine ripple: every level occurs, no two rows alike.
void GreyPage(xImage& img, unsigned w, unsigned h) {
    img.Create(w, h, 8);
    for (unsigned y = 0; y < h; ++y) {
        unsigned char* row = img.GetScanLine(static_cast<int>(y));
        for (unsigned x = 0; x < w; ++x) {
            row[x] = static_cast<unsigned char>((x * 255 / w + y * 255 / h) / 2 + (x * y) % 7);
        }
    }
}

// Runs `op` on a fresh grey page of the benchmark's size.
template <typename Op>
void OnGreyPage(benchmark::State& state, Op op) {
    xImage source;
    GreyPage(source, static_cast<unsigned>(state.range(0)), static_cast<unsigned>(state.range(1)));
    RunOnFreshCopy(state, source, op);
}

void BM_OrderDitherByte(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(2));
    OnGreyPage(state, [mode](xImage& img) { img.OrderDitherByte(mode); });
}

void BM_Dither(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(2));
    OnGreyPage(state, [mode](xImage& img) { img.Dither(mode); });
}

void BM_Threshold8Bits(benchmark::State& state) {
    OnGreyPage(state, [](xImage& img) { img.Threshold8Bits(55); });
}

void BM_Threshold(benchmark::State& state) {
    OnGreyPage(state, [](xImage& img) { img.Threshold(55); });
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({656, 1016})->Args({1324, 2112})->Unit(benchmark::kMillisecond);
}

void SizesAndModes(benchmark::internal::Benchmark* b, int modes) {
    for (int mode = 0; mode < modes; ++mode) {
        b->Args({656, 1016, mode})->Args({1324, 2112, mode});
    }
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_OrderDitherByte)->Apply([](benchmark::internal::Benchmark* b) {
    SizesAndModes(b, 4);
});
BENCHMARK(BM_Dither)->Apply([](benchmark::internal::Benchmark* b) { SizesAndModes(b, 3); });
BENCHMARK(BM_Threshold8Bits)->Apply(Sizes);
BENCHMARK(BM_Threshold)->Apply(Sizes);
