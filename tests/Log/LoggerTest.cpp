#include "Log/Logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Collects the lines the kit writes while it lives.
class LineCapture {
public:
    LineCapture() {
        zvlog::Manager::Instance().SetObserver(
            [this](int, const std::string& line) { lines.push_back(line); });
    }
    ~LineCapture() { zvlog::Manager::Instance().SetObserver(nullptr); }
    std::vector<std::string> lines;
};

TEST(Logger, LineHasDateTimeThreadLevelMessageAndSource) {
    LineCapture capture;
    LOGD("value %d", 42);
    ASSERT_EQ(capture.lines.size(), 1u);
    std::regex shape(
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[\d{4,}\] LOG_DEBUG value 42 LoggerTest\.cpp:\d+\r\n)");
    EXPECT_TRUE(std::regex_match(capture.lines[0], shape)) << capture.lines[0];
}

TEST(Logger, TraceIsBelowTheThreshold) {
    LineCapture capture;
    LOGT("dropped");
    LOGE("kept");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("LOG_ERROR kept"), std::string::npos);
}

TEST(Logger, LongMessageIsCutToTheLineCap) {
    LineCapture capture;
    std::string big(20000, 'x');
    LOGI("%s", big.c_str());
    ASSERT_EQ(capture.lines.size(), 1u);
    const std::string& line = capture.lines[0];
    EXPECT_EQ(line.size(), zvlog::kMaxLine);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_NE(line.find("LoggerTest.cpp:"), std::string::npos);
}

TEST(Logger, LevelWordsByNumber) {
    const char* expected[] = {"LOG_TRACE", "LOG_DEBUG", "LOG_INFO", "LOG_WARN",
                              "LOG_ERROR", "LOG_ALARM", "LOG_FATAL"};
    for (int level = 0; level < 7; ++level) {
        EXPECT_STREQ(zvlog::LevelWord(level), expected[level]);
    }
}

}  // namespace
