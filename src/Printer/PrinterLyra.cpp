#include "Printer/PrinterLyra.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Ribbon/RbnType.h"

PrinterLyra::PrinterLyra(JobInfo const& info) : CardPrinter(info) {}

bool PrinterLyra::PrintSimplex() {
    PrintSettings();
    // A rewritable side is always sent, ink or not.
    if (!m_pRbnType[FRONT]->SendOnePage())
        return EjectFailedCard();
    return m_pCmdHandler->wRWCardOut();
}

// The settings take the card in: a card whose bitmaps fail is still sent out.
void PrinterLyra::SendEject() {
    m_pCmdHandler->wRWCardOut();
}

bool PrinterLyra::PrintDuplexNormal() {
    LOGW("Back page %d of a rewritable card is not printed", m_jobInfo.CurrentPage());
    return PrintSimplex();
}

bool PrinterLyra::PrintSettings() {
    CmdHandler& cmd = *m_pCmdHandler;
    // The contrast command carries the print temperature; there is no contrast setting.
    const auto temp = static_cast<unsigned char>(m_jobInfo.RWPrtTemp());
    cmd.wRWCardType(m_jobInfo.RWCardType());
    cmd.wRWCardInput(m_jobInfo.RWCardInput());
    cmd.wRWCardOutput(m_jobInfo.RWCardOutput());
    cmd.wRWPrintTemperature(temp);
    cmd.wRWContrast(temp);
    cmd.wRWPrintSpeed(static_cast<unsigned char>(m_jobInfo.RWSpeed()));
    cmd.wRWErasingTemperature(static_cast<unsigned char>(m_jobInfo.RWEraseTemp()));
    cmd.wRWSerialStart();
    return cmd.wRWSetCardSurface();
}
