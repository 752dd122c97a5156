/*
 * Moves silver ahead of black, so on a split card silver goes with the colours and black is sent
 * alone.
 */
#include "Ribbon/RbnYMCSK.h"

bool RbnYMCSK::SendOnePage() {
    if (m_jobInfo.IsMonoPrint()) {
        return PrintK();
    }
    return PrintYMC() && PrintS() && PrintK();
}

bool RbnYMCSK::SendSplitFirstPart() {
    return PrintYMC() && PrintS();
}

bool RbnYMCSK::SendSplitSecondPart() {
    return PrintK();
}
