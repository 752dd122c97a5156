// Pictures to the edges of the card. PAPPL draws JPEG and PNG pages on the PWG card
// (om_card_54x86mm, 637 x 1015 pixels at 300 dpi) while the printer's card, the filter's
// page, is a little larger (656 x 1016 on most models): such pages are stretched onto the
// model's card, so that nothing is left white at the edges. Pages of the model's size pass
// unchanged, as the filter prints them.
#pragma once

#include <cups/raster.h>

// When `page` is the PWG card at its resolution, the header of the same page on the model's
// card of `width` x `length` points (its PPD's page size); false for any other page.
bool FillHeader(const cups_page_header2_t& page, float width, float length,
                cups_page_header2_t& card);

// Stretches 8-bit pixels of `channels` each from `from` (`fromWidth` x `fromHeight`) over
// the whole of `to` (`toWidth` x `toHeight`), rows without padding, by bilinear weights.
void FillPixels(const unsigned char* from, unsigned fromWidth, unsigned fromHeight,
                unsigned char* to, unsigned toWidth, unsigned toHeight, unsigned channels);
