// Card sequencer base: collects the ribbon handler of each card side and, once the card is
// complete, orders the printer's card steps around the handlers' panels.
#pragma once

#include <memory>
#include <string>

#include "Image/ximage.h"
#include "Job/PageContext.h"

class CmdHandler;
class RbnType;

class CardPrinter {
public:
    enum { FRONT = 0, BACK = 1 };

    // `job` must outlive the sequencer.
    explicit CardPrinter(const JobInfo& job);
    virtual ~CardPrinter();
    CardPrinter(const CardPrinter&) = delete;
    CardPrinter& operator=(const CardPrinter&) = delete;

    // Prints what `page` completes: its card after the card's last side.
    bool Print(const PageContext& page);
    // Prints the card from its front side alone.
    virtual bool PrintSimplex() = 0;
    virtual bool PrintDuplexNormal();
    // Builds the handler of `context`'s side from its page. A side that lacks what it needs
    // (FailureReason()) fails here, before its card is fed.
    virtual bool SetRibbon(const PageContext& context, std::unique_ptr<xImage> page);
    // Why the last SetRibbon failed; empty when it succeeded or no handler could be made.
    const std::string& FailureReason() const { return m_failure; }

    void SetCmdHandler(CmdHandler* handler);
    // The handler for the job's model and ribbon; null without one.
    std::unique_ptr<RbnType> CreateRibbon(const PageContext& context, std::unique_ptr<xImage> page);

protected:
    // The number of the card's last page so far, the back's once it came.
    int CardPage() const;
    // A side with a handler whose planes carry ink.
    bool IsPresent(int side) const;
    // The side's panels; with split-ribbon printing the front carries the ribbon's first
    // part and the back its second.
    static bool SendSide(RbnType& handler, int side, bool split);
    // Takes the handler's failure reason; false when it has one.
    bool Usable(const RbnType& handler);
    // Builds the handler's planes unless it already lacks something; false, with the reason,
    // when the side cannot be printed.
    bool Build(RbnType& handler);
    // Once the front is sent: lets its planes go and cuts the back's (CutWhenSent), which
    // take their buffers. False when the back's planes could not be made.
    bool TurnToBack();
    // For a card that failed after its feed: ejects it and returns false. Replies are not
    // awaited: the card has failed already, and a silent link would only delay the report.
    bool EjectFailedCard();
    // The commands that eject a failed card (the eject frame unless the family differs);
    // false when one did not go out.
    virtual bool SendEject();

    const JobInfo& m_job;
    std::unique_ptr<RbnType> m_pRbnType[2];
    // The rewritable area's handlers of the combined colour-and-rewritable model.
    std::unique_ptr<RbnType> m_pRbnType2[2];
    CmdHandler* m_pCmdHandler = nullptr;
    std::string m_failure;
    // Set by sequencers that call TurnToBack() before they look at the back: a two-sided
    // card then never holds both sides' planes.
    bool m_cutBackLate = false;
};
