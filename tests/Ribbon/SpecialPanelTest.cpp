#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Ribbon/RibbonTestKit.h"
#include "support/TestBytes.h"
#include "support/TestJob.h"

namespace {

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
        {"Yellow", 'Y'}, {"Magenta", 'M'},  {"Cyan", 'C'},     {"Black", 'K'},  {"OverCort", 'O'},
        {"Fluor", 'F'},  {"HeatSeal", 'H'}, {"Interval", 'I'}, {"Silver", 'S'}, {"White", 'W'}};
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

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.ribbon;
}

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

    auto ribbon = c.make(job.Context(), ColourAndBlackPage(), out);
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
    ASSERT_TRUE(c.make(mono.Context(), ColourAndBlackPage(), out)->SendOnePage());
    EXPECT_EQ(Letters(out.Decode()), c.mono);
}

INSTANTIATE_TEST_SUITE_P(
    Ribbons, SendOrder,
    ::testing::Values(
        OrderCase{"YMCKO", Make(RBN_YMCKO), "YMCKO", "KO", "YMCO", "K"},
        OrderCase{"YMCKOHalf", Make(RBN_YMCKO_HALF), "YMCKO", "KO", "YMCO", "K"},
        OrderCase{"YMCFK", Make(RBN_YMCFK), "YMCFK", "FK", "YMCF", "K"},
        OrderCase{"YMCKH", Make(RBN_YMCKH), "YMCKH", "KH", "YMC", "KH"},
        OrderCase{"YMCKI", Make(RBN_YMCKI), "YMCKI", "KI", "YMC", "KI"},
        OrderCase{"YMCKSI", Make(RBN_YMCKSI), "YMCKSI", "KSI", "YMC", "KSI"},
        // No black panel: a mono job still prints colour, and each side prints it all.
        OrderCase{"YMCS", Make(RBN_YMCS), "YMCS", "YMCS", "YMCS", "YMCS"},
        // A mono job drops the silver.
        OrderCase{"YMCKS", Make(RBN_YMCKS), "YMCKS", "K", "YMC", "KS"},
        OrderCase{"YMCSK", Make(RBN_YMCSK), "YMCSK", "K", "YMCS", "K"},
        OrderCase{"YMCWK", Make(RBN_YMCWK), "YMCWK", "WK", "YMCW", "K"}),
    [](const auto& info) { return std::string(info.param.ribbon); });

// One panel shaped by one mask.
struct MaskedCase {
    const char* ribbon;
    Maker make;
    int model;
    const char* panel;
    unsigned width;
    unsigned height;
    unsigned char fill;
    const char* front;
    const char* back;
    const char* missing;  // logged when the side has no mask
};

void PrintTo(const MaskedCase& c, std::ostream* os) {
    *os << c.ribbon;
}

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
    std::vector<unsigned char> Expected(const xImage& mask, unsigned width, unsigned height) const {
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
    std::vector<unsigned char> Panel(const PageContext& context) {
        const MaskedCase& c = GetParam();
        RecordingTransport out(static_cast<printer_e>(c.model));
        std::unique_ptr<RbnType> built = c.make(context, WhitePage(c.model), out);
        built->SendOnePage();
        const auto events = out.Decode();
        const zvdec::Event* e = ::Panel(events, c.panel);
        EXPECT_NE(e, nullptr) << c.panel << " not sent";
        if (e == nullptr) {
            return {};
        }
        EXPECT_EQ(e->Param("width"), c.width);
        EXPECT_EQ(e->Param("height"), c.height);
        EXPECT_EQ(e->Param("top"), 0);
        return e->bitmap;
    }
};

TEST_P(MaskedPanel, WithoutAMaskThePanelCoversTheCard) {
    const MaskedCase& c = GetParam();
    ScratchConfig config;
    LogCapture log;
    TestJob job(c.model, {{"CMS", 0}});
    EXPECT_TRUE(SameBytes(Panel(job.Context()),
                          std::vector<unsigned char>(size_t{c.width} * c.height, c.fill)));
    EXPECT_TRUE(log.Has(c.missing));
}

