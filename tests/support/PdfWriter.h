// Small PDF documents for the tests of the PDF pre-filter.
#pragma once

#include <string>
#include <vector>

// A PDF whose pages have these dictionary entries (e.g. "/MediaBox [0 0 100 200] /Rotate 90")
// and no content; `pagesEntries` go into the page tree's root, for pages to inherit.
std::string PdfDocument(const std::vector<std::string>& pageEntries,
                        const std::string& pagesEntries = "");
