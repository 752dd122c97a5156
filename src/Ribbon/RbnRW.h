// Rewritable card: a one-bit print bitmap of the page and a one-bit erase bitmap of the
// side's erase mask, sent with the printer's rewritable data commands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Ribbon/RbnType.h"

class RbnRW : public RbnType {
public:
    static constexpr unsigned kHeight = 1016;

    RbnRW(const PageContext& context, std::unique_ptr<xImage> page);

    // Scales the page to the bitmap size, negates and dithers it, then builds the erase mask
    // and packs both bitmaps.
    bool CreatePage() override;
    // The print bitmap, then, if that went out, the erase bitmap.
    bool SendOnePage() override;
    virtual bool PrintImage();
    virtual bool PrintErase();
    virtual bool CreateEraseMask();

    // Erase-mask file of an erase setting; empty for a value without one.
    static const char* GetEraseMask(rw_erasing_e erasing);
    // Loads the erase mask at `path` (all white when it does not load), upright and in the
    // page's row order, one bit per pixel at the bitmap size.
    bool FormatEraseMask(const std::string& path);

protected:
    // Grey levels above this are white when a mask is brought to one bit.
    static constexpr unsigned char kMaskThreshold = 55;

    // Packs the page into m_imageData and the erase mask into m_eraseData.
    bool PackBitmaps();

    xImage m_imgErase;
    std::vector<unsigned char> m_imageData;
    std::vector<unsigned char> m_eraseData;
    int m_width;
};
