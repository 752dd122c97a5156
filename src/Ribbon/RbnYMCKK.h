// YMCK with a second black panel, so the back of a split card also gets black.
#pragma once

#include "Ribbon/RbnYMCK.h"

class RbnYMCKK : public RbnYMCK {
public:
    using RbnYMCK::RbnYMCK;

    bool SendSplitFirstPart() override;
    bool CreateNormalPage() override;
};
