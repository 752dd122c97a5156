// The image operations on whole pages: 656 x 1016 (300 dpi) and 1324 x 2112 (600 dpi), 24 bits.
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "FreshCopy.h"
#include "Image/xcms.h"
#include "Image/ximage.h"
#include "support/BmpWriter.h"
#include "support/FilterRun.h"

namespace {

// A page with colour gradients and noise, so no operation meets only uniform data.
void Page(xImage& img, unsigned w, unsigned h, unsigned bpp = 24) {
    img.Create(w, h, bpp);
    srand(7);
    for (unsigned r = 0; r < h; ++r) {
        unsigned char* p = img.GetScanLine(static_cast<int>(r));
        for (unsigned i = 0; i < img.GetPitch(); ++i) {
            p[i] = static_cast<unsigned char>((i + r) / 4 + rand() % 32);
        }
    }
}

#define PAGE_SIZES ->Args({656, 1016})->Args({1324, 2112})->Unit(benchmark::kMillisecond)

// Operations that can run again on their own result.
template <bool (*Op)(xImage&)>
void Repeated(benchmark::State& state) {
    xImage img;
    Page(img, static_cast<unsigned>(state.range(0)), static_cast<unsigned>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Op(img));
    }
}

// Operations that need a fresh page every time; the copy is not timed.
template <bool (*Op)(xImage&)>
void Fresh(benchmark::State& state) {
    xImage page;
    Page(page, static_cast<unsigned>(state.range(0)), static_cast<unsigned>(state.range(1)));
    RunOnFreshCopy(state, page, [](xImage& img) { benchmark::DoNotOptimize(Op(img)); });
}

bool ConvertRgbAndBgr(xImage& img) {
    return img.ConvertRgbAndBgr();
}
bool FlipVertical(xImage& img) {
    return img.FlipVertical();
}
bool RotateHalf(xImage& img) {
    return img.Rotate(180);
}
bool RotateQuarter(xImage& img) {
    return img.Rotate(-90);
}
bool Brightness(xImage& img) {
    return img.AdjustBrightness(20);
}
bool Contrast(xImage& img) {
    return img.AdjustContrast(30);
}
bool Saturate(xImage& img) {
    return img.AdjustSaturate(40);
}
bool Invert(xImage& img) {
    return img.Invert();
}
bool ToGray(xImage& img) {
    return img.ToGray();
}
// A page 40 pixels too wide and 40 too short: cropped across, padded down.
bool CenFormat(xImage& img) {
    return img.CenFormat(static_cast<int>(img.GetWidth()) - 40,
                         static_cast<int>(img.GetHeight()) + 40);
}

BENCHMARK_TEMPLATE(Repeated, ConvertRgbAndBgr) PAGE_SIZES;
BENCHMARK_TEMPLATE(Repeated, FlipVertical) PAGE_SIZES;
BENCHMARK_TEMPLATE(Repeated, RotateHalf) PAGE_SIZES;
BENCHMARK_TEMPLATE(Repeated, RotateQuarter) PAGE_SIZES;
BENCHMARK_TEMPLATE(Repeated, Brightness) PAGE_SIZES;
BENCHMARK_TEMPLATE(Repeated, Contrast) PAGE_SIZES;
BENCHMARK_TEMPLATE(Repeated, Saturate) PAGE_SIZES;
BENCHMARK_TEMPLATE(Repeated, Invert) PAGE_SIZES;
BENCHMARK_TEMPLATE(Fresh, ToGray) PAGE_SIZES;
BENCHMARK_TEMPLATE(Fresh, CenFormat) PAGE_SIZES;

// sRGB to linear-curve sRGB: the per-pixel transform alone, built once as a job builds it.
void ColorTransform(benchmark::State& state) {
    cmsCIExyY white = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    xcms::Profile in(cmsCreate_sRGBProfile());
    xcms::Profile out(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(linear);
    xcms::Transform transform = xcms::CreateBgrTransform(in.get(), out.get());
    xImage img;
    Page(img, static_cast<unsigned>(state.range(0)), static_cast<unsigned>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(img.ColorTransform(transform.get()));
    }
}
BENCHMARK(ColorTransform) PAGE_SIZES;

// A bottom-up 24-bit BMP of the page, decoded from memory.
void DecodeBmp(benchmark::State& state) {
    xImage page;
    Page(page, static_cast<unsigned>(state.range(0)), static_cast<unsigned>(state.range(1)));
    const std::string path = "/tmp/zavcp_bench_page_" + std::to_string(getpid()) + ".bmp";
    const bool written = WriteBmp(path, page);
    const std::string file = ReadFile(path);
    unlink(path.c_str());
    if (!written) {
        state.SkipWithError("cannot write the BMP file");
        return;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    xImage img;
    for (auto _ : state) {
        benchmark::DoNotOptimize(img.DecodeBmp(data, file.size()));
    }
}
BENCHMARK(DecodeBmp) PAGE_SIZES;

// A one-bit mask of the page's size, as the masks are loaded, expanded to grey.
void MaskToGray(benchmark::State& state) {
    xImage mask;
    Page(mask, static_cast<unsigned>(state.range(0)), static_cast<unsigned>(state.range(1)), 1);
    RunOnFreshCopy(state, mask, [](xImage& img) { benchmark::DoNotOptimize(img.ToGray()); });
}
BENCHMARK(MaskToGray) PAGE_SIZES;

// A 300 dpi one-bit mask enlarged to the 600 dpi card by box, which copies pixels.
void MaskEnlarge(benchmark::State& state) {
    xImage mask;
    Page(mask, 656, 1016, 1);
    RunOnFreshCopy(state, mask, [](xImage& img) { img.Resample(1324, 2112, IM_BOX); });
}
BENCHMARK(MaskEnlarge)->Args({1324, 2112})->Unit(benchmark::kMillisecond);

// Source width and height, destination width and height, method.
void Resample(benchmark::State& state) {
    xImage page;
    Page(page, static_cast<unsigned>(state.range(0)), static_cast<unsigned>(state.range(1)));
    const auto method = static_cast<InterpolationMethod>(state.range(4));
    const auto w = static_cast<unsigned>(state.range(2));
    const auto h = static_cast<unsigned>(state.range(3));
    RunOnFreshCopy(state, page, [&](xImage& img) { img.Resample(w, h, method); });
}
BENCHMARK(Resample)
    ->ArgNames({"w", "h", "toW", "toH", "method"})
    ->Args({656, 1016, 656, 2032, IM_LANCZOS})
    ->Args({656, 1016, 656, 4064, IM_LANCZOS})
    ->Args({1324, 2112, 656, 1016, IM_LANCZOS})
    ->Args({1324, 2112, 656, 1016, IM_BOX})
    ->Args({656, 1016, 1324, 2112, IM_LANCZOS})
    ->Unit(benchmark::kMillisecond);

}  // namespace
