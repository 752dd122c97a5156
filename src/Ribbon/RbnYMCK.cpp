/*
 * Sends colour before black, either in one go or as the two halves of a split card, stopping at
 * the first panel that fails.
 */
#include "Ribbon/RbnYMCK.h"

RbnYMCK::RbnYMCK(JobInfo const& info, xImage* page) : RbnType(info, page) {
    if (m_jobInfo.IsNeedSplit()) {
        m_printType = PRINT_TYPE_SPLIT;
    }
}

bool RbnYMCK::SendOnePage() {
    if (m_jobInfo.IsMonoPrint()) {
        return PrintK();
    }
    return PrintYMC() && PrintK();
}

bool RbnYMCK::SendSplitFirstPart() {
    return PrintYMC();
}

bool RbnYMCK::SendSplitSecondPart() {
    return PrintK();
}

bool RbnYMCK::CreateNormalPage() {
    return BuildYMCKPage();
}
