// The filter as a process on a shared print server: its descriptors, its log, hostile
// headers and streams.
#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "support/FilterRun.h"
#include "support/PpdWriter.h"
#include "support/RasterWriter.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder named after it, removed before and after, so that logs and PPDs of an
// earlier or parallel test cannot affect the result.
class ProcessBinary : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(ZAVCP_TEST_TMP, 0755);
        dir = std::string(ZAVCP_TEST_TMP) + "/process-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ppd = dir + "/vela.ppd";
        // A fatal failure in SetUp keeps the test body from running, so no filter starts without
        // its PPD.
        ASSERT_TRUE(WritePpd(ppd, 120, {NumberedOption("Rbn", {"0", "4"}, "4")}));
    }
    void TearDown() override { fs::remove_all(dir); }

    // The job id is the first of a CUPS filter's arguments, hence args[0]. The time limit of 20
    // seconds makes a hanging filter fail ExpectPrinted. Tests change the returned run before
    // starting it, for example its log folder or descriptors.
    FilterRun Job(const std::string& stream, const std::string& jobId = "1") {
        FilterRun run;
        run.args = JobArgs();
        run.args[0] = jobId;
        run.ppd = ppd;
        run.input = stream;
        run.timeoutMs = 20000;
        return run;
    }

    std::string dir, ppd;
};

// Every line of a log has the kit's shape, CR LF and all.
void ExpectWholeLines(const std::string& log) {
    // getline cuts at LF only, so the CR is still there and has to be the last character. A CR
    // inside the message breaks the match, as does a line into which another writer has cut.
    static const std::regex shape(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d{4,}\] LOG_[A-Z]+ [^\r\n]* [\w.]+:\d+\r)");
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        EXPECT_TRUE(std::regex_match(line, shape)) << "torn or forged line: " << line;
    // getline returns the last line alike with and without its LF, so a log that ends in mid-line
    // has to be caught here. An empty log passes.
    EXPECT_TRUE(log.empty() || log.back() == '\n');
}

// Output must not be empty, since a filter that sent nothing could still exit with 0. What was
// sent is not examined.
void ExpectPrinted(const FilterResult& r) {
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_FALSE(r.timedOut);
    EXPECT_NE(r.out, "");
}

// Puts `value` into the header of the page starting at `at` (after the stream's sync word).
template <class T>
void Patch(std::string& stream, size_t at, size_t field, const T& value) {
    // Copies the value's own bytes, so T must be trivially copyable and as large as the field. The
    // stream must already reach past the field, as nothing here makes it longer.
    memcpy(&stream[at + field], &value, sizeof value);
}

TEST_F(ProcessBinary, MissingStandardDescriptors) {
    std::string file = dir + "/page.ras";
    ASSERT_TRUE(WriteRasterFile(file, {RasterPage()}));
    {
        SCOPED_TRACE("no standard input: the page comes from the file");
        FilterRun run = Job("");
        run.args = JobArgs("", file);
        // POSIX gives a new descriptor the lowest free number, so with 0 closed the first file the
        // filter opens could become its standard input.
        run.closedFds = {0};
        FilterResult r = run.Run();
        ExpectPrinted(r);
        EXPECT_EQ(r.err, "PAGE: 1 1\n");
        EXPECT_NE(r.log.find("EndDoc out and finish job"), std::string::npos);
    }
    {
        // Printer data must never go into the log, nor a page be counted that was not sent.
        SCOPED_TRACE("no standard output");
        FilterRun run = Job(RasterStream({RasterPage()}));
        // With 1 free, a log opened by the filter could take that number and receive whatever is
        // written to standard output.
        run.closedFds = {1};
        FilterResult r = run.Run();
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.err, "ERROR: The filter has no output to the printer.\n");
        // An escape character in the log would mean that printer data had ended up there.
        EXPECT_EQ(r.log.find('\x1b'), std::string::npos);
        EXPECT_NE(r.log.find("LOG_ERROR Standard output was closed"), std::string::npos);
        ExpectWholeLines(r.log);
    }
    {
        SCOPED_TRACE("no standard error: spooler lines are not logged");
        FilterRun run = Job(RasterStream({RasterPage()}));
        run.closedFds = {2};
        FilterResult r = run.Run();
        ExpectPrinted(r);
        // PAGE lines go to standard error. If the log had taken the free number 2, they would show
        // up in it; the log's own record of the page must be there instead.
        EXPECT_EQ(r.log.find("PAGE:"), std::string::npos);
        EXPECT_NE(r.log.find("Finished page 1 "), std::string::npos);
        ExpectWholeLines(r.log);
    }
}

