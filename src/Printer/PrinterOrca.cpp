/*
 * Takes one card from feed to eject, with card-type commands 0 and 1 around the printing of its
 * sides. A side that is present goes through PrintSide, which sends its content and a transfer,
 * with at most one extra transfer step before or after, chosen by TwiceTransfer(). Steps run in
 * order and stop at the first that fails; once the card is fed, a failure before the eject goes
 * through EjectFailedCard().
 */
#include "Printer/PrinterOrca.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Ribbon/RbnType.h"

PrinterOrca::PrinterOrca(JobInfo const& info) : CardPrinter(info) {}

bool PrinterOrca::TwiceTransBlankContent() {
    const bool bidi = m_jobInfo.Bidirection();
    if (m_jobInfo.TwiceTransfer() != 1)
        return true;
    return m_pCmdHandler->wrTransfer(bidi, 1) && m_pCmdHandler->wrReverseCard(bidi, 1);
}

bool PrinterOrca::TwiceTransContentBlank() {
    const bool bidi = m_jobInfo.Bidirection();
    if (m_jobInfo.TwiceTransfer() != 2)
        return true;
    return m_pCmdHandler->wrReverseCard(bidi, 1) && m_pCmdHandler->wrTransfer(bidi, 1);
}

// With TwiceTransfer() 2 a side runs SendSide, wrTransfer(bidi, 0), wrReverseCard(bidi, 1),
// wrTransfer(bidi, 1). With 1 the extra pair comes first instead, transfer before reverse.
bool PrinterOrca::PrintSide(int side, bool split) {
    if (!TwiceTransBlankContent() || !SendSide(*m_pRbnType[side], side, split) ||
        !m_pCmdHandler->wrTransfer(m_jobInfo.Bidirection(), 0))
        return false;
    return TwiceTransContentBlank();
}

bool PrinterOrca::PrintSimplex() {
    const bool bidi = m_jobInfo.Bidirection();
    if (!m_pCmdHandler->wrFeedCard(bidi, SEND_CARD_DEFAULT))
        return false;
    if (!m_pCmdHandler->wrCardType(m_jobInfo.CardType(), 0, bidi))
        return EjectFailedCard();
    if (IsPresent(FRONT)) {
        LOGD("Ribbon front is valid");
        if (!PrintSide(FRONT, false))
            return EjectFailedCard();
    }
    if (!m_pCmdHandler->wrOutCard(bidi))
        return false;
    return m_pCmdHandler->wrCardType(m_jobInfo.CardType(), 1, bidi);
}

bool PrinterOrca::PrintFront() {
    const bool present = IsPresent(FRONT);
    LOGD("Ribbon front valided: %d", present ? 1 : 0);
    if (!present)
        return true;
    return PrintSide(FRONT, m_jobInfo.IsNeedSplit());
}

bool PrinterOrca::PrintBack() {
    const bool present = IsPresent(BACK);
    LOGD("Ribbon back valided: %d", present ? 1 : 0);
    if (!present)
        return true;
    // Turned only once a back is known to be present, so a card without one goes out as the front
    // left it.
    if (!m_pCmdHandler->wrReverseCard(m_jobInfo.Bidirection(), 0))
        return false;
    return PrintSide(BACK, m_jobInfo.IsNeedSplit());
}

bool PrinterOrca::PrintDuplexNormal() {
    const bool bidi = m_jobInfo.Bidirection();
    if (!m_pCmdHandler->wrFeedCard(bidi, SEND_CARD_DEFAULT))
        return false;
    if (!m_pCmdHandler->wrCardType(m_jobInfo.CardType(), 0, bidi) || !PrintFront() || !PrintBack())
        return EjectFailedCard();
    if (!m_pCmdHandler->wrOutCard(bidi))
        return false;
    return m_pCmdHandler->wrCardType(m_jobInfo.CardType(), 1, bidi);
}

// The card-type bracket opened after the feed is closed after the eject, as for a good card.
void PrinterOrca::SendEject() {
    // Passes false where the normal path passes Bidirection(), and drops both results, since this
    // method has none to give.
    m_pCmdHandler->wrOutCard(false);
    m_pCmdHandler->wrCardType(m_jobInfo.CardType(), 1, false);
}
