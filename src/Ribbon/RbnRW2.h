// Rewritable area of a colour card: the print and erase bitmaps of RbnRW, the erase mask
// shifted and its white area grown by the job's margin, sent as two named panels.
#pragma once

#include <string>

#include "Ribbon/RbnRW.h"

class RbnRW2 : public RbnRW {
public:
    using RbnRW::RbnRW;

    bool PrintImage() override;
    bool PrintErase() override;
    bool CreateEraseMask() override;

    // Puts the mask at `path` into `image` (all black, 8 bits, when it does not load), grey,
    // shifted by the offsets, upright, in the row order `rows` and scaled to `width` x
    // `height`, formatted once for the job by `cache`. False for a null image or a step that
    // fails.
    static bool LoadAndFormatMask(JobCache& cache, const std::string& path, xImage* image,
                                  unsigned width, unsigned height, int xOffset, int yOffset,
                                  RowOrder rows);
};
