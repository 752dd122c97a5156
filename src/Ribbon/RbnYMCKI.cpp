#include "Ribbon/RbnYMCKI.h"

#include "Log/Logger.h"

namespace {

const SpecialPanel kInterval{"Interval", 1324, 2112, 255, {"iValid.bmp", "iValidR.bmp"}};

}  // namespace

RbnYMCKI::RbnYMCKI(JobInfo const& info, xImage* page) : RbnYMCK(info, page) {}

bool RbnYMCKI::CombiMask(xImage*) {
    xImage mask;
    if (!LoadIntervalMask(mask)) {
        LOGD("RbnYMCKI Load iValid bitmap failed");
        return true;
    }
    if (!m_pxImage->CombiMask(&mask, MASK_VALID_WHITE, 0, 255)) {
        return false;
    }
    return BuildInterval(mask);
}

bool RbnYMCKI::SendOnePage() {
    if (m_jobInfo.IsMonoPrint()) {
        return PrintK() && PrintI();
    }
    return PrintYMC() && PrintK() && PrintI();
}

bool RbnYMCKI::SendSplitFirstPart() {
    return PrintYMC();
}

bool RbnYMCKI::SendSplitSecondPart() {
    return PrintK() && PrintI();
}

bool RbnYMCKI::PrintI() {
    return SendSpecialPanel(m_pCmdHandler, m_jobInfo, m_printType, kInterval, m_imgI);
}

bool RbnYMCKI::LoadIntervalMask(xImage& mask) {
    return LoadPanelMask(*this, m_jobInfo, kInterval, mask);
}

bool RbnYMCKI::BuildInterval(xImage& mask) {
    FillPanel(kInterval, m_imgI);
    return m_imgI.CombiMask(&mask, MASK_VALID_BLACK, 0, 0);
}
