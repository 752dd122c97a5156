/*
 * Shapes the page and two panels from two masks, then sends silver and interval after black. The
 * order inside CombiMask() matters: silver has to be built before the interval mask can cut it,
 * and the page whitened before its planes are made.
 */
#include "Ribbon/RbnYMCKSI.h"

#include "Log/Logger.h"

namespace {

const SpecialPanel kSilver{"Silver", 1324, 2112, 255, {"sValid.bmp", "sValidR.bmp"}};

}  // namespace

RbnYMCKSI::RbnYMCKSI(JobInfo const& info, xImage* page) : RbnYMCKI(info, page) {}

bool RbnYMCKSI::CombiMask(xImage*) {
    // A missing silver mask is no failure: silver then stays 255 everywhere until the interval cut
    // below.
    if (BuildSpecialPanel(*this, m_jobInfo, kSilver, m_imgS) != PanelMask::kMissing) {
        LOGD("RbnYMCKSI Load sValid bitmap succeeded!");
    }
    xImage interval;
    if (!LoadIntervalMask(interval)) {
        return false;
    }
    LOGD("RbnYMCKSI Load iValid bitmap succeeded!");
    m_pxImage->CombiMask(&interval, MASK_VALID_WHITE, 0, 255);
    xImage panelMask;
    BuildInterval(panelMask);
    // The reverse of the interval panel's choice: where that panel holds 255, silver becomes 0. It
    // takes the panel-size mask because m_imgS is 1324 x 2112 too, while `interval` has the page's
    // size.
    m_imgS.CombiMask(&panelMask, MASK_VALID_WHITE, 0, 0);
    return true;
}

bool RbnYMCKSI::SendOnePage() {
    if (m_jobInfo.IsMonoPrint()) {
        return PrintK() && PrintS() && PrintI();
    }
    return PrintYMC() && PrintK() && PrintS() && PrintI();
}

bool RbnYMCKSI::SendSplitFirstPart() {
    return PrintYMC();
}

bool RbnYMCKSI::SendSplitSecondPart() {
    return PrintK() && PrintS() && PrintI();
}

bool RbnYMCKSI::PrintS() {
    return SendSpecialPanel(m_pCmdHandler, m_jobInfo, m_printType, kSilver, m_imgS);
}
