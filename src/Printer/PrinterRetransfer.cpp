/*
 * Prints a card by way of film: for each side with ink the panels are sent and then transferred.
 * Both sequences run feed, card type 0, sides, eject, card type 1. A failure between the feed and
 * the eject goes through EjectFailedCard(), which comes back to SendEject() here.
 */
#include "Printer/PrinterRetransfer.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Ribbon/RbnType.h"

PrinterRetransfer::PrinterRetransfer(const JobInfo& job) : CardPrinter(job) {
    // Holds because PrintDuplexNormal() calls TurnToBack() before PrintBack() asks whether the
    // back has ink.
    m_cutBackLate = true;
}

bool PrinterRetransfer::TwiceTransBlankContent() {
    // A mode that is not this step's counts as done, so PrintSide() goes on; in any mode but 1 and
    // 2 only the content is transferred.
    if (m_job.TwiceTransfer() != 1)
        return true;
    return m_pCmdHandler->wrTransfer(1) && m_pCmdHandler->wrReverseCard(1);
}

bool PrinterRetransfer::TwiceTransContentBlank() {
    if (m_job.TwiceTransfer() != 2)
        return true;
    // The two commands of mode 1 in the other order, as the content's own transfer has just been
    // made.
    return m_pCmdHandler->wrReverseCard(1) && m_pCmdHandler->wrTransfer(1);
}

bool PrinterRetransfer::PrintSide(int side, bool split) {
    if (!TwiceTransBlankContent() || !SendSide(*m_pRbnType[side], side, split) ||
        !m_pCmdHandler->wrTransfer(0))
        return false;
    return TwiceTransContentBlank();
}

bool PrinterRetransfer::PrintSimplex() {
    if (!m_pCmdHandler->wrFeedCard())
        return false;
    if (!m_pCmdHandler->wrCardType(0))
        return EjectFailedCard();
    if (IsPresent(FRONT)) {
        LOGD("Ribbon front is valid");
        if (!PrintSide(FRONT, false))
            return EjectFailedCard();
    }
    if (!m_pCmdHandler->wrOutCard())
        return false;
    return m_pCmdHandler->wrCardType(1);
}

bool PrinterRetransfer::PrintFront() {
    const bool present = IsPresent(FRONT);
    LOGD("Ribbon front valided: %d", present ? 1 : 0);
    if (!present)
        return true;
    return PrintSide(FRONT, m_job.IsNeedSplit());
}

bool PrinterRetransfer::PrintBack() {
    const bool present = IsPresent(BACK);
    LOGD("Ribbon back valided: %d", present ? 1 : 0);
    if (!present)
        return true;
    if (!m_pCmdHandler->wrReverseCard(0))
        return false;
    return PrintSide(BACK, m_job.IsNeedSplit());
}

bool PrinterRetransfer::PrintDuplexNormal() {
    if (!m_pCmdHandler->wrFeedCard())
        return false;
    if (!m_pCmdHandler->wrCardType(0) || !PrintFront() || !TurnToBack() || !PrintBack())
        return EjectFailedCard();
    if (!m_pCmdHandler->wrOutCard())
        return false;
    return m_pCmdHandler->wrCardType(1);
}

// The card-type bracket opened after the feed is closed after the eject, as for a good card.
bool PrinterRetransfer::SendEject() {
    // The result is kept aside so that the card type still goes out when the eject failed.
    const bool out = m_pCmdHandler->wOutCard();
    return m_pCmdHandler->wCardType(1) && out;
}
