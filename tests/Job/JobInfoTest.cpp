/*
 * Checks how a print job's settings are decoded from queue and job options, and how they then
 * apply to single pages. A helper writes a temporary PPD, lets CUPS mark the defaults and then the
 * job's options, and initializes a JobInfo while capturing its log. Tests read job-wide values
 * from that JobInfo and per-side values through a PageContext built for a page number. Most are
 * tables that decode a fresh job per row, so no setting carries over. The last test feeds the same
 * codes in without a PPD and expects equal settings.
 */
#include <cups/ppd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "Job/JobInfo.h"
#include "Job/PageContext.h"
#include "Job/PpdOptions.h"
#include "support/LogCapture.h"
#include "support/PpdWriter.h"

// CUPS marks the PPD interface deprecated, yet it is how a filter reads its queue's options.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Keeps the decoded settings together with their log, since both outlive the PPD and the capture
// that produced them.
struct Decoded {
    JobInfo info;
    std::vector<std::string> log;  // messages of the lines Initialize wrote

    bool Logged(const std::string& message) const {
        for (const std::string& line : log) {
            // The leading space and the source name behind the message force a full match at both
            // ends. Searching for "m_brightness:10" therefore does not accept a line with
            // "m_brightness:100".
            if (line.find(" " + message + " JobInfo.cpp:") != std::string::npos)
                return true;
        }
        return false;
    }
};

// Writes the PPD, marks its defaults and the job's options, and decodes it.
Decoded Decode(int model, const std::vector<PpdOption>& options, const char* jobOptions = "") {
    // The process number and this counter make each path unique, both across repeated calls and
    // between test programs running at once.
    static int serial = 0;
    mkdir(ZAVCP_TEST_TMP, 0755);
    std::string path = std::string(ZAVCP_TEST_TMP) + "/jobinfo-" + std::to_string(getpid()) + "-" +
                       std::to_string(serial++) + ".ppd";
    Decoded d;
    EXPECT_TRUE(WritePpd(path, model, options));
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    EXPECT_NE(ppd, nullptr);
    // EXPECT does not stop the function, and the CUPS calls below need an open PPD. The caller
    // gets a JobInfo that was not initialized, and the test is already marked as failed.
    if (ppd == nullptr)
        return d;
    // Defaults come first so that the job's options, marked next, replace them.
    ppdMarkDefaults(ppd);
    cups_option_t* list = nullptr;
    int count = cupsParseOptions(jobOptions, 0, &list);
    // Marks the job's choices in the PPD. The option text is handed to PpdOptions again below,
    // because the marks alone do not tell a choice the job named from a queue default.
    cupsMarkOptions(ppd, count, list);
    cupsFreeOptions(count, list);
    {
        // The inner block limits the capture to Initialize. The lines are copied out before it
        // ends.
        LogCapture capture;
        d.info.Initialize(PpdOptions(ppd, jobOptions), "42");
        d.log = capture.lines;
    }
    // The PPD is closed before the caller looks at the result, so JobInfo has to hold its own
    // values and no pointers into the PPD.
    ppdClose(ppd);
    unlink(path.c_str());
    return d;
}

// One option whose only choice carries `code`, and that choice is the default.
PpdOption Coded(const std::string& keyword, const std::string& code) {
    return PpdOption{keyword, {{"only", code}}, "only"};
}

