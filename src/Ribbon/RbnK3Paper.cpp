/*
 * Differs from RbnK only in the log line and the panel name given to SendKBand.
 */
#include "Ribbon/RbnK3Paper.h"

#include "Log/Logger.h"

RbnK3Paper::RbnK3Paper(JobInfo const& info, xImage* page) : RbnK(info, page) {}

bool RbnK3Paper::PrintK3Paper(tagXRECT const& rect) {
    LOGD("Method PrintK3Paper in");
    return SendKBand("BlackPa", rect);
}

bool RbnK3Paper::PrintInkedBand(tagXRECT const& rect) {
    return PrintK3Paper(rect);
}
