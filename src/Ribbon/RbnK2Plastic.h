// Black ribbon for plastic cards: every page is built black only and sent as one "BlackPl" band.
#pragma once

#include "Ribbon/RbnK.h"

class RbnK2Plastic : public RbnK {
public:
    RbnK2Plastic(JobInfo const& info, xImage* page);

    bool PrintK2Plastic(tagXRECT const& rect);

protected:
    bool PrintInkedBand(tagXRECT const& rect) override;
};
