/*
 * Sends black along with the colours in the first split half too, and builds black alone for even
 * pages of a split duplex job.
 */
#include "Ribbon/RbnYMCKK.h"

bool RbnYMCKK::SendSplitFirstPart() {
    return SendOnePage();
}

bool RbnYMCKK::CreateNormalPage() {
    if (m_jobInfo.IsDuplex() && m_jobInfo.IsNeedSplit() && m_jobInfo.IsEvenPage()) {
        return CreateMonoPage();
    }
    return BuildColorAndBlackPlanes();
}
