// Colour, black, silver and interval panels; no silver under the interval area.
#pragma once

#include "Ribbon/RbnYMCKI.h"

class RbnYMCKSI : public RbnYMCKI {
public:
    RbnYMCKSI(JobInfo const& info, xImage* page);

    bool CombiMask(xImage* mask) override;
    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;
    virtual bool PrintS();

protected:
    xImage m_imgS;
};
