/*
 * Sends heat seal after the other panels, so on a split card it goes out with black in the second
 * half. The && chains stop at the first failed send, so no seal follows a failed black panel.
 */
#include "Ribbon/RbnYMCKH.h"

#include "Log/Logger.h"

namespace {

const SpecialPanel kHeatSeal{"HeatSeal", 1324, 2112, 255, {"hValid.bmp", "hValidR.bmp"}};

}  // namespace

RbnYMCKH::RbnYMCKH(JobInfo const& info, xImage* page) : RbnYMCK(info, page) {}

bool RbnYMCKH::CombiMask(xImage*) {
    const PanelMask built = BuildSpecialPanel(*this, m_jobInfo, kHeatSeal, m_imgH);
    // Without a mask the seal stays at 255 over the whole panel and the side still prints.
    if (built == PanelMask::kMissing) {
        LOGD("RbnYMCKH Load hValid bitmap failed");
    }
    return true;
}

bool RbnYMCKH::SendOnePage() {
    if (m_jobInfo.IsMonoPrint()) {
        return PrintK() && PrintH();
    }
    return PrintYMC() && PrintK() && PrintH();
}

bool RbnYMCKH::SendSplitFirstPart() {
    return PrintYMC();
}

bool RbnYMCKH::SendSplitSecondPart() {
    return PrintK() && PrintH();
}

bool RbnYMCKH::PrintH() {
    return SendSpecialPanel(m_pCmdHandler, m_jobInfo, m_printType, kHeatSeal, m_imgH);
}
