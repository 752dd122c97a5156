// A long job inside the test process: nothing a card allocates may outlive the card.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Log/Logger.h"
#include "RasterProc.h"
#include "support/PpdWriter.h"
#include "support/RasterWriter.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

void NoPause() {}

// Standard output goes to /dev/null while it lives: the cards are not looked at here.
class DiscardStdout {
public:
    DiscardStdout() : m_saved(dup(STDOUT_FILENO)) {
        fflush(stdout);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~DiscardStdout() {
        fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

// Each card holds a page and YMCKO planes of several megabytes while it is built; at the
// start of every later page all of it must be gone again. Leaks smaller than that are left
// to the leak checker of the sanitizer build, which runs when this process exits.
TEST(CardDispatchMemory, HundredCardJobKeepsAFlatProfile) {
    const std::string dir = std::string(ZAVCP_TEST_TMP) + "/memory-" + std::to_string(getpid());
    mkdir(ZAVCP_TEST_TMP, 0755);
    mkdir(dir.c_str(), 0755);
    const std::string ppd = dir + "/job.ppd", raster = dir + "/job.ras";
    ASSERT_TRUE(WritePpd(ppd, 120, {NumberedOption("Rbn", {"4"}, "4")}));
    ASSERT_TRUE(WriteRasterFile(raster, std::vector<RasterPage>(100)));
    setenv("PPD", ppd.c_str(), 1);
    RasterProc::SetPause(NoPause);
    RasterProc::SetLogFolder(dir + "/log");

    std::vector<size_t> atPageStart;
    int deletedHandlers = 0;
    zvlog::Manager::Instance().SetObserver([&](int, const std::string& line) {
        if (line.find("StartPage method in.") != std::string::npos)
            atPageStart.push_back(AllocatedBytes());
        if (line.find("Delete rbnType front") != std::string::npos)
            ++deletedHandlers;
    });
    int status = -1;
    {
        DiscardStdout discard;
        std::string file = raster;
        char arg0[] = "rastertozavcp", id[] = "1", user[] = "u", title[] = "t", copies[] = "1",
             options[] = "";
        char* argv[] = {arg0, id, user, title, copies, options, &file[0], nullptr};
        int cancel = 0;
        RasterProc* proc = RasterProc::CreateInstance(7, argv, &cancel);
        ASSERT_NE(proc, nullptr);
        proc->Process();
        status = proc->ExitStatus();
        delete proc;
    }
    zvlog::Manager::Instance().SetObserver(nullptr);
    RasterProc::SetPause(nullptr);
    unsetenv("PPD");

    EXPECT_EQ(status, 0);
    EXPECT_EQ(deletedHandlers, 100);
    ASSERT_EQ(atPageStart.size(), 100u);
    // Page 2 starts after the first card has come and gone.
    const size_t slack = 1 << 20;
    for (size_t page = 2; page < atPageStart.size(); ++page)
        EXPECT_LE(atPageStart[page], atPageStart[1] + slack) << "at page " << page + 1;
}

}  // namespace
