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

// A split card prints its colour on the front and its black on the back, so the front's
// blacks stay in the colour planes.
bool RbnYMCK::CreateNormalPage() {
    if (m_jobInfo.IsDuplex() && m_jobInfo.IsNeedSplit()) {
        return m_jobInfo.IsEvenPage() ? CreateMonoPage() : BuildColorPlanes();
    }
    return BuildColorAndBlackPlanes();
}
