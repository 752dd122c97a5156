#include "Ribbon/RbnYMCKHalf.h"

#include "Log/Logger.h"

bool RbnYMCKHalf::PrintYMC() {
    const tagXRECT valid = m_pxImage->GetValidRect(false);
    const unsigned height = m_pxImage->GetHeight();
    const unsigned half = height >> 1;
    // A white page has top past bottom; the wrapped count is then limited like a tall band.
    unsigned rows = static_cast<unsigned>(valid.bottom - valid.top + 1);
    if (rows >= half) {
        rows = half;
    }
    const int first = valid.top;
    const int count = static_cast<int>(rows);
    // The band keeps its first rows; away from 240/241 its position counts from the far end.
    const int top = IsRetransferModel() ? first : static_cast<int>(height) - (first + count);
    const tagXRECT rect{0, top, static_cast<int32_t>(m_pxImage->GetWidth()), count};
    LOGD("Rect left:%d, right: %d, top: %d, bottom: %d", rect.left, rect.right, rect.top,
         rect.bottom);
    return RbnType::PrintYMC(rect);
}
