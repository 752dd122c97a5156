#include "Ribbon/RbnK.h"

RbnK::RbnK(JobInfo const& info, xImage* page) : RbnType(info, page) {}

bool RbnK::CreatePage() {
    return CreateMonoPage();
}

bool RbnK::SendOnePage() {
    if (IsWhite(&m_imgK)) {
        return true;
    }
    return PrintInkedBand(InkedBand(m_imgK, m_jobInfo.Printer()));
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

tagXRECT RbnK::InkedBand(const xImage& plane, printer_e model) {
    const tagXRECT valid = plane.GetValidRect(true);
    const int32_t rows = valid.bottom - valid.top + 1;
    const bool retransfer = model == PRINTER_ORCA || model == PRINTER_PIKE;
    const int32_t top =
        retransfer ? valid.top : static_cast<int32_t>(plane.GetHeight()) - 1 - valid.bottom;
    return tagXRECT{0, top, static_cast<int32_t>(plane.GetWidth()), rows};
}
