// Colour, black and silver panels, silver last.
#pragma once

#include "Ribbon/RbnYMCS.h"

class RbnYMCKS : public RbnYMCS {
public:
    RbnYMCKS(JobInfo const& info, xImage* page);

    // A mono job sends black only: silver is dropped.
    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;
    // As the YMCK ribbon: a split card takes colour on the front and black on the back.
    bool CreateNormalPage() override;
    bool CreateMonoPage() override;
};
