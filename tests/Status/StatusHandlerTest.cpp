#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Job/JobNotices.h"
#include "Status/StatusHandler.h"
#include "support/LogCapture.h"
#include "support/PrinterEmulator.h"
#include "support/RecordingTransport.h"

namespace {

std::vector<unsigned char> Reply(unsigned int main, unsigned int error, unsigned int warning,
                                 unsigned char remain) {
    return PrinterStatus{main, error, warning, remain}.Reply();
}

const unsigned int kOk = 0x45000000;
const unsigned int kNoWarn = 0x57000000;
const unsigned int kIdle = 0x4D000001;

// What the queue is told, one line per call: "INFO text", "+keyword", "-keyword".
class RecordingNotices : public JobNotices {
public:
    void Warning(const std::string& text) override { lines.push_back("WARNING " + text); }
    void Info(const std::string& text) override { lines.push_back("INFO " + text); }
    void Reason(const std::string& keyword, bool set) override {
        bool known = set_.count(keyword) != 0;
        if (set == known)
            return;
        if (set)
            set_.insert(keyword);
        else
            set_.erase(keyword);
        lines.push_back((set ? "+" : "-") + keyword);
    }
    void Printed(int) override {}

    std::vector<std::string> lines;
    std::set<std::string> set_;
};

class StatusHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_transport->AwaitReplies(true);
        m_status.SetCmdHandler(m_transport);
        m_status.SetNotices(&m_notices);
        m_status.SetPause([this] {
            ++m_pauses;
            if (m_cancelInPause)
                m_cancel = 1;
        });
    }

    int m_cancel = 0;
    int m_pauses = 0;
    bool m_cancelInPause = false;
    RecordingTransport m_transport{PRINTER_VELA, std::chrono::milliseconds(20)};
    RecordingNotices m_notices;
    StatusHandler m_status{&m_cancel};
};

TEST_F(StatusHandlerTest, CheckWaitsUntilNoErrorNotBusyAndRoomForMoreThanOneCard) {
    struct {
        const char* why;
        std::vector<unsigned char> first;
        int polls;
    } cases[] = {
        {"ready at once", Reply(kIdle, kOk, kNoWarn, 2), 1},
        {"a warning does not hold the job", Reply(kIdle, kOk, 0x57000001, 2), 1},
        {"printing", Reply(0x4D000101, kOk, kNoWarn, 5), 2},
        {"busy otherwise", Reply(0x4D000A01, kOk, kNoWarn, 5), 2},
        {"room for one card only", Reply(kIdle, kOk, kNoWarn, 1), 2},
        {"no room", Reply(kIdle, kOk, kNoWarn, 0), 2},
        {"any error word", Reply(kIdle, 0x45000001, kNoWarn, 9), 2},
    };
    for (const auto& c : cases) {
        m_pauses = 0;
        m_transport.Clear();
        ASSERT_TRUE(m_transport.QueueReply(c.first));
        if (c.polls > 1) {
            ASSERT_TRUE(m_transport.QueueReply(Reply(kIdle, kOk, kNoWarn, 2)));
        }
        EXPECT_TRUE(m_status.Check()) << c.why;
        EXPECT_EQ(m_pauses, c.polls) << c.why;
        EXPECT_EQ(m_transport.Bytes().size(), 16u * c.polls) << c.why;
        EXPECT_EQ(m_transport.Channel().Unread(), 0) << c.why;
    }
}

// The queue sees each change of what keeps the printer from a card once, with the words it
// reported, and nothing is left set once it is ready.
TEST_F(StatusHandlerTest, WaitingIsShownWithTheReportedWordsAndWithdrawnWhenReady) {
    for (const auto& reply :
         {Reply(0x4D000101, kOk, kNoWarn, 5), Reply(0x4D000101, kOk, kNoWarn, 5),
          Reply(kIdle, 0x45001002, kNoWarn, 5), Reply(0x4D000A01, 0x45000003, kNoWarn, 1),
          Reply(kIdle, kOk, kNoWarn, 5)})
        ASSERT_TRUE(m_transport.QueueReply(reply));
    EXPECT_TRUE(m_status.Check());
    EXPECT_EQ(m_pauses, 5);
    EXPECT_EQ(m_notices.lines,
              (std::vector<std::string>{
                  "INFO Waiting for the printer: busy printing, main status 0x4d000101",
                  "+com.zavren.printer-busy-report",
                  "INFO Waiting for the printer: in error, error status 0x45001002",
                  "-com.zavren.printer-busy-report", "+com.zavren.printer-error-warning",
                  "INFO Waiting for the printer: busy, main status 0x4d000a01; in error, error "
                  "status 0x45000003; no room for a card, remaining buffer 1",
                  "+com.zavren.printer-busy-report", "+com.zavren.printer-full-warning",
                  "INFO The printer is ready.", "-com.zavren.printer-busy-report",
                  "-com.zavren.printer-error-warning", "-com.zavren.printer-full-warning"}));
    EXPECT_TRUE(m_notices.set_.empty());

    // A printer ready at once shows nothing.
    m_notices.lines.clear();
    ASSERT_TRUE(m_transport.QueueReply(Reply(kIdle, kOk, kNoWarn, 5)));
    EXPECT_TRUE(m_status.Check());
    EXPECT_TRUE(m_notices.lines.empty());
}

