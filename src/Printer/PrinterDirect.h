// Direct-to-card colour models 120, 122 and 123: feed, front panels, turn over for an inked
// back, back panels, eject.
#pragma once

#include "Printer/CardPrinter.h"

class PrinterDirect : public CardPrinter {
public:
    explicit PrinterDirect(const JobInfo& job);

    bool PrintSimplex() override;
    bool PrintDuplexNormal() override;
};
