/*
 * Builds what one side of a card prints, then sends it by reading the ribbon row's order strings.
 * CreatePage decides which ink planes the side gets, CombiMask fills m_panels from mask files, and
 * the send methods hand an order to Send, which maps its letters to PrintYMC, PrintK and
 * PrintSpecial. m_panels runs parallel to m_row.panels, so one index finds both a panel's
 * description and its bitmap. CombiMask may whiten parts of the page, which reaches the ink planes
 * only if they are cut from the page afterwards.
 */
#include "Ribbon/PanelRibbon.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Command/CmdHandler.h"
#include "Log/Logger.h"

namespace {

// Stored rows of a page's colour band, its row count limited to half the page height.
struct HalfBand {
    int first;
    int last;
    int rows;
};

// The band of rows holding a pixel other than pure white. A white page has first past last;
// its wrapped count is then limited like a tall band's.
HalfBand HalfColourBand(const xImage& page) {
    // Bounds include both end rows: colour in rows 100 to 899 of a 1000-row page gives 800 rows,
    // cut to 500, while rows 100 to 299 stay 200. Only the count is limited; first and last keep
    // the full extent, so the caller can anchor the band at either end.
    const PixelBounds valid = page.GetContentBounds(false);
    const unsigned half = page.GetHeight() >> 1;
    unsigned rows = static_cast<unsigned>(valid.bottom - valid.top + 1);
    if (rows >= half) {
        rows = half;
    }
    return {valid.top, valid.bottom, static_cast<int>(rows)};
}

// Tells the job how many rows of the page that hold colour lie outside the `rows` rows from
// stored row `first` that the half panel prints.
void NoticeRowsLeftOut(const PageContext& context, const xImage& page, int first, int rows) {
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
    context.Job().Notices().Warning(
        std::string(context.Side() == 0 ? "Front" : "Back") +
        ": the half-panel ribbon prints colour on " + std::to_string(rows) + " of the " +
        std::to_string(page.GetHeight()) + " rows of the card; " + std::to_string(leftOut) +
        " more rows that hold colour are left out");
}

// Creates `bitmap` at the panel's size, every byte at the panel's level.
bool FillPanel(SpecialPanel const& panel, xImage& bitmap) {
    if (!bitmap.Create(panel.width, panel.height, 8))
        return false;
    std::fill_n(bitmap.GetBits(), bitmap.GetDataSize(), panel.fill);
    return true;
}

// Stops at the first null panel or at kMaxSpecialPanels, so entries must be packed from the front,
// and a full array needs no null at its end.
size_t PanelCount(RibbonRow const& row) {
    size_t count = 0;
    while (count < kMaxSpecialPanels && row.panels[count].panel != nullptr) {
        ++count;
    }
    return count;
}

void LogIfAny(const char* text) {
    if (text != nullptr) {
        LOGD("%s", text);
    }
}

}  // namespace

// Keeps a reference to the row, which has to outlive the handler. m_panelCount must stay declared
// before m_panels, since members are initialised in declaration order and the count sizes the
// array.
PanelRibbon::PanelRibbon(const PageContext& context, std::unique_ptr<xImage> page,
                         RibbonRow const& row)
    : RbnType(context, std::move(page)),
      m_row(row),
      m_panelCount(PanelCount(row)),
      m_panels(std::make_unique<xImage[]>(m_panelCount)) {
    if (m_row.marksSplit && Job().IsNeedSplit()) {
        m_printType = PRINT_TYPE_SPLIT;
    }
}

// A black-only or colour-only row decides alone, whatever the job's mono setting. For the other
// rows a mono job gets black only. On a split two-sided card even pages are black only, and odd
// pages are colour only under kSplitColourFrontBlackBack but colour and black under
// kSplitBlackBack. Without a split both sides get colour and black.
bool PanelRibbon::CreatePage() {
    switch (m_row.page) {
        case PageRule::kBlackOnly:
            return CreateMonoPage();
        case PageRule::kColourOnly:
            LOGD("RbnYMCS CreateNormalPage in");
            return BuildColorPlanes();
        case PageRule::kSplitColourFrontBlackBack:
        case PageRule::kSplitBlackBack:
            break;
    }
    if (Job().IsMonoPrint()) {
        return CreateMonoPage();
    }
    if (Job().IsDuplex() && Job().IsNeedSplit()) {
        if (m_context.IsEvenPage()) {
            return CreateMonoPage();
        }
        if (m_row.page == PageRule::kSplitColourFrontBlackBack) {
            return BuildColorPlanes();
        }
    }
    return BuildColorAndBlackPlanes();
}

