// The raster pages of a job, kept for the copies after the first: each page's header and
// pixels, in an unlinked temporary file so a long job does not stay in memory.
#pragma once

#include <cups/raster.h>

#include <cstddef>
#include <cstdio>
#include <memory>

// One raster page: its header and, once read, its pixel data.
struct RasterPageData {
    cups_page_header2_t header = {};
    std::unique_ptr<unsigned char[]> pixels;
    size_t size = 0;
    int number = 0;  // 1-based place in the document
};

class PageSpool {
public:
    PageSpool() = default;
    ~PageSpool();
    PageSpool(const PageSpool&) = delete;
    PageSpool& operator=(const PageSpool&) = delete;

    // Appends a page with its pixels; false when the temporary file cannot take it.
    bool Add(const RasterPageData& page);
    // Starts reading from the first page again.
    bool Rewind();
    // The next page; false at the end and on a read error (Failed() then tells).
    bool Next(RasterPageData& page);
    bool Failed() const { return m_failed; }

private:
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};