TEST_P(MaskedPanel, FrontMaskShapesThePanel) {
    const MaskedCase& c = GetParam();
    ScratchConfig config;
    TestJob job(c.model, {{"CMS", 0}});
    auto front = Mask(100, 200, 50, 150);
    config.Put(job.Info(), c.front, *front);
    config.Put(job.Info(), c.back, *Mask(200, 240, 10, 20));
    EXPECT_TRUE(SameBytes(Panel(job.Context()), Expected(*front, c.width, c.height)));
}

TEST_P(MaskedPanel, EvenDuplexPageReadsTheBackMask) {
    const MaskedCase& c = GetParam();
    ScratchConfig config;
    TestJob job(c.model, {{"CMS", 0}, {"DualSidePrinting", 1}});
    job.Page(2, PageWidth(c.model), PageHeight(c.model));
    auto back = Mask(200, 240, 10, 20);
    config.Put(job.Info(), c.front, *Mask(100, 200, 50, 150));
    config.Put(job.Info(), c.back, *back);
    EXPECT_TRUE(SameBytes(Panel(job.Context()), Expected(*back, c.width, c.height)));
}

INSTANTIATE_TEST_SUITE_P(
    Ribbons, MaskedPanel,
    ::testing::Values(MaskedCase{"YMCKO", Make(RBN_YMCKO), PRINTER_VELA, "OverCort", 656, 1016, 200,
                                 "oValid.bmp", "oValidR.bmp", "RbnYMCKO Load oValid bitmap failed"},
                      MaskedCase{"YMCFK", Make(RBN_YMCFK), PRINTER_ORCA, "Fluor", 1324, 2112, 180,
                                 "fValid.bmp", "fValidR.bmp", "RbnYMCFK Load fValid bitmap failed"},
                      MaskedCase{"YMCKH", Make(RBN_YMCKH), PRINTER_PIKE, "HeatSeal", 1324, 2112,
                                 255, "hValid.bmp", "hValidR.bmp",
                                 "RbnYMCKH Load hValid bitmap failed"},
                      MaskedCase{"YMCS", Make(RBN_YMCS), PRINTER_ORCA, "Silver", 1324, 2112, 255,
                                 "sValid.bmp", "sValidR.bmp", "RbnYMCS Load sValid bitmap failed"},
                      MaskedCase{"YMCSK", Make(RBN_YMCSK), PRINTER_ORCA, "Silver", 1324, 2112, 255,
                                 "sValid.bmp", "sValidR.bmp", "RbnYMCS Load sValid bitmap failed"},
                      MaskedCase{"YMCWK", Make(RBN_YMCWK), PRINTER_ORCA, "White", 1324, 2112, 255,
                                 "wValid.bmp", "wValidR.bmp",
                                 "RbnYMCWK Load wValid bitmap failed"}),
    [](const auto& info) { return std::string(info.param.ribbon); });

// The panels have their own size, larger than a 300 dpi page: their masks still shape them,
// and an all-white mask leaves them empty.
TEST(SpecialPanel, PanelLargerThanThePageFollowsItsMask) {
    struct {
        Maker make;
        const char* panel;
        unsigned char fill;
        const char* mask;
    } const cases[] = {
        {Make(RBN_YMCFK), "Fluor", 180, "fValid.bmp"},
        {Make(RBN_YMCKH), "HeatSeal", 255, "hValid.bmp"},
        {Make(RBN_YMCS), "Silver", 255, "sValid.bmp"},
        {Make(RBN_YMCWK), "White", 255, "wValid.bmp"},
        {Make(RBN_YMCKI), "Interval", 255, "iValid.bmp"},
        {Make(RBN_YMCKSI), "Interval", 255, "iValid.bmp"},
    };
    const size_t w = 1324, h = 2112;
    for (const auto& c : cases) {
        for (const bool white : {true, false}) {
            SCOPED_TRACE(std::string(c.panel) + (white ? " white mask" : " top half black"));
            ScratchConfig config;
            RecordingTransport out(PRINTER_VELA);
            TestJob job(PRINTER_VELA, {{"CMS", 0}});
            auto mask = Filled(656, 1016, 8, 255);
            if (!white) {
                Paint(*mask, 0, 508, 0, 656, {0});
            }
            config.Put(job.Info(), c.mask, *mask);
            std::unique_ptr<RbnType> ribbon = c.make(job.Context(), WhitePage(PRINTER_VELA), out);
            ASSERT_TRUE(ribbon->SendOnePage());
            const auto events = out.Decode();
            const zvdec::Event* e = Panel(events, c.panel);
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(e->bitmap.size(), w * h);
            std::vector<unsigned char> expected(w * h, 0);
            if (!white) {
                std::fill_n(expected.begin(), w * h / 2, c.fill);
            }
            EXPECT_TRUE(SameBytes(e->bitmap, expected));
        }
    }
}

