#include "Ribbon/RbnYMCKOHalf.h"

#include "Log/Logger.h"
#include "Ribbon/RbnYMCKHalf.h"

bool RbnYMCKOHalf::PrintYMC() {
    const HalfBand band = HalfColourBand(*m_pxImage);
    const int height = static_cast<int>(m_pxImage->GetHeight());
    // The same stored rows on every model: those that end at the band's last row. 240/241
    // address them by their first row, the others count from the far end of the page.
    const int top = IsRetransferModel() ? band.last + 1 - band.rows : height - 1 - band.last;
    const tagXRECT rect{0, top, static_cast<int32_t>(m_pxImage->GetWidth()), band.rows};
    LOGD("Rect left:%d, right: %d, top: %d, bottom: %d", rect.left, rect.right, rect.top,
         rect.bottom);
    return RbnType::PrintYMC(rect);
}
