#include "Printer/PrinterDirect.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Ribbon/RbnType.h"

PrinterDirect::PrinterDirect(const JobInfo& job) : CardPrinter(job) {
    m_cutBackLate = true;
}

bool PrinterDirect::PrintSimplex() {
    if (!m_pCmdHandler->wrFeedCard())
        return false;
    // A front without ink sends no panel; the card is still fed and ejected.
    if (IsPresent(FRONT) && !m_pRbnType[FRONT]->SendOnePage())
        return EjectFailedCard();
    return m_pCmdHandler->wrOutCard();
}

bool PrinterDirect::PrintDuplexNormal() {
    const bool split = m_job.IsNeedSplit();
    if (!m_pCmdHandler->wrFeedCard())
        return false;
    if ((IsPresent(FRONT) && !SendSide(*m_pRbnType[FRONT], FRONT, split)) || !TurnToBack())
        return EjectFailedCard();
    LOGD("m_pRbnType[BACK] is %p", static_cast<void*>(m_pRbnType[BACK].get()));
    // A back without ink is not turned over.
    if (IsPresent(BACK)) {
        if (!m_pCmdHandler->wrReverseCard(0) || !SendSide(*m_pRbnType[BACK], BACK, split))
            return EjectFailedCard();
    }
    return m_pCmdHandler->wrOutCard();
}
