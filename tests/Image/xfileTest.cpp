// Mask and profile files that are not regular files: never opened, so a FIFO cannot hang the
// job; the fallback applies and the log says why. A symbolic link to a regular file is read.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Image/xcms.h"
#include "Image/ximage.h"
#include "support/BmpWriter.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// Every test gets its own directory, built in SetUp and deleted in TearDown. The process id in its
// name keeps test processes that run at the same time apart, and the first remove_all clears what
// an earlier run with the same id may have left.
class OddFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::string(ZAVCP_TEST_TMP) + "/oddfiles_" + std::to_string(getpid());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir + "/folder");
        xImage mask;
        mask.Create(4, 4, 8);
        ASSERT_TRUE(WriteBmp(m_dir + "/mask.bmp", mask));
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        ASSERT_TRUE(cmsSaveProfileToFile(srgb, (m_dir + "/sRGB.icc").c_str()));
        cmsCloseProfile(srgb);
        // Nobody ever writes to it: opening it for reading would wait for ever.
        ASSERT_EQ(mkfifo((m_dir + "/fifo").c_str(), 0644), 0);
        fs::create_symlink(m_dir + "/fifo", m_dir + "/to-fifo");
        fs::create_symlink("/dev/null", m_dir + "/to-device");
        // Creating a link does not check its target, so this succeeds although nowhere is never
        // created.
        fs::create_symlink(m_dir + "/nowhere", m_dir + "/dangling");
        fs::create_symlink(m_dir + "/mask.bmp", m_dir + "/to-mask.bmp");
        fs::create_symlink(m_dir + "/sRGB.icc", m_dir + "/to-sRGB.icc");
    }
    // remove_all deletes the links themselves and does not follow them, so /dev/null is not
    // touched.
    void TearDown() override { fs::remove_all(m_dir); }

    struct Case {
        const char* name;
        const char* problem;  // what the log says; empty when the file is used
    };
    // For a link, the problem describes what it leads to, while the logged path stays that of the
    // link.
    static constexpr Case kOdd[] = {
        {"fifo", "is a FIFO, not a regular file"},
        {"to-fifo", "is a FIFO, not a regular file"},
        {"folder", "is a directory, not a regular file"},
        {"to-device", "is a character device, not a regular file"},
        {"dangling", "is missing"},
    };

    std::string m_dir;
};

TEST_F(OddFiles, MaskIsReadOnlyFromARegularFile) {
    for (const Case& c : kOdd) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir + "/" + c.name;
        // A new capture for each case, so a line logged for an earlier file cannot satisfy the
        // check.
        LogCapture log;
        xImage mask;
        EXPECT_FALSE(mask.Load(path.c_str(), CXIMAGE_FORMAT_BMP));
        EXPECT_TRUE(log.Has(path + " " + c.problem));
        EXPECT_TRUE(mask.IsEmpty());
    }
    xImage linked;
    EXPECT_TRUE(linked.Load((m_dir + "/to-mask.bmp").c_str(), CXIMAGE_FORMAT_BMP));
    // The width is that of the mask saved in SetUp, which shows that the pixels came through the
    // link.
    EXPECT_EQ(linked.GetWidth(), 4u);
}

TEST_F(OddFiles, ProfileIsReadOnlyFromARegularFile) {
    const std::string srgb = m_dir + "/sRGB.icc";
    for (const Case& c : kOdd) {
        const std::string path = m_dir + "/" + c.name;
        for (bool asInput : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (asInput ? " as input" : " as output"));
            xcms::FileTransform t;
            LogCapture log;
            EXPECT_FALSE(xcms::LoadTransform(asInput ? path.c_str() : srgb.c_str(),
                                             asInput ? srgb.c_str() : path.c_str(), t));
            EXPECT_TRUE(log.Has("OpenProfileFromFile " + path + " failed: it " + c.problem));
        }
    }
    xcms::FileTransform t;
    const std::string linked = m_dir + "/to-sRGB.icc";
    EXPECT_TRUE(xcms::LoadTransform(linked.c_str(), linked.c_str(), t));
}

}  // namespace
