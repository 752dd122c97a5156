// Black-only ribbon: every page is built black only and sent as one "Black" band.
#pragma once

#include "Ribbon/RbnType.h"

class RbnK : public RbnType {
public:
    RbnK(JobInfo const& info, xImage* page);

    // Black only, whatever the mono setting.
    bool CreatePage() override;
    // The band of inked rows of the K plane, across its full width; nothing for a white one.
    bool SendOnePage() override;
    // Each side of a split card prints its own black band.
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;

protected:
    // Sends the inked band; the plastic and paper ribbons send it under their own panel name.
    virtual bool PrintInkedBand(tagXRECT const& rect);
};
