/*
 * Puts black back into the YMCS ribbon, which does not derive from RbnYMCK, so the split print
 * type and the YMCK page are set up again here.
 */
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
    return BuildYMCKPage();
}

bool RbnYMCKS::CreateMonoPage() {
    // Names the base class to step over the RbnYMCS version, which would build colour planes and
    // no black for PrintK().
    return RbnType::CreateMonoPage();
}
