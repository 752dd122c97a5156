#include <gtest/gtest.h>

#include <vector>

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

class StatusHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        StatusHandler::s_Cancel = &m_cancel;
        m_status.SetCmdHandler(m_transport);
        m_status.SetPause([this] {
            ++m_pauses;
            if (m_cancelInPause)
                m_cancel = 1;
        });
    }
    void TearDown() override { StatusHandler::s_Cancel = nullptr; }

    int m_cancel = 0;
    int m_pauses = 0;
    bool m_cancelInPause = false;
    RecordingTransport m_transport{PRINTER_VELA, std::chrono::milliseconds(20)};
    StatusHandler m_status;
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
        {"error word of another letter", Reply(kIdle, 0x00000000, kNoWarn, 9), 2},
    };
    for (const auto& c : cases) {
        m_pauses = 0;
        m_transport.Clear();
        ASSERT_TRUE(m_transport.Channel().Queue(c.first));
        if (c.polls > 1) {
            ASSERT_TRUE(m_transport.Channel().Queue(Reply(kIdle, kOk, kNoWarn, 2)));
        }
        EXPECT_TRUE(m_status.Check()) << c.why;
        EXPECT_EQ(m_pauses, c.polls) << c.why;
        EXPECT_EQ(m_transport.Bytes().size(), 16u * c.polls) << c.why;
        EXPECT_EQ(m_transport.Channel().Unread(), 0) << c.why;
    }
}

TEST_F(StatusHandlerTest, CheckFailsWhenTheStatusCannotBeRead) {
    LogCapture log;
    EXPECT_FALSE(m_status.Check());
    EXPECT_EQ(m_pauses, 1);
    EXPECT_TRUE(log.Has("Select time out!"));
}

TEST_F(StatusHandlerTest, CancelledCheckSendsNothing) {
    m_cancel = 1;
    EXPECT_FALSE(m_status.Check());
    EXPECT_EQ(m_pauses, 0);
    EXPECT_TRUE(m_transport.Bytes().empty());
}

TEST_F(StatusHandlerTest, CancelDuringThePauseStartsNoFurtherWait) {
    m_cancelInPause = true;
    EXPECT_FALSE(m_status.Check());
    EXPECT_TRUE(m_transport.Bytes().empty());
}

TEST_F(StatusHandlerTest, StatusWordsAreBigEndianAndLogged) {
    LogCapture log;
    ASSERT_TRUE(m_transport.Channel().Queue(Reply(0x4D000101, 0x45000102, 0x57000003, 7)));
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

TEST_F(StatusHandlerTest, FailedReadKeepsTheLastStatus) {
    ASSERT_TRUE(m_transport.Channel().Queue(Reply(kIdle, kOk, kNoWarn, 3)));
    ASSERT_TRUE(m_status.GetStatus());
    EXPECT_FALSE(m_status.GetStatus());
    EXPECT_EQ(m_status.RemainBuf(), 3);
    EXPECT_FALSE(m_status.HasError());
}

TEST_F(StatusHandlerTest, ShortReplyLeavesTheRestOfTheBufferAsItWas) {
    ASSERT_TRUE(m_transport.Channel().Queue(Reply(kIdle, kOk, kNoWarn, 4)));
    ASSERT_TRUE(m_status.GetStatus());
    ASSERT_TRUE(m_transport.Channel().Queue(std::vector<unsigned char>(20, 0xEE)));
    ASSERT_TRUE(m_status.GetStatus());
    EXPECT_EQ(m_status.MainStatus(), 0xEEEEEEEEu);
    EXPECT_EQ(m_status.ErrorStatus(), kOk);
    EXPECT_EQ(m_status.RemainBuf(), 4);
}

TEST_F(StatusHandlerTest, RawBufferIndexIsClamped) {
    std::vector<unsigned char> reply(40);
    reply[0] = 1;
    reply[39] = 2;
    ASSERT_TRUE(m_transport.Channel().Queue(reply));
    ASSERT_TRUE(m_status.GetStatus());
    EXPECT_EQ(m_status[-5], 1);
    EXPECT_EQ(m_status[40], 2);
    EXPECT_EQ(m_status.GetLen(), 40);
}

}  // namespace
