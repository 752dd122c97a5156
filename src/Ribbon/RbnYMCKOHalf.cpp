#include "Ribbon/RbnYMCKOHalf.h"

#include "Log/Logger.h"

bool RbnYMCKOHalf::PrintYMC() {
    const tagXRECT valid = m_pxImage->GetValidRect(false);
    const unsigned height = m_pxImage->GetHeight();
    const unsigned half = height >> 1;
    // A white page has top past bottom; the wrapped count is then limited like a tall band.
    unsigned rows = static_cast<unsigned>(valid.bottom - valid.top + 1);
    if (rows >= half) {
        rows = half;
    }
    const int count = static_cast<int>(rows);
    // The same stored rows on every model: those that end at the band's last row. 240/241
    // address them by their first row, the others count from the far end of the page.
    const int top = IsRetransferModel() ? valid.bottom + 1 - count
                                        : static_cast<int>(height) - 1 - valid.bottom;
    const tagXRECT rect{0, top, static_cast<int32_t>(m_pxImage->GetWidth()), count};
    LOGD("Rect left:%d, right: %d, top: %d, bottom: %d", rect.left, rect.right, rect.top,
         rect.bottom);
    return RbnType::PrintYMC(rect);
}
