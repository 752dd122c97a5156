// The panel ribbons as data: how each builds its page, which panels it carries and in which
// order it sends them. One handler (PanelRibbon) reads a row; adding a ribbon is a row here.
#pragma once

#include "Job/JobInfo.h"

// How a special panel is shaped by its mask.
enum class PanelRule {
    // Prints at its level under the mask's black area; without the mask the panel stays full.
    kShaped,
    // The page prints nothing under the mask's black area and the panel prints there; the
    // panels listed before it in the row are left off that area. Without the mask the side
    // cannot be printed.
    kInterval,
};

// A special panel: its letter in a send order, its name on the wire, its fixed size, the
// level it prints at and the mask file that shapes it on the front and on the back of the card.
struct SpecialPanel {
    char letter;
    const char* name;
    unsigned width;
    unsigned height;
    unsigned char fill;
    const char* masks[2];
    PanelRule rule;
    // Sent after an area command of its own, and not at all on a model that takes none.
    bool overlayArea;
};

// A special panel of a ribbon with the debug lines its mask's load writes (null: none).
struct PanelUse {
    const SpecialPanel* panel;
    const char* missingLog;
    const char* loadedLog;
};

enum class PageRule {
    // Black only, whatever the mono setting.
    kBlackOnly,
    // Colour only (black prints as a mix of the colours), whatever the mono setting.
    kColourOnly,
    // Colour and black; a split duplex card takes its colour on the front page and its black
    // on the back page, so the front's blacks stay in the colour planes.
    kSplitColourFrontBlackBack,
    // Colour and black; the back page of a split duplex card is built black only.
    kSplitBlackBack,
};

enum class BandRule {
    // Colour over the whole page, black over the whole K plane.
    kWholePage,
    // Black over the K plane's inked rows, across its full width.
    kInkedBlackRows,
    // Colour over the page's colour band, at most half the page high, keeping its first rows.
    kHalfColourFirstRows,
    // As above, keeping the band's last rows.
    kHalfColourLastRows,
};

constexpr int kMaxSpecialPanels = 2;

// The black panel's name on the wire and the debug line its sending writes.
struct BlackPanel {
    const char* name;
    const char* log;
};

// Send orders are strings of steps: "YMC" the colour panels, "K" the black panel, any other
// letter the special panel of that letter.
struct SendOrders {
    const char* normal;
    const char* mono;
    // Null: the front of a split card sends what a side of a whole card would.
    const char* splitFront;
    const char* splitBack;
};

struct RibbonRow {
    rbn_type_e ribbon;
    const char* createLog;
    PageRule page;
    BandRule band;
    // Panels of a split card are marked as split.
    bool marksSplit;
    BlackPanel black;
    PanelUse panels[kMaxSpecialPanels];
    SendOrders orders;
};

// The row of `ribbon`; null for a ribbon without one.
const RibbonRow* FindRibbon(rbn_type_e ribbon);
