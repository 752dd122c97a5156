/*
 * Tells the job when settings, not an empty page, leave a side without colour or the whole card
 * blank. HoldsContent must look at the page before the erase mask cuts it, CheckSideArea takes
 * that answer together with the ink left afterwards, and CheckCardArea weighs the results of the
 * card's sides. Nothing here stops a print: the outcome is a warning in the job's notices.
 */
#include "Ribbon/BlankAreas.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "Ribbon/RbnRW.h"

bool HoldsContent(const xImage& page) {
    // Only the pixel bytes of a row are tested, so padding at its end cannot pass for content: 10
    // pixels at 24 bits give 30 bytes.
    const size_t bytes = static_cast<size_t>(page.GetWidth()) * page.GetBpp() / 8;
    for (unsigned y = 0; y < page.GetHeight(); ++y) {
        const unsigned char* row = page.GetScanLine(static_cast<int>(y));
        if (std::any_of(row, row + bytes, [](unsigned char b) { return b != 0xFF; }))
            return true;
    }
    return false;
}

SideArea CheckSideArea(const PageContext& context, bool pageHadContent, bool colourInk) {
    const JobInfo& info = context.Job();
    const bool front = context.Side() == 0;
    // 0 both areas, 1 colour only, 2 rewritable only.
    const int area = front ? info.HydraPrintArea() : info.HydraPrintAreaB();
    const bool colour = area == 0 || area == 1;
    // A split duplex card has no rewritable bitmaps to send.
    const bool split = info.IsDuplex() && info.IsNeedSplit();
    const bool rewritable = (area == 0 || area == 2) && !split;
    SideArea result;
    result.printsNothing = !(colour && colourInk) && !rewritable;
    // A page that was empty from the start has lost nothing to the settings, so it gives no
    // warning.
    result.blankedBySettings = colour && pageHadContent && !colourInk;
    if (!result.blankedBySettings)
        return result;
    const std::string side = front ? "Front" : "Back";
    const std::string name = RbnRW::GetEraseMask(context.RWErasing());
    // A mask that does not load counts as covering the whole card. Only looked up: opening
    // a special file could block.
    struct stat st {};
    const bool present =
        stat((info.ConfigFolder() + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::string why =
        present ? "the erase mask " + name + " leaves no colour area for the page"
                : "the erase mask " + name + " does not load, so the whole card is rewritable";
    if (rewritable) {
        info.Notices().Warning(side + ": no colour is printed: " + why +
                               " (only the rewritable area is written)");
    } else {
        // Colour is on here, so area is 0 or 1: without a rewritable area the cause is the split
        // or area 1, and the split is named first.
        const std::string noRewritable = split ? "a split duplex card writes no rewritable area"
                                               : std::string(front ? "PrintArea" : "PrintAreaB") +
                                                     "=Colour writes no rewritable area";
        info.Notices().Warning(side + ": nothing is printed: " + why + ", and " + noRewritable);
    }
    return result;
}

void CheckCardArea(const JobInfo& info, const SideArea& front, const SideArea* back) {
    // A null back means a one-sided card, judged by its front alone.
    const bool blank = front.printsNothing && (back == nullptr || back->printsNothing);
    const bool bySettings = front.blankedBySettings || (back != nullptr && back->blankedBySettings);
    if (blank && bySettings)
        info.Notices().Warning(
            "The card is fed and ejected blank: its settings leave nothing to "
            "print on it");
}