// Runs in row order because BuildInterval also cuts the panels of lower index, which have to be
// built by then.
bool PanelRibbon::CombiMask(xImage*) {
    for (size_t i = 0; i < m_panelCount; ++i) {
        const PanelUse& use = m_row.panels[i];
        const bool built = use.panel->rule == PanelRule::kShaped ? BuildShaped(use, m_panels[i])
                                                                 : BuildInterval(use, i);
        if (!built)
            return false;
    }
    return true;
}

bool PanelRibbon::SendOnePage() {
    return Send(Job().IsMonoPrint() ? m_row.orders.mono : m_row.orders.normal);
}

bool PanelRibbon::SendSplitFirstPart() {
    const char* order = m_row.orders.splitFront;
    return order != nullptr ? Send(order) : SendOnePage();
}

bool PanelRibbon::SendSplitSecondPart() {
    return Send(m_row.orders.splitBack);
}

bool PanelRibbon::PrintK() {
    PrintArea rect{0, 0, static_cast<int32_t>(m_imgK.GetWidth()),
                   static_cast<int32_t>(m_imgK.GetHeight())};
    if (m_row.band == BandRule::kInkedBlackRows) {
        // A blank plane has no inked rows to measure, so it is done before its bounds are asked
        // for.
        if (IsWhite(&m_imgK)) {
            return true;
        }
        const PixelBounds inked = m_imgK.GetContentBounds(true);
        rect = BandRect(m_imgK, inked.top, inked.bottom - inked.top + 1);
    }
    LOGD("%s", m_row.black.log);
    return SendKBand(m_row.black.name, rect);
}

bool PanelRibbon::PrintYMC() {
    if (m_row.band != BandRule::kHalfColourFirstRows &&
        m_row.band != BandRule::kHalfColourLastRows) {
        return RbnType::PrintYMC();
    }
    // The band is measured on the page but sent from the planes, so both must have the same rows.
    // With colour in rows 100 to 899 of 1000 the band has 500 rows: the first-rows rule starts at
    // 100, the last-rows rule at 899 + 1 - 500 = 400.
    const HalfBand band = HalfColourBand(*m_pxImage);
    const int first =
        m_row.band == BandRule::kHalfColourFirstRows ? band.first : band.last + 1 - band.rows;
    const PrintArea rect = BandRect(*m_pxImage, first, band.rows);
    NoticeRowsLeftOut(m_context, *m_pxImage, first, band.rows);
    LOGD("Rect left:%d, right: %d, top: %d, bottom: %d", rect.x, rect.width, rect.y, rect.rows);
    return RbnType::PrintYMC(rect);
}

bool PanelRibbon::Send(const char* order) {
    // "YMCKO" runs as three steps: PrintYMC, PrintK, PrintSpecial('O'). The colour letters count
    // only as a group; a lone 'Y' is looked up as a special panel. An empty order sends nothing
    // and succeeds.
    for (const char* step = order; *step != '\0';) {
        bool sent;
        if (std::strncmp(step, "YMC", 3) == 0) {
            sent = PrintYMC();
            step += 3;
        } else {
            sent = *step == 'K' ? PrintK() : PrintSpecial(*step);
            ++step;
        }
        if (!sent) {
            return false;
        }
    }
    return true;
}

bool PanelRibbon::PrintSpecial(char letter) {
    size_t index = 0;
    while (index < m_panelCount && m_row.panels[index].panel->letter != letter) {
        ++index;
    }
    if (index == m_panelCount) {
        LOGE("Ribbon %d has no panel %c", m_row.ribbon, letter);
        return false;
    }
    const SpecialPanel& panel = *m_row.panels[index].panel;
    const xImage& bitmap = m_panels[index];
    // A letter may stand in the order although this side leaves its panel out, as the overlay on a
    // model without an overlay area. That counts as success, and the unbuilt bitmap is not
    // touched.
    if (!Sent(panel)) {
        return true;
    }
    if (panel.overlayArea) {
        if (!m_pCmdHandler->wrSetO(0, 0, static_cast<unsigned short>(panel.width),
                                   static_cast<unsigned short>(panel.height), DPI_MODE_300)) {
            return false;
        }
    }
    // Sent whole, without an area command; an unbuilt bitmap fails.
    return m_pCmdHandler->wrColor(panel.name, static_cast<unsigned short>(panel.width),
                                  static_cast<unsigned short>(panel.height), 0, Job().Ribbon(),
                                  bitmap.GetBits(), bitmap.GetDataSize(),
                                  static_cast<print_type_e>(m_printType));
}

