// Timing of in-place image operations: each iteration starts from an untimed copy.
#pragma once

#include <benchmark/benchmark.h>

#include "Image/ximage.h"

// Times `op` on a fresh copy of `source`; items are the pixels of range(0) x range(1).
template <typename Op>
void RunOnFreshCopy(benchmark::State& state, const xImage& source, Op op) {
    xImage img;
    for (auto _ : state) {
        state.PauseTiming();
        source.CopyTo(&img, true);
        state.ResumeTiming();
        op(img);
        benchmark::DoNotOptimize(img.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
