// The fixed synthetic card sides the golden streams are made from.
#pragma once

#include "support/RasterWriter.h"

// One side of the test card at `width` x `height` pixels (a landscape side when width >
// height) and `dpi` both ways: a photo-like gradient, grey steps, solid colours, pure-black
// strokes (some over the photo), and white. Nothing in it is symmetric, so a turn or flip
// shows; the back differs from the front, so swapped sides show.
RasterPage GoldenSide(unsigned width, unsigned height, unsigned dpi, bool back);
