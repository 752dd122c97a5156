/*
 * Applies the interval mask twice, to the page and to the interval panel, and sends that panel
 * last. The page has to be whitened before its planes are cut from it, or ink would still land
 * under the interval area. The mask is required: CombiMask() returns false without it.
 */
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
        return false;
    }
    if (!m_pxImage->CombiMask(&mask, MASK_VALID_WHITE, 0, 255)) {
        SetFailureReason("the interval mask " + PanelMaskPath(m_jobInfo, kInterval) +
                         " cannot be applied to the page");
        return false;
    }
    xImage panelMask;
    return BuildInterval(panelMask);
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
    std::string problem;
    if (GetFormatMask(PanelMaskPath(m_jobInfo, kInterval), mask, &problem)) {
        return true;
    }
    SetFailureReason("the interval mask " + PanelMaskPath(m_jobInfo, kInterval) + " " + problem);
    return false;
}

bool RbnYMCKI::BuildInterval(xImage& panelMask) {
    if (!LoadPanelMask(*this, m_jobInfo, kInterval, panelMask)) {
        return false;
    }
    // BuildSpecialPanel() fills first and keeps a full panel when the mask is missing. Here the
    // fill waits for the mask, so a failed load never leaves a panel of 255 throughout.
    FillPanel(kInterval, m_imgI);
    return m_imgI.CombiMask(&panelMask, MASK_VALID_BLACK, 0, 0);
}