TEST(Overlay, AreaThenPanelExceptOnModel240) {
    struct {
        int model;
        const char* sent;
    } const cases[] = {
        {PRINTER_VELA, "SetO OverCort"},
        {PRINTER_PIKE, "SetO OverCort"},
        // 240 builds the overlay but does not send it.
        {PRINTER_ORCA, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ScratchConfig config;
        RecordingTransport out(static_cast<printer_e>(c.model));
        TestJob job(c.model, {{"CMS", 0}});
        auto ribbon = Prepare(RBN_YMCKO, job.Context(), WhitePage(c.model), out);
        ASSERT_TRUE(ribbon->SendOnePage());
        const auto events = out.Decode();
        ASSERT_EQ(Sequence(events), c.sent);
        if (events.empty()) {
            continue;
        }
        EXPECT_EQ(events[0].params,
                  (decltype(events[0].params){
                      {"x", 0}, {"y", 0}, {"width", 656}, {"height", 1016}, {"mode", 1}}));
        EXPECT_EQ(events[1].Param("width"), 656);
        EXPECT_EQ(events[1].Param("height"), 1016);
        EXPECT_EQ(events[1].bitmap.size(), size_t{656} * 1016);
    }
}

// A split job marks every panel of the ribbons that split colour and black; the silver
// ribbon without black does not split.
TEST(SpecialPanel, SplitJobsMarkPanelsWithPrintType1) {
    struct {
        const char* ribbon;
        Maker make;
        int printType;
    } const cases[] = {
        {"YMCKO", Make(RBN_YMCKO), 1}, {"YMCFK", Make(RBN_YMCFK), 1}, {"YMCS", Make(RBN_YMCS), 0},
        {"YMCKS", Make(RBN_YMCKS), 1}, {"YMCSK", Make(RBN_YMCSK), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ribbon);
        ScratchConfig config;
        RecordingTransport out(PRINTER_VELA);
        TestJob job(PRINTER_VELA, {{"CMS", 0}, {"SplitRibbon", 1}});
        ASSERT_TRUE(c.make(job.Context(), ColourAndBlackPage(), out)->SendOnePage());
        const auto events = out.Decode();
        int panels = 0;
        for (const zvdec::Event& e : events) {
            if (e.command == zvdec::Command::ColorData) {
                ++panels;
                EXPECT_EQ(e.Param("printType"), c.printType) << e.text;
            }
        }
        EXPECT_GE(panels, 4);
    }
}

// The silver ribbons with black split a duplex card as the YMCK ribbon does: the front is
// built in colour only, its black printed as a mix of the colours, the back in black only.
TEST(SpecialPanel, SilverRibbonsSplitColourAndBlackAcrossTheCard) {
    struct {
        const char* ribbon;
        Maker make;
        const char* front;
        const char* back;
    } const cases[] = {
        {"YMCKS", Make(RBN_YMCKS), "YMC", "KS"},
        {"YMCSK", Make(RBN_YMCSK), "YMCS", "K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ribbon);
        ScratchConfig config;
        RecordingTransport out(PRINTER_VELA);
        TestJob job(PRINTER_VELA, {{"CMS", 0}, {"DualSidePrinting", 1}, {"SplitRibbon", 1}});
        auto front = c.make(job.Context(), ColourAndBlackPage(), out);
        job.Page(2, 656, 1016);
        auto back = c.make(job.Context(), ColourAndBlackPage(), out);

        out.Clear();
        ASSERT_TRUE(front->SendSplitFirstPart());
        auto events = out.Decode();
        EXPECT_EQ(Letters(events), c.front);
        // The black block (stored rows 600-649, columns 100-499) is full yellow.
        EXPECT_EQ(Panel(events, "Yellow")->bitmap[size_t{620} * 656 + 300], 255);
        out.Clear();
        ASSERT_TRUE(back->SendSplitSecondPart());
        EXPECT_EQ(Letters(out.Decode()), c.back);
    }
}

// A card of pure red, as 240 gets it, with an interval mask that is black in block A, grey in
// block B and white elsewhere (quarter size, so each mask pixel covers 4 x 4 page pixels;
// 240 turns it upside down).
class IntervalCard : public ::testing::Test {
protected:
    static constexpr unsigned kW = 1324, kH = 2112;

    void SetUp() override {
        m_interval = Filled(kW / 4, kH / 4, 8, 255);
        Paint(*m_interval, 10, 20, 30, 60, {0});      // A
        Paint(*m_interval, 100, 110, 30, 60, {128});  // B
    }

    static std::unique_ptr<xImage> RedPage() {
        auto page = Filled(kW, kH, 24, 0);
        Paint(*page, 0, kH, 0, kW, {0, 0, 255});
        return page;
    }

    // A card-sized panel that holds `level(m)` where the interval mask's level is m.
    std::vector<unsigned char> ByMask(unsigned char (*level)(unsigned char)) const {
        std::vector<unsigned char> panel(size_t{kW} * kH);
        for (unsigned r = 0; r < kH; ++r) {
            const unsigned char* mask = m_interval->GetScanLine(static_cast<int>((kH - 1 - r) / 4));
            for (unsigned c = 0; c < kW; ++c) {
                panel[size_t{r} * kW + c] = level(mask[c / 4]);
            }
        }
        return panel;
    }
    static unsigned char WhiteOnly(unsigned char m) { return m == 255 ? 255 : 0; }
    static unsigned char BlackOnly(unsigned char m) { return m == 0 ? 255 : 0; }

    ScratchConfig m_config;
    TestJob m_job{PRINTER_ORCA, {{"CMS", 0}}};
    RecordingTransport m_out{PRINTER_ORCA};
    std::unique_ptr<xImage> m_interval;
};

TEST_F(IntervalCard, PageIsCutWhereTheMaskIsNotWhiteAndThePanelIsTheBlackArea) {
    m_config.Put(m_job.Info(), "iValid.bmp", *m_interval);
    auto ribbon = Prepare(RBN_YMCKI, m_job.Context(), RedPage(), m_out);
    ASSERT_TRUE(ribbon->SendOnePage());
    const auto events = m_out.Decode();
    // Red has no cyan, and the card no black.
    ASSERT_EQ(Letters(events), "YMI");
    const std::vector<unsigned char> kept = ByMask(WhiteOnly);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), 0), 2 * 10 * 30 * 16);
    EXPECT_TRUE(SameBytes(Panel(events, "Yellow")->bitmap, kept));
    EXPECT_TRUE(SameBytes(Panel(events, "Interval")->bitmap, ByMask(BlackOnly)));
}