TEST(JobInfo, PpdWithoutOptionsGivesTheDefaults) {
    // One 300 dpi model and one with a different base resolution; apart from the resolution modes
    // after the loop, both must give the same defaults.
    for (int model : {120, 240}) {
        SCOPED_TRACE(model);
        Decoded d = Decode(model, {});
        const JobInfo& j = d.info;
        // Settings that can differ between front and back are asked of the page, the rest of the
        // job. Page 1 is a front.
        const PageContext p(j, 1);
        EXPECT_TRUE(j.IsSimplex());
        EXPECT_FALSE(p.NeedRotate());
        EXPECT_EQ(j.Ribbon(), RBN_YMCKO);
        EXPECT_FALSE(j.IsNeedSplit());
        EXPECT_EQ(j.TwiceTransfer(), 0);
        EXPECT_TRUE(j.UsedCMS());
        EXPECT_FALSE(j.Bidirection());
        EXPECT_FALSE(j.IsMonoPrint());
        EXPECT_EQ(j.RWCardType(), RW_CARD_TYPE_MBLACK);
        EXPECT_EQ(j.RWCardInput(), RW_CARD_INPUT_F);
        EXPECT_EQ(j.RWCardOutput(), RW_CARD_OUTPUT_A);
        EXPECT_EQ(j.RWPrtTemp(), 10);
        EXPECT_EQ(j.RWSpeed(), 10);
        EXPECT_EQ(j.RWEraseTemp(), 10);
        EXPECT_EQ(j.Halftone(), 0);
        EXPECT_EQ(p.RWErasing(), RW_ERASING_BLACK);
        EXPECT_EQ(j.HydraPrintArea(), 0);
        EXPECT_EQ(j.HydraPrintAreaB(), 0);
        // Both margins default to 2 while the offsets default to 0.
        EXPECT_EQ(p.HydraMarginOfNonErasable(), 2);
        EXPECT_EQ(p.HydraMarginOfErasable(), 2);
        EXPECT_EQ(p.HydraHorOffsetOfErasable(), 0);
        EXPECT_EQ(p.HydraVerOffsetOfErasable(), 0);
        EXPECT_EQ(p.BrightnessValue(), 0);
        EXPECT_EQ(p.ContrastValue(), 0);
        EXPECT_EQ(p.SaturateValue(), 0);
        EXPECT_FALSE(p.NeedSetBrightness() || p.NeedSetContrast() || p.NeedSetSaturate());
        // A missing option shows as idx -1.
        EXPECT_TRUE(d.Logged("Duplex idx:-1, duplex:0"));
        EXPECT_TRUE(d.Logged("Job id is:42"));
    }
    // The resolution mode is where the two models part: 240 has no mode to choose and reports
    // none.
    EXPECT_EQ(Decode(120, {}).info.DpiModeColor(), DPI_MODE_300);
    EXPECT_EQ(Decode(240, {}).info.DpiModeMono(), DPI_MODE_NONE);
}

TEST(JobInfo, OptionValuesOutsideTheirRangeKeepTheDefault) {
    using Get = std::function<int(const PageContext&)>;
    // The getters reduce settings of different types to int, so one table can hold them all. They
    // take a PageContext because some values depend on the side.
    const Get rotate = [](const PageContext& p) { return p.NeedRotate() ? 1 : 0; };
    const Get ribbon = [](const PageContext& p) { return static_cast<int>(p.Job().Ribbon()); };
    const Get horOffset = [](const PageContext& p) { return p.HydraHorOffsetOfErasable(); };
    const Get brightness = [](const PageContext& p) { return p.BrightnessValue(); };
    const Get cms = [](const PageContext& p) { return p.Job().UsedCMS() ? 1 : 0; };
    const Get erase = [](const PageContext& p) { return static_cast<int>(p.RWErasing()); };
    const Get temp = [](const PageContext& p) { return p.Job().RWPrtTemp(); };
    const Get split = [](const PageContext& p) { return p.Job().IsNeedSplit() ? 1 : 0; };
    struct Case {
        const char* keyword;
        const char* code;
        Get get;
        int expected;
    };
    // Offsets and adjustments are stored shifted, so that codes are never negative. A horizontal
    // offset code runs from 0 to 60 and loses 30: 60 becomes 30, while 61 is refused and leaves 0.
    // A brightness code runs from 0 to 200 and loses 100: 200 becomes 100. Refused codes fall back
    // to the default and are not clamped, so 201 gives 0 and not 100.
    const Case cases[] = {
        {"Rotation", "3", rotate, 1},
        {"Rotation", "-1", rotate, 0},  // negative: out of range as an unsigned value
        {"Rotation", "4", rotate, 0},
        {"Rbn", "36", ribbon, 36},
        {"Rbn", "37", ribbon, RBN_YMCKO},
        {"Rbn", "abc", ribbon, 0},   // no leading digits reads as 0, a valid ribbon
        {"Rbn", "  7x", ribbon, 7},  // leading blanks skipped, trailing text ignored
        {"HorOffsetOfErasable", "0", horOffset, -30},
        {"HorOffsetOfErasable", "60", horOffset, 30},
        {"HorOffsetOfErasable", "61", horOffset, 0},
        {"BrightnessF", "200", brightness, 100},
        {"BrightnessF", "0", brightness, -100},
        {"BrightnessF", "201", brightness, 0},
        {"BrightnessF", "99999999999", brightness, 0},  // beyond int: must not wrap into range
        {"CMS", "0", cms, 0},
        {"CMS", "2", cms, 1},
        {"Erase", "5", erase, RW_ERASING_CUSTOM},
        {"Erase", "6", erase, RW_ERASING_BLACK},  // the front has no mode 6
        {"PrintTemp", "21", temp, 10},
        {"SplitRibbon", "1", split, 1},
        {"SplitRibbon", "2", split, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " = \"" + c.code + "\"");
        Decoded d = Decode(120, {Coded(c.keyword, c.code)});
        // Page 1 is enough, as the cases use front or job-wide options.
        EXPECT_EQ(c.get(PageContext(d.info, 1)), c.expected);
    }
}

