#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Ribbon/RbnYMCFK.h"
#include "Ribbon/RbnYMCKH.h"
#include "Ribbon/RbnYMCKI.h"
#include "Ribbon/RbnYMCKO.h"
#include "Ribbon/RbnYMCKOHalf.h"
#include "Ribbon/RbnYMCKS.h"
#include "Ribbon/RbnYMCKSI.h"
#include "Ribbon/RbnYMCS.h"
#include "Ribbon/RbnYMCSK.h"
#include "Ribbon/RbnYMCWK.h"
#include "Ribbon/RibbonTestKit.h"
#include "support/TestBytes.h"
#include "support/TestJob.h"

namespace {

using Maker = std::function<std::unique_ptr<RbnType>(const JobInfo&, std::unique_ptr<xImage>,
                                                     CmdHandler*)>;

template <class Ribbon>
Maker Make() {
    return [](const JobInfo& info, std::unique_ptr<xImage> page, CmdHandler* cmd) {
        return std::unique_ptr<RbnType>(Prepare<Ribbon>(info, std::move(page), cmd));
    };
}

// The page size each model's renderer hands over.
unsigned PageWidth(int model) {
    return model == PRINTER_ORCA || model == PRINTER_PIKE ? 1324 : 656;
}
unsigned PageHeight(int model) {
    return model == PRINTER_ORCA || model == PRINTER_PIKE ? 2112 : 1016;
}

std::unique_ptr<xImage> WhitePage(int model) {
    return Filled(PageWidth(model), PageHeight(model), 24, 255);
}

// Panels as letters, in the order they went out: "YMCKO".
std::string Letters(const std::vector<zvdec::Event>& events) {
    static const std::map<std::string, char> letter = {
        {"Yellow", 'Y'},   {"Magenta", 'M'}, {"Cyan", 'C'},     {"Black", 'K'},
        {"OverCort", 'O'}, {"Fluor", 'F'},   {"HeatSeal", 'H'}, {"Interval", 'I'},
        {"Silver", 'S'},   {"White", 'W'}};
    std::string out;
    for (const zvdec::Event& e : events) {
        if (e.command == zvdec::Command::ColorData) {
            out += letter.at(e.text);
        }
    }
    return out;
}

// A 300 dpi card with colour and black, as the colour models' renderer leaves it.
std::unique_ptr<xImage> ColourAndBlackPage() {
    auto page = WhitePage(PRINTER_VELA);
    Paint(*page, 100, 200, 100, 300, {40, 90, 200});
    Paint(*page, 600, 650, 100, 500, {0, 0, 0});
    return page;
}

struct OrderCase {
    const char* ribbon;
    Maker make;
    const char* normal;
    const char* mono;
    const char* front;  // first part of a split card
    const char* back;   // second part
};

class SendOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SendOrder, PanelsGoOutInTheRibbonsOrder) {
    const OrderCase& c = GetParam();
    ScratchConfig config;
    RecordingTransport out(PRINTER_VELA);
    TestJob job(PRINTER_VELA, {{"CMS", 0}});
    // The interval panel is only built from a mask; one far from the content.
    auto interval = Filled(164, 254, 8, 255);
    Paint(*interval, 0, 10, 0, 10, {0});
    config.Put(job.Info(), "iValid.bmp", *interval);

    auto ribbon = c.make(job.Info(), ColourAndBlackPage(), out);
    ASSERT_TRUE(ribbon->SendOnePage());
    EXPECT_EQ(Letters(out.Decode()), c.normal);
    out.Clear();
    ASSERT_TRUE(ribbon->SendSplitFirstPart());
    EXPECT_EQ(Letters(out.Decode()), c.front);
    out.Clear();
    ASSERT_TRUE(ribbon->SendSplitSecondPart());
    EXPECT_EQ(Letters(out.Decode()), c.back);

    TestJob mono(PRINTER_VELA, {{"CMS", 0}, {"MonoPrint", 1}});
    out.Clear();
    ASSERT_TRUE(c.make(mono.Info(), ColourAndBlackPage(), out)->SendOnePage());
    EXPECT_EQ(Letters(out.Decode()), c.mono);
}

INSTANTIATE_TEST_SUITE_P(
    Ribbons, SendOrder,
    ::testing::Values(
        OrderCase{"YMCKO", Make<RbnYMCKO>(), "YMCKO", "KO", "YMCO", "K"},
        OrderCase{"YMCKOHalf", Make<RbnYMCKOHalf>(), "YMCKO", "KO", "YMCO", "K"},
        OrderCase{"YMCFK", Make<RbnYMCFK>(), "YMCFK", "FK", "YMCF", "K"},
        OrderCase{"YMCKH", Make<RbnYMCKH>(), "YMCKH", "KH", "YMC", "KH"},
        OrderCase{"YMCKI", Make<RbnYMCKI>(), "YMCKI", "KI", "YMC", "KI"},
        OrderCase{"YMCKSI", Make<RbnYMCKSI>(), "YMCKSI", "KSI", "YMC", "KSI"},
        // No black panel: a mono job still prints colour, and each side prints it all.
        OrderCase{"YMCS", Make<RbnYMCS>(), "YMCS", "YMCS", "YMCS", "YMCS"},
        // A mono job drops the silver.
        OrderCase{"YMCKS", Make<RbnYMCKS>(), "YMCKS", "K", "YMC", "KS"},
        OrderCase{"YMCSK", Make<RbnYMCSK>(), "YMCSK", "K", "YMCS", "K"},
        OrderCase{"YMCWK", Make<RbnYMCWK>(), "YMCWK", "WK", "YMCW", "K"}),
    [](const auto& info) { return std::string(info.param.ribbon); });

