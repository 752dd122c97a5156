#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/Engine.h"
#include "RasterProc.h"
#include "support/MemoryTransport.h"
#include "support/PpdWriter.h"
#include "support/RasterWriter.h"

namespace {

class CountingNotices : public SilentNotices {
public:
    void Printed(int page) override { printed.push_back(page); }
    std::vector<int> printed;
};

std::vector<unsigned char> g_filterBytes;
size_t Keep(const unsigned char* data, size_t len) {
    g_filterBytes.insert(g_filterBytes.end(), data, data + len);
    return len;
}
void NoPause() {}

struct Case {
    const char* what;
    int model;
    // Order counts: the page count check at the end looks at the second pair.
    std::vector<std::pair<std::string, int>> codes;
    unsigned dpi;
};

// The CUPS filter on the raster file, in process: its bytes to the printer.
std::vector<unsigned char> FilterRun(const Case& c, const std::string& dir,
                                     const std::string& raster) {
    std::vector<PpdOption> options;
    for (const auto& [keyword, code] : c.codes)
        options.push_back(NumberedOption(keyword, {std::to_string(code)}, std::to_string(code)));
    const std::string ppd = dir + "/job.ppd";
    EXPECT_TRUE(WritePpd(ppd, c.model, options));
    // The PPD variable and the RasterProc hooks hold for the whole process, so they are set before
    // the instance exists and the writer, pause and variable are undone after it, or later tests
    // would run with them.
    setenv("PPD", ppd.c_str(), 1);
    RasterProc::SetPause(NoPause);
    RasterProc::SetLogFolder(dir + "/log");
    RasterProc::SetWriter(Keep);
    g_filterBytes.clear();
    // CUPS filter arguments in order: program, job id, user, title, copies, options, file. argv
    // points into these strings, so they must outlive the instance.
    std::vector<std::string> args = {"rastertozavcp", "7", "u", "t", "2", "", raster};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    int cancel = 0;
    RasterProc* proc = RasterProc::CreateInstance(7, argv.data(), &cancel);
    EXPECT_TRUE(proc->Process());
    delete proc;
    RasterProc::SetWriter(nullptr);
    RasterProc::SetPause(nullptr);
    unsetenv("PPD");
    return g_filterBytes;
}

// A front end of its own: option codes, pages read by libcups, a transport in memory.
std::vector<unsigned char> EngineRun(const Case& c, const std::string& raster,
                                     std::vector<int>& printed) {
    OptionCodes codes(c.model);
    for (const auto& [keyword, code] : c.codes)
        codes.Set(keyword, code);
    CountingNotices notices;
    MemoryTransport link;
    int cancel = 0;
    Engine::Job job;
    job.settings.Initialize(codes, "7");
    job.settings.SetNotices(&notices);
    job.copies = 2;
    job.cancel = &cancel;
    // The model has to be read before the next line moves job away. The link, notices and cancel
    // flag are declared before the engine that uses them, so they outlive it.
    CmdHandler commands(job.settings.Model(), link);
    Engine engine(std::move(job), commands);
    int fd = open(raster.c_str(), O_RDONLY);
    cups_raster_t* stream = cupsRasterOpen(fd, CUPS_RASTER_READ);
    cups_page_header2_t header;
    while (cupsRasterReadHeader2(stream, &header)) {
        // StartPage returns the buffer for the whole page, which libcups fills with bytes per line
        // times height before EndPage is called.
        unsigned char* pixels = engine.StartPage(header);
        EXPECT_NE(pixels, nullptr);
        // EXPECT_NE does not stop the test, so the null check here keeps libcups from writing to a
        // null pointer.
        EXPECT_TRUE(
            pixels != nullptr &&
            cupsRasterReadPixels(stream, pixels, header.cupsBytesPerLine * header.cupsHeight) != 0);
        EXPECT_TRUE(engine.EndPage());
    }
    cupsRasterClose(stream);
    close(fd);
    EXPECT_TRUE(engine.EndJob());
    EXPECT_EQ(engine.Failure(), "");
    printed = notices.printed;
    return link.bytes;
}

// A second front end drives the engine with no PPD, standard streams or back channel, and
// the printer gets what the filter sends for the same pages and settings.
TEST(Engine, FrontEndWithoutPpdOrStandardStreamsPrintsWhatTheFilterPrints) {
    const Case cases[] = {
        {"120, two-sided YMCK, no colour management",
         120,
         {{"Rbn", RBN_YMCK}, {"DualSidePrinting", 1}, {"CMS", 0}},
         300},
        {"241, extended frames, uncollated", 241, {{"Rbn", RBN_YMCKO}, {"Collate", 0}}, 600},
        {"350, rewritable area", 350, {{"Rbn", RBN_YMCKO}, {"Erase", 4}}, 300},
    };
    const std::string dir = std::string(ZAVCP_TEST_TMP) + "/engine-" + std::to_string(getpid());
    mkdir(ZAVCP_TEST_TMP, 0755);
    mkdir(dir.c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RasterPage page;
        page.width = 200;
        page.height = 300;
        page.xDpi = page.yDpi = c.dpi;
        const std::string raster = dir + "/pages.ras";
        ASSERT_TRUE(WriteRasterFile(raster, {page, page, page}));
        std::vector<int> printed;
        std::vector<unsigned char> engine = EngineRun(c, raster, printed);
        EXPECT_FALSE(engine.empty());
        EXPECT_EQ(engine, FilterRun(c, dir, raster));
        // Three pages in two copies give 6 reports. Two-sided, the odd page count is filled up to
        // 4 sides per copy, which gives 8.
        EXPECT_EQ(printed.size(), c.codes[1].first == "DualSidePrinting" ? 8u : 6u);
    }
}

}  // namespace
