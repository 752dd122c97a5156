// The generated PPDs as the filter reads them: each model's options, their defaults and the
// numbers behind every choice, decoded by the filter's own job settings.
#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/raster.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Job/JobInfo.h"
#include "Job/PageContext.h"
#include "Job/PpdOptions.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Taken from kModels, so a model added there joins the page size and numbered choice tests by
// itself. The tables in the other tests list their models by hand and need a new row.
std::vector<int> ModelNumbers() {
    std::vector<int> numbers;
    for (const ModelInfo& model : kModels)
        numbers.push_back(model.number);
    return numbers;
}

std::string PpdPath(int model) {
    return std::string(ZAVCP_PPD_BUILD_DIR) + "/zv" + std::to_string(model) + ".ppd";
}

// Closes the PPD on every way out of a scope, including the return that a failed ASSERT makes.
struct PpdCloser {
    void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using Ppd = std::unique_ptr<ppd_file_t, PpdCloser>;

// A queue's PPD with the job's options marked, as the filter and the raster stage see it.
Ppd OpenMarked(int model, const std::string& options) {
    Ppd ppd(ppdOpenFile(PpdPath(model).c_str()));
    if (!ppd)
        return ppd;
    // The defaults have to be marked before the job's options. The other way round they would
    // replace the choices just made, and each test would see the default settings.
    ppdMarkDefaults(ppd.get());
    cups_option_t* parsed = nullptr;
    // Splits a string such as "DualSidePrinting=Duplex Rotation=Back" into two options in an array
    // allocated by CUPS, which is freed once they are marked. An empty string gives none, and the
    // defaults stand.
    int count = cupsParseOptions(options.c_str(), 0, &parsed);
    cupsMarkOptions(ppd.get(), count, parsed);
    cupsFreeOptions(count, parsed);
    return ppd;
}

// The settings of one page and the raster header the raster stage makes for it.
struct Job {
    cups_page_header2_t header{};
    JobInfo info;
    int page = 1;
    // Kept as a flag instead of failing in Decode, so that tests which need only the job settings
    // do not depend on the header.
    bool headerOk = false;
    int landscape = 0;  // how CUPS turns a landscape document onto the portrait page

