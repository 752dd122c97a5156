/*
 * Builds job settings by way of a real PPD: the options are written to a temporary file, CUPS
 * parses it, and the job information is initialized from the result. The file is needed only
 * inside the constructor, which deletes it at the end.
 */
#include "support/TestJob.h"

#include <cups/ppd.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "Job/PpdOptions.h"
#include "support/PpdWriter.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

std::string WriteJobPpd(int model, const TestJob::Options& options) {
    // The process id and this counter together keep file names apart between test processes
    // running at once and between jobs of one process.
    static std::atomic<int> serial{0};
    std::filesystem::create_directories(ZAVCP_TEST_TMP);
    std::string path = std::string(ZAVCP_TEST_TMP) + "/job" + std::to_string(::getpid()) + "_" +
                       std::to_string(serial++) + ".ppd";
    std::vector<PpdOption> ppdOptions;
    for (const auto& [keyword, value] : options) {
        // The pair {"Rbn", 2} becomes an option with the single choice c2, code "2", which is also
        // its default.
        ppdOptions.push_back(
            NumberedOption(keyword, {std::to_string(value)}, std::to_string(value)));
    }
    EXPECT_TRUE(WritePpd(path, model, ppdOptions));
    return path;
}

}  // namespace

TestJob::TestJob(int model, const Options& options) {
    const std::string path = WriteJobPpd(model, options);
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    int line = 0;
    // A failed open is recorded without leaving the constructor. `line` is filled by ppdLastError
    // earlier in the same output chain, before it is printed.
    EXPECT_NE(ppd, nullptr) << "test PPD does not parse: " << ppdErrorString(ppdLastError(&line))
                            << " at line " << line;
    m_info.Initialize(PpdOptions(ppd, nullptr), "1");
    m_info.SetConfigRoot(ConfigRoot());
    if (ppd != nullptr) {
        // Closed only after Initialize has run, since the options object is built on the open PPD.
        ppdClose(ppd);
    }
    std::remove(path.c_str());
}

// Overwrites the one header in place, and Context() passes on its address, so ask for a context
// after the call that describes its page.
TestJob& TestJob::Page(int page, unsigned width, unsigned height, unsigned xDpi, unsigned yDpi) {
    m_header.cupsWidth = width;
    m_header.cupsHeight = height;
    m_header.HWResolution[0] = xDpi;
    m_header.HWResolution[1] = yDpi;
    m_page = page;
    return *this;
}
