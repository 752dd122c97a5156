// Shared pieces of the ribbon handler tests: a scratch configuration folder for mask files,
// pages and masks to draw on, the handler set-up the card printers use, and a short report
// on byte buffers that differ.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Ribbon/PanelRibbon.h"
#include "Ribbon/RbnType.h"
#include "support/BmpWriter.h"
#include "support/PanelEvents.h"
#include "support/RecordingTransport.h"
#include "support/TestJob.h"

// Points the configuration folders of the TestJobs made in its lifetime into a fresh folder.
class ScratchConfig {
public:
    ScratchConfig() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string tag = std::string(test->test_suite_name()) + "_" + test->name();
        std::replace(tag.begin(), tag.end(), '/', '_');
        m_root =
            std::string(ZAVCP_TEST_TMP) + "/cfg_" + std::to_string(::getpid()) + "_" + tag + "/";
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        TestJob::UseConfigRoot(m_root);
    }
    ~ScratchConfig() {
        TestJob::UseConfigRoot(ZAVCP_CONFIG_ROOT);
        std::filesystem::remove_all(m_root);
    }
    ScratchConfig(const ScratchConfig&) = delete;
    ScratchConfig& operator=(const ScratchConfig&) = delete;

    // Writes `image` as the file `name` of the job's model folder.
    void Put(const JobInfo& info, const std::string& name, const xImage& image) const {
        ASSERT_TRUE(WriteBmp(info.ConfigFolder() + name, image)) << name;
    }

private:
    std::string m_root;
};

// Keeps the warnings a job shows.
class RecordedNotices : public SilentNotices {
public:
    void Warning(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
};

// An image of `bpp` bits with every byte `fill` (8-bit and smaller images keep the grey
// palette, so a byte is a grey level).
inline std::unique_ptr<xImage> Filled(unsigned width, unsigned height, unsigned bpp,
                                      unsigned char fill) {
    auto image = std::make_unique<xImage>();
    image->Create(width, height, bpp);
    std::fill_n(image->GetBits(), image->GetDataSize(), fill);
    return image;
}

// Sets every pixel of stored rows [r0, r1) and columns [c0, c1) of an 8- or 24-bit image; a
// 24-bit pixel is given as blue, green, red.
inline void Paint(xImage& image, unsigned r0, unsigned r1, unsigned c0, unsigned c1,
                  std::vector<unsigned char> pixel) {
    ASSERT_TRUE(r1 <= image.GetHeight() && c1 <= image.GetWidth()) << "paint outside the image";
    const unsigned b = image.GetBpp() / 8;
    pixel.resize(b, pixel.empty() ? 0 : pixel.back());
    for (unsigned r = r0; r < r1; ++r) {
        unsigned char* row = image.GetScanLine(static_cast<int>(r));
        for (unsigned c = c0; c < c1; ++c) {
            std::copy(pixel.begin(), pixel.end(), row + c * b);
        }
    }
}

// The card printers' order of set-up when a side's page arrives.
template <class Ribbon>
std::unique_ptr<Ribbon> Prepare(const PageContext& context, std::unique_ptr<xImage> page,
                                CmdHandler* cmd) {
    auto ribbon = std::make_unique<Ribbon>(context, std::move(page));
    ribbon->SetCmdHandler(cmd);
    ribbon->CombiMask(nullptr);
    ribbon->CreatePage();
    return ribbon;
}

// The panel-ribbon handler of `ribbon`'s row, not yet set up.
inline std::unique_ptr<PanelRibbon> PanelHandler(rbn_type_e ribbon, const PageContext& context,
                                                 std::unique_ptr<xImage> page) {
    const RibbonRow* row = FindRibbon(ribbon);
    EXPECT_NE(row, nullptr) << "no row for ribbon " << ribbon;
    return std::make_unique<PanelRibbon>(context, std::move(page), *row);
}

// The panel-ribbon handler of `ribbon`'s row, prepared as above.
inline std::unique_ptr<PanelRibbon> Prepare(rbn_type_e ribbon, const PageContext& context,
                                            std::unique_ptr<xImage> page, CmdHandler* cmd) {
    auto handler = PanelHandler(ribbon, context, std::move(page));
    handler->SetCmdHandler(cmd);
    handler->CombiMask(nullptr);
    handler->CreatePage();
    return handler;
}

// A handler of a type chosen by a table row, prepared as above.
using Maker = std::function<std::unique_ptr<RbnType>(const PageContext&, std::unique_ptr<xImage>,
                                                     CmdHandler*)>;

inline Maker Make(rbn_type_e ribbon) {
    return [ribbon](const PageContext& context, std::unique_ptr<xImage> page, CmdHandler* cmd) {
        return std::unique_ptr<RbnType>(Prepare(ribbon, context, std::move(page), cmd));
    };
}

// Byte buffers compared with a short report: sizes, the first difference and how many differ.
inline ::testing::AssertionResult SameBytes(const std::vector<unsigned char>& got,
                                            const std::vector<unsigned char>& want) {
    if (got.size() != want.size()) {
        return ::testing::AssertionFailure()
               << got.size() << " bytes, " << want.size() << " expected";
    }
    size_t first = got.size(), count = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            first = std::min(first, i);
            ++count;
        }
    }
    if (count == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << count << " bytes differ; first at " << first << ": "
                                         << int{got[first]} << ", expected " << int{want[first]};
}
