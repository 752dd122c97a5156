// Colour, black and overlay panels.
#pragma once

#include "Ribbon/RbnYMCFK.h"

class RbnYMCKO : public RbnYMCK {
public:
    RbnYMCKO(JobInfo const& info, xImage* page);

    bool CombiMask(xImage* mask) override;
    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;
    // Nothing on model 240; elsewhere the overlay area, then the panel.
    virtual bool PrintO();

protected:
    xImage m_imgO;
};
