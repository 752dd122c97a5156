// Colour, white and black panels.
#pragma once

#include "Ribbon/RbnYMCFK.h"

// Extends RbnYMCK's handling by overriding the mask and page-sending steps, and holds an image of
// its own, m_imgW.
class RbnYMCWK : public RbnYMCK {
public:
    RbnYMCWK(JobInfo const& info, xImage* page);

    bool CombiMask(xImage* mask) override;
    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;
    virtual bool PrintW();

protected:
    xImage m_imgW;
};
