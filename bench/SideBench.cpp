// One card side from raster bytes to the printer bytes on a null transport: renderer, YMCK
// handler (planes, scaling, optional colour management) and the panel sends.
//
// The colour-managed cases read "sRGB.icc" and "cms.icc" from a scratch configuration root
// that holds sRGB profiles under both names, as the installed placeholder profiles are.
#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <lcms2.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Command/CmdHandler.h"
#include "Command/Transport.h"
#include "Job/JobInfo.h"
#include "Job/PageContext.h"
#include "Job/PpdOptions.h"
#include "Render/Render.h"
#include "Render/RenderDirect.h"
#include "Render/RenderRetransfer.h"
#include "Ribbon/PanelRibbon.h"
#include "support/PpdWriter.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Width, height and dpi describe the incoming raster; resolutionColor is a separate driver setting
// that reaches JobInfo through the PPD.
struct SideSetup {
    int model;
    int resolutionColor;  // 1: 300 x 300, 2: 300 x 600 (models 120, 122, 350)
    unsigned width, height, dpi;
};

// Takes the settings through a real PPD: writes it to a temporary file, opens it with libcups,
// initialises the JobInfo from it and deletes the file. The options go in as numeric codes, for
// instance CMS as "1" or "0".
JobInfo Settings(const SideSetup& s, bool cms) {
    const std::string path = "/tmp/zavcp_sidebench_" + std::to_string(getpid()) + ".ppd";
    const std::pair<const char*, int> settings[] = {
        {"Rbn", RBN_YMCK}, {"CMS", cms ? 1 : 0}, {"ResolutionColor", s.resolutionColor}};
    std::vector<PpdOption> options;
    for (const auto& [keyword, value] : settings) {
        const std::string code = std::to_string(value);
        options.push_back(NumberedOption(keyword, {code}, code));
    }
    WritePpd(path, s.model, options);
    JobInfo info;
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    // Initialize runs while the PPD is still open, because PpdOptions is handed the pointer that
    // ppdClose frees.
    info.Initialize(PpdOptions(ppd, nullptr), "1");
    if (ppd != nullptr) {
        ppdClose(ppd);
    }
    std::remove(path.c_str());
    return info;
}

// A card as the raster delivers it (red, green, blue): a colour photo area, black text
// lines and white margins.
std::vector<unsigned char> RasterCard(unsigned width, unsigned height) {
    // Starting from 0xFF makes everything white that the two branches below leave alone, which
    // gives the margins and the gaps between text lines.
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 3, 0xFF);
    for (unsigned y = 0; y < height; ++y) {
        unsigned char* row = &bytes[static_cast<size_t>(y) * width * 3];
        for (unsigned x = 0; x < width; ++x) {
            unsigned char* p = row + 3 * x;
            // The photo fills the upper half between the side margins: at 656 x 1016, columns 42
            // to 614 of rows 0 to 507.
            if (y < height / 2 && x > width / 16 && x < width - width / 16) {
                p[0] = static_cast<unsigned char>(x * 255 / width);
                // The factor 510 is twice 255 because y stops at half the height: row 507 of 1016
                // gives 507 * 510 / 1016 = 254, which still fits a byte.
                p[1] = static_cast<unsigned char>(y * 510 / height);
                p[2] = static_cast<unsigned char>((x + y) & 0xFF);
            } else if (y > height * 5 / 8 && (y / 8) % 3 == 0 && (x / 5) % 4 != 0) {
                // Text lines are 8 rows high and repeat every 24 rows; along a line, 15 of every
                // 20 pixels are black. At height 1016 the first line is rows 648 to 655.
                p[0] = p[1] = p[2] = 0;
            }
        }
    }
    return bytes;
}

