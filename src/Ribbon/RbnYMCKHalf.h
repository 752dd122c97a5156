// YMCK ribbon whose colour panels cover half the card.
#pragma once

#include "Ribbon/RbnYMCK.h"

class RbnYMCKHalf : public RbnYMCK {
public:
    using RbnYMCK::RbnYMCK;

    using RbnYMCK::PrintYMC;
    // Sends the colour band of the page, at most half the page high.
    bool PrintYMC() override;
};
