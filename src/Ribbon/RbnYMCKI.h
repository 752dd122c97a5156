// Colour, black and interval panels; the page prints nothing under the interval area.
#pragma once

#include "Ribbon/RbnYMCFK.h"

class RbnYMCKI : public RbnYMCK {
public:
    RbnYMCKI(JobInfo const& info, xImage* page);

    // Whitens the page outside the mask's white area and builds the interval panel; without
    // a mask the panel stays unbuilt and the side cannot be printed (FailureReason()).
    bool CombiMask(xImage* mask) override;
    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;
    virtual bool PrintI();

protected:
    // The side's interval mask, formatted to the page; the side's failure reason when it does
    // not load.
    bool LoadIntervalMask(xImage& mask);
    // The interval panel: 255 under the mask's black area, 0 elsewhere. The mask is loaded
    // again at the panel's size into `panelMask`, as the page may be smaller than the panel.
    bool BuildInterval(xImage& panelMask);

    xImage m_imgI;
};
