/*
 * Sends the band RbnK finds through SendKBand, so blank planes and area commands are handled as
 * for "Black".
 */
#include "Ribbon/RbnK2Plastic.h"

#include "Log/Logger.h"

RbnK2Plastic::RbnK2Plastic(JobInfo const& info, xImage* page) : RbnK(info, page) {}

bool RbnK2Plastic::PrintK2Plastic(tagXRECT const& rect) {
    LOGD("Method PrintK2Plastic in");
    return SendKBand("BlackPl", rect);
}

bool RbnK2Plastic::PrintInkedBand(tagXRECT const& rect) {
    return PrintK2Plastic(rect);
}
