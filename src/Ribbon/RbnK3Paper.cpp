#include "Ribbon/RbnK3Paper.h"

#include "Log/Logger.h"
#include "Ribbon/RbnK.h"

RbnK3Paper::RbnK3Paper(JobInfo const& info, xImage* page) : RbnType(info, page) {}

bool RbnK3Paper::CreatePage() {
    return CreateMonoPage();
}

bool RbnK3Paper::SendOnePage() {
    if (IsWhite(&m_imgK)) {
        return true;
    }
    return PrintK3Paper(RbnK::InkedBand(m_imgK, m_jobInfo.Printer()));
}

bool RbnK3Paper::SendSplitFirstPart() {
    return SendOnePage();
}

bool RbnK3Paper::SendSplitSecondPart() {
    return SendOnePage();
}

bool RbnK3Paper::PrintK3Paper(tagXRECT const& rect) {
    LOGD("Method PrintK3Paper in");
    return SendKBand("BlackPa", rect);
}
