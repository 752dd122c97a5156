/*
 * Sends the print and erase bitmaps as the named panels "WrBitMap" and "ErBitMap", and derives the
 * erase bitmap from a mask moved and widened by the job's settings. The inherited CreatePage calls
 * the CreateEraseMask defined here, which loads the mask in grey, grows its white area, brings it
 * to one bit and packs both bitmaps for the print methods.
 */
#include "Ribbon/RbnRW2.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Model/Orientation.h"

bool RbnRW2::PrintImage() {
    LOGD("Print RW2 image function");
    return m_pCmdHandler->wrColor("WrBitMap", static_cast<unsigned short>(m_width), kHeight, 0,
                                  RBN_YMCK, m_imageData.data(), m_imageData.size(),
                                  PRINT_TYPE_NORMAL);
}

bool RbnRW2::PrintErase() {
    LOGD("Print RW2 Erase function");
    return m_pCmdHandler->wrColor("ErBitMap", static_cast<unsigned short>(m_width), kHeight, 0,
                                  RBN_YMCK, m_eraseData.data(), m_eraseData.size(),
                                  PRINT_TYPE_NORMAL);
}

bool RbnRW2::CreateEraseMask() {
    const std::string path = Job().ConfigFolder() + GetEraseMask(m_context.RWErasing());
    LOGD("EraseMask is %s", path.c_str());
    if (!LoadAndFormatMask(m_context.Cache(), path, &m_imgErase, static_cast<unsigned>(m_width),
                           kHeight, m_context.HydraHorOffsetOfErasable(),
                           m_context.HydraVerOffsetOfErasable(), Job().Model().rewritableRows)) {
        return false;
    }
    const unsigned char white = m_imgErase.GetColorType() == 1 ? 255 : 0;
    // Growing comes before the threshold, while the mask is still grey. It changes m_imgErase
    // alone, which is a copy, so the cached mask stays as it was loaded.
    return m_imgErase.EnlargeWhite(m_context.HydraMarginOfErasable(), white) &&
           m_imgErase.Threshold(kMaskThreshold) && PackBitmaps();
}

bool RbnRW2::LoadAndFormatMask(JobCache& cache, const std::string& path, xImage* image,
                               unsigned width, unsigned height, int xOffset, int yOffset,
                               RowOrder rows) {
    if (image == nullptr) {
        return false;
    }
    const auto format = [&](xImage& mask) {
        LOGD("Color type is %d", mask.GetColorType());
        if (mask.GetBpp() != 8 && !mask.ToGray()) {
            return false;
        }
        // The shift is made in the file's own pixels, before turning and scaling: without a turn,
        // 10 columns on a mask twice the target width end up as 5.
        if ((xOffset != 0 || yOffset != 0) && !mask.Offset(xOffset, yOffset)) {
            return false;
        }
        return Orient(mask, {RowOrder::BottomFirst, rows, false, true},
                      [&](xImage& m) { return m.Resample(width, height, IM_BOX); });
    };
    // The offsets are part of the key, so masks shifted differently are cached apart.
    const JobCache::MaskUse use{
        JobCache::MaskForm::kEraseArea, width, height, false, rows, xOffset, yOffset};
    const JobCache::MaskLookup mask = cache.Mask(path, use, format);
    // The substitute for a file that does not load is black, where RbnRW::FormatEraseMask takes
    // white.
    if (mask.loaded) {
        return mask.mask != nullptr && JobCache::Copy(*mask.mask, *image);
    }
    // A mask that does not load is an all-black one: everything is the rewritable area.
    return image->Create(width, height, 8) && format(*image);
}
