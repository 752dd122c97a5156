#include "Printer/PrinterColourRewritable.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Model/Orientation.h"
#include "Ribbon/RbnRW.h"
#include "Ribbon/RbnRW2.h"

namespace {

// Print-area settings: 0 both areas, 1 colour only, 2 rewritable only.
bool HasColour(int area) {
    return area == 0 || area == 1;
}

bool HasRewritable(int area) {
    return area == 0 || area == 2;
}

}  // namespace

PrinterColourRewritable::PrinterColourRewritable(const JobInfo& job) : CardPrinter(job) {}

bool PrinterColourRewritable::SetRibbon(const PageContext& context, std::unique_ptr<xImage> page) {
    m_failure.clear();
    const int side = context.Side();
    // The rewritable handler works from the untouched page.
    auto copy = std::make_unique<xImage>();
    if (!page->CopyTo(copy.get(), true)) {
        m_failure = "the page could not be copied for its rewritable area";
        LOGE("%s", m_failure.c_str());
        return false;
    }
    auto rewritable = std::make_unique<RbnRW2>(context, std::move(copy));
    rewritable->SetCmdHandler(m_pCmdHandler);
    if (!Build(*rewritable))
        return false;
    m_pRbnType2[side] = std::move(rewritable);

    // A mask that does not load comes back all black, which blanks the whole colour page. It
    // is scaled to the page as rendered, whatever size the colour panels are sent at.
    xImage mask;
    const std::string path = m_job.ConfigFolder() + RbnRW::GetEraseMask(context.RWErasing());
    if (!RbnRW2::LoadAndFormatMask(context.Cache(), path, &mask, page->GetWidth(),
                                   page->GetHeight(), context.HydraHorOffsetOfErasable(),
                                   context.HydraVerOffsetOfErasable(), PageRows(m_job.Model()))) {
        m_failure = "the erase mask " + path + " cannot be brought to the page's size";
        LOGE("%s", m_failure.c_str());
        return false;
    }
    const bool hadContent = HoldsContent(*page);
    if (!page->CombiMask(&mask, MASK_VALID_WHITE, context.HydraMarginOfNonErasable(), 255)) {
        m_failure = "the erase mask " + path + " cannot be applied to the page";
        LOGE("%s", m_failure.c_str());
        return false;
    }
    // The colour panels are stored in their own row order.
    if (!Reorder(*page, PageRows(m_job.Model()), m_job.Model().colourRows)) {
        m_failure = "the page could not be put in the colour panels' row order";
        LOGE("%s", m_failure.c_str());
        return false;
    }

    std::unique_ptr<RbnType> colour = CreateRibbon(context, std::move(page));
    if (!colour)
        return false;
    colour->SetCmdHandler(m_pCmdHandler);
    if (!Build(*colour))
        return false;
    colour->CombiMask(&mask);
    if (!Usable(*colour))
        return false;
    m_area[side] = CheckSideArea(context, hadContent, colour->HasInk());
    if (context.IsCardEndPage())
        CheckCardArea(m_job, m_area[FRONT], m_job.IsDuplex() ? &m_area[BACK] : nullptr);
    m_pRbnType[side] = std::move(colour);
    return true;
}

bool PrinterColourRewritable::PrintSettings() {
    CmdHandler& cmd = *m_pCmdHandler;
    // The contrast command carries the print temperature; there is no contrast setting.
    const auto temp = static_cast<unsigned char>(m_job.RWPrtTemp());
    bool ok = cmd.wrRWEnter();
    ok &= cmd.wRWCardType(m_job.RWCardType());
    ok &= cmd.wRWPrintTemperature(temp);
    ok &= cmd.wRWContrast(temp);
    ok &= cmd.wRWPrintSpeed(static_cast<unsigned char>(m_job.RWSpeed()));
    ok &= cmd.wRWErasingTemperature(static_cast<unsigned char>(m_job.RWEraseTemp()));
    return cmd.wrRWLeave() && ok;
}

bool PrinterColourRewritable::PrintColourSide(int side, bool split) {
    return !IsPresent(side) || SendSide(*m_pRbnType[side], side, split);
}

// A rewritable handler is always sent, ink or not.
bool PrinterColourRewritable::PrintRWSide(int side, bool split) {
    // The printer takes the side without its settings' replies, so only the log says so.
    if (!PrintSettings())
        LOGW("Page %d: the rewritable settings were not all confirmed; the side goes out",
             CardPage());
    return SendSide(*m_pRbnType2[side], side, split);
}

bool PrinterColourRewritable::PrintColour() {
    return PrintColourSide(FRONT, false);
}

bool PrinterColourRewritable::PrintRW() {
    return PrintRWSide(FRONT, false);
}

bool PrinterColourRewritable::PrintColourFront() {
    if (!PrintColourSide(FRONT, m_job.IsNeedSplit()))
        return false;
    LOGD("m_pRbnType[BACK] is %p", static_cast<void*>(m_pRbnType[BACK].get()));
    return true;
}

bool PrinterColourRewritable::PrintRWFront() {
    if (!PrintRWSide(FRONT, m_job.IsNeedSplit()))
        return false;
    LOGD("m_pRbnType2[BACK] is %p", static_cast<void*>(m_pRbnType2[BACK].get()));
    return true;
}

bool PrinterColourRewritable::PrintColourBack() {
    return PrintColourSide(BACK, m_job.IsNeedSplit());
}

bool PrinterColourRewritable::PrintRWBack() {
    return PrintRWSide(BACK, m_job.IsNeedSplit());
}

bool PrinterColourRewritable::PrintSimplex() {
    const int area = m_job.HydraPrintArea();
    if (!m_pCmdHandler->wrFeedCard())
        return false;
    if ((HasColour(area) && !PrintColour()) || (HasRewritable(area) && !PrintRW()))
        return EjectFailedCard();
    return m_pCmdHandler->wrOutCard();
}

bool PrinterColourRewritable::PrintDuplexNormal() {
    const int front = m_job.HydraPrintArea();
    const int back = m_job.HydraPrintAreaB();
    // A rewritable bitmap has no split form: its settings go out, its area stays unwritten.
    if (m_job.IsNeedSplit() && (HasRewritable(front) || HasRewritable(back)))
        LOGW("The rewritable area of a split duplex card is not written");
    if (!m_pCmdHandler->wrFeedCard())
        return false;
    if ((HasColour(front) && !PrintColourFront()) || (HasRewritable(front) && !PrintRWFront()))
        return EjectFailedCard();
    // The card is turned over whatever its back holds.
    if (!m_pCmdHandler->wrReverseCard(0) || (HasColour(back) && !PrintColourBack()) ||
        (HasRewritable(back) && !PrintRWBack()))
        return EjectFailedCard();
    return m_pCmdHandler->wrOutCard();
}
