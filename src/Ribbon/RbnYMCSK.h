// Colour, silver and black panels, silver before black.
#pragma once

#include "Ribbon/RbnYMCKS.h"

class RbnYMCSK : public RbnYMCKS {
public:
    using RbnYMCKS::RbnYMCKS;

    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;
};
