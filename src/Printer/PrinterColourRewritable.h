// Model 350: cards with a colour area printed from the ribbon and a rewritable area written
// thermally. Each side gets a colour handler and a rewritable handler from the same page.
#pragma once

#include "Printer/CardPrinter.h"
#include "Ribbon/BlankAreas.h"

class PrinterColourRewritable : public CardPrinter {
public:
    explicit PrinterColourRewritable(const JobInfo& job);

    // True when the colour handler was built; the rewritable one is stored first.
    bool SetRibbon(const PageContext& context, std::unique_ptr<xImage> page) override;
    bool PrintSimplex() override;
    bool PrintDuplexNormal() override;

    // The rewritable settings inside enter and leave; the result of leaving.
    bool PrintSettings();
    bool PrintColour();
    bool PrintRW();
    bool PrintColourFront();
    bool PrintRWFront();
    bool PrintColourBack();
    bool PrintRWBack();

private:
    bool PrintColourSide(int side, bool split);
    bool PrintRWSide(int side, bool split);

    SideArea m_area[2];
};