std::string PanelRibbon::MaskPath(SpecialPanel const& panel) const {
    return Job().ConfigFolder() + panel.masks[m_context.Side()];
}

bool PanelRibbon::Sent(SpecialPanel const& panel) const {
    if (panel.overlayArea && !TakesOverlayArea())
        return false;
    // A split two-sided card sends its back's part; its front goes out whole or as its part,
    // whole when no back follows.
    const bool split = Job().IsDuplex() && Job().IsNeedSplit();
    const bool front = m_context.Side() == 0;
    const char* whole = Job().IsMonoPrint() ? m_row.orders.mono : m_row.orders.normal;
    const char* part = !split ? nullptr : front ? m_row.orders.splitFront : m_row.orders.splitBack;
    const auto sends = [&](const char* order) {
        return order != nullptr && std::strchr(order, panel.letter) != nullptr;
    };
    // Take a split colour card with normal "YMCKO", splitFront "YMC" and splitBack "K": 'O' is
    // kept for the front, which may still go out whole, and dropped for the back, where only
    // splitBack counts.
    return ((!split || front) && sends(whole)) || sends(part);
}

std::shared_ptr<xImage> PanelRibbon::LoadPanelMask(SpecialPanel const& panel) {
    return GetFormatMask(MaskPath(panel), panel.width, panel.height);
}

bool PanelRibbon::BuildShaped(PanelUse const& use, xImage& bitmap) {
    const SpecialPanel& panel = *use.panel;
    if (!Sent(panel))
        return true;
    if (!FillPanel(panel, bitmap)) {
        SetFailureReason(std::string("the ") + panel.name + " panel could not be made");
        return false;
    }
    // A mask black all over leaves the panel as it is filled.
    const JobCache::MaskLookup mask =
        PanelMask(MaskPath(panel), panel.width, panel.height, false, nullptr, false);
    // A missing bitmap, whether the file did not load or could not be formatted, is no failure
    // here: the panel stays full. BuildInterval, in contrast, fails the side.
    if (mask.mask == nullptr && !mask.allBlack) {
        LogIfAny(use.missingLog);
        return true;
    }
    if (!mask.allBlack && !bitmap.CombiMask(mask.mask.get(), MASK_VALID_BLACK, 0, 0)) {
        SetFailureReason("the mask " + MaskPath(panel) + " cannot be applied to the " + panel.name +
                         " panel");
        return false;
    }
    LogIfAny(use.loadedLog);
    return true;
}

// The mask's black area belongs to the interval panel, its white area to the page and the panels
// before it, so that they do not overlap.
bool PanelRibbon::BuildInterval(PanelUse const& use, size_t index) {
    const SpecialPanel& panel = *use.panel;
    const std::string path = MaskPath(panel);
    std::string problem;
    const std::shared_ptr<xImage> mask = GetFormatMask(path, &problem);
    if (mask == nullptr) {
        SetFailureReason("the interval mask " + path + " " + problem);
        LogIfAny(use.missingLog);
        return false;
    }
    LogIfAny(use.loadedLog);
    // Pixels outside the kept area become 255, white on the page, whereas the panels below are
    // cleared to 0.
    if (!m_pxImage->CombiMask(mask.get(), MASK_VALID_WHITE, 0, 255)) {
        SetFailureReason("the interval mask " + path + " cannot be applied to the page");
        return false;
    }
    // Formatted again at the panel's size, as the page may be smaller than the panel.
    const std::shared_ptr<xImage> panelMask = LoadPanelMask(panel);
    if (panelMask == nullptr) {
        return false;
    }
    bool shaped = FillPanel(panel, m_panels[index]) &&
                  m_panels[index].CombiMask(panelMask.get(), MASK_VALID_BLACK, 0, 0);
    // Panels built earlier are cleared where the interval panel prints. Those this side does not
    // send have no bitmap and are skipped.
    for (size_t i = 0; shaped && i < index; ++i) {
        shaped = !Sent(*m_row.panels[i].panel) ||
                 m_panels[i].CombiMask(panelMask.get(), MASK_VALID_WHITE, 0, 0);
    }
    if (!shaped)
        SetFailureReason("the interval mask " + path + " cannot be applied to the panels");
    return shaped;
}
