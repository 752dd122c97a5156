// Model 350: settings that leave a side's colour area, or the whole card, blank are told to
// the job, since the card is still fed, ejected and counted as printed.
#pragma once

#include "Image/ximage.h"
#include "Job/PageContext.h"

// True when an 8- or 24-bit page holds a pixel other than white.
bool HoldsContent(const xImage& page);

// What the current side prints, as its print-area setting and erase mask leave it.
struct SideArea {
    bool printsNothing = true;
    bool blankedBySettings = false;
};

// The current side, whose page held content before its erase mask cut the colour area and
// whose colour handler then has ink (`colourInk`) or not. Warns when the settings blank it.
SideArea CheckSideArea(const PageContext& context, bool pageHadContent, bool colourInk);

// After the card's last side: warns when no side prints anything because of its settings.
void CheckCardArea(const JobInfo& info, const SideArea& front, const SideArea* back);