// Points every model's configuration folder into a scratch root holding the two profiles.
class ScratchProfiles {
public:
    explicit ScratchProfiles(JobInfo& info)
        : m_root("/tmp/zavcp_sidebench_" + std::to_string(getpid()) + "/") {
        // The root must be set before ConfigFolder is asked for the folder. This changes the
        // caller's JobInfo, which keeps pointing at the scratch root afterwards.
        info.SetConfigRoot(m_root);
        const std::string folder = info.ConfigFolder();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // A folder that could not be created is not checked on its own; saving into it then fails
        // and leaves m_ok false.
        m_ok = srgb != nullptr && cmsSaveProfileToFile(srgb, (folder + "sRGB.icc").c_str()) &&
               cmsSaveProfileToFile(srgb, (folder + "cms.icc").c_str());
        if (srgb != nullptr) {
            cmsCloseProfile(srgb);
        }
    }
    ~ScratchProfiles() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, as a destructor needs.
        std::filesystem::remove_all(m_root, ec);
    }
    bool Ok() const { return m_ok; }

private:
    std::string m_root;
    bool m_ok = false;
};

void BM_Side(benchmark::State& state, SideSetup setup, bool cms) {
    JobInfo info = Settings(setup, cms);
    // Declared after `info` and before the context, so the profiles exist when the context is
    // built and are removed only after it is gone. The cases without colour management create them
    // too.
    ScratchProfiles profiles(info);
    if (!profiles.Ok()) {
        state.SkipWithError("colour profiles not written");
        return;
    }
    cups_page_header2_t header{};
    header.cupsWidth = setup.width;
    header.cupsHeight = setup.height;
    header.HWResolution[0] = header.HWResolution[1] = setup.dpi;
    const PageContext context(info, 1, &header);
    std::vector<unsigned char> raster = RasterCard(setup.width, setup.height);
    size_t sent = 0;
    // Bytes are counted and dropped. Returning len reports each write as complete, and `sent` adds
    // up over all iterations.
    CupsTransport link([&sent](const unsigned char*, size_t len) {
        sent += len;
        return len;
    });
    CmdHandler transport(info.Model(), link);

    // The page, renderer and ribbon are built anew for each side and their construction is timed;
    // the raster bytes, context and transport are shared by all iterations.
    for (auto _ : state) {
        auto page =
            std::make_unique<xImage>(raster.data(), setup.width * 3, setup.width, setup.height, 24);
        std::unique_ptr<Render> render;
        // The Orca and Pike printers take the retransfer renderer, all others the direct one.
        if (info.Printer() == PRINTER_ORCA || info.Printer() == PRINTER_PIKE) {
            render = std::make_unique<RenderRetransfer>(context);
        } else {
            render = std::make_unique<RenderDirect>(context);
        }
        // Rendering has to come before the move below, which hands the page to the ribbon and
        // leaves `page` null.
        render->RenderPage(page.get());
        PanelRibbon side(context, std::move(page), *FindRibbon(RBN_YMCK));
        side.SetCmdHandler(&transport);
        side.CombiMask(nullptr);
        side.CreatePage();
        // A side without ink is an error too, and the short circuit then skips the send. After
        // SkipWithError the loop must be left by hand.
        if (!side.HasInk() || !side.SendOnePage()) {
            state.SkipWithError("side not sent");
            break;
        }
    }
    // Dividing the total by the iterations gives the bytes of one side.
    state.counters["bytes_per_side"] =
        benchmark::Counter(static_cast<double>(sent) / static_cast<double>(state.iterations()));
}

const SideSetup kVela300{PRINTER_VELA, 1, 656, 1016, 300};
// The raster is the same as for kVela300; only the colour resolution setting differs, so the two
// can be compared directly.
const SideSetup kVela600{PRINTER_VELA, 2, 656, 1016, 300};
const SideSetup kOrca600{PRINTER_ORCA, 1, 1324, 2112, 600};

}  // namespace

// BENCHMARK_CAPTURE uses the second argument as the name suffix and passes the rest to BM_Side
// after the state.
BENCHMARK_CAPTURE(BM_Side, ymck_300x300, kVela300, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Side, ymck_300x300_cms, kVela300, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Side, ymck_300x600, kVela600, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Side, ymck_300x600_cms, kVela600, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Side, ymck_600_orca, kOrca600, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Side, ymck_600_orca_cms, kOrca600, true)->Unit(benchmark::kMillisecond);