// Each status word opens with its letter; a reply without them, or cut short, is no status.
TEST_F(StatusHandlerTest, MalformedRepliesInARowFailTheCheck) {
    std::vector<unsigned char> good = Reply(kIdle, kOk, kNoWarn, 5);
    auto without = [&good](size_t offset) {
        std::vector<unsigned char> r = good;
        r[offset] = 0;
        return r;
    };
    const std::vector<unsigned char> bad[] = {
        without(16), without(24), without(28),
        std::vector<unsigned char>(good.begin(), good.begin() + 39)};
    for (const auto& reply : bad) {
        LogCapture log;
        m_pauses = 0;
        for (int i = 0; i < StatusHandler::kMalformedLimit; ++i)
            ASSERT_TRUE(m_transport.QueueReply(reply));
        EXPECT_FALSE(m_status.Check());
        EXPECT_EQ(m_pauses, StatusHandler::kMalformedLimit);
        EXPECT_EQ(m_status.Failure(), "The printer's status replies are malformed: 3 in a row.");
        EXPECT_TRUE(
            log.Has("Malformed status reply, " + std::to_string(reply.size()) + " of 40 bytes: "));
        EXPECT_TRUE(log.Has("LOG_ERROR The printer's status replies are malformed"));
    }

    // A sound reply in between starts the count again.
    for (const auto& reply :
         {bad[0], bad[1], Reply(0x4D000101, kOk, kNoWarn, 5), bad[2], bad[0], good})
        ASSERT_TRUE(m_transport.QueueReply(reply));
    EXPECT_TRUE(m_status.Check());
    EXPECT_EQ(m_status.Failure(), "");
}

TEST_F(StatusHandlerTest, CheckFailsWhenTheStatusCannotBeRead) {
    LogCapture log;
    EXPECT_FALSE(m_status.Check());
    EXPECT_EQ(m_pauses, 1);
    EXPECT_TRUE(log.Has("Select time out!"));
    EXPECT_EQ(m_status.Failure(), "The printer did not answer within 0.02 s.");
    EXPECT_TRUE(log.Has("LOG_ERROR The printer did not answer within 0.02 s."));
}

// A job that is not bidirectional has no status to wait for: the check neither asks nor
// pauses, even with a busy reply waiting.
TEST_F(StatusHandlerTest, LinkWithoutRepliesIsReadyAtOnce) {
    m_transport->AwaitReplies(false);
    ASSERT_TRUE(m_transport.QueueReply(Reply(0x4D000101, kOk, kNoWarn, 5)));
    EXPECT_TRUE(m_status.Check());
    EXPECT_EQ(m_pauses, 0);
    EXPECT_TRUE(m_transport.Bytes().empty());
}

TEST_F(StatusHandlerTest, CancelledCheckSendsNothing) {
    m_cancel = 1;
    EXPECT_FALSE(m_status.Check());
    EXPECT_EQ(m_pauses, 0);
    EXPECT_TRUE(m_transport.Bytes().empty());
    EXPECT_EQ(m_status.Failure(), "");
}

TEST_F(StatusHandlerTest, CancelDuringThePauseStartsNoFurtherWait) {
    m_cancelInPause = true;
    EXPECT_FALSE(m_status.Check());
    EXPECT_TRUE(m_transport.Bytes().empty());
}

