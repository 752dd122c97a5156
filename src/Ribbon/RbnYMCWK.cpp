/*
 * Sends white ahead of black, mono jobs included; on a split card white closes the first half.
 * CombiMask() has to build m_imgW before PrintW() sends it.
 */
#include "Ribbon/RbnYMCWK.h"

#include "Log/Logger.h"

namespace {

const SpecialPanel kWhite{"White", 1324, 2112, 255, {"wValid.bmp", "wValidR.bmp"}};

}  // namespace

RbnYMCWK::RbnYMCWK(JobInfo const& info, xImage* page) : RbnYMCK(info, page) {}

bool RbnYMCWK::CombiMask(xImage*) {
    const PanelMask built = BuildSpecialPanel(*this, m_jobInfo, kWhite, m_imgW);
    // Not a failure: without a mask the white panel keeps 255 throughout, and the side is still
    // printed.
    if (built == PanelMask::kMissing) {
        LOGD("RbnYMCWK Load wValid bitmap failed");
    }
    return true;
}

bool RbnYMCWK::SendOnePage() {
    if (m_jobInfo.IsMonoPrint()) {
        return PrintW() && PrintK();
    }
    return PrintYMC() && PrintW() && PrintK();
}

bool RbnYMCWK::SendSplitFirstPart() {
    return PrintYMC() && PrintW();
}

bool RbnYMCWK::SendSplitSecondPart() {
    return PrintK();
}

bool RbnYMCWK::PrintW() {
    return SendSpecialPanel(m_pCmdHandler, m_jobInfo, m_printType, kWhite, m_imgW);
}
