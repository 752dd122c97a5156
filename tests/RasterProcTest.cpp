/*
 * Checks byte-to-integer conversion and runs whole print jobs inside the test process, where the
 * pauses between pages can be counted instead of waited for. The fixture sets the PPD environment
 * variable, the pause hook and the log folder before a job object exists, and each run then
 * creates, processes and deletes that object. The hook and the variable are process-wide, so they
 * are reset after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RasterProc.h"
#include "support/PpdWriter.h"
#include "support/RasterWriter.h"

namespace {

TEST(ByteToUint, FirstByteIsMostSignificant) {
    const unsigned char bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    struct Case {
        int n;
        uint32_t expected;
    };
    // With a count of 5 the result keeps the first four bytes; 0x9A does not push 0x12 out.
    const Case cases[] = {
        {0, 0},           {1, 0x12},       {2, 0x1234},
        {3, 0x123456},    {4, 0x12345678}, {5, 0x12345678},  // never more than 4 bytes
        {-1, 0x12345678},  // a negative count reads as a huge unsigned one
    };
    for (const Case& c : cases)
        EXPECT_EQ(ByteToUint(bytes, c.n), c.expected) << "n = " << c.n;
}

int g_pauses = 0;
void CountPause() {
    ++g_pauses;
}

// Runs jobs inside the test process, with its own log folder and without the real waits.
class RasterProcJob : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        dir = std::string(ZAVCP_TEST_TMP) + "/inproc-" + std::to_string(getpid());
        mkdir(ZAVCP_TEST_TMP, 0755);
        mkdir(dir.c_str(), 0755);
        ppd = dir + "/job.ppd";
        ASSERT_TRUE(WritePpd(ppd, 120, {}));
        setenv("PPD", ppd.c_str(), 1);
        RasterProc::SetPause(CountPause);
        RasterProc::SetLogFolder(dir + "/log");
        g_pauses = 0;
    }
    void TearDown() override {
        RasterProc::SetPause(nullptr);
        unsetenv("PPD");
    }
    // Runs the job on a raster file; returns Process()'s result.
    bool Run(const std::string& raster, int* exitStatus) {
        std::vector<std::string> args = {"rastertozavcp", "7", "u", "t", "1", "", raster};
        std::vector<char*> argv;
        // Iterates by reference because argv must point into args itself; pointers into loop
        // copies would dangle.
        for (std::string& a : args)
            argv.push_back(&a[0]);
        int cancel = 0;
        RasterProc* proc = RasterProc::CreateInstance(7, argv.data(), &cancel);
        // A second call must return the existing object, not build another.
        EXPECT_EQ(RasterProc::CreateInstance(7, argv.data(), &cancel), proc);
        bool ok = proc->Process();
        *exitStatus = proc->ExitStatus();
        delete proc;
        return ok;
    }
    std::string dir, ppd;
};

TEST_F(RasterProcJob, PausesOnceAfterEveryPage) {
    std::string file = dir + "/two.ras";
    ASSERT_TRUE(WriteRasterFile(file, {RasterPage(), RasterPage()}));
    // Starts at a value no job is expected to return, so a status that was never set shows up.
    int status = -1;
    EXPECT_TRUE(Run(file, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_pauses, 2);
}

TEST_F(RasterProcJob, PausesAfterARasterFileThatCannotBeOpened) {
    int status = -1;
    EXPECT_FALSE(Run(dir + "/missing.ras", &status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(g_pauses, 1);
}

TEST_F(RasterProcJob, PageInADepthTheImageCannotHoldFails) {
    RasterPage page;
    page.bitsPerPixel = 16;
    std::string file = dir + "/deep.ras";
    // The second page is printable: had the job gone on to it, a pause would be counted.
    ASSERT_TRUE(WriteRasterFile(file, {page, RasterPage()}));
    int status = -1;
    EXPECT_FALSE(Run(file, &status));
    EXPECT_EQ(status, 1);
    // The failed page gets no pause and ends the job.
    EXPECT_EQ(g_pauses, 0);
}

}  // namespace
