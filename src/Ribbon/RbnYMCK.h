// Yellow, magenta, cyan and black panels; base of most special-panel ribbons.
#pragma once

#include "Ribbon/RbnType.h"

class RbnYMCK : public RbnType {
public:
    RbnYMCK(JobInfo const& info, xImage* page);

    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;
    bool CreateNormalPage() override;
};
