// The handler of every panel ribbon: builds the side's page, its black plane and its special
// panels as the ribbon's row says, and sends them in the row's order.
#pragma once

#include <memory>

#include "Ribbon/RbnType.h"
#include "Ribbon/RibbonTable.h"

class PanelRibbon : public RbnType {
public:
    PanelRibbon(const PageContext& context, std::unique_ptr<xImage> page, RibbonRow const& row);

    const RibbonRow& Row() const { return m_row; }

    bool CreatePage() override;
    // Builds the special panels from their mask files; the argument is unused.
    bool CombiMask(xImage* mask) override;
    bool SendOnePage() override;
    bool SendSplitFirstPart() override;
    bool SendSplitSecondPart() override;

    using RbnType::PrintK;
    using RbnType::PrintYMC;
    // The black panel over the row's band.
    bool PrintK() override;
    // The colour panels over the row's band.
    bool PrintYMC() override;

private:
    // The steps of a send order, in turn, until one fails.
    bool Send(const char* order);
    // The special panel of `letter`; false for a letter the row has no panel for.
    bool PrintSpecial(char letter);
    // The side's mask file of `panel`.
    std::string MaskPath(SpecialPanel const& panel) const;
    // False for a panel this side never sends: the overlay on a model without an overlay
    // area, or a panel in none of the send orders the side can go out with. It is neither
    // built nor sent.
    bool Sent(SpecialPanel const& panel) const;
    // The job's copy of the side's mask of `panel`, formatted to the panel's own size (pages
    // of other sizes, such as 300 dpi ones, still shape it); null when it did not load.
    std::shared_ptr<xImage> LoadPanelMask(SpecialPanel const& panel);
    // `bitmap` at the panel's size and level, kept only under the mask's black area; full
    // when the mask does not load; false, with the reason, when it cannot be made.
    bool BuildShaped(PanelUse const& use, xImage& bitmap);
    // Whitens the page outside the mask's white area and builds the interval panel; without
    // a mask the panel stays unbuilt and the side cannot be printed (FailureReason()).
    bool BuildInterval(PanelUse const& use, size_t index);

    const RibbonRow& m_row;
    // One bitmap for each special panel of the row.
    size_t m_panelCount;
    std::unique_ptr<xImage[]> m_panels;
};
