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
    const int height = static_cast<int>(m_pxImage->GetHeight());
    // The band keeps its first rows; away from 240/241 its position counts from the far end.
    const int top = IsRetransferModel() ? band.first : height - (band.first + band.rows);
    const tagXRECT rect{0, top, static_cast<int32_t>(m_pxImage->GetWidth()), band.rows};
    LOGD("Rect left:%d, right: %d, top: %d, bottom: %d", rect.left, rect.right, rect.top,
         rect.bottom);
    return RbnType::PrintYMC(rect);
}
