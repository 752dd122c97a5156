/*
 * Checks the logger in two ways: line by line through a LogCapture, and as a file on disk through
 * zvlog::Manager. The capture tests log through the macros and look at the finished lines: their
 * shape, the level threshold and the length cap. The file tests share a fixture that fixes the
 * umask and names a folder. Its Job method runs one configure, start, log and stop cycle, and the
 * file is read only after that stop.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Log/Logger.h"
#include "support/LogCapture.h"

namespace {

TEST(Logger, LineHasDateTimeThreadLevelMessageAndSource) {
    LogCapture capture;
    LOGD("value %d", 42);
    ASSERT_EQ(capture.lines.size(), 1u);
    // regex_match must cover the whole line, so the source has to be a bare file name without
    // folders, and nothing may follow the CR LF.
    std::regex shape(
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[\d{4,}\] LOG_DEBUG value 42 LoggerTest\.cpp:\d+\r\n)");
    EXPECT_TRUE(std::regex_match(capture.lines[0], shape)) << capture.lines[0];
}

TEST(Logger, TraceIsBelowTheThreshold) {
    LogCapture capture;
    LOGT("dropped");
    LOGE("kept");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("LOG_ERROR kept"), std::string::npos);
}

TEST(Logger, LongMessageIsCutToTheLineCap) {
    LogCapture capture;
    // Well over the cap, so the message has to be cut while the source and line end behind it
    // survive.
    std::string big(20000, 'x');
    LOGI("%s", big.c_str());
    ASSERT_EQ(capture.lines.size(), 1u);
    const std::string& line = capture.lines[0];
    EXPECT_EQ(line.size(), zvlog::kMaxLine);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_NE(line.find("LoggerTest.cpp:"), std::string::npos);
}

// The array index is the level's number, so reordering the levels fails here.
TEST(Logger, LevelWordsByNumber) {
    const char* expected[] = {"LOG_TRACE", "LOG_DEBUG", "LOG_INFO", "LOG_WARN",
                              "LOG_ERROR", "LOG_ALARM", "LOG_FATAL"};
    for (int level = 0; level < 7; ++level) {
        EXPECT_STREQ(zvlog::LevelWord(level), expected[level]);
    }
}

// Binary mode keeps CR LF as written. A file that can't be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Points logger 0 at a fresh folder of the test's own and puts the kit back afterwards.
class LogFile : public ::testing::Test {
protected:
    // The root is named by process id, so tests run in one process share it and may find each
    // other's files. The umask is fixed because the mode checks depend on it.
    void SetUp() override {
        mkdir(ZAVCP_TEST_TMP, 0755);
        root = std::string(ZAVCP_TEST_TMP) + "/logkit-" + std::to_string(getpid());
        mkdir(root.c_str(), 0755);
        // Only named here, not created: the first job has to make it.
        folder = root + "/zv_log";
        oldMask = umask(022);
    }
    void TearDown() override {
        zvlog::Manager::Instance().Stop();
        zvlog::Manager::Instance().Configure(0, "", "");
        umask(oldMask);
    }
    // One job's worth of logging: empty the file, start, log, stop.
    void Job(const char* message) {
        zvlog::Manager& kit = zvlog::Manager::Instance();
        kit.Configure(0, folder, "cp");
        kit.Start();
        LOGD("%s", message);
        kit.Stop();
    }
    std::string root, folder;
    mode_t oldMask = 0;
};

TEST_F(LogFile, EachJobStartsWithAnEmptyFileOfCrLfLines) {
    Job("first job");
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(stat((folder + "/cp.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    Job("second job");
    std::string text = Slurp(folder + "/cp.log");
    // The pattern must match the whole file, so a line left over from the first job would fail it.
    std::regex shape(
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[\d{4,}\] LOG_DEBUG second job LoggerTest\.cpp:\d+\r\n)");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
}

TEST_F(LogFile, SymlinksAreNeverFollowed) {
    std::string victim = root + "/victim";
    std::ofstream(victim) << "keep";

    // A link planted at the file's path.
    mkdir(folder.c_str(), 0755);
    // An earlier test in this process may have left a log here, and symlink fails if the name is
    // taken.
    unlink((folder + "/cp.log").c_str());
    ASSERT_EQ(symlink(victim.c_str(), (folder + "/cp.log").c_str()), 0);
    Job("must not land in the victim");
    EXPECT_EQ(Slurp(victim), "keep");

    // The folder itself a link to somewhere else.
    std::string elsewhere = root + "/elsewhere";
    mkdir(elsewhere.c_str(), 0755);
    // Job reads this member, so the next run is configured with the linked path.
    folder = root + "/linked";
    unlink(folder.c_str());
    ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
    Job("must not land elsewhere");
    struct stat st;
    EXPECT_NE(stat((elsewhere + "/cp.log").c_str(), &st), 0);
}

}  // namespace
