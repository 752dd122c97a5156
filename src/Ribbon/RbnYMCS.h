// Colour and silver panels; black prints as a mix of the colours.
#pragma once

#include "Ribbon/RbnYMCFK.h"

class RbnYMCS : public RbnType {
public:
    RbnYMCS(JobInfo const& info, xImage* page);

    bool CombiMask(xImage* mask) override;
    // Y/M/C and silver whatever the mono setting; either half of a split card sends both.
    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;
    bool CreateNormalPage() override;
    // The ribbon has no black panel: a mono job still gets the colour page.
    bool CreateMonoPage() override;
    virtual bool PrintS();

protected:
    xImage m_imgS;
};
