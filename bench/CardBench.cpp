// Whole cards through the driver, its one-second pauses left out: the raster is read,
// rendered, split into panels and written to a discarded standard output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RasterProc.h"
#include "support/PpdWriter.h"
#include "support/RasterWriter.h"

namespace {

const std::string kDir = std::string(ZAVCP_TEST_TMP) + "/bench";

struct CardJob {
    std::string ppd;
    std::string raster;
};

// A card side of `width` x `height` pixels: a black band across the top (the K panel),
// colour below it.
RasterPage Side(unsigned width, unsigned height, unsigned dpi) {
    RasterPage page;
    page.width = width;
    page.height = height;
    page.xDpi = page.yDpi = dpi;
    page.pixels = RasterPixels(page);
    std::fill(page.pixels.begin(), page.pixels.begin() + page.BytesPerLine() * (height / 8), 0);
    return page;
}

CardJob MakeJob(const std::string& name, int model, const std::vector<PpdOption>& options,
                const RasterPage& side) {
    mkdir(ZAVCP_TEST_TMP, 0755);
    mkdir(kDir.c_str(), 0755);
    CardJob job{kDir + "/" + name + ".ppd", kDir + "/" + name + ".ras"};
    if (!WritePpd(job.ppd, model, options) || !WriteRasterFile(job.raster, {side, side}))
        abort();
    return job;
}

void NoPause() {}

// One job, standard output discarded.
void RunJob(const CardJob& job) {
    setenv("PPD", job.ppd.c_str(), 1);
    std::string file = job.raster;
    char arg0[] = "rastertozavcp", id[] = "1", user[] = "bench", title[] = "card", copies[] = "1",
         options[] = "";
    char* argv[] = {arg0, id, user, title, copies, options, &file[0], nullptr};
    int cancel = 0;
    RasterProc* proc = RasterProc::CreateInstance(7, argv, &cancel);
    proc->Process();
    delete proc;
    fflush(stdout);
}

// Resident size of this process in kB: now, or its peak so far.
long ResidentKb(const char* field) {
    FILE* f = fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (f != nullptr && fgets(line, sizeof line, f) != nullptr) {
        if (strncmp(line, field, strlen(field)) == 0)
            kb = strtol(line + strlen(field), nullptr, 10);
    }
    if (f != nullptr)
        fclose(f);
    return kb;
}

// A child runs the job once: its resident size before the job and its peak during it.
void MeasurePeak(const CardJob& job, benchmark::State& state) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    pid_t pid = fork();
    if (pid == 0) {
        long sizes[2] = {ResidentKb("VmRSS:"), 0};
        RunJob(job);
        sizes[1] = ResidentKb("VmHWM:");
        ssize_t n = write(pipeFds[1], sizes, sizeof sizes);
        _exit(n == sizeof sizes ? 0 : 1);
    }
    close(pipeFds[1]);
    long sizes[2] = {0, 0};
    ssize_t n = pid > 0 ? read(pipeFds[0], sizes, sizeof sizes) : 0;
    close(pipeFds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    if (n == sizeof sizes) {
        state.counters["base_MB"] = sizes[0] / 1024.0;
        state.counters["peak_MB"] = sizes[1] / 1024.0;
    }
}

void Card(benchmark::State& state, const CardJob& job) {
    RasterProc::SetPause(NoPause);
    RasterProc::SetLogFolder(kDir + "/log");
    // The printer stream and the page accounting lines are discarded.
    fflush(stdout);
    fflush(stderr);
    int savedOut = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
    MeasurePeak(job, state);
    for (auto _ : state)
        RunJob(job);
    fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    state.SetItemsProcessed(state.iterations());
}

void BM_YmckoDuplexCard_120(benchmark::State& state) {
    static const CardJob job =
        MakeJob("ymcko120", 120,
                {NumberedOption("Rbn", {"4"}, "4"), NumberedOption("DualSidePrinting", {"1"}, "1")},
                Side(656, 1016, 300));
    Card(state, job);
}
BENCHMARK(BM_YmckoDuplexCard_120)->Unit(benchmark::kMillisecond);

void BM_600dpiDuplexCard_240(benchmark::State& state) {
    static const CardJob job =
        MakeJob("orca240", 240,
                {NumberedOption("Rbn", {"4"}, "4"), NumberedOption("DualSidePrinting", {"1"}, "1")},
                Side(1324, 2112, 600));
    Card(state, job);
}
BENCHMARK(BM_600dpiDuplexCard_240)->Unit(benchmark::kMillisecond);

}  // namespace
