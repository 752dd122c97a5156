// Colour, fluorescent and black panels. Also home of the pattern every special panel that is
// shaped by one mask (overlay, fluorescent, heat seal, silver, white) is built and sent by.
#pragma once

#include <string>

#include "Ribbon/RbnYMCK.h"

// A special panel: its name on the wire, its fixed size, the level it prints at, and the mask
// file that shapes it on the front and on the back of the card.
struct SpecialPanel {
    const char* name;
    unsigned width;
    unsigned height;
    unsigned char fill;
    const char* masks[2];
};

enum class PanelMask {
    kCombined,  // the panel keeps its level only under the mask's black area
    kMissing,   // no mask file: the panel stays full
};

// Creates `bitmap` at the panel's size, every byte at the panel's level.
void FillPanel(SpecialPanel const& panel, xImage& bitmap);
// The side's mask file of `panel`.
std::string PanelMaskPath(JobInfo const& info, SpecialPanel const& panel);
// The side's mask of `panel`, loaded and formatted to the panel's own size (pages of other
// sizes, such as 300 dpi ones, still shape it); why it did not load goes into `problem`.
bool LoadPanelMask(RbnType& ribbon, JobInfo const& info, SpecialPanel const& panel, xImage& mask,
                   std::string* problem = nullptr);
// Creates `bitmap` at the panel's size and level and shapes it with the side's mask.
PanelMask BuildSpecialPanel(RbnType& ribbon, JobInfo const& info, SpecialPanel const& panel,
                            xImage& bitmap);
// Sends `bitmap` whole as `panel`, without an area command; false for an unbuilt bitmap.
bool SendSpecialPanel(CmdHandler* cmd, JobInfo const& info, int printType,
                      SpecialPanel const& panel, const xImage& bitmap);

class RbnYMCFK : public RbnYMCK {
public:
    RbnYMCFK(JobInfo const& info, xImage* page);

    bool CombiMask(xImage* mask) override;
    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;
    virtual bool PrintF();

protected:
    xImage m_imgF;
};
