// Golden streams: the filter runs every job of the table (GoldenCases.cpp) on the fixed test
// card, with the real PPDs and the shipped configuration folders, and each whole printer
// stream must match the committed listing in tests/golden/streams/: its digest and exit
// status on the first line, then every command, so a failure shows which one changed.
//
// A change that alters the output on purpose regenerates the listings in the same commit:
//
//     make golden-update      (or, in a build folder: ZAVCP_GOLDEN_UPDATE=1 ctest -R '^golden\.')
//
// which rewrites every listing that differs and removes those of jobs no longer in the
// table; `git diff tests/golden/streams` then shows what changed. A failing job leaves its
// new listing, log and messages in the build folder (tests/golden/out/) for a closer look.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Job/JobInfo.h"
#include "RasterProc.h"
#include "golden/GoldenCases.h"
#include "golden/GoldenListing.h"
#include "golden/GoldenPage.h"
#include "support/FilterRun.h"

namespace {

const std::string kStreams = std::string(ZAVCP_GOLDEN_SOURCE_DIR) + "/streams/";
const std::string kOut = std::string(ZAVCP_GOLDEN_BINARY_DIR) + "/out/";

bool Updating() {
    const char* update = getenv("ZAVCP_GOLDEN_UPDATE");
    return update != nullptr && strcmp(update, "1") == 0;
}

struct Job {
    int model;
    std::string options;
    std::vector<RasterPage> pages;
    std::string configRoot = std::string(ZAVCP_CONFIG_BUILD_DIR) + "/";
    std::string jobId = "1";
    std::string user = "tester";
    std::string title = "golden";
};

struct JobResult {
    int exitStatus = -1;
    std::string stream;
    std::string err;
};

void NoPause() {}

// The filter's main, in a child of its own: each job starts from a fresh process as under
// CUPS, and its log stays in `dir`.
[[noreturn]] void RunFilter(const Job& job, const std::string& dir, const std::string& raster,
                            int out, int err) {
    dup2(out, 1);
    dup2(err, 2);
    close(3);
    signal(SIGPIPE, SIG_IGN);
    alarm(240);  // a filter that hangs dies, rather than outliving the test
    const std::string ppd =
        std::string(ZAVCP_PPD_BUILD_DIR) + "/zv" + std::to_string(job.model) + ".ppd";
    setenv("PPD", ppd.c_str(), 1);
    RasterProc::SetConfigRoot(job.configRoot);
    RasterProc::SetLogFolder(dir + "/log");
    RasterProc::SetPause(NoPause);
    std::vector<std::string> args = {"rastertozavcp", job.jobId, job.user, job.title, "1",
                                     job.options,     raster};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    int cancel = 0;
    RasterProc* proc = RasterProc::CreateInstance(7, argv.data(), &cancel);
    int status = 1;
    if (proc != nullptr) {
        proc->Process();
        status = proc->ExitStatus();
        delete proc;
    }
    fflush(stdout);
    _exit(status);
}

JobResult RunJob(const Job& job, const std::string& name) {
    JobResult result;
    const std::string dir = kOut + name;
    mkdir(kOut.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    const std::string raster = dir + "/pages.ras";
    const std::string errPath = dir + "/stderr.txt";
    if (!WriteRasterFile(raster, job.pages))
        return result;
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int pipeFds[2];
    if (err < 0)
        return result;
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        close(err);
        return result;
    }
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        RunFilter(job, dir, raster, pipeFds[1], err);
    }
    close(pipeFds[1]);
    close(err);
    char buf[65536];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            result.stream.append(buf, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pid > 0 && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    result.err = ReadFile(errPath);
    unlink(raster.c_str());
    return result;
}

std::vector<RasterPage> Pages(const GoldenJob& job) {
    unsigned width = job.model == 121 ? 648 : 656, height = 1016, dpi = 300;
    if (job.model == 240 || job.model == 241) {
        width = 1324;
        height = 2112;
        dpi = 600;
    }
    if (job.landscape)
        std::swap(width, height);
    std::vector<RasterPage> pages;
    for (int page = 0; page < job.pages; ++page)
        pages.push_back(GoldenSide(width, height, dpi, page == 1));
    return pages;
}

Job JobOf(const GoldenJob& job) {
    return Job{job.model, job.options, Pages(job)};
}

std::string Listing(const GoldenJob& job, const JobResult& result) {
    return StreamListing(result.stream, result.exitStatus, job.model) + "# model " +
           std::to_string(job.model) + ", " + std::to_string(job.pages) + " " +
           (job.landscape ? "landscape" : "portrait") + " page(s), options: " + job.options + "\n";
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

void CheckJob(const GoldenJob& job) {
    const JobResult result = RunJob(JobOf(job), job.name);
    ASSERT_GE(result.exitStatus, 0) << "the filter did not exit";
    const std::string path = kStreams + job.name + ".txt";
    const std::string expected = ReadFile(path);
    // The listing is only needed when the digest differs (or the table changed).
    if (!Updating() && FirstLine(expected) == DigestLine(result.stream, result.exitStatus)) {
        std::filesystem::remove_all(kOut + job.name);
        return;
    }
    const std::string actual = Listing(job, result);
    if (Updating()) {
        if (actual != expected) {
            ASSERT_TRUE(WriteText(path, actual)) << path;
        }
        std::filesystem::remove_all(kOut + job.name);
        return;
    }
    ASSERT_FALSE(expected.empty())
        << "no committed listing " << path << "; make it with ZAVCP_GOLDEN_UPDATE=1";
    const std::string saved = kOut + job.name + ".txt";
    WriteText(saved, actual);
    ADD_FAILURE() << "expected " << FirstLine(expected) << "\n     got " << FirstLine(actual)
                  << "\n"
                  << ListingDiff(expected, actual) << "new listing: " << saved
                  << "\nfilter's messages:\n"
                  << result.err;
}

// One test per group, named after it.
class GroupTest : public ::testing::Test {
public:
    explicit GroupTest(GoldenGroup group) : m_group(std::move(group)) {}
    void TestBody() override {
        for (const GoldenJob& job : m_group.jobs) {
            SCOPED_TRACE(job.name);
            CheckJob(job);
        }
    }

private:
    GoldenGroup m_group;
};

// Every listing in the folder belongs to a job of the table; updating removes the others.
TEST(GoldenFolder, HoldsOnlyListingsOfTabledJobs) {
    std::set<std::string> names;
    for (const GoldenGroup& group : GoldenGroups()) {
        for (const GoldenJob& job : group.jobs)
            ASSERT_TRUE(names.insert(job.name + ".txt").second) << "two jobs named " << job.name;
    }
    std::vector<std::string> stale;
    for (const auto& entry : std::filesystem::directory_iterator(kStreams)) {
        const std::string file = entry.path().filename().string();
        if (names.count(file) == 0)
            stale.push_back(file);
    }
    for (const std::string& file : stale) {
        if (Updating())
            EXPECT_EQ(unlink((kStreams + file).c_str()), 0) << file;
        else
            ADD_FAILURE() << "listing of no job: " << kStreams << file;
    }
}

// Nothing of the job's identity, the folders' places or the log may reach the printer: the
// committed digests must hold on every machine.
TEST(GoldenStability, StreamIgnoresJobIdentityAndWhereTheFoldersLie) {
    const std::string elsewhere = kOut + "elsewhere/config-copy-with-a-longer-path";
    std::filesystem::remove_all(kOut + "elsewhere");
    std::filesystem::create_directories(elsewhere);
    std::filesystem::copy(ZAVCP_CONFIG_BUILD_DIR, elsewhere,
                          std::filesystem::copy_options::recursive);
    // Masks, profiles and rewritable bitmaps; numbered extended frames.
    const GoldenJob jobs[] = {
        {"stable_350", 350, "Rbn=YMCKO Erase=ISO", false, 1},
        {"stable_241", 241, "Rbn=K-Only DualSidePrinting=Duplex", true, 2},
    };
    for (const GoldenJob& golden : jobs) {
        SCOPED_TRACE(golden.name);
        const JobResult plain = RunJob(JobOf(golden), golden.name + "_a");
        Job moved = JobOf(golden);
        moved.configRoot = elsewhere + "/";
        moved.jobId = "98765";
        moved.user = "someone-else";
        moved.title = "Another title (2)";
        const JobResult other = RunJob(moved, golden.name + "_b");
        EXPECT_EQ(plain.exitStatus, 0) << plain.err;
        ASSERT_FALSE(plain.stream.empty());
        EXPECT_EQ(DigestLine(plain.stream, plain.exitStatus),
                  DigestLine(other.stream, other.exitStatus));
        std::filesystem::remove_all(kOut + golden.name + "_a");
        std::filesystem::remove_all(kOut + golden.name + "_b");
    }
    std::filesystem::remove_all(kOut + "elsewhere");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (GoldenGroup& group : GoldenGroups()) {
        const std::string name = group.name;
        ::testing::RegisterTest(
            "Golden", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
            [group = std::move(group)]() -> ::testing::Test* { return new GroupTest(group); });
    }
    return RUN_ALL_TESTS();
}
