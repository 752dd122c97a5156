// Black ribbon for plastic cards: every page is built black only and sent as one "BlackPl" band.
#pragma once

#include "Ribbon/RbnType.h"

class RbnK2Plastic : public RbnType {
public:
    RbnK2Plastic(JobInfo const& info, xImage* page);

    // Black only, whatever the mono setting.
    bool CreatePage() override;
    // The band of inked rows of the K plane, across its full width; nothing for a white one.
    bool SendOnePage() override;
    // Each side of a split card prints its own black band.
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;

    bool PrintK2Plastic(tagXRECT const& rect);
};
