// zavcp-inspect over streams the transport wrote: the listing of a multi-megabyte stream
// (no pictures), and the pictures of one card.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Command/CmdHandler.h"
#include "Command/Transport.h"
#include "inspect/Inspect.h"

namespace {

// `cards` YMCKO cards of model 120 at 300 dpi: three colour planes, black, overlay.
std::vector<unsigned char> VelaStream(int cards) {
    std::vector<unsigned char> out;
    // The sink appends each chunk to `out` and returns n, which reports the whole chunk as taken.
    // `out` is captured by reference, so it must outlive the link.
    CupsTransport link([&out](const unsigned char* d, size_t n) {
        out.insert(out.end(), d, d + n);
        return n;
    });
    CmdHandler h(*FindModel(PRINTER_VELA), link, std::chrono::milliseconds(0));
    std::vector<unsigned char> plane(656 * 1016);
    // The cast keeps the value modulo 256. As 7 is odd, 256 successive pixels take every byte
    // value once. A row of 656 moves the pattern on by 4592 mod 256 = 240, so neighbouring rows
    // differ.
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = static_cast<unsigned char>(i * 7);
    // The window of a panel group is set before its data is sent; one wSetYMC covers all three
    // colours. The same buffer serves all five panels.
    for (int c = 0; c < cards; ++c) {
        h.wFeedCard();
        h.wSetYMC(0, 0, 656, 1016, DPI_MODE_300);
        for (const char* name : {"Yellow", "Magenta", "Cyan"})
            h.wColor(name, 656, 1016, 0, RBN_YMCKO, plane.data(), plane.size(), PRINT_TYPE_NORMAL);
        h.wSetK(0, 0, 656, 1016, DPI_MODE_300);
        h.wColor("Black", 656, 1016, 0, RBN_YMCKO, plane.data(), plane.size(), PRINT_TYPE_NORMAL);
        h.wSetO(0, 0, 656, 1016, DPI_MODE_300);
        h.wColor("OverCort", 656, 1016, 0, RBN_YMCKO, plane.data(), plane.size(),
                 PRINT_TYPE_NORMAL);
        h.wOutCard();
    }
    return out;
}

// Each call opens a new memory stream, so every run reads from offset 0. Mode "rb" never writes to
// the buffer, which the const_cast relies on.
int Run(const std::vector<unsigned char>& stream, const zvinspect::InspectOptions& options) {
    std::FILE* in = fmemopen(const_cast<unsigned char*>(stream.data()), stream.size(), "rb");
    std::ostringstream out, err;
    const int status = zvinspect::Inspect(options, in, out, err);
    std::fclose(in);
    return status;
}

void BM_InspectListing(benchmark::State& state) {
    // Built before the loop, so generating the stream is not timed.
    const std::vector<unsigned char> stream = VelaStream(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Run(stream, zvinspect::InspectOptions()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["MB"] = static_cast<double>(stream.size()) / 1e6;
}
BENCHMARK(BM_InspectListing)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_InspectPictures(benchmark::State& state) {
    const std::vector<unsigned char> stream = VelaStream(1);
    zvinspect::InspectOptions options;
    // The process id keeps the folders of concurrent runs apart.
    options.pngDir = "/tmp/zavcp_inspectbench_" + std::to_string(getpid());
    for (auto _ : state)
        benchmark::DoNotOptimize(Run(stream, options));
    // Removal comes after the timed loop; the quotes keep the path one shell word.
    std::string cmd = "rm -rf '" + options.pngDir + "'";
    if (std::system(cmd.c_str()) != 0)
        state.SkipWithError("cannot remove the picture folder");
}
BENCHMARK(BM_InspectPictures)->Unit(benchmark::kMillisecond);

}  // namespace
