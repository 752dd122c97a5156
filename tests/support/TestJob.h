// Job settings for unit tests: a PPD with the given option values is written, opened and
// decoded the way the filter decodes its queue's PPD, and a page header is attached.
#pragma once

#include <cups/raster.h>

#include <string>
#include <utility>
#include <vector>

#include "Job/JobInfo.h"
#include "Job/PageContext.h"

class TestJob {
public:
    using Options = std::vector<std::pair<std::string, int>>;

    // `options` are PPD keywords with the number their one choice carries.
    TestJob(int model, const Options& options);
    // Contexts point at this object's settings.
    TestJob(const TestJob&) = delete;
    TestJob& operator=(const TestJob&) = delete;

    // Page `page` of `width` x `height` pixels at `xDpi` x `yDpi` (cupsWidth, cupsHeight and
    // HWResolution of the header).
    TestJob& Page(int page, unsigned width, unsigned height, unsigned xDpi = 300,
                  unsigned yDpi = 300);

    const JobInfo& Info() const { return m_info; }
    // The current page (1 until Page() names another) with its header.
    PageContext Context() const { return PageContext(m_info, m_page, &m_header); }
    // The configuration root of the jobs made from now on (the compiled-in one at first).
    static void UseConfigRoot(const std::string& root) { ConfigRoot() = root; }

private:
    static std::string& ConfigRoot() {
        static std::string root = ZAVCP_CONFIG_ROOT;
        return root;
    }

    cups_page_header2_s m_header{};
    JobInfo m_info;
    int m_page = 1;
};
