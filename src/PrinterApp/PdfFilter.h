// PDF documents, rasterized by Ghostscript for the card (PAPPL 1.3 reads none itself).
#pragma once

#include <pappl/pappl.h>

void AddPdfFilter(pappl_system_t* system);