TEST_F(ProcessBinary, OutputThatCannotBeWrittenFailsTheJob) {
    // A valid descriptor that refuses writes: unlike a closed one, it is open when the filter
    // starts, and the fault shows only when data is written, with EBADF.
    int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    FilterRun run = Job(RasterStream({RasterPage()}));
    run.stdoutFd = readOnly;
    FilterResult r = run.Run();
    close(readOnly);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err.find("PAGE:"), std::string::npos) << r.err;
    // rfind with position 0 tests for a prefix: the error has to be the first thing on standard
    // error. Its wording is left open.
    EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u) << r.err;
    EXPECT_NE(r.log.find("LOG_ERROR"), std::string::npos);
}

// Files planted where the log goes: the job prints, writes through none of them, never hangs.
TEST_F(ProcessBinary, PlantedLogFilesAreNotUsed) {
    struct Case {
        const char* name;
        void (*plant)(const std::string& folder, const std::string& victim);
        // The end of the expected message; the folder's path goes before it.
        const char* warning;
    };
    const Case cases[] = {
        {"FIFO",
         [](const std::string& f, const std::string&) { mkfifo((f + "/cp.log").c_str(), 0644); },
         "/cp.log is not a regular file."},
        {"symlink",
         [](const std::string& f, const std::string& v) {
             symlink(v.c_str(), (f + "/cp.log").c_str());
         },
         "/cp.log is a symbolic link."},
        {"hard link",
         [](const std::string& f, const std::string& v) {
             // A hard link looks like any regular file, so only its link count, 2 here, gives it
             // away.
             link(v.c_str(), (f + "/cp.log").c_str());
         },
         "/cp.log has other hard links."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = dir + "/" + c.name;
        std::string victim = dir + "/victim";
        fs::create_directories(folder);
        // create_directories is subject to the umask. A folder writable by others is turned down
        // for that reason, as the next test shows, and the planted file would not be what is
        // reported.
        fs::permissions(folder, fs::perms(0755));
        // The victim only needs some contents that can be compared after the run.
        WritePpd(victim, 0, {});
        std::string before = ReadFile(victim);
        c.plant(folder, victim);
        FilterRun run = Job(RasterStream({RasterPage()}));
        run.logFolder = folder;
        FilterResult r = run.Run();
        ExpectPrinted(r);
        EXPECT_EQ(r.err, "WARNING: No log: " + folder + c.warning + "\nPAGE: 1 1\n");
        EXPECT_EQ(ReadFile(victim), before);
    }
}

// A folder made by another user (a by-hand run as root, the CUPS jobs as lp) or one that others
// could plant files in: the job logs to a folder of its own user beside it and says where.
TEST_F(ProcessBinary, UnusableLogFolderGivesWayToTheUsersOwn) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    struct Case {
        const char* name;
        uid_t owner;
        unsigned mode;
        const char* fault;
    };
    // Each row has one fault: 0755 is an acceptable mode with a foreign owner, and owner 0 is the
    // user running this test, with a mode that is too open.
    const Case cases[] = {
        {"foreign", 65534, 0755, " belongs to another user"},
        {"open", 0, 0777, " is writable by others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = dir + "/" + c.name;
        fs::create_directories(folder);
        ASSERT_EQ(chown(folder.c_str(), c.owner, c.owner), 0);
        // chmod sets the mode exactly, whereas a mode given at creation would lose bits to the
        // umask.
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        FilterRun run = Job(RasterStream({RasterPage()}));
        run.logFolder = folder;
        FilterResult r = run.Run();
        ExpectPrinted(r);
        // The fallback folder is the configured path plus the user's number, so for root "foreign"
        // becomes "foreign-0".
        std::string own = folder + "-" + std::to_string(geteuid());
        EXPECT_EQ(r.err, "DEBUG: " + folder + c.fault + "; logging to " + own + "/cp.log.\n" +
                             "PAGE: 1 1\n");
        EXPECT_FALSE(fs::exists(folder + "/cp.log"));
        std::string log = ReadFile(own + "/cp.log");
        EXPECT_NE(log.find("Finished page 1 "), std::string::npos);
        fs::remove_all(own);
    }
}

// Job 1 is live, reading its stream, when job 2 starts on another queue.
TEST_F(ProcessBinary, TwoJobsAtOnceEachLeaveAWholeLog) {
    std::string folder = dir + "/zv_log";
    int feed[2];
    // Without O_CLOEXEC a filter could inherit the write end, and job 1 would then never see the
    // end of its stream.
    ASSERT_EQ(pipe2(feed, O_CLOEXEC), 0);
    FilterRun first = Job("");
    first.logFolder = folder;
    first.stdinFd = feed[0];
    FilterResult r1;
    // Run returns only when the filter has ended, so job 1 needs a thread. r1 belongs to that
    // thread until the join.
    std::thread running([&] { r1 = first.Run(); });
    // Waits until job 1 has written to the log, which shows that it has the file in use before job
    // 2 starts. The wait gives up after 2000 rounds of 10 ms, 20 seconds, and leaves it to the
    // later checks to fail.
    for (int i = 0; i < 2000 && ReadFile(folder + "/cp.log").find("StartDoc") == std::string::npos;
         ++i)
        usleep(10000);

    const std::string three = RasterStream({RasterPage(), RasterPage(), RasterPage()});
    FilterRun second = Job(three, "2");
    second.logFolder = folder;
    FilterResult r2 = second.Run();
    std::string stream = RasterStream({RasterPage(), RasterPage()});
    // Job 1 gets its pages only now, after job 2 has ended, so it held its log during the whole of
    // job 2's run.
    EXPECT_EQ(write(feed[1], stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
    // Closing the write end is what ends job 1's stream; joining first would leave it waiting for
    // more pages until its time limit.
    close(feed[1]);
    running.join();
    close(feed[0]);

    ExpectPrinted(r1);
    ExpectPrinted(r2);
    const std::string note =
        folder + "/cp.log is in use by another job; logging to " + folder + "/cp-2.log.";
    EXPECT_EQ(r2.err, "DEBUG: " + note + "\nPAGE: 1 1\nPAGE: 2 1\nPAGE: 3 1\n");
    std::string log1 = ReadFile(folder + "/cp.log");
    std::string log2 = ReadFile(folder + "/cp-2.log");
    ExpectWholeLines(log1);
    ExpectWholeLines(log2);
    // Equal first and last positions mean that page 1 does not start twice in this log. Job 2 has
    // three pages and job 1 two, so a "Start Page 3" here would also betray mixed logs.
    EXPECT_EQ(log1.find("Start Page 1 "), log1.rfind("Start Page 1 ")) << log1;
    EXPECT_NE(log1.find("Finished page 2 "), std::string::npos);
    EXPECT_EQ(log1.find("Start Page 3 "), std::string::npos);
    EXPECT_NE(log2.find(note), std::string::npos);
    // The note about the other file has to stand in the very first line of job 2's log.
    EXPECT_LT(log2.find(note), log2.find("\n"));
    EXPECT_NE(log2.find("Finished page 3 "), std::string::npos);
}

TEST_F(ProcessBinary, HostileHeaderFieldsAreLoggedAsTheyAre) {
    std::string stream = RasterStream({RasterPage()});
    const size_t header = 4;
    // Confirms that the header starts after 4 bytes and is laid out as the struct is, by finding
    // the writer's "test" where cupsString should be. Otherwise the patches below would hit other
    // fields.
    ASSERT_EQ(stream.compare(header + offsetof(cups_page_header2_t, cupsString), 5,
                             std::string("test\0", 5)),
              0);
    // Fields typed as enumerations hold numbers no enumerator has.
    Patch(stream, header, offsetof(cups_page_header2_t, Duplex), 7u);
    // 0x80000001 is 2147483649, above the largest int; logged as signed it would come out as
    // -2147483647.
    Patch(stream, header, offsetof(cups_page_header2_t, Orientation), 0x80000001u);
    Patch(stream, header, offsetof(cups_page_header2_t, ManualFeed), 300u);
    // A line end and a made-up log line in a string, unterminated to the field's end.
    std::string forged = "x\r\n2026-01-01 00:00:00.000 [0001] LOG_ERROR forged a.cpp:1\r\n";
    // Filling the field up with "y" leaves no NUL in it, so code that looks for one would read on
    // into the next field. The length stays the field's own, and the replacement moves nothing
    // behind it.
    forged.resize(sizeof(cups_page_header2_t::cupsString[0]), 'y');
    stream.replace(header + offsetof(cups_page_header2_t, cupsString), forged.size(), forged);
    FilterResult r = Job(stream).Run();
    ExpectPrinted(r);
    EXPECT_EQ(r.signal, 0);
    ExpectWholeLines(r.log);
    EXPECT_NE(r.log.find("Duplex = 7 "), std::string::npos);
    EXPECT_NE(r.log.find("Orientation = 2147483649 "), std::string::npos);
    EXPECT_NE(r.log.find("ManualFeed = 300 "), std::string::npos);
    // The CR and LF must appear as backslash and letter, which keeps the forged text inside one
    // log line; the check after it makes sure that no line starts with it.
    EXPECT_NE(r.log.find("string0 = x\\r\\n2026-01-01"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("\n2026-01-01 00:00:00.000 [0001]"), std::string::npos);
}

TEST_F(ProcessBinary, PagesFarBeyondACardAreRefusedBeforeTheyAreRead) {
    struct Case {
        unsigned width, height, xDpi, yDpi;
        const char* error;  // empty: the page prints
    };
    // The rows sit close to the limits. 1200 dpi prints and 1201 does not, even on one axis. 2032
    // x 1312 is twice 1016 x 656 each way and still prints at 300 dpi, while 2100 x 1400 is
    // refused.
    const Case cases[] = {
        {64, 32, 3300, 3300, "Page 1: the resolution of 3300 x 3300 dpi is outside 1 to 1200 dpi."},
        {64, 32, 300, 1201, "Page 1: the resolution of 300 x 1201 dpi is outside 1 to 1200 dpi."},
        {64, 32, 0, 300, "Page 1: the resolution of 0 x 300 dpi is outside 1 to 1200 dpi."},
        {9000, 9900, 300, 300,
         "Page 1 is far larger than a card: 9000 x 9900 pixels at 300 x 300 dpi."},
        // Landscape: the card's long edge runs across.
        {2100, 1400, 300, 300,
         "Page 1 is far larger than a card: 2100 x 1400 pixels at 300 x 300 dpi."},
        {64, 32, 150, 150, ""},
        {64, 32, 1200, 1200, ""},
        {656, 1016, 300, 300, ""},
        {2032, 1312, 300, 300, ""},
        {1324, 2112, 600, 600, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.xDpi) + "x" + std::to_string(c.yDpi));
        RasterPage page;
        page.width = c.width;
        page.height = c.height;
        // Only what a hostile stream needs: the header.
        page.headerOnly = *c.error != '\0';
        std::string stream = RasterStream({page});
        const unsigned dpi[2] = {c.xDpi, c.yDpi};
        // The 4 skips the sync word. The array covers both elements of HWResolution, so one call
        // patches the two axes.
        Patch(stream, 4, offsetof(cups_page_header2_t, HWResolution), dpi);
        FilterResult r = Job(stream).Run();
        if (*c.error == '\0') {
            ExpectPrinted(r);
            EXPECT_EQ(r.err, "PAGE: 1 1\n");
            continue;
        }
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.err, std::string("ERROR: ") + c.error + "\n");
        // A refused page must leave nothing at the printer, not even the start of a job.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.log.find("PageProc method in."), std::string::npos);
    }
}

TEST_F(ProcessBinary, StreamCutInsideTheSecondPagesHeaderIsWarned) {
    std::string one = RasterStream({RasterPage()});
    std::string two = RasterStream({RasterPage(), RasterPage()});
    // The one-page stream's length is where the second header begins, so this cut keeps page 1
    // whole and 100 bytes of the next header, which is far longer than that.
    FilterResult cut = Job(two.substr(0, one.size() + 100)).Run();
    ExpectPrinted(cut);
    // The job still succeeds with page 1 printed; the broken end is told in the log and not on
    // standard error.
    EXPECT_EQ(cut.err, "PAGE: 1 1\n");
    EXPECT_NE(cut.log.find("LOG_WARN The raster stream breaks off in the header of page 2"),
              std::string::npos)
        << cut.log;
    // A clean end is no warning.
    FilterResult whole = Job(one).Run();
    ExpectPrinted(whole);
    EXPECT_EQ(whole.log.find("breaks off"), std::string::npos) << whole.log;
    EXPECT_NE(whole.log.find("End of the raster stream, 1 pages read."), std::string::npos);
}

}  // namespace
