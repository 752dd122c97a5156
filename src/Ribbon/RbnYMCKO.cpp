/*
 * Sends the overlay after black on a whole card, but with the colours in the first half of a split
 * one, which leaves black alone for the second. CombiMask() has to shape m_imgO before PrintO()
 * sends it.
 */
#include "Ribbon/RbnYMCKO.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"

namespace {

const SpecialPanel kOverlay{"OverCort", 656, 1016, 200, {"oValid.bmp", "oValidR.bmp"}};

}  // namespace

RbnYMCKO::RbnYMCKO(JobInfo const& info, xImage* page) : RbnYMCK(info, page) {}

bool RbnYMCKO::CombiMask(xImage*) {
    const PanelMask built = BuildSpecialPanel(*this, m_jobInfo, kOverlay, m_imgO);
    if (built == PanelMask::kMissing) {
        LOGD("RbnYMCKO Load oValid bitmap failed");
    }
    return true;
}

bool RbnYMCKO::SendOnePage() {
    if (m_jobInfo.IsMonoPrint()) {
        return PrintK() && PrintO();
    }
    return PrintYMC() && PrintK() && PrintO();
}

bool RbnYMCKO::SendSplitFirstPart() {
    return PrintYMC() && PrintO();
}

bool RbnYMCKO::SendSplitSecondPart() {
    return PrintK();
}

bool RbnYMCKO::PrintO() {
    // True rather than false: a model that prints no overlay must not break the && chain and fail
    // the card.
    if (!m_jobInfo.Model().overlayPanel) {
        return true;
    }
    // The area has to match the panel that follows, so both take their 656 x 1016 from kOverlay.
    if (!m_pCmdHandler->wrSetO(0, 0, static_cast<unsigned short>(kOverlay.width),
                               static_cast<unsigned short>(kOverlay.height), DPI_MODE_300)) {
        return false;
    }
    return SendSpecialPanel(m_pCmdHandler, m_jobInfo, m_printType, kOverlay, m_imgO);
}
