// YMCKO ribbon whose colour panels cover half the card.
#pragma once

#include "Ribbon/RbnYMCKO.h"

class RbnYMCKOHalf : public RbnYMCKO {
public:
    using RbnYMCKO::RbnYMCKO;

    using RbnYMCKO::PrintYMC;
    // Sends the colour band of the page, at most half the page high, ending at the band's
    // last row.
    bool PrintYMC() override;
};
