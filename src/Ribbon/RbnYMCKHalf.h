// YMCK ribbon whose colour panels cover half the card.
#pragma once

#include "Ribbon/RbnYMCK.h"

// Stored rows of a page's colour band, its row count limited to half the page height.
struct HalfBand {
    int first;
    int last;
    int rows;
};

// The band of rows holding a pixel other than pure white. A white page has first past last;
// its wrapped count is then limited like a tall band's.
HalfBand HalfColourBand(const xImage& page);

// Tells the job how many rows of the page that hold colour lie outside the `rows` rows from
// stored row `first` that the half panel prints.
void NoticeRowsLeftOut(const JobInfo& info, const xImage& page, int first, int rows);

class RbnYMCKHalf : public RbnYMCK {
public:
    using RbnYMCK::PrintYMC;
    using RbnYMCK::RbnYMCK;

    // Sends the colour band of the page, at most half the page high.
    bool PrintYMC() override;
};