TEST(JobInfo, LogLinesShowTheOptionValueAndTheStoredField) {
    Decoded d = Decode(120, {Coded("BrightnessF", "200"), Coded("ContrastB", "201"),
                             Coded("HorOffsetOfErasable", "0"),
                             // A default naming no choice counts as a missing option.
                             PpdOption{"Rbn", {{"c0", "0"}}, "gone"}});
    // An accepted adjustment shows the shifted value twice; a refused one the raw value.
    EXPECT_TRUE(d.Logged("Front Brightness idx:100, m_brightness:100"));
    // The code 201 is logged as it came, beside the field that kept 0.
    EXPECT_TRUE(d.Logged("Back Contrast idx:201, m_contrast:0"));
    EXPECT_TRUE(d.Logged("HorOffsetOfErasable front idx:0, hydraHorOffsetOfErasable:-30"));
    // The ribbon keeps its default, whose number is 4, and the code is logged as -1.
    EXPECT_TRUE(d.Logged("rbnType idx:-1, rbnType:4"));
    EXPECT_TRUE(d.Logged("Printer idx:120, printer:120"));
}

TEST(JobInfo, JobOptionOverridesThePpdDefault) {
    // NumberedOption names its choices after their codes with a "c" in front, so "Rbn=c10" selects
    // code 10 although the queue default is 0.
    Decoded d = Decode(120, {NumberedOption("Rbn", {"0", "10"}, "0")}, "Rbn=c10");
    EXPECT_EQ(d.info.Ribbon(), RBN_K);
}

