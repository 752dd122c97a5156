// libFuzzer entry: whole jobs in process. The input picks a model's PPD, a choice of each of
// its options and the copies, and carries the raster stream; the job runs as the filter runs
// it, its printer commands going nowhere.
//
// Input: byte 0 the model (and whether its configuration folder is there), byte 1 the
// copies, then one byte per option of the PPD (kOptionBytes in all), then the raster stream.
//
// A job's time goes into whole-card images, so what multiplies them is picked rarely: a
// second copy prints every page again, and the finer resolutions double or quadruple the
// pixels. Each still comes with a sixteenth of the byte's values.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Job/JobInfo.h"
#include "RasterProc.h"

// CUPS marks the PPD interface deprecated; it is how the filter reads its options too.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

// libcups gives each raster header's line a buffer of its own, of up to 4 GB, before the filter
// sees the header, and ASan's bookkeeping of a buffer that size costs more than a whole job.
// Allocations over 512 MB fail instead, as on a machine without the memory; the filter's own
// stay below 256 MB (xImage::kMaxDataSize).
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=512";
}

namespace {

constexpr size_t kOptionBytes = 40;

struct Option {
    std::string keyword;
    std::vector<std::string> choices;
    bool costly;
};

struct Model {
    std::string ppd;
    std::vector<Option> options;
};

std::vector<Model> g_models;
std::string g_config;       // the built configuration folders
std::string g_emptyConfig;  // a root without any, for the filter's fallbacks
int g_raster = -1;          // memory file the stream is handed over in
std::string g_rasterPath;

void NoPause() {}

size_t Discard(const unsigned char*, size_t len) {
    return len;
}

// Options whose other choices multiply the card's pixels: those take bytes 0xF0 to 0xFE.
const char* const kCostlyOptions[] = {"ResolutionColor", "ResolutionMono"};
constexpr uint8_t kCostlyFirst = 0xF0;

// The options a job may set, as the queue's PPD offers them. Bidi stays at its default:
// with nothing answering, a bidirectional job only waits for replies.
std::vector<Option> OptionsOf(const std::string& path) {
    std::vector<Option> options;
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    if (ppd == nullptr) {
        fprintf(stderr, "job_fuzzer: cannot open %s\n", path.c_str());
        abort();
    }
    for (ppd_option_t* o = ppdFirstOption(ppd); o != nullptr; o = ppdNextOption(ppd)) {
        if (strcmp(o->keyword, "Bidi") == 0)
            continue;
        bool costly = false;
        for (const char* keyword : kCostlyOptions)
            costly = costly || strcmp(o->keyword, keyword) == 0;
        Option option{o->keyword, {}, costly};
        for (int i = 0; i < o->num_choices; ++i)
            option.choices.push_back(o->choices[i].choice);
        options.push_back(option);
    }
    ppdClose(ppd);
    return options;
}

std::string MakeTempDir(const char* name) {
    std::string path = std::string("/tmp/zv_fuzz_") + name + "XXXXXX";
    if (mkdtemp(&path[0]) == nullptr)
        abort();
    return path;
}

// Byte 0 picks the choice's default, the last value a choice the PPD does not have; the
// others pick the PPD's choices in turn (a costly option's only from kCostlyFirst on).
std::string OptionText(const Model& model, const uint8_t* bytes) {
    std::string text;
    for (size_t i = 0; i < model.options.size() && i < kOptionBytes; ++i) {
        const Option& option = model.options[i];
        const uint8_t first = option.costly ? kCostlyFirst : 1;
        if (bytes[i] < first)
            continue;
        const std::string choice = bytes[i] == 0xFF
                                       ? "Unknown"
                                       : option.choices[(bytes[i] - first) % option.choices.size()];
        text += option.keyword + "=" + choice + " ";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const ModelInfo& model : kModels) {
        const std::string ppd =
            std::string(ZAVCP_FUZZ_PPD_DIR) + "/zv" + std::to_string(model.number) + ".ppd";
        g_models.push_back(Model{ppd, OptionsOf(ppd)});
    }
    g_config = std::string(ZAVCP_FUZZ_CONFIG_DIR) + "/";
    g_emptyConfig = MakeTempDir("config") + "/";
    RasterProc::SetPause(NoPause);
    RasterProc::SetLogFolder(MakeTempDir("log"));
    RasterProc::SetWriter(Discard);
    g_raster = memfd_create("raster", 0);
    if (g_raster < 0)
        abort();
    g_rasterPath = "/proc/self/fd/" + std::to_string(g_raster);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 + kOptionBytes)
        return 0;
    const Model& model = g_models[data[0] % g_models.size()];
    RasterProc::SetConfigRoot((data[0] / g_models.size()) % 2 ? g_emptyConfig : g_config);
    std::string copies = (data[1] & 0x0F) == 1 ? "2" : "1";
    std::string options = OptionText(model, data + 2);
    const uint8_t* stream = data + 2 + kOptionBytes;
    const size_t streamSize = size - 2 - kOptionBytes;
    if (ftruncate(g_raster, 0) != 0 ||
        pwrite(g_raster, stream, streamSize, 0) != static_cast<ssize_t>(streamSize))
        abort();

    setenv("PPD", model.ppd.c_str(), 1);
    std::string path = g_rasterPath;
    char arg0[] = "rastertozavcp", id[] = "1", user[] = "fuzz", title[] = "card";
    char* argv[] = {arg0, id, user, title, &copies[0], &options[0], &path[0], nullptr};
    int cancel = 0;
    RasterProc* proc = RasterProc::CreateInstance(7, argv, &cancel);
    if (proc == nullptr)
        abort();
    proc->Process();
    delete proc;
    return 0;
}
