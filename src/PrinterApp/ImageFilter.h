// JPEG and PNG pictures, read here and drawn by PAPPL's image step so that each lies on the
// card by its own shape: PAPPL's own filters turn a landscape picture a quarter anticlockwise
// (or as orientation-requested says), where the card's rule is a quarter clockwise.
#pragma once

#include <pappl/pappl.h>

void AddImageFilters(pappl_system_t* system);