TEST(JobInfo, ResolutionRuleDependsOnThePpdModelNumber) {
    // Modes and sizes are listed separately because they do not always move together: a resolution
    // can change the size without having a mode.
    struct Case {
        int model;
        const char* color;  // "ResolutionColor" code, null for no option
        const char* mono;
        printer_e printer;
        dpi_mode_e colorMode, monoMode;
        unsigned colorW, colorH, monoW, monoH;
    };
    // Width is fixed per model; only the height follows the resolution. Starting from 1016 rows at
    // 300 dpi, code 2 gives 2032 and code 4 gives 4064. Code 3 gives 3048 rows, yet the mode stays
    // at 300. Colour code 3 and mono code 5 are out of range and leave 1016. Models 240 and 241
    // report the same size with or without codes.
    const Case cases[] = {
        {120, "2", "4", PRINTER_VELA, DPI_MODE_600, DPI_MODE_1200, 656, 2032, 656, 4064},
        // 900 dpi along has no mode of its own.
        {122, "1", "3", PRINTER_MIRA, DPI_MODE_300, DPI_MODE_300, 656, 1016, 656, 3048},
        {350, "2", "2", PRINTER_HYDRA, DPI_MODE_600, DPI_MODE_600, 656, 2032, 656, 2032},
        {120, "3", "5", PRINTER_VELA, DPI_MODE_300, DPI_MODE_300, 656, 1016, 656, 1016},
        // Model 123 does not read the resolution options.
        {123, "2", "4", PRINTER_NOVA, DPI_MODE_300, DPI_MODE_300, 656, 1016, 656, 1016},
        {121, nullptr, nullptr, PRINTER_LYRA, DPI_MODE_300, DPI_MODE_300, 648, 1016, 648, 1016},
        {240, "2", "4", PRINTER_ORCA, DPI_MODE_NONE, DPI_MODE_NONE, 1324, 2112, 1324, 2112},
        {241, nullptr, nullptr, PRINTER_PIKE, DPI_MODE_NONE, DPI_MODE_NONE, 1324, 2112, 1324, 2112},
        // Unknown model numbers, and none at all, have no sizes (the job fails at its start).
        {999, "2", "4", PRINTER_VELA, DPI_MODE_300, DPI_MODE_300, 0, 0, 0, 0},
        {0, nullptr, nullptr, PRINTER_VELA, DPI_MODE_300, DPI_MODE_300, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        std::vector<PpdOption> options;
        // A null entry leaves the option out of the PPD, which is a different case from an invalid
        // code.
        if (c.color)
            options.push_back(Coded("ResolutionColor", c.color));
        if (c.mono)
            options.push_back(Coded("ResolutionMono", c.mono));
        const JobInfo j = Decode(c.model, options).info;
        // A size of zero marks a model number that is not known. The printer field cannot serve
        // for that, since it reads PRINTER_VELA for unknown numbers as well.
        EXPECT_EQ(j.KnownModel(), c.colorW != 0);
        EXPECT_EQ(j.Printer(), c.printer);
        EXPECT_EQ(j.DpiModeColor(), c.colorMode);
        EXPECT_EQ(j.DpiModeMono(), c.monoMode);
        EXPECT_EQ(j.OutputColorWidth(), c.colorW);
        EXPECT_EQ(j.OutputColorHeight(), c.colorH);
        EXPECT_EQ(j.OutputMonoWidth(), c.monoW);
        EXPECT_EQ(j.OutputMonoHeight(), c.monoH);
    }
    Decoded nova = Decode(123, {Coded("ResolutionColor", "2")});
    // The option is present in this PPD, yet it is logged with -1 like a missing one, because the
    // model skips the lookup.
    EXPECT_TRUE(nova.Logged("ResolutionColor idx:-1, HWResColor[0]:300, HWResColor[1]:300"));
}

// The standard size is the model's card size scaled to the resolution in the page header, not the
// raster size itself: a 648-wide page on model 120 yields 656.
TEST(JobInfo, StandardInputSizeFollowsThePageHeader) {
    struct Case {
        int model;
        unsigned width, height, xDpi, yDpi;
        unsigned stdW, stdH;
    };
    // In portrait, 600 dpi along doubles 1016 to 2032. The landscape row swaps the factors: 656 *
    // 600 / 300 = 1312 across and 1016 * 300 / 300 = 1016 along. Model 240 has a 600 dpi base, and
    // a 300 dpi header yields 0 x 0 there.
    const Case cases[] = {
        {120, 648, 1016, 300, 300, 656, 1016},
        {120, 648, 2032, 300, 600, 656, 2032},
        // Landscape: across takes the second resolution.
        {120, 2032, 648, 300, 600, 1312, 1016},
        {121, 648, 1016, 300, 300, 648, 1016},
        {240, 1324, 2112, 600, 600, 1324, 2112},
        // Below the model's base resolution.
        {240, 662, 1056, 300, 300, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        JobInfo j = Decode(c.model, {}).info;
        // Zeroes the rest of the header, so the result depends only on the four fields set here.
        cups_page_header2_t header = {};
        header.cupsWidth = c.width;
        header.cupsHeight = c.height;
        header.HWResolution[0] = c.xDpi;
        header.HWResolution[1] = c.yDpi;
        const PageContext page(j, 1, &header);
        EXPECT_EQ(page.StdInputWidth(), c.stdW);
        EXPECT_EQ(page.StdInputHeight(), c.stdH);
    }
    JobInfo noHeader = Decode(120, {}).info;
    // Without a header the page falls back to the model's size at its base resolution.
    const PageContext page(noHeader, 1);
    EXPECT_EQ(page.StdInputWidth(), 656u);
    EXPECT_EQ(page.StdInputHeight(), 1016u);
}

TEST(JobInfo, DuplexPagesAlternateFrontAndBackOfEachCard) {
    // Front and back get different values wherever both exist, so a mixed-up side cannot pass.
    // Options left out for one side must show their default there.
    const std::vector<PpdOption> sides = {Coded("DualSidePrinting", "1"),
                                          Coded("BrightnessF", "110"),
                                          Coded("BrightnessB", "90"),
                                          Coded("Erase", "1"),
                                          Coded("EraseBack", "6"),
                                          Coded("MarginOfErasableB", "7"),
                                          Coded("VerOffsetOfErasableB", "40")};
    JobInfo j = Decode(350, sides).info;
    ASSERT_TRUE(j.IsDuplex());
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        const PageContext p(j, page);
        // Pages are counted from 1: odd ones are fronts, even ones backs, and a card is complete
        // after its back.
        bool back = page % 2 == 0;
        EXPECT_EQ(p.Side(), back ? 1 : 0);
        EXPECT_EQ(p.IsCardEndPage(), back);
        // The codes 110 and 90 lose 100, giving 10 for the front and -10 for the back.
        EXPECT_EQ(p.BrightnessValue(), back ? -10 : 10);
        // Code 6 is accepted for the back, though the front refuses it.
        EXPECT_EQ(p.RWErasing(), back ? RW_ERASING_CUSTOM_R : RW_ERASING_WHITE);
        EXPECT_EQ(p.HydraMarginOfErasable(), back ? 7 : 2);
        // The back's code 40 loses 30 and gives 10. The margin above is taken unshifted.
        EXPECT_EQ(p.HydraVerOffsetOfErasable(), back ? 10 : 0);
        EXPECT_EQ(p.KValidMaskPath(), j.ConfigFolder() + (back ? "kValidR.bmp" : "kValid.bmp"));
    }
}

// The standard two-sided option and DualSidePrinting: the one the job names decides (the
// standard one when it names both), else either queue default makes the job two-sided.
TEST(JobInfo, TwoSidedFromEitherOptionTheJobsOwnChoiceFirst) {
    struct Case {
        const char* ownDefault;       // DualSidePrinting code
        const char* standardDefault;  // Duplex choice
        const char* job;
        bool duplex;
    };
    // The first three rows use queue defaults, where one two-sided option is enough. In the others
    // the job decides: "sides=one-sided" beats a DualSidePrinting default of 1, and
    // "DualSidePrinting=c0" beats a two-sided Duplex default. The last row names both, and
    // Duplex=None wins.
    const Case cases[] = {
        {"0", "None", "", false},
        {"1", "None", "", true},
        {"0", "DuplexNoTumble", "", true},
        {"0", "None", "sides=two-sided-long-edge", true},
        {"0", "None", "sides=two-sided-short-edge", true},
        {"0", "None", "Duplex=DuplexTumble", true},
        {"0", "None", "DualSidePrinting=c1", true},
        {"1", "None", "sides=one-sided", false},
        {"0", "DuplexNoTumble", "DualSidePrinting=c0", false},
        {"0", "None", "DualSidePrinting=c1 Duplex=None", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ownDefault) + " " + c.standardDefault + " [" + c.job + "]");
        PpdOption own = NumberedOption("DualSidePrinting", {"0", "1"}, c.ownDefault);
        // Uses the standard PPD keyword and choice names, because CUPS translates the job's
        // "sides" values to exactly these when marking.
        PpdOption standard{"Duplex",
                           {{"None", "0"}, {"DuplexNoTumble", "1"}, {"DuplexTumble", "2"}},
                           c.standardDefault};
        EXPECT_EQ(Decode(122, {own, standard}, c.job).info.IsDuplex(), c.duplex);
    }
}

