/*
 * Builds and sends the panels that one mask shapes, for this ribbon and for others, and sets the
 * fluorescent ribbon's panel order. Building fills a bitmap with a single level and then clears
 * part of it by the side's mask; sending hands the whole bitmap to the command handler under the
 * panel's name. CombiMask() has to run before PrintF(), since m_imgF gets its pixels nowhere else.
 */
#include "Ribbon/RbnYMCFK.h"

#include <algorithm>

#include "Command/CmdHandler.h"
#include "Log/Logger.h"

namespace {

const SpecialPanel kFluor{"Fluor", 1324, 2112, 180, {"fValid.bmp", "fValidR.bmp"}};

}  // namespace

void FillPanel(SpecialPanel const& panel, xImage& bitmap) {
    bitmap.Create(panel.width, panel.height, 8);
    // A bitmap that could not be created has no bytes to fill, so it is left empty.
    if (!bitmap.IsEmpty()) {
        std::fill_n(bitmap.GetBits(), bitmap.GetDataSize(), panel.fill);
    }
}

std::string PanelMaskPath(JobInfo const& info, SpecialPanel const& panel) {
    // Folder and name are joined as they stand, so ConfigFolder() has to end in a separator.
    // Side() is the index and must be 0 for the front or 1 for the back.
    return info.ConfigFolder() + panel.masks[info.Side()];
}

bool LoadPanelMask(RbnType& ribbon, JobInfo const& info, SpecialPanel const& panel, xImage& mask,
                   std::string* problem) {
    return ribbon.GetFormatMask(PanelMaskPath(info, panel), mask, panel.width, panel.height,
                                problem);
}

PanelMask BuildSpecialPanel(RbnType& ribbon, JobInfo const& info, SpecialPanel const& panel,
                            xImage& bitmap) {
    FillPanel(panel, bitmap);
    xImage mask;
    if (!LoadPanelMask(ribbon, info, panel, mask)) {
        return PanelMask::kMissing;
    }
    // For the fluorescent panel, bytes under the mask's black stay 180 and the rest become 0.
    bitmap.CombiMask(&mask, MASK_VALID_BLACK, 0, 0);
    return PanelMask::kCombined;
}

bool SendSpecialPanel(CmdHandler* cmd, JobInfo const& info, int printType,
                      SpecialPanel const& panel, const xImage& bitmap) {
    return cmd->wrColor(panel.name, static_cast<unsigned short>(panel.width),
                        static_cast<unsigned short>(panel.height), 0, info.Ribbon(),
                        bitmap.GetBits(), bitmap.GetDataSize(),
                        static_cast<print_type_e>(printType));
}

RbnYMCFK::RbnYMCFK(JobInfo const& info, xImage* page) : RbnYMCK(info, page) {}

bool RbnYMCFK::CombiMask(xImage*) {
    const PanelMask built = BuildSpecialPanel(*this, m_jobInfo, kFluor, m_imgF);
    if (built == PanelMask::kMissing) {
        LOGD("RbnYMCFK Load fValid bitmap failed");
    }
    return true;
}

bool RbnYMCFK::SendOnePage() {
    if (m_jobInfo.IsMonoPrint()) {
        return PrintF() && PrintK();
    }
    return PrintYMC() && PrintF() && PrintK();
}

bool RbnYMCFK::SendSplitFirstPart() {
    return PrintYMC() && PrintF();
}

bool RbnYMCFK::SendSplitSecondPart() {
    return PrintK();
}

bool RbnYMCFK::PrintF() {
    return SendSpecialPanel(m_pCmdHandler, m_jobInfo, m_printType, kFluor, m_imgF);
}
