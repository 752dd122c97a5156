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
    // The interval panel: 255 under the mask's black area, 0 elsewhere.
    bool BuildInterval(xImage& mask);

    xImage m_imgI;
};
