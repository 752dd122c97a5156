// Retransfer models 240 and 241: each side's panels go onto film, a transfer lays the film
// onto the card, and a card-type command brackets every card.
#pragma once

#include "Printer/CardPrinter.h"

class PrinterRetransfer : public CardPrinter {
public:
    explicit PrinterRetransfer(const JobInfo& job);

    bool PrintSimplex() override;
    bool PrintDuplexNormal() override;

    // Twice-transfer mode 1: a blank transfer before the side's content.
    bool TwiceTransBlankContent();
    // Twice-transfer mode 2: a blank transfer after the side's content.
    bool TwiceTransContentBlank();
    bool PrintFront();
    bool PrintBack();

protected:
    bool SendEject() override;

private:
    // Mode steps, content, transfer of one present side.
    bool PrintSide(int side, bool split);
};
