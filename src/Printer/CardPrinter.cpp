/*
 * Collects one ribbon handler for each card side and hands the finished card to the family's print
 * sequence. SetRibbon builds a handler from a page and stores it under that page's side; Print
 * then decides whether the card is complete and calls the virtual sequence, which works on the
 * stored handlers. SetCmdHandler has to come before SetRibbon, since a new handler is given the
 * pointer held at that moment.
 */
#include "Printer/CardPrinter.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Ribbon/PanelRibbon.h"
#include "Ribbon/RbnRW.h"

CardPrinter::CardPrinter(const JobInfo& job) : m_job(job) {}

CardPrinter::~CardPrinter() {
    struct Slot {
        std::unique_ptr<RbnType>& handler;
        const char* text;
    };
    Slot slots[] = {
        {m_pRbnType[FRONT], "Delete rbnType front"},
        {m_pRbnType[BACK], "Delete rbnType back"},
        {m_pRbnType2[FRONT], "Delete rbnType2 front"},
        {m_pRbnType2[BACK], "Delete rbnType2 back"},
    };
    for (Slot& slot : slots) {
        if (slot.handler) {
            LOGD("%s", slot.text);
            slot.handler.reset();
        }
    }
}

void CardPrinter::SetCmdHandler(CmdHandler* handler) {
    m_pCmdHandler = handler;
}

std::unique_ptr<RbnType> CardPrinter::CreateRibbon(const PageContext& context,
                                                   std::unique_ptr<xImage> page) {
    // Without colour there is no ribbon to choose, so the job's ribbon is not looked up and cannot
    // make this fail.
    if (!m_job.Model().colour) {
        LOGD("Create ribbon rw");
        return std::make_unique<RbnRW>(context, std::move(page));
    }
    const RibbonRow* row = FindRibbon(m_job.Ribbon());
    if (row == nullptr) {
        LOGE("Create ribbon failed");
        return nullptr;
    }
    LOGD("%s", row->createLog);
    return std::make_unique<PanelRibbon>(context, std::move(page), *row);
}

bool CardPrinter::SetRibbon(const PageContext& context, std::unique_ptr<xImage> page) {
    m_failure.clear();
    std::unique_ptr<RbnType> handler = CreateRibbon(context, std::move(page));
    if (!handler)
        return false;
    handler->SetCmdHandler(m_pCmdHandler);
    // Has to be said before Build(), which makes the planes: the back's are then left for
    // TurnToBack() to cut.
    if (m_cutBackLate && context.Side() == BACK)
        handler->CutWhenSent();
    handler->CombiMask(nullptr);
    if (!Build(*handler))
        return false;
    // Stored only once it is built, so a side that fails leaves its slot as it was.
    m_pRbnType[context.Side()] = std::move(handler);
    return true;
}

bool CardPrinter::Print(const PageContext& page) {
    if (m_job.IsSimplex()) {
        LOGD("Print simplex");
        return PrintSimplex();
    }
    LOGD("Print duplex");
    // An odd page is the front of a two-sided card: it reports success with nothing sent, and the
    // card goes out with the even page.
    if (page.IsOddPage()) {
        LOGD("Is odd page, do nothing.");
        return true;
    }
    LOGD("Print duplex normal");
    return PrintDuplexNormal();
}

bool CardPrinter::PrintDuplexNormal() {
    return true;
}

int CardPrinter::CardPage() const {
    // With pages 3 and 4 on one card this gives 4, or 3 while only the front is there; 0 when
    // neither slot holds a handler.
    const RbnType* last = m_pRbnType[BACK] ? m_pRbnType[BACK].get() : m_pRbnType[FRONT].get();
    return last != nullptr ? last->Context().CurrentPage() : 0;
}

bool CardPrinter::IsPresent(int side) const {
    return m_pRbnType[side] && m_pRbnType[side]->HasInk();
}

bool CardPrinter::SendSide(RbnType& handler, int side, bool split) {
    if (!split)
        return handler.SendOnePage();
    return side == FRONT ? handler.SendSplitFirstPart() : handler.SendSplitSecondPart();
}

bool CardPrinter::Build(RbnType& handler) {
    // A side that lacks what it needs is not built further.
    if (!handler.FailureReason().empty() || handler.CreatePage() ||
        !handler.FailureReason().empty())
        return Usable(handler);
    // Reached only when CreatePage() failed without giving a reason; a reason the handler does
    // give is taken over by Usable() instead.
    m_failure = "its panels could not be built";
    LOGE("The side's panels could not be built.");
    return false;
}

bool CardPrinter::TurnToBack() {
    // From here on IsPresent(FRONT) is false, so the front must be finished with. A card without a
    // back is no failure.
    m_pRbnType[FRONT].reset();
    return !m_pRbnType[BACK] || m_pRbnType[BACK]->CutPlanes();
}

bool CardPrinter::Usable(const RbnType& handler) {
    m_failure = handler.FailureReason();
    return m_failure.empty();
}

bool CardPrinter::EjectFailedCard() {
    LOGE("Page %d: the card failed after it was fed; ejecting it", CardPage());
    if (!SendEject())
        LOGW("Page %d: the eject of the failed card did not go out", CardPage());
    return false;
}

bool CardPrinter::SendEject() {
    return m_pCmdHandler->wOutCard();
}
