// Black ribbon for paper cards: every page is built black only and sent as one "BlackPa" band.
#pragma once

#include "Ribbon/RbnK.h"

class RbnK3Paper : public RbnK {
public:
    RbnK3Paper(JobInfo const& info, xImage* page);

    bool PrintK3Paper(tagXRECT const& rect);

protected:
    bool PrintInkedBand(tagXRECT const& rect) override;
};
