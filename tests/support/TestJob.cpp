#include "support/TestJob.h"

#include <cups/ppd.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

std::string WritePpd(int model, const TestJob::Options& options) {
    static std::atomic<int> serial{0};
    std::filesystem::create_directories(ZAVCP_TEST_TMP);
    std::string path = std::string(ZAVCP_TEST_TMP) + "/job" + std::to_string(::getpid()) + "_" +
                       std::to_string(serial++) + ".ppd";
    std::ofstream out(path);
    out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"TEST.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
           "*ModelName: \"Test\"\n*ShortNickName: \"Test\"\n*NickName: \"Test\"\n"
           "*PSVersion: \"(3010.000) 0\"\n*cupsVersion: 2.4\n"
        << "*cupsModelNumber: " << model << "\n";
    for (const auto& [keyword, value] : options) {
        out << "*OpenUI *" << keyword << "/" << keyword << ": PickOne\n"
            << "*Default" << keyword << ": v\n"
            << "*" << keyword << " v/v: \"" << value << "\"\n"
            << "*CloseUI: *" << keyword << "\n";
    }
    return path;
}

}  // namespace

TestJob::TestJob(int model, const Options& options) {
    const std::string path = WritePpd(model, options);
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    int line = 0;
    EXPECT_NE(ppd, nullptr) << "test PPD does not parse: " << ppdErrorString(ppdLastError(&line))
                            << " at line " << line;
    m_info.Initialize(ppd, "1");
    if (ppd != nullptr) {
        ppdClose(ppd);
    }
    std::remove(path.c_str());
    m_info.SetHeader(&m_header);
    m_info.SetPage(1);
}

TestJob& TestJob::Page(int page, unsigned width, unsigned height, unsigned xDpi, unsigned yDpi) {
    m_header.cupsWidth = width;
    m_header.cupsHeight = height;
    m_header.HWResolution[0] = xDpi;
    m_header.HWResolution[1] = yDpi;
    m_info.SetPage(page);
    return *this;
}