TEST_F(StatusHandlerTest, StatusWordsAreBigEndianAndLogged) {
    LogCapture log;
    ASSERT_TRUE(m_transport.QueueReply(Reply(0x4D000101, 0x45000102, 0x57000003, 7)));
    ASSERT_TRUE(m_status.GetStatus());
    EXPECT_EQ(m_status.MainStatus(), 0x4D000101u);
    EXPECT_EQ(m_status.ErrorStatus(), 0x45000102u);
    EXPECT_EQ(m_status.WarningStatus(), 0x57000003u);
    EXPECT_EQ(m_status.RemainBuf(), 7);
    EXPECT_TRUE(m_status.HasError());
    EXPECT_TRUE(m_status.HasWarning());
    EXPECT_TRUE(m_status.IsBufEnough());
    EXPECT_TRUE(log.Has("Main status: 0x4d000101, Remain buf: 7"));
    EXPECT_TRUE(log.Has("Error status: 0x45000102, Warning: 0x57000003"));
}

TEST_F(StatusHandlerTest, FailedOrMalformedReadKeepsTheLastStatus) {
    ASSERT_TRUE(m_transport.QueueReply(Reply(kIdle, kOk, kNoWarn, 3)));
    ASSERT_TRUE(m_status.GetStatus());
    EXPECT_FALSE(m_status.GetStatus());
    ASSERT_TRUE(m_transport.QueueReply(std::vector<unsigned char>(40, 0xEE)));
    EXPECT_FALSE(m_status.GetStatus());
    EXPECT_EQ(m_status.MainStatus(), kIdle);
    EXPECT_EQ(m_status.RemainBuf(), 3);
    EXPECT_FALSE(m_status.HasError());
    EXPECT_EQ(m_status[0], 0xEE);  // the raw buffer holds what came
}

TEST_F(StatusHandlerTest, RawBufferIndexIsClamped) {
    std::vector<unsigned char> reply = Reply(kIdle, kOk, kNoWarn, 2);
    reply[0] = 1;
    ASSERT_TRUE(m_transport.QueueReply(reply));
    ASSERT_TRUE(m_status.GetStatus());
    EXPECT_EQ(m_status[-5], 1);
    EXPECT_EQ(m_status[40], 2);
    EXPECT_EQ(m_status.GetLen(), 40);
}

// Status replies as a broken link or printer delivers them. Sound replies, however cut up
// or repeated, are read whole and each poll reads its own; replies that are no status fail
// the check after a few in a row, silence after the time-out. None keeps the job polling.
TEST(StatusReplyFaults, EveryFaultEndsTheWait) {
    const std::string malformed = "The printer's status replies are malformed: 3 in a row.";
    struct {
        const char* what;
        ReplyFault fault;
        int faultyReplies;    // -1: every reply
        std::string failure;  // empty: two checks in a row find the printer ready
        int polls;            // of the first check; the second takes two
    } cases[] = {
        {"short: one byte", ReplyFault::Short, -1, malformed, 3},
        {"split: 20 + 20 bytes", ReplyFault::Split, -1, "", 2},
        {"duplicated", ReplyFault::Duplicated, -1, "", 2},
        {"oversized: 64 KiB", ReplyFault::Oversized, -1, "", 2},
        {"dripped byte by byte", ReplyFault::Dripped, -1, "", 2},
        {"garbage", ReplyFault::Garbage, -1, malformed, 3},
        {"zeros", ReplyFault::Zeros, -1, malformed, 3},
        {"silent", ReplyFault::Silent, -1, "The printer did not answer within 1 s.", 1},
        {"garbage twice, then sound", ReplyFault::Garbage, 2, "", 4},
    };
    int cancel = 0;
    for (const auto& c : cases) {
        PrinterScript script;
        // Busy, then ready, by turns: a poll that read an earlier reply would not see them
        // alternate and would take more polls.
        script.status = [](int n) {
            return n % 2 == 0 ? PrinterStatus{0x4D000101, kOk, kNoWarn, 5} : PrinterStatus{};
        };
        script.fault = c.fault;
        script.faultyReplies = c.faultyReplies;
        LinkedPrinter link(PRINTER_VELA, script, std::chrono::milliseconds(1000));
        StatusHandler status(&cancel);
        link.Handler().AwaitReplies(true);
        status.SetCmdHandler(&link.Handler());
        int polls = 0;
        cancel = 0;
        // Bounds a check that would poll for ever.
        status.SetPause([&] { cancel = ++polls > 20; });
        bool ready = status.Check();
        EXPECT_EQ(polls, c.polls) << c.what;
        if (ready && c.failure.empty())
            ready = status.Check();
        EXPECT_EQ(ready, c.failure.empty()) << c.what;
        EXPECT_EQ(status.Failure(), c.failure) << c.what;
        const int requests = c.polls + (c.failure.empty() ? 2 : 0);
        EXPECT_EQ(link.Finish().StatusRequests(), static_cast<size_t>(requests)) << c.what;
    }
}

}  // namespace
