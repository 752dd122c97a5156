/*
 * Limits the colour panels to one band of the page's rows. PrintYMC() finds the band, turns it
 * into a print area, reports coloured rows that fall outside it and sends that area; black goes
 * the usual YMCK way.
 */
#include "Ribbon/RbnYMCKHalf.h"

#include <algorithm>
#include <string>

#include "Log/Logger.h"

HalfBand HalfColourBand(const xImage& page) {
    const tagXRECT valid = page.GetValidRect(false);
    const unsigned half = page.GetHeight() >> 1;
    // Both ends are inclusive: rows 100 to 299 give 200. On a page of 1016 rows, 100 to 899 give
    // 800, which is cut to 508.
    unsigned rows = static_cast<unsigned>(valid.bottom - valid.top + 1);
    if (rows >= half) {
        rows = half;
    }
    return {valid.top, valid.bottom, static_cast<int>(rows)};
}

void NoticeRowsLeftOut(const JobInfo& info, const xImage& page, int first, int rows) {
    // Covers pixel bytes only: filler at the end of a row could differ from 0xFF and make a white
    // row count as coloured.
    const size_t bytes = static_cast<size_t>(page.GetWidth()) * page.GetBpp() / 8;
    int leftOut = 0;
    for (int r = 0; r < static_cast<int>(page.GetHeight()); ++r) {
        if (r >= first && r < first + rows) {
            continue;
        }
        const unsigned char* row = page.GetScanLine(r);
        leftOut += std::any_of(row, row + bytes, [](unsigned char b) { return b != 0xFF; });
    }
    if (leftOut == 0) {
        return;
    }
    info.Notices().Warning(std::string(info.Side() == 0 ? "Front" : "Back") +
                           ": the half-panel ribbon prints colour on " + std::to_string(rows) +
                           " of the " + std::to_string(page.GetHeight()) + " rows of the card; " +
                           std::to_string(leftOut) + " more rows that hold colour are left out");
}

bool RbnYMCKHalf::PrintYMC() {
    const HalfBand band = HalfColourBand(*m_pxImage);
    // The band keeps its first rows.
    const tagXRECT rect = BandRect(*m_pxImage, band.first, band.rows);
    NoticeRowsLeftOut(m_jobInfo, *m_pxImage, band.first, band.rows);
    LOGD("Rect left:%d, right: %d, top: %d, bottom: %d", rect.left, rect.right, rect.top,
         rect.bottom);
    return RbnType::PrintYMC(rect);
}