    // The page is given the address of this job's header, so the Job must outlive each PageContext
    // made from it. Decode keeps the Job on the heap, so that address stays the same when the
    // pointer is moved.
    PageContext Page() const { return PageContext(info, page, &header); }
};

// A setting of the whole job, read through one of its pages.
template <auto Getter>
int Setting(const PageContext& page) {
    // The cast lets enum, bool and number getters share one signature, so they fit the same table
    // as the page's own getters.
    return static_cast<int>((page.Job().*Getter)());
}

// Goes from an option string to decoded settings in the filter's own way: mark the PPD, build the
// raster header, then read the job settings. The page number is only stored; it takes effect when
// Page() is called, so page 2 gives the settings of a back side.
std::unique_ptr<Job> Decode(int model, const std::string& options = "", int page = 1) {
    Ppd ppd = OpenMarked(model, options);
    if (!ppd) {
        // Records the path here, where it is known. Callers still have to assert on the returned
        // pointer to stop the test.
        ADD_FAILURE() << "cannot open " << PpdPath(model);
        return nullptr;
    }
    auto job = std::make_unique<Job>();
    // cupsRasterInterpretPPD returns 0 on success and works from the choices marked in the PPD, so
    // it must come after OpenMarked.
    job->headerOk = cupsRasterInterpretPPD(&job->header, ppd.get(), 0, nullptr, nullptr) == 0;
    // Copied now because the PPD is closed when Decode returns. The job settings are initialized
    // before that point for the same reason.
    job->landscape = ppd->landscape;
    job->info.Initialize(PpdOptions(ppd.get(), nullptr), "7");
    job->page = page;
    return job;
}

std::set<std::string> OptionKeywords(int model) {
    std::set<std::string> keywords;
    Ppd ppd(ppdOpenFile(PpdPath(model).c_str()));
    // An empty set cannot match the expected keywords, since each model has at least the common
    // ones, so a PPD that does not open still fails the test.
    if (!ppd)
        return keywords;
    ppd_option_t* option = ppdFirstOption(ppd.get());
    for (; option != nullptr; option = ppdNextOption(ppd.get()))
        keywords.insert(option->keyword);
    return keywords;
}

TEST(PpdDefaults, EachModelOffersExactlyTheOptionsItUses) {
    const std::vector<std::string> everyModel = {
        "PageSize", "PageRegion",  "Resolution", "ColorModel", "Rotation", "Bidi",
        "Halftone", "BrightnessF", "ContrastF",  "SaturateF",  "Collate"};
    const std::vector<std::string> colour = {
        "DualSidePrinting", "Duplex",    "Rbn",       "SplitRibbon",    "MonoPrint", "CMS",
        "BrightnessB",      "ContrastB", "SaturateB", "BlackExtraction"};
    // Kept apart from the colour group because 123, 240 and 241 print in colour without offering
    // these two options.
    const std::vector<std::string> fineDpi = {"ResolutionColor", "ResolutionMono"};
    const std::vector<std::string> rewritable = {"CardType", "PrintTemp", "Speed", "ErasingTemp",
                                                 "Erase"};
    const std::vector<std::string> lyra = {"CardInput", "CardOutput"};
    const std::vector<std::string> hydra = {"EraseBack",
                                            "PrintArea",
                                            "PrintAreaB",
                                            "MarginOfNonErasable",
                                            "MarginOfNonErasableB",
                                            "MarginOfErasable",
                                            "MarginOfErasableB",
                                            "HorOffsetOfErasable",
                                            "HorOffsetOfErasableB",
                                            "VerOffsetOfErasable",
                                            "VerOffsetOfErasableB"};
    const std::vector<std::string> retransfer = {"TwiceTrans"};
    // Each model names the groups it is built from, held as pointers to the lists above. Model 350
    // takes five of them, 11 + 10 + 2 + 5 + 11 = 39 keywords, while 121 has no colour group and
    // comes to 18.
    const std::map<int, std::vector<const std::vector<std::string>*>> uses = {
        {120, {&everyModel, &colour, &fineDpi}},
        {121, {&everyModel, &rewritable, &lyra}},
        {122, {&everyModel, &colour, &fineDpi}},
        {123, {&everyModel, &colour}},
        {240, {&everyModel, &colour, &retransfer}},
        {241, {&everyModel, &colour, &retransfer}},
        {350, {&everyModel, &colour, &fineDpi, &rewritable, &hydra}},
    };
    for (const auto& [model, groups] : uses) {
        std::set<std::string> expected;
        for (const auto* group : groups)
            expected.insert(group->begin(), group->end());
        // Compares in both directions: an option dropped from a PPD fails, and so does one offered
        // to a model that has no use for it.
        EXPECT_EQ(OptionKeywords(model), expected) << "model " << model;
    }
}

TEST(PpdDefaults, DefaultsDecodeToTheDocumentedSettings) {
    struct Row {
        int model;
        dpi_mode_e dpiMode;  // colour and mono alike
        unsigned panelWidth, panelHeight;
    };
    // Only what differs between models is listed. 240 and 241 have no ResolutionColor or
    // ResolutionMono option, which shows as DPI_MODE_NONE, and they use the larger panel.
    const Row rows[] = {
        {120, DPI_MODE_300, 656, 1016},   {121, DPI_MODE_300, 648, 1016},
        {122, DPI_MODE_300, 656, 1016},   {123, DPI_MODE_300, 656, 1016},
        {240, DPI_MODE_NONE, 1324, 2112}, {241, DPI_MODE_NONE, 1324, 2112},
        {350, DPI_MODE_300, 656, 1016},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("model " + std::to_string(row.model));
        auto job = Decode(row.model);
        ASSERT_TRUE(job);
        const JobInfo& info = job->info;
        const PageContext page = job->Page();
        EXPECT_EQ(job->landscape, -90);
        EXPECT_EQ(info.Printer(), row.model);
        EXPECT_FALSE(info.ConfigFolder().empty());
        EXPECT_TRUE(info.IsSimplex());
        EXPECT_FALSE(page.NeedRotate());
        // From here on the same values are expected of each model, even where its PPD lacks the
        // option. Model 121 has no Rbn, so for it this checks the value that JobInfo falls back
        // to, not a default in the PPD.
        EXPECT_EQ(info.Ribbon(), RBN_YMCKO);
        EXPECT_FALSE(info.IsNeedSplit());
        EXPECT_EQ(info.TwiceTransfer(), 0);
        EXPECT_TRUE(info.UsedCMS());
        EXPECT_FALSE(info.Bidirection());
        EXPECT_FALSE(info.IsMonoPrint());
        EXPECT_EQ(info.Halftone(), 0);
        EXPECT_EQ(info.BlackExtraction(), BLACK_EXTRACTION_EXACT);
        EXPECT_EQ(info.DpiModeColor(), row.dpiMode);
        EXPECT_EQ(info.DpiModeMono(), row.dpiMode);
        EXPECT_EQ(info.OutputColorWidth(), row.panelWidth);
        EXPECT_EQ(info.OutputColorHeight(), row.panelHeight);
        EXPECT_EQ(info.OutputMonoWidth(), row.panelWidth);
        EXPECT_EQ(info.OutputMonoHeight(), row.panelHeight);
        // At the default choices none of the three adjustments may be asked for, so an untouched
        // job keeps its colours as they are.
        EXPECT_FALSE(page.NeedSetBrightness() || page.NeedSetContrast() || page.NeedSetSaturate());
        // Models without the rewritable options must report these values too, again from the
        // fallback in the job settings. The same goes for the Hydra values below on models other
        // than 350.
        EXPECT_EQ(info.RWCardType(), RW_CARD_TYPE_MBLACK);
        EXPECT_EQ(info.RWCardInput(), RW_CARD_INPUT_F);
        EXPECT_EQ(info.RWCardOutput(), RW_CARD_OUTPUT_A);
        EXPECT_EQ(info.RWPrtTemp(), 10);
        EXPECT_EQ(info.RWSpeed(), 10);
        EXPECT_EQ(info.RWEraseTemp(), 10);
        // Model 350 erases nothing by default, so its whole card prints in colour; the
        // rewritable-only 121 erases the whole card.
        EXPECT_EQ(page.RWErasing(), row.model == 350 ? RW_ERASING_WHITE : RW_ERASING_BLACK);
        EXPECT_EQ(info.HydraPrintArea(), 0);
        EXPECT_EQ(info.HydraPrintAreaB(), 0);
        EXPECT_EQ(page.HydraMarginOfNonErasable(), 2);
        EXPECT_EQ(page.HydraMarginOfErasable(), 2);
        EXPECT_EQ(page.HydraHorOffsetOfErasable(), 0);
        EXPECT_EQ(page.HydraVerOffsetOfErasable(), 0);
    }
}

// The raster stage sizes the page from the PPD; the filter wants exactly its standard size,
// portrait on both page sizes, in 24-bit RGB.
TEST(PpdDefaults, CardSizesRasterizeToTheStandardInputSize) {
    for (int model : ModelNumbers()) {
        // Both sizes must give the same portrait raster, so the rotated one is held to the same
        // width and height and not to swapped ones.
        for (const char* size : {"CR80", "CR80Rotated"}) {
            SCOPED_TRACE("model " + std::to_string(model) + " " + size);
            auto job = Decode(model, std::string("PageSize=") + size);
            ASSERT_TRUE(job);
            // The header fields are meaningful only after a successful interpretation, so a
            // failure stops here and shows the reason CUPS gives.
            ASSERT_TRUE(job->headerOk) << cupsRasterErrorString();
            const cups_page_header2_t& h = job->header;
            EXPECT_EQ(h.cupsWidth, job->Page().StdInputWidth());
            EXPECT_EQ(h.cupsHeight, job->Page().StdInputHeight());
            // Without this, a header and a standard width that were both zero would pass as equal.
            EXPECT_NE(h.cupsWidth, 0u);
            EXPECT_EQ(h.cupsColorSpace, CUPS_CSPACE_RGB);
            EXPECT_EQ(h.cupsBitsPerColor, 8u);
            EXPECT_EQ(h.cupsBitsPerPixel, 24u);
        }
    }
}

// Options whose choices are named by their value: every choice must decode to that value,
// so none falls outside the range the filter accepts and silently becomes the default.
TEST(PpdDefaults, NumberedChoicesDecodeToTheirOwnNumber) {
    using Get = std::function<int(const PageContext&)>;
    struct Numbered {
        const char* keyword;
        // Chooses page 2 and adds the duplex option below. The front and back rows share a getter,
        // such as BrightnessValue for BrightnessF and BrightnessB, and the page alone decides
        // which of the two options it reads.
        bool back;  // read on the back page of a duplex card
        Get get;
    };
    // Getters of PageContext are stored directly as member pointers; those of JobInfo go through
    // Setting, which reaches the job from the page.
    const Numbered numbered[] = {
        {"BrightnessF", false, &PageContext::BrightnessValue},
        {"ContrastF", false, &PageContext::ContrastValue},
        {"SaturateF", false, &PageContext::SaturateValue},
        {"BrightnessB", true, &PageContext::BrightnessValue},
        {"ContrastB", true, &PageContext::ContrastValue},
        {"SaturateB", true, &PageContext::SaturateValue},
        {"PrintTemp", false, Setting<&JobInfo::RWPrtTemp>},
        {"Speed", false, Setting<&JobInfo::RWSpeed>},
        {"ErasingTemp", false, Setting<&JobInfo::RWEraseTemp>},
        {"MarginOfNonErasable", false, &PageContext::HydraMarginOfNonErasable},
        {"MarginOfNonErasableB", true, &PageContext::HydraMarginOfNonErasable},
        {"MarginOfErasable", false, &PageContext::HydraMarginOfErasable},
        {"MarginOfErasableB", true, &PageContext::HydraMarginOfErasable},
        {"HorOffsetOfErasable", false, &PageContext::HydraHorOffsetOfErasable},
        {"HorOffsetOfErasableB", true, &PageContext::HydraHorOffsetOfErasable},
        {"VerOffsetOfErasable", false, &PageContext::HydraVerOffsetOfErasable},
        {"VerOffsetOfErasableB", true, &PageContext::HydraVerOffsetOfErasable},
    };
    for (int model : ModelNumbers()) {
        // This copy serves only to list the choices. Decode opens a fresh PPD for each of them, so
        // no marked choice carries over to the next.
        Ppd ppd(ppdOpenFile(PpdPath(model).c_str()));
        ASSERT_TRUE(ppd);
        for (const Numbered& n : numbered) {
            ppd_option_t* option = ppdFindOption(ppd.get(), n.keyword);
            // Not each model has each option, and an absent one is passed over here. Whether it
            // should be present is checked by EachModelOffersExactlyTheOptionsItUses.
            if (option == nullptr)
                continue;
            for (int i = 0; i < option->num_choices; ++i) {
                const char* name = option->choices[i].choice;
                std::string options = std::string(n.keyword) + "=" + name;
                if (n.back)
                    options += " DualSidePrinting=Duplex";
                auto job = Decode(model, options, n.back ? 2 : 1);
                ASSERT_TRUE(job);
                // The choice's name is itself the expected number: PrintTemp=10 must decode to 10.
                // A name that does not start with a number would be read as 0, so only numbered
                // options belong in this table.
                EXPECT_EQ(n.get(job->Page()), std::atoi(name))
                    << "model " << model << " " << options;
            }
        }
    }
}

TEST(PpdDefaults, NamedChoicesDecodeToTheirSetting) {
    using Get = std::function<int(const PageContext&)>;
    // One choice and the setting it must produce. Expected values are plain ints, so enum
    // constants, booleans and heights in dots can stand side by side.
    struct Named {
        int model;
        const char* options;
        int page;
        Get get;
        int expected;
    };
    const Get ribbon = Setting<&JobInfo::Ribbon>;
    // Rows that read a back side use page 2 together with DualSidePrinting=Duplex. The pair with
    // Rotation=Back shows that only the back page turns, page 1 staying as it is. The height rows
    // tie the resolution to the panel: 600 dpi doubles 1016 lines to 2032, and 1200 dpi makes four
    // times as many, 4064.
    const Named named[] = {
        {120, "Rbn=YMCK", 1, ribbon, RBN_YMCK},
        {120, "Rbn=YMCKK", 1, ribbon, RBN_YMCKK},
        {120, "Rbn=YMCK-Half", 1, ribbon, RBN_YMCK_HALF},
        {120, "Rbn=YMCKO-Half", 1, ribbon, RBN_YMCKO_HALF},
        {120, "Rbn=YMCKH", 1, ribbon, RBN_YMCKH},
        {120, "Rbn=YMCFK", 1, ribbon, RBN_YMCFK},
        {120, "Rbn=YMCKI", 1, ribbon, RBN_YMCKI},
        {120, "Rbn=YMCS", 1, ribbon, RBN_YMCS},
        {120, "Rbn=YMCSK", 1, ribbon, RBN_YMCSK},
        {120, "Rbn=YMCKS", 1, ribbon, RBN_YMCKS},
        {120, "Rbn=YMCKSI", 1, ribbon, RBN_YMCKSI},
        {120, "Rbn=YMCWK", 1, ribbon, RBN_YMCWK},
        {240, "Rbn=K-Only", 1, ribbon, RBN_K},
        {241, "Rbn=K2-Plastic", 1, ribbon, RBN_K2_PLASTIC},
        {350, "Rbn=K3-Paper", 1, ribbon, RBN_K3_PAPER},
        {122, "DualSidePrinting=Duplex", 2, &PageContext::Side, 1},
        {123, "DualSidePrinting=Duplex Rotation=Back", 2, &PageContext::NeedRotate, true},
        {123, "DualSidePrinting=Duplex Rotation=Back", 1, &PageContext::NeedRotate, false},
        {121, "Rotation=Front", 1, &PageContext::NeedRotate, true},
        {240, "SplitRibbon=True", 1, Setting<&JobInfo::IsNeedSplit>, true},
        {241, "MonoPrint=True", 1, Setting<&JobInfo::IsMonoPrint>, true},
        {123, "CMS=False", 1, Setting<&JobInfo::UsedCMS>, false},
        {121, "Bidi=True", 1, Setting<&JobInfo::Bidirection>, true},
        {121, "Halftone=Ordered", 1, Setting<&JobInfo::Halftone>, 1},
        {350, "Halftone=Threshold", 1, Setting<&JobInfo::Halftone>, 2},
        {120, "BlackExtraction=Low", 1, Setting<&JobInfo::BlackExtraction>, BLACK_EXTRACTION_LOW},
        {240, "BlackExtraction=Medium", 1, Setting<&JobInfo::BlackExtraction>,
         BLACK_EXTRACTION_MEDIUM},
        {350, "BlackExtraction=High", 1, Setting<&JobInfo::BlackExtraction>, BLACK_EXTRACTION_HIGH},
        {120, "ResolutionColor=300x600dpi", 1, Setting<&JobInfo::DpiModeColor>, DPI_MODE_600},
        {122, "ResolutionColor=300x600dpi", 1, Setting<&JobInfo::OutputColorHeight>, 2032},
        {350, "ResolutionMono=300x600dpi", 1, Setting<&JobInfo::DpiModeMono>, DPI_MODE_600},
        {120, "ResolutionMono=300x1200dpi", 1, Setting<&JobInfo::DpiModeMono>, DPI_MODE_1200},
        {120, "ResolutionMono=300x1200dpi", 1, Setting<&JobInfo::OutputMonoHeight>, 4064},
        {240, "TwiceTrans=Before", 1, Setting<&JobInfo::TwiceTransfer>, 1},
        {241, "TwiceTrans=After", 1, Setting<&JobInfo::TwiceTransfer>, 2},
        {121, "CardType=custom3", 1, Setting<&JobInfo::RWCardType>, RW_CARD_TYPE_CUSTOM3},
        {350, "CardType=rblack", 1, Setting<&JobInfo::RWCardType>, RW_CARD_TYPE_RBLACK},
        {121, "CardInput=B", 1, Setting<&JobInfo::RWCardInput>, RW_CARD_INPUT_B},
        {121, "CardOutput=m", 1, Setting<&JobInfo::RWCardOutput>, RW_CARD_OUTPUT_M},
        {121, "Erase=White", 1, &PageContext::RWErasing, RW_ERASING_WHITE},
        {121, "Erase=ISO", 1, &PageContext::RWErasing, RW_ERASING_ISO},
        {121, "Erase=AFNOR", 1, &PageContext::RWErasing, RW_ERASING_AFNOR},
        {121, "Erase=Magnetic", 1, &PageContext::RWErasing, RW_ERASING_MAGNETIC},
        {350, "Erase=CustomMask", 1, &PageContext::RWErasing, RW_ERASING_CUSTOM},
        {350, "DualSidePrinting=Duplex EraseBack=CustomBackMask", 2, &PageContext::RWErasing,
         RW_ERASING_CUSTOM_R},
        {350, "PrintArea=Rewritable", 1, Setting<&JobInfo::HydraPrintArea>, 2},
        {350, "PrintAreaB=Colour", 1, Setting<&JobInfo::HydraPrintAreaB>, 1},
    };
    for (const Named& n : named) {
        auto job = Decode(n.model, n.options, n.page);
        ASSERT_TRUE(job);
        // A wrong value does not end the loop, so one run reports all the rows that fail, each
        // with its model, options and page.
        EXPECT_EQ(n.get(job->Page()), n.expected)
            << "model " << n.model << " " << n.options << " page " << n.page;
    }
}

}  // namespace