// One panel shaped by one mask.
struct MaskedCase {
    const char* ribbon;
    Maker make;
    int model;
    const char* panel;
    unsigned char fill;
    const char* front;
    const char* back;
    const char* missing;  // logged when the side has no mask
};

class MaskedPanel : public ::testing::TestWithParam<MaskedCase> {
protected:
    // A quarter-size mask (scaled up 4 times to the page), black in rows [r0, r1) and columns
    // [c0, c1), with one grey pixel that counts as not black.
    std::unique_ptr<xImage> Mask(unsigned r0, unsigned r1, unsigned c0, unsigned c1) const {
        const MaskedCase& c = GetParam();
        auto mask = Filled(PageWidth(c.model) / 4, PageHeight(c.model) / 4, 8, 255);
        Paint(*mask, r0, r1, c0, c1, {0});
        Paint(*mask, r0, r0 + 1, c0, c0 + 1, {128});
        return mask;
    }

    // The panel as it must come out of `mask`: the fill under its black area, 0 elsewhere;
    // 240 and 241 turn the mask to their row order.
    std::vector<unsigned char> Expected(const xImage& mask, unsigned width,
                                        unsigned height) const {
        const MaskedCase& c = GetParam();
        const bool flip = c.model == PRINTER_ORCA || c.model == PRINTER_PIKE;
        std::vector<unsigned char> panel(size_t{width} * height, 0);
        for (unsigned r = 0; r < height; ++r) {
            const unsigned scaled = flip ? height - 1 - r : r;
            for (unsigned col = 0; col < width; ++col) {
                if (mask.GetScanLine(static_cast<int>(scaled / 4))[col / 4] == 0) {
                    panel[size_t{r} * width + col] = c.fill;
                }
            }
        }
        return panel;
    }

    // Builds the ribbon on a white page and returns the panel it sends.
    std::vector<unsigned char> Panel(const JobInfo& info) {
        const MaskedCase& c = GetParam();
        RecordingTransport out(static_cast<printer_e>(c.model));
        std::unique_ptr<RbnType> built = c.make(info, WhitePage(c.model), out);
        built->SendOnePage();
        const auto events = out.Decode();
        const zvdec::Event* e = Find(events, c.panel);
        EXPECT_NE(e, nullptr) << c.panel << " not sent";
        if (e == nullptr) {
            return {};
        }
        EXPECT_EQ(e->Param("width"), 1324);
        EXPECT_EQ(e->Param("height"), 2112);
        EXPECT_EQ(e->Param("top"), 0);
        return e->bitmap;
    }
};

TEST_P(MaskedPanel, WithoutAMaskThePanelCoversTheCard) {
    const MaskedCase& c = GetParam();
    ScratchConfig config;
    LogCapture log;
    TestJob job(c.model, {{"CMS", 0}});
    EXPECT_EQ(Panel(job.Info()), std::vector<unsigned char>(size_t{1324} * 2112, c.fill));
    EXPECT_TRUE(log.Has(c.missing));
}

TEST_P(MaskedPanel, FrontMaskShapesThePanel) {
    const MaskedCase& c = GetParam();
    ScratchConfig config;
    TestJob job(c.model, {{"CMS", 0}});
    auto front = Mask(100, 200, 50, 150);
    config.Put(job.Info(), c.front, *front);
    config.Put(job.Info(), c.back, *Mask(300, 320, 10, 20));
    EXPECT_EQ(Panel(job.Info()), Expected(*front, 1324, 2112));
}

TEST_P(MaskedPanel, EvenDuplexPageReadsTheBackMask) {
    const MaskedCase& c = GetParam();
    ScratchConfig config;
    TestJob job(c.model, {{"CMS", 0}, {"DualSidePrinting", 1}});
    job.Page(2, PageWidth(c.model), PageHeight(c.model));
    auto back = Mask(300, 320, 10, 20);
    config.Put(job.Info(), c.front, *Mask(100, 200, 50, 150));
    config.Put(job.Info(), c.back, *back);
    EXPECT_EQ(Panel(job.Info()), Expected(*back, 1324, 2112));
}

INSTANTIATE_TEST_SUITE_P(
    Ribbons, MaskedPanel,
    ::testing::Values(MaskedCase{"YMCFK", Make<RbnYMCFK>(), PRINTER_ORCA, "Fluor", 180,
                                 "fValid.bmp", "fValidR.bmp", "RbnYMCFK Load fValid bitmap failed"},
                      MaskedCase{"YMCKH", Make<RbnYMCKH>(), PRINTER_PIKE, "HeatSeal", 255,
                                 "hValid.bmp", "hValidR.bmp", "RbnYMCKH Load hValid bitmap failed"},
                      MaskedCase{"YMCS", Make<RbnYMCS>(), PRINTER_ORCA, "Silver", 255,
                                 "sValid.bmp", "sValidR.bmp", "RbnYMCS Load sValid bitmap failed"},
                      MaskedCase{"YMCSK", Make<RbnYMCSK>(), PRINTER_ORCA, "Silver", 255,
                                 "sValid.bmp", "sValidR.bmp", "RbnYMCS Load sValid bitmap failed"},
                      MaskedCase{"YMCWK", Make<RbnYMCWK>(), PRINTER_ORCA, "White", 255,
                                 "wValid.bmp", "wValidR.bmp", "RbnYMCWK Load wValid bitmap failed"}),
    [](const auto& info) { return std::string(info.param.ribbon); });

}  // namespace
