/*
 * Prints with colour and silver alone: mono jobs get colour planes as well, and each split half
 * sends the full set. BuildColorPlanes() takes no black out of the page, as no black panel would
 * carry it.
 */
#include "Ribbon/RbnYMCS.h"

#include "Log/Logger.h"

namespace {

const SpecialPanel kSilver{"Silver", 1324, 2112, 255, {"sValid.bmp", "sValidR.bmp"}};

}  // namespace

RbnYMCS::RbnYMCS(JobInfo const& info, xImage* page) : RbnType(info, page) {}

bool RbnYMCS::CombiMask(xImage*) {
    const PanelMask built = BuildSpecialPanel(*this, m_jobInfo, kSilver, m_imgS);
    if (built == PanelMask::kMissing) {
        LOGD("RbnYMCS Load sValid bitmap failed");
    }
    return true;
}

bool RbnYMCS::SendOnePage() {
    return PrintYMC() && PrintS();
}

bool RbnYMCS::SendSplitFirstPart() {
    return SendOnePage();
}

bool RbnYMCS::SendSplitSecondPart() {
    return SendOnePage();
}

bool RbnYMCS::CreateNormalPage() {
    LOGD("RbnYMCS CreateNormalPage in");
    return BuildColorPlanes();
}

bool RbnYMCS::CreateMonoPage() {
    // The qualified name makes this a non-virtual call, so a subclass's CreateNormalPage() is not
    // picked up here.
    return RbnYMCS::CreateNormalPage();
}

bool RbnYMCS::PrintS() {
    return SendSpecialPanel(m_pCmdHandler, m_jobInfo, m_printType, kSilver, m_imgS);
}
