/*
 * Prints black only: SendOnePage finds the inked rows and hands them to PrintInkedBand, which
 * subclasses override to change the panel name.
 */
#include "Ribbon/RbnK.h"

RbnK::RbnK(JobInfo const& info, xImage* page) : RbnType(info, page) {}

bool RbnK::CreatePage() {
    return CreateMonoPage();
}

bool RbnK::SendOnePage() {
    // A blank plane has no rows to bound.
    if (IsWhite(&m_imgK)) {
        return true;
    }
    const tagXRECT inked = m_imgK.GetValidRect(true);
    return PrintInkedBand(BandRect(m_imgK, inked.top, inked.bottom - inked.top + 1));
}

bool RbnK::SendSplitFirstPart() {
    return SendOnePage();
}

bool RbnK::SendSplitSecondPart() {
    return SendOnePage();
}

bool RbnK::PrintInkedBand(tagXRECT const& rect) {
    return PrintK(rect);
}
