#include "Ribbon/RbnYMCKS.h"

RbnYMCKS::RbnYMCKS(JobInfo const& info, xImage* page) : RbnYMCS(info, page) {
    if (m_jobInfo.IsNeedSplit()) {
        m_printType = PRINT_TYPE_SPLIT;
    }
}

bool RbnYMCKS::SendOnePage() {
    if (m_jobInfo.IsMonoPrint()) {
        return PrintK();
    }
    return PrintYMC() && PrintK() && PrintS();
}

bool RbnYMCKS::SendSplitFirstPart() {
    return PrintYMC();
}

bool RbnYMCKS::SendSplitSecondPart() {
    return PrintK() && PrintS();
}

bool RbnYMCKS::CreateNormalPage() {
    if (m_jobInfo.IsDuplex() && m_jobInfo.IsNeedSplit()) {
        return m_jobInfo.IsEvenPage() ? CreateMonoPage() : BuildColorPlanes();
    }
    return BuildColorAndBlackPlanes();
}

bool RbnYMCKS::CreateMonoPage() {
    return RbnType::CreateMonoPage();
}
