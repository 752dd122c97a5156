/*
 * Turns the page and the side's erase mask into two one-bit bitmaps of the same size and sends
 * them as raw data. CreatePage does all the image work and leaves the packed bytes in m_imageData
 * and m_eraseData; the print methods only transmit these, so it has to succeed first. The size is
 * the model's rewritable width by kHeight.
 */
#include "Ribbon/RbnRW.h"

#include <algorithm>

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Model/Orientation.h"

namespace {

// Indexed by the value of rw_erasing_e, so the order must follow that enum.
const char* const kEraseMasks[] = {
    "erasing_black.bmp",    "erasing_white.bmp",  "erasing_ISO.bmp",      "erasing_AFNOR.bmp",
    "erasing_Magnetic.bmp", "erasing_custom.bmp", "erasing_custom_r.bmp",
};

}  // namespace

RbnRW::RbnRW(const PageContext& context, std::unique_ptr<xImage> page)
    : RbnType(context, std::move(page)),
      m_width(static_cast<int>(context.Job().Model().rewritableWidth)) {}

bool RbnRW::CreatePage() {
    const int halftone = Job().Halftone();
    // Negated, bit 1 marks the pixels to print.
    return m_pxImage->Resample(static_cast<unsigned>(m_width), kHeight, IM_LANCZOS) &&
           m_pxImage->Invert() && m_pxImage->Dither(halftone) && CreateEraseMask();
}

bool RbnRW::SendOnePage() {
    return PrintImage() && PrintErase();
}

bool RbnRW::PrintImage() {
    LOGD("Print RW image function");
    return m_pCmdHandler->wRWImageData(m_imageData.data(), static_cast<int>(m_imageData.size()));
}

bool RbnRW::PrintErase() {
    LOGD("Print Erase function");
    return m_pCmdHandler->wRWEraseImageData(m_eraseData.data(),
                                            static_cast<int>(m_eraseData.size()));
}

bool RbnRW::CreateEraseMask() {
    const std::string path = Job().ConfigFolder() + GetEraseMask(m_context.RWErasing());
    LOGD("EraseMask is %s", path.c_str());
    return FormatEraseMask(path) && PackBitmaps();
}

const char* RbnRW::GetEraseMask(rw_erasing_e erasing) {
    // As unsigned, a negative value also lands beyond the table, so one comparison covers both
    // ends.
    const auto index = static_cast<unsigned>(erasing);
    return index < std::size(kEraseMasks) ? kEraseMasks[index] : "";
}

bool RbnRW::FormatEraseMask(const std::string& path) {
    const unsigned width = static_cast<unsigned>(m_width);
    const RowOrder rows = Job().Model().rewritableRows;
    // Only a one-bit mask of the bitmap's size is sent as it is: anything else, an exact-size
    // grey mask included, is brought to one bit, or the erase data would not be one bitmap.
    const auto format = [&](xImage& erase) {
        return Orient(erase, {RowOrder::BottomFirst, rows, false, true},
                      [&](xImage& mask) { return mask.Resample(width, kHeight, IM_BOX); }) &&
               erase.Threshold(kMaskThreshold);
    };
    const JobCache::MaskLookup mask = m_context.Cache().Mask(
        path, {JobCache::MaskForm::kErase, width, kHeight, false, rows}, format);
    // Loaded but without a bitmap means that formatting failed, which fails the side; only a file
    // that did not load gets the white substitute below.
    if (mask.loaded) {
        return mask.mask != nullptr && JobCache::Copy(*mask.mask, m_imgErase);
    }
    m_imgErase.Create(width, kHeight, 1);
    const bool created = !m_imgErase.IsEmpty();
    LOGD("Load EraseMask failed, Create: %d", created ? 1 : 0);
    if (!created) {
        return false;
    }
    // White leaves no bits set in the erase data. The substitute still runs through format, so it
    // ends in the same one-bit form as a loaded mask.
    std::fill_n(m_imgErase.GetBits(), m_imgErase.GetDataSize(), 0xFF);
    return format(m_imgErase);
}

bool RbnRW::PackBitmaps() {
    // The erase data carries bit 1 where the mask is black.
    const bool invert = m_imgErase.GetColorType() == 1;
    // Colour type 1 stores white as the set bit, so only then is the erase mask negated while
    // packing; the page was already negated in CreatePage.
    return m_pxImage->ExtractValidBytes(m_imageData, false, 0, 0) &&
           m_imgErase.ExtractValidBytes(m_eraseData, invert, 0, 0);
}
