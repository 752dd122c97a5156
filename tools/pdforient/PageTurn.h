// Orientation options of a PDF job netted out ahead of CUPS's page filter, pdftopdf.
//
// pdftopdf turns every page by the requested orientation and then turns a page whose shape
// no longer fits the portrait card by the PPD's landscape turn. With `landscape` or
// orientation-requested=4, 5 or 6 that prints some pages upside down compared with the same
// job without them, and the raster filter cannot tell those pages from the others. Turning
// those pages over first makes them come out as without the options.
#pragma once

#include <qpdf/QPDF.hh>

namespace pdforient {

// The turn pdftopdf gives every page for the job's options, in degrees anticlockwise: 0, 90,
// 180 or 270. It reads them its own way: `landscape`, unless false, no or off, comes before
// orientation-requested (4, 5, 6 by its leading digits; anything else is no turn).
// `landscapeTurn` is the PPD's LandscapeOrientation: 270 for Minus90, 90 for Plus90.
// 0 for n-up jobs, whose pages pdftopdf lays out otherwise.
int RequestedTurn(const char* options, int landscapeTurn);

// Whether pdftopdf, given `turn`, prints a page of this shape upside down compared with no
// turn at all. It only ever differs by half a turn: a landscape frame turns both shapes by a
// quarter more or less, so the two ways end on the same axis.
bool TurnedOver(bool landscapePage, int turn, int landscapeTurn);

// Turns by 180° the pages that pdftopdf would turn over; returns how many. A page whose
// shape or /Rotate cannot be read is left as it is, for pdftopdf to judge.
int NetOut(QPDF& pdf, int turn, int landscapeTurn);

}  // namespace pdforient
