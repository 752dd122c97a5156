// PDF pages laid on the portrait card the way the printer takes them. Ghostscript fits a
// landscape page to the card a quarter anticlockwise and leaves /Rotate out of its fitting,
// where the card's rule is a quarter clockwise for landscape pages and the page as shown.
#pragma once

#include <qpdf/QPDF.hh>

// Redraws each page that is shown landscape or turned by /Rotate on a portrait page of its own
// size, as it is shown, a landscape page turned a quarter clockwise (its left edge at the top).
// Portrait pages without a turn stay as they are. Returns how many pages it redrew.
int LayPagesPortrait(QPDF& pdf);
