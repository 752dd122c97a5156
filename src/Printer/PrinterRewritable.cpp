#include "Printer/PrinterRewritable.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Ribbon/RbnType.h"

PrinterRewritable::PrinterRewritable(const JobInfo& job) : CardPrinter(job) {}

bool PrinterRewritable::PrintSimplex() {
    // A rewritable side is always sent, ink or not.
    if (!PrintSettings() || !m_pRbnType[FRONT]->SendOnePage())
        return EjectFailedCard();
    return m_pCmdHandler->wRWCardOut();
}

// The settings take the card in: a card whose bitmaps fail is still sent out.
bool PrinterRewritable::SendEject() {
    return m_pCmdHandler->wRWCardOut();
}

bool PrinterRewritable::PrintDuplexNormal() {
    LOGW("Back page %d of a rewritable card is not printed", CardPage());
    return PrintSimplex();
}

bool PrinterRewritable::PrintSettings() {
    CmdHandler& cmd = *m_pCmdHandler;
    // The contrast command carries the print temperature; there is no contrast setting.
    const auto temp = static_cast<unsigned char>(m_job.RWPrtTemp());
    // Every setting is still tried after one failed; the card fails if any did.
    bool ok = cmd.wRWCardType(m_job.RWCardType());
    ok &= cmd.wRWCardInput(m_job.RWCardInput());
    ok &= cmd.wRWCardOutput(m_job.RWCardOutput());
    ok &= cmd.wRWPrintTemperature(temp);
    ok &= cmd.wRWContrast(temp);
    ok &= cmd.wRWPrintSpeed(static_cast<unsigned char>(m_job.RWSpeed()));
    ok &= cmd.wRWErasingTemperature(static_cast<unsigned char>(m_job.RWEraseTemp()));
    ok &= cmd.wRWSerialStart();
    return cmd.wRWSetCardSurface() && ok;
}