TEST(JobInfo, RotationSettingPicksTheSidesThatTurn) {
    struct Case {
        const char* duplex;
        const char* rotation;
        bool rotates[4];  // pages 1 to 4
    };
    // Setting 1 turns fronts, 2 turns backs and 3 turns both. Setting 2 in a simplex job therefore
    // turns nothing, while setting 1 turns every page.
    const Case cases[] = {
        {"1", "1", {true, false, true, false}},
        {"1", "2", {false, true, false, true}},
        {"1", "3", {true, true, true, true}},
        // In a simplex job every page is a front.
        {"0", "2", {false, false, false, false}},
        {"0", "1", {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("duplex ") + c.duplex + ", rotation " + c.rotation);
        JobInfo j =
            Decode(120, {Coded("DualSidePrinting", c.duplex), Coded("Rotation", c.rotation)}).info;
        // Four pages cover two cards in a duplex job, so the pattern has to repeat and not just
        // hold for the first card.
        for (int page = 1; page <= 4; ++page) {
            const PageContext p(j, page);
            EXPECT_EQ(p.NeedRotate(), c.rotates[page - 1]) << "page " << page;
            // Without duplex the page number must not matter: page 2 is a front again and finishes
            // its own card.
            if (j.IsSimplex()) {
                EXPECT_EQ(p.Side(), 0);
                EXPECT_TRUE(p.IsCardEndPage());
            }
        }
    }
}

TEST(JobInfo, ConfigFolderPerModel) {
    const std::pair<int, const char*> folders[] = {
        {120, "VelaDriver/Filter/"},  {121, "LyraDriver/Filter/"}, {122, "MiraDriver/Filter/"},
        {123, "NovaDriver/Filter/"},  {240, "OrcaDriver/Filter/"}, {241, "PikeDriver/Filter/"},
        {350, "HydraDriver/Filter/"},
    };
    // An unknown model has no folder at all, not even the common root.
    EXPECT_EQ(Decode(999, {}).info.ConfigFolder(), "");
    for (const auto& f : folders) {
        JobInfo j = Decode(f.first, {}).info;
        EXPECT_EQ(j.ConfigFolder(), std::string(ZAVCP_CONFIG_ROOT) + f.second) << f.first;
        // The mask path is built from the folder, so the two must change together. Page 1 uses the
        // front's file name.
        EXPECT_EQ(PageContext(j, 1).KValidMaskPath(), j.ConfigFolder() + "kValid.bmp");
    }
}

TEST(JobInfo, OptionLookupWithoutPpdIsMissing) {
    // A null PPD with null option text is a valid state in which every lookup gives -1, the same
    // answer as for an option the PPD lacks.
    EXPECT_EQ(PpdOptions(nullptr, nullptr).Code("Rbn"), -1);
}

}  // namespace

