#include "golden/GoldenCases.h"

#include <iterator>

namespace {

// The ribbon option's choice keywords, and the case-name form of each.
struct Ribbon {
    const char* choice;
    const char* tag;
};
const Ribbon kRibbons[] = {
    {"YMCKO", "YMCKO"},
    {"YMCK", "YMCK"},
    {"YMCKK", "YMCKK"},
    {"YMCK-Half", "YMCKHalf"},
    {"YMCKO-Half", "YMCKOHalf"},
    {"YMCKH", "YMCKH"},
    {"YMCFK", "YMCFK"},
    {"YMCKI", "YMCKI"},
    {"YMCS", "YMCS"},
    {"YMCSK", "YMCSK"},
    {"YMCKS", "YMCKS"},
    {"YMCKSI", "YMCKSI"},
    {"YMCWK", "YMCWK"},
    {"K-Only", "KOnly"},
    {"K2-Plastic", "K2Plastic"},
    {"K3-Paper", "K3Paper"},
};

struct Mode {
    const char* tag;
    const char* options;
    int pages;
};
const Mode kModes[] = {
    {"simplex", "DualSidePrinting=Simplex MonoPrint=False SplitRibbon=False", 1},
    {"duplex", "DualSidePrinting=Duplex MonoPrint=False SplitRibbon=False", 2},
    {"mono", "DualSidePrinting=Duplex MonoPrint=True SplitRibbon=False", 2},
    {"split", "DualSidePrinting=Duplex MonoPrint=False SplitRibbon=True", 2},
};

const char* const kRotations[] = {"None", "Front", "Back", "Both"};

// Which modes of a ribbon a model runs. Model 120 runs every mode of every ribbon; 240 and 241
// share the modes of each ribbon between them, and so do 350's two jobs per ribbon; 122 and
// 123 (the code of 120's family) run one mode per ribbon, taken in turn.
enum class Modes { Every, Half, OtherHalf, One };
struct RibbonModel {
    int model;
    Modes modes;
    unsigned offset;  // shifts the spread of modes, rotations and orientations
};
const RibbonModel kRibbonModels[] = {{120, Modes::Every, 0},     {122, Modes::One, 1},
                                     {123, Modes::One, 2},       {240, Modes::Half, 0},
                                     {241, Modes::OtherHalf, 0}, {350, Modes::Half, 1}};

std::vector<unsigned> ModesOf(const RibbonModel& m, unsigned r) {
    switch (m.modes) {
        case Modes::Every:
            return {0, 1, 2, 3};
        case Modes::Half:
            return {r % 4, (r + 2) % 4};
        case Modes::OtherHalf:
            return {(r + 1) % 4, (r + 3) % 4};
        case Modes::One:
            break;
    }
    return {(r + m.offset) % 4};
}

// Model 350 in the ribbon table: both areas on both sides; the front erases nothing, so the
// whole front is colour, and the back keeps colour to the magnetic stripe band. (The default
// erase mask makes the whole card rewritable and blanks the colour.)
const char* const k350Areas = " Erase=White EraseBack=Magnetic PrintArea=Both PrintAreaB=Both";

GoldenJob Job(int model, const std::string& name, const std::string& options, bool landscape,
              int pages) {
    return {"m" + std::to_string(model) + "_" + name + (landscape ? "_landscape" : "_portrait"),
            model, options + (landscape ? " PageSize=CR80Rotated" : " PageSize=CR80"), landscape,
            pages};
}

// Job `mode` of ribbon `r`. Rotation and orientation are spread so that the four modes of a
// ribbon take every rotation and both orientations, and across the ribbons every mode meets
// every rotation in both orientations.
GoldenJob RibbonJob(const RibbonModel& m, unsigned r, unsigned mode) {
    const unsigned t = r + m.offset;
    const char* rotation = kRotations[(mode + t + t / 4) % 4];
    const bool landscape = (mode / 2 + t / 2) % 2 == 1;
    std::string options = std::string("Rbn=") + kRibbons[r].choice + " " + kModes[mode].options +
                          " Rotation=" + rotation;
    if (m.model == 350)
        options += k350Areas;
    return Job(m.model, std::string(kRibbons[r].tag) + "_" + kModes[mode].tag + "_" + rotation,
               options, landscape, kModes[mode].pages);
}

void RibbonTable(std::vector<GoldenGroup>& groups) {
    for (const RibbonModel& m : kRibbonModels) {
        for (unsigned r = 0; r < std::size(kRibbons); ++r) {
            GoldenGroup group{"m" + std::to_string(m.model) + "_" + kRibbons[r].tag, {}};
            for (unsigned mode : ModesOf(m, r))
                group.jobs.push_back(RibbonJob(m, r, mode));
            groups.push_back(group);
        }
    }
}

// The rewritable-card printer: no ribbon, one side, its card settings and erase masks.
void RewritableTable(std::vector<GoldenGroup>& groups) {
    GoldenGroup turns{"m121_turns", {}};
    for (bool landscape : {false, true}) {
        for (const char* rotation : {"None", "Front"})
            turns.jobs.push_back(Job(121, std::string("Rotation") + rotation,
                                     std::string("Rotation=") + rotation, landscape, 1));
    }
    groups.push_back(turns);
    GoldenGroup erase{"m121_erase", {}};
    for (const char* mask : {"Black", "White", "ISO", "AFNOR", "Magnetic", "CustomMask"})
        erase.jobs.push_back(
            Job(121, std::string("Erase") + mask, std::string("Erase=") + mask, false, 1));
    groups.push_back(erase);
    GoldenGroup settings{"m121_settings", {}};
    for (const char* halftone : {"Ordered", "Threshold"}) {
        settings.jobs.push_back(Job(121, std::string("Halftone") + halftone,
                                    std::string("Halftone=") + halftone, true, 1));
    }
    settings.jobs.push_back(Job(121, "CardMblueInputMOutputM",
                                "CardType=mblue CardInput=M CardOutput=m PrintTemp=15 Speed=3 "
                                "ErasingTemp=20",
                                false, 1));
    settings.jobs.push_back(Job(121, "CardCustom3InputB",
                                "CardType=custom3 CardInput=B PrintTemp=0 Speed=20 ErasingTemp=0",
                                true, 1));
    groups.push_back(settings);
}

// Model 350's areas: which areas each side prints, the erase masks that shape them, and the
// margins and offsets of the rewritable area.
void HydraTable(std::vector<GoldenGroup>& groups) {
    const char* const areas[] = {"Both", "Colour", "Rewritable"};
    GoldenGroup duplex{"m350_areas_duplex", {}};
    for (unsigned f = 0; f < 3; ++f) {
        for (unsigned b = 0; b < 3; ++b) {
            duplex.jobs.push_back(Job(350, std::string("Front") + areas[f] + "Back" + areas[b],
                                      std::string("Rbn=YMCKO DualSidePrinting=Duplex "
                                                  "Erase=ISO EraseBack=Magnetic PrintArea=") +
                                          areas[f] + " PrintAreaB=" + areas[b],
                                      (f + b) % 2 == 1, 2));
        }
    }
    groups.push_back(duplex);
    GoldenGroup masks{"m350_erase_masks", {}};
    for (const char* mask : {"Black", "White", "AFNOR", "CustomMask"}) {
        masks.jobs.push_back(Job(350, std::string("Erase") + mask,
                                 std::string("Rbn=YMCKO DualSidePrinting=Simplex Erase=") + mask,
                                 false, 1));
    }
    masks.jobs.push_back(Job(350, "EraseBackCustomBackMask",
                             "Rbn=YMCK DualSidePrinting=Duplex Erase=White "
                             "EraseBack=CustomBackMask",
                             true, 2));
    groups.push_back(masks);
    GoldenGroup geometry{"m350_area_geometry", {}};
    geometry.jobs.push_back(Job(350, "SimplexColourOnly",
                                "Rbn=YMCK DualSidePrinting=Simplex Erase=ISO PrintArea=Colour",
                                true, 1));
    geometry.jobs.push_back(Job(350, "SimplexRewritableOnly",
                                "Rbn=YMCK DualSidePrinting=Simplex Erase=ISO "
                                "PrintArea=Rewritable Rotation=Front",
                                false, 1));
    geometry.jobs.push_back(Job(350, "MarginsOffsets",
                                "Rbn=YMCKO DualSidePrinting=Duplex Erase=ISO EraseBack=AFNOR "
                                "MarginOfNonErasable=10 MarginOfErasable=0 "
                                "HorOffsetOfErasable=+20 VerOffsetOfErasable=-10 "
                                "MarginOfNonErasableB=0 MarginOfErasableB=30 "
                                "HorOffsetOfErasableB=-30 VerOffsetOfErasableB=+30",
                                false, 2));
    geometry.jobs.push_back(Job(350, "CardSettings",
                                "Rbn=YMCK DualSidePrinting=Simplex Erase=Magnetic "
                                "CardType=rblack PrintTemp=20 Speed=0 ErasingTemp=5",
                                true, 1));
    groups.push_back(geometry);
}

// Options beside the ribbon and mode: resolutions, extra transfers, colour management and
// adjustments, halftoning of black-only pages.
void OptionTable(std::vector<GoldenGroup>& groups) {
    GoldenGroup resolution{"resolutions", {}};
    for (int model : {120, 122, 350}) {
        resolution.jobs.push_back(
            Job(model, "ResolutionColor600",
                "Rbn=YMCKO ResolutionColor=300x600dpi" + std::string(model == 350 ? k350Areas : ""),
                model == 122, 1));
    }
    resolution.jobs.push_back(
        Job(120, "ResolutionMono600", "Rbn=YMCK ResolutionMono=300x600dpi", false, 1));
    resolution.jobs.push_back(
        Job(122, "ResolutionMono1200KOnly", "Rbn=K-Only ResolutionMono=300x1200dpi", true, 1));
    resolution.jobs.push_back(Job(120, "ResolutionBoth600Mono",
                                  "Rbn=YMCKO ResolutionColor=300x600dpi "
                                  "ResolutionMono=300x600dpi MonoPrint=True",
                                  false, 1));
    groups.push_back(resolution);
    GoldenGroup transfer{"twice_transfer", {}};
    transfer.jobs.push_back(Job(240, "TwiceTransBefore", "Rbn=YMCK TwiceTrans=Before", false, 1));
    transfer.jobs.push_back(Job(241, "TwiceTransAfterDuplex",
                                "Rbn=K-Only TwiceTrans=After DualSidePrinting=Duplex", true, 2));
    groups.push_back(transfer);
    GoldenGroup colour{"colour", {}};
    colour.jobs.push_back(Job(120, "CMSOff", "Rbn=YMCK CMS=False", false, 1));
    colour.jobs.push_back(Job(123, "AdjustFrontBack",
                              "Rbn=YMCKO DualSidePrinting=Duplex BrightnessF=+30 ContrastF=-20 "
                              "SaturateF=+50 BrightnessB=-40 ContrastB=+60 SaturateB=-100",
                              false, 2));
    colour.jobs.push_back(Job(
        350, "AdjustLandscape",
        "Rbn=YMCK BrightnessF=-10 ContrastF=+100 SaturateF=-30" + std::string(k350Areas), true, 1));
    groups.push_back(colour);
    GoldenGroup halftone{"halftone", {}};
    for (const char* h : {"Ordered", "Threshold"}) {
        halftone.jobs.push_back(Job(120, std::string("KOnlyHalftone") + h,
                                    std::string("Rbn=K-Only Halftone=") + h, false, 1));
        halftone.jobs.push_back(Job(123, std::string("MonoHalftone") + h,
                                    std::string("Rbn=YMCKO MonoPrint=True Halftone=") + h, true,
                                    1));
    }
    groups.push_back(halftone);
}

}  // namespace

std::vector<GoldenGroup> GoldenGroups() {
    std::vector<GoldenGroup> groups;
    RibbonTable(groups);
    RewritableTable(groups);
    HydraTable(groups);
    OptionTable(groups);
    return groups;
}
