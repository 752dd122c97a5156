#include "Ribbon/RbnK2Plastic.h"

#include "Log/Logger.h"
#include "Ribbon/RbnK.h"

RbnK2Plastic::RbnK2Plastic(JobInfo const& info, xImage* page) : RbnType(info, page) {}

bool RbnK2Plastic::CreatePage() {
    return CreateMonoPage();
}

bool RbnK2Plastic::SendOnePage() {
    if (IsWhite(&m_imgK)) {
        return true;
    }
    return PrintK2Plastic(RbnK::InkedBand(m_imgK, m_jobInfo.Printer()));
}

bool RbnK2Plastic::SendSplitFirstPart() {
    return SendOnePage();
}

bool RbnK2Plastic::SendSplitSecondPart() {
    return SendOnePage();
}

bool RbnK2Plastic::PrintK2Plastic(tagXRECT const& rect) {
    LOGD("Method PrintK2Plastic in");
    return SendKBand("BlackPl", rect);
}