// A front end without a PPD hands over the same codes and gets the same settings, down to
// the two-sided rule's "named by the job".
TEST(JobOptions, CodesWithoutAPpdDecodeAsThePpdsChoices) {
    // The options cover several decoding rules: plain codes, a shifted one (150 becomes 50), a
    // resolution, and the two competing two-sided options, of which only Duplex asks for two
    // sides.
    const std::vector<std::pair<std::string, int>> codes = {
        {"Rbn", RBN_YMCKH},   {"DualSidePrinting", 0}, {"Duplex", 1},           {"CMS", 0},
        {"BrightnessF", 150}, {"ResolutionMono", 2},   {"MarginOfErasable", 9}, {"Collate", 0}};
    std::vector<PpdOption> options;
    OptionCodes given(350);
    for (const auto& [keyword, code] : codes) {
        options.push_back(Coded(keyword, std::to_string(code)));
        // The third argument marks an option as named by the job. Only Duplex has it, matching the
        // option text given to Decode below.
        given.Set(keyword, code, keyword == "Duplex");
    }
    // "x" is not a choice of this option, so the PPD keeps its default choice with code 1. The
    // text still names Duplex, and that is what the two-sided rule looks at.
    Decoded fromPpd = Decode(350, options, "Duplex=x");
    JobInfo fromCodes;
    fromCodes.Initialize(given, "42");
    const JobInfo& a = fromPpd.info;
    EXPECT_EQ(fromCodes.Printer(), a.Printer());
    EXPECT_EQ(fromCodes.Ribbon(), a.Ribbon());
    // Checked on its own first, because the comparison on the next line would also hold if both
    // were wrongly simplex.
    EXPECT_TRUE(fromCodes.IsDuplex());
    EXPECT_EQ(fromCodes.IsDuplex(), a.IsDuplex());
    EXPECT_EQ(fromCodes.UsedCMS(), a.UsedCMS());
    // Compares both sides, although only front codes were given, so the defaults for the back must
    // agree as well.
    for (int side : {0, 1}) {
        EXPECT_EQ(fromCodes.BrightnessValue(side), a.BrightnessValue(side)) << side;
        EXPECT_EQ(fromCodes.HydraMarginOfErasable(side), a.HydraMarginOfErasable(side)) << side;
    }
    EXPECT_EQ(fromCodes.DpiModeMono(), a.DpiModeMono());
    EXPECT_EQ(fromCodes.Collate(), a.Collate());
    // A code that was never set reads as -1, as with a PPD, so decoding needs no special case for
    // either source.
    EXPECT_EQ(OptionCodes(350).Code("Rbn"), -1);
}
