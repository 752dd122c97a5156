#include "Ribbon/RbnYMCKHalf.h"

#include "Log/Logger.h"

HalfBand HalfColourBand(const xImage& page) {
    const tagXRECT valid = page.GetValidRect(false);
    const unsigned half = page.GetHeight() >> 1;
    unsigned rows = static_cast<unsigned>(valid.bottom - valid.top + 1);
    if (rows >= half) {
        rows = half;
    }
    return {valid.top, valid.bottom, static_cast<int>(rows)};
}

bool RbnYMCKHalf::PrintYMC() {
    const HalfBand band = HalfColourBand(*m_pxImage);
    // The band keeps its first rows.
    const tagXRECT rect = BandRect(*m_pxImage, band.first, band.rows);
    LOGD("Rect left:%d, right: %d, top: %d, bottom: %d", rect.left, rect.right, rect.top,
         rect.bottom);
    return RbnType::PrintYMC(rect);
}