TEST_F(IntervalCard, WithoutAMaskThePageStaysWholeAndTheSendFailsAtTheInterval) {
    LogCapture log;
    auto ribbon = Prepare(RBN_YMCKI, m_job.Context(), RedPage(), m_out);
    EXPECT_FALSE(ribbon->SendOnePage());
    EXPECT_FALSE(ribbon->SendSplitSecondPart());
    const auto events = m_out.Decode();
    EXPECT_EQ(Letters(events), "YM");
    EXPECT_TRUE(SameBytes(Panel(events, "Yellow")->bitmap,
                          std::vector<unsigned char>(size_t{kW} * kH, 255)));
    EXPECT_TRUE(log.Has("RbnYMCKI Load iValid bitmap failed"));
    // What the sequencer refuses the side with, before its card is fed.
    EXPECT_EQ(ribbon->FailureReason(),
              "the interval mask " + m_job.Info().ConfigFolder() + "iValid.bmp is missing");
}

TEST_F(IntervalCard, SilverIsRemovedUnderTheInterval) {
    LogCapture log;
    m_config.Put(m_job.Info(), "iValid.bmp", *m_interval);
    // Silver everywhere the silver mask allows: all of the card.
    m_config.Put(m_job.Info(), "sValid.bmp", *Filled(kW / 4, kH / 4, 8, 0));
    auto ribbon = Prepare(RBN_YMCKSI, m_job.Context(), RedPage(), m_out);
    ASSERT_TRUE(ribbon->SendOnePage());
    const auto events = m_out.Decode();
    ASSERT_EQ(Letters(events), "YMSI");
    EXPECT_TRUE(SameBytes(Panel(events, "Silver")->bitmap, ByMask(WhiteOnly)));
    EXPECT_TRUE(SameBytes(Panel(events, "Interval")->bitmap, ByMask(BlackOnly)));
    EXPECT_TRUE(log.Has("RbnYMCKSI Load sValid bitmap succeeded!"));
    EXPECT_TRUE(log.Has("RbnYMCKSI Load iValid bitmap succeeded!"));
}

