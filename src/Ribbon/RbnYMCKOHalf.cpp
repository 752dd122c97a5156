/*
 * Sends a colour band counted back from its last row: with 1016 rows and colour on rows 100 to
 * 899, 508 rows fit, so the band starts at 899 + 1 - 508 = 392 and colour above that is reported
 * as left out.
 */
#include "Ribbon/RbnYMCKOHalf.h"

#include "Log/Logger.h"
#include "Ribbon/RbnYMCKHalf.h"

bool RbnYMCKOHalf::PrintYMC() {
    const HalfBand band = HalfColourBand(*m_pxImage);
    // The band keeps its last rows.
    const int first = band.last + 1 - band.rows;
    const tagXRECT rect = BandRect(*m_pxImage, first, band.rows);
    NoticeRowsLeftOut(m_jobInfo, *m_pxImage, first, band.rows);
    LOGD("Rect left:%d, right: %d, top: %d, bottom: %d", rect.left, rect.right, rect.top,
         rect.bottom);
    return RbnType::PrintYMC(rect);
}
