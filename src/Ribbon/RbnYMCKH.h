// Colour, black and heat-seal panels.
#pragma once

#include "Ribbon/RbnYMCFK.h"

// Adds one panel bitmap to the YMCK ribbon: CombiMask() shapes it, and PrintH() then sends it as
// the last panel.
class RbnYMCKH : public RbnYMCK {
public:
    RbnYMCKH(JobInfo const& info, xImage* page);

    bool CombiMask(xImage* mask) override;
    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;
    virtual bool PrintH();

protected:
    xImage m_imgH;
};