TEST_F(IntervalCard, SilverWithoutMasksCoversTheCardAndTheIntervalIsMissing) {
    auto ribbon = Prepare(RBN_YMCKSI, m_job.Context(), RedPage(), m_out);
    EXPECT_FALSE(ribbon->SendOnePage());
    const auto events = m_out.Decode();
    EXPECT_EQ(Letters(events), "YMS");
    EXPECT_TRUE(SameBytes(Panel(events, "Silver")->bitmap,
                          std::vector<unsigned char>(size_t{kW} * kH, 255)));
}

// The half-panel overlay ribbon sends at most half the page of its colour band, the rows that
// end at the band's last row, on both model families.
TEST(YMCKOHalf, ColourBandIsCutToHalfThePage) {
    struct {
        int model;
        unsigned first, last;  // stored rows of the colour band
        long long top, rows;   // announced band
        unsigned sentFrom;     // first stored row sent
    } const cases[] = {
        {PRINTER_VELA, 100, 399, 1016 - 1 - 399, 300, 100},
        {PRINTER_VELA, 100, 899, 1016 - 1 - 899, 508, 899 + 1 - 508},
        {PRINTER_ORCA, 100, 399, 100, 300, 100},
        {PRINTER_ORCA, 100, 1999, 1999 + 1 - 1056, 1056, 1999 + 1 - 1056},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " band " + std::to_string(c.first) + "-" +
                     std::to_string(c.last));
        ScratchConfig config;
        RecordingTransport out(static_cast<printer_e>(c.model));
        TestJob job(c.model, {{"CMS", 0}});
        auto page = WhitePage(c.model);
        // Every row of the band has a yellow level of its own.
        for (unsigned r = c.first; r <= c.last; ++r) {
            Paint(*page, r, r + 1, 0, 8, {static_cast<unsigned char>(r % 251), 255, 255});
        }
        auto ribbon = Prepare(RBN_YMCKO_HALF, job.Context(), std::move(page), out);
        ASSERT_TRUE(ribbon->PrintYMC());
        const auto events = out.Decode();
        const bool retransfer = c.model == PRINTER_ORCA;
        ASSERT_EQ(Sequence(events), retransfer ? "Yellow" : "SetYMC Yellow");
        if (!retransfer) {
            EXPECT_EQ(events[0].Param("y"), c.top);
            EXPECT_EQ(events[0].Param("height"), c.rows);
        }
        const zvdec::Event& yellow = events.back();
        EXPECT_EQ(yellow.Param("top"), c.top);
        EXPECT_EQ(yellow.Param("height"), c.rows);
        const unsigned width = PageWidth(c.model);
        ASSERT_EQ(yellow.bitmap.size(), size_t(c.rows) * width);
        EXPECT_EQ(yellow.bitmap.front(), 255 - c.sentFrom % 251);
        EXPECT_EQ(yellow.bitmap[size_t(c.rows - 1) * width], 255 - (c.sentFrom + c.rows - 1) % 251);
    }
}

}  // namespace
