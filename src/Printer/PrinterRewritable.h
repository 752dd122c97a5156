// Rewritable-card model 121: the rewritable settings, the side's print and erase bitmaps,
// card out. No card is fed by command and no reply is read.
#pragma once

#include "Printer/CardPrinter.h"

class PrinterRewritable : public CardPrinter {
public:
    explicit PrinterRewritable(const JobInfo& job);

    bool PrintSimplex() override;
    // The printer writes one side of a card: a duplex card goes out from its front page.
    bool PrintDuplexNormal() override;
    // The result of the last setting command only.
    bool PrintSettings();

protected:
    bool SendEject() override;
};
