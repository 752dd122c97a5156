/*
 * Drives the command handler over a recording link and checks write sizes, exact bytes, log lines
 * and the stored link failure. Calls through t-> go to the handler; calls through t. go to the
 * recorder that holds its output and feeds its back channel. A test queues the reply first, sends
 * a request, then compares Bytes() with a string in which 00*7 means seven zero bytes. Clear()
 * empties the record but leaves the handler's frame numbering running, so the order of calls
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Command/CmdHandler.h"
#include "Command/HeronQuill.h"
#include "support/RecordingTransport.h"
#include "support/TestBytes.h"

namespace {

std::vector<unsigned char> Tail(const std::vector<unsigned char>& v, size_t from) {
    return std::vector<unsigned char>(v.begin() + from, v.end());
}

TEST(CmdHandler, LongDataGoesOutIn4096ByteChunksFromTheCallersBuffer) {
    RecordingTransport t(PRINTER_VELA);
    std::vector<unsigned char> bitmap(10000);
    for (size_t i = 0; i < bitmap.size(); ++i)
        bitmap[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(t->sendData(bitmap.data(), bitmap.size()));
    // 10000 = 2 * 4096 + 1808.
    EXPECT_EQ(t.Writes(), (std::vector<size_t>{4096, 4096, 1808}));
    EXPECT_EQ(t.Bytes(), bitmap);
}

TEST(CmdHandler, ShortWriteFailsTheSendAndIsLogged) {
    LogCapture log;
    RecordingTransport t(PRINTER_VELA);
    std::vector<unsigned char> bitmap(5000);
    // The limit is a running total: the first chunk takes 4096 of it, which leaves 4 for the
    // second chunk of 904.
    t.LimitTo(4100);
    EXPECT_FALSE(t->sendData(bitmap.data(), bitmap.size()));
    // Sizes are recorded as requested, not as accepted, hence 904 although 4 bytes got through.
    EXPECT_EQ(t.Writes(), (std::vector<size_t>{4096, 904}));
    EXPECT_TRUE(log.Has("Send data failed, write: 904, written: 4)"));
    EXPECT_EQ(t->TakeLinkFailure(),
              "Lost the link to the printer: it stopped taking the print data.");
    EXPECT_EQ(t->TakeLinkFailure(), "");
}

TEST(CmdHandler, PanelIsHeaderThenBitmapBackToBack) {
    RecordingTransport t(PRINTER_VELA);
    std::vector<unsigned char> bitmap(6, 0xAB);
    ASSERT_TRUE(
        t->wColor("Yellow", 2, 3, 0, RBN_YMCKO, bitmap.data(), bitmap.size(), PRINT_TYPE_NORMAL));
    // The length field 1E is 30: 24 bytes of descriptor plus 6 of bitmap. The 8-byte prefix is not
    // counted, and the bitmap starts at byte 32 with no gap.
    EXPECT_EQ(t.Bytes(), Hex("1B 44 00 00 1E 00 00 00 59 65 6C 6C 6F 77 00 00 FF 02 00 03 00 "
                             "04 00 00 00 00*7 AB*6"));
}

TEST(CmdHandler, ColourWithoutNameOrDataWritesNothing) {
    LogCapture log;
    RecordingTransport t(PRINTER_VELA);
    unsigned char data[4] = {};
    EXPECT_FALSE(t->wColor(nullptr, 1, 1, 0, RBN_K, data, 4, PRINT_TYPE_NORMAL));
    // The name is valid here, so the missing data alone must stop the command; a header on its own
    // would announce 4 bytes that never follow.
    EXPECT_FALSE(t->wColor("Black", 1, 1, 0, RBN_K, nullptr, 4, PRINT_TYPE_NORMAL));
    EXPECT_TRUE(t.Bytes().empty());
    EXPECT_TRUE(log.Has("Send (null) color command, width:1"));
}

TEST(CmdHandler, EmptyCommandFailsWithoutWriting) {
    RecordingTransport t(PRINTER_LYRA);
    EXPECT_FALSE(t->wRWCardType(static_cast<rw_card_type_e>(7)));
    EXPECT_TRUE(t.Writes().empty());
}

TEST(CmdHandler, FixedRewritableCommands) {
    RecordingTransport t(PRINTER_LYRA);
    // CR, ESC and NUL inside the data must pass through as they are; the length argument, not a
    // terminator, decides where the data ends.
    const unsigned char data[3] = {0x0D, 0x1B, 0x00};
    struct {
        const char* what;
        bool (*send)(CmdHandler&, const unsigned char*);
        const char* bytes;
    } cases[] = {
        {"serial start", [](CmdHandler& h, const unsigned char*) { return h.wRWSerialStart(); },
         "1B 53 73 0D"},
        {"card surface", [](CmdHandler& h, const unsigned char*) { return h.wRWSetCardSurface(); },
         "1B 53 72 0D"},
        {"card out", [](CmdHandler& h, const unsigned char*) { return h.wRWCardOut(); },
         "1B 53 65 0D"},
        {"enter", [](CmdHandler& h, const unsigned char*) { return h.wRWEnter(); },
         "1C 77 81 00 08 00 00 00 03 00*7"},
        {"leave", [](CmdHandler& h, const unsigned char*) { return h.wRWLeave(); },
         "1C 77 81 00 08 00 00 00 02 00*7"},
        {"image data", [](CmdHandler& h, const unsigned char* d) { return h.wRWImageData(d, 3); },
         "1B 44 62 3B 6B 3B 32 3B 0D 1B 00 0D"},
        {"erase data",
         [](CmdHandler& h, const unsigned char* d) { return h.wRWEraseImageData(d, 3); },
         "1B 44 62 3B 6F 3B 32 3B 0D 1B 00 0D"},
        {"image data without data is prefix and CR",
         [](CmdHandler& h, const unsigned char*) { return h.wRWImageData(nullptr, 0); },
         "1B 44 62 3B 6B 3B 32 3B 0D"},
        {"settings are the basic encoder's on every model",
         [](CmdHandler& h, const unsigned char*) { return h.wRWPrintSpeed(12); },
         "1B 50 73 3B 6B 3B 3D 3B 31 32 0D"},
    };
    for (const auto& c : cases) {
        t.Clear();
        EXPECT_TRUE(c.send(t.Handler(), data)) << c.what;
        EXPECT_EQ(t.Bytes(), Hex(c.bytes)) << c.what;
    }
}

TEST(CmdHandler, RewritableDataStopsAtTheFirstFailedPiece) {
    RecordingTransport t(PRINTER_LYRA);
    const unsigned char data[3] = {1, 2, 3};
    // The 8 prefix bytes fit and 1 of the 3 data bytes does, so the send stops there: the closing
    // CR does not appear among the writes.
    t.LimitTo(9);
    EXPECT_FALSE(t->wRWImageData(data, 3));
    EXPECT_EQ(t.Writes(), (std::vector<size_t>{8, 3}));
}

// Each transport, one per job, numbers its own frames from 0.
TEST(CmdHandler, ExtendedFramesAreNumberedInSendOrderAndWrapAfter255) {
    RecordingTransport t(PRINTER_PIKE);
    // This first eject takes number 0. n below is the number the next frame will get, so the loop
    // sends four feeds, numbered 1 to 4, and leaves 5 for the second eject.
    ASSERT_TRUE(t->wOutCard());
    EXPECT_EQ(t.Bytes()[8], 0);
    // Continue until the eject goes out as frame 5, then send one more turn past 255.
    for (int n = 1; n != 5; n = (n + 1) % 256)
        ASSERT_TRUE(t->wFeedCard());
    t.Clear();
    ASSERT_TRUE(t->wOutCard());
    // The number is part of the summed bytes: the eject numbered 0 sums to 0x358, this one to
    // 0x35D.
    EXPECT_EQ(t.Bytes(), Hex("FE DC BA 98 1B 08 00 00 05 00 01 00 08 00 00 00 5D 03 00 00 00*8"));
    std::vector<int> numbers;
    for (int i = 0; i < 256; ++i) {
        t.Clear();
        ASSERT_TRUE(t->wTransfer(0));
        numbers.push_back(t.Bytes()[8]);
        // The sum at bytes 16 and 17 covers the 16 bytes before it, frame number included, so it
        // has to match the number actually sent.
        unsigned int sum = t.Bytes()[16] | t.Bytes()[17] << 8;
        ASSERT_EQ(sum, HeronQuill::Normal_Checksum(t.Bytes().data(), 16, 0));
    }
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(numbers[i], (6 + i) % 256);
}

TEST(CmdHandler, BitmapThatLooksLikeAFrameGoesOutUnchangedOnModel241) {
    RecordingTransport t(PRINTER_PIKE);
    std::vector<unsigned char> bitmap(40, 0x11);
    const unsigned char magic[4] = {0xFE, 0xDC, 0xBA, 0x98};
    std::copy(magic, magic + 4, bitmap.begin());
    // Kept apart because the handler gets a pointer to the buffer itself; numbering this data as a
    // frame would overwrite byte 8 and the sum in the caller's pixels.
    const std::vector<unsigned char> original = bitmap;
    ASSERT_TRUE(
        t->wColor("Yellow", 4, 10, 0, RBN_YMCKO, bitmap.data(), bitmap.size(), PRINT_TYPE_NORMAL));
    ASSERT_EQ(t.Bytes().size(), 44u + 40u);
    EXPECT_EQ(Tail(t.Bytes(), 44), original);
    EXPECT_EQ(bitmap, original);
    const int header = t.Bytes()[8];
    t.Clear();
    ASSERT_TRUE(t->wOutCard());
    EXPECT_EQ(t.Bytes()[8], (header + 1) % 256) << "the bitmap took no frame number";
}

TEST(CmdHandler, OnOtherModelsFrameMagicIsJustBytes) {
    RecordingTransport t(PRINTER_ORCA);
    Cmd frame = HeronQuill().MakeOutCard();
    // A ready-made extended frame passed as raw data stays as encoded on this model, and the eject
    // after it is a basic 16-byte frame: the model decides, not the leading bytes.
    ASSERT_TRUE(t->sendData(frame.Data(), frame.GetLen()));
    EXPECT_EQ(t.Bytes(), Bytes(frame));
    t.Clear();
    ASSERT_TRUE(t->wOutCard());
    EXPECT_EQ(t.Bytes(), Hex("1B 45 00 00 08 00 00 00 00*8"));
}

TEST(CmdHandler, WithoutAwaitedRepliesWritesAndReadsNothing) {
    RecordingTransport t(PRINTER_VELA);
    // The reply is there to be read, so the 8 bytes left at the end show that the call did not
    // touch the back channel.
    ASSERT_TRUE(t.QueueReplies(1));
    EXPECT_FALSE(t->AwaitsReplies());
    EXPECT_TRUE(t->wrOutCard());
    EXPECT_EQ(t.Bytes().size(), 16u);
    EXPECT_EQ(t.Channel().Unread(), 8);
}

TEST(CmdHandler, AwaitedRepliesAreOneReplyOfTheModelsLength) {
    for (printer_e model : {PRINTER_VELA, PRINTER_PIKE}) {
        RecordingTransport t(model);
        t->AwaitReplies(true);
        const size_t replyLen = model == PRINTER_PIKE ? 22 : 8;
        // Five bytes beyond the reply length expose a read that takes too much: they have to be
        // left over.
        ASSERT_TRUE(t.QueueReply(std::vector<unsigned char>(replyLen + 5)));
        EXPECT_TRUE(t->wrOutCard()) << model;
        EXPECT_EQ(t.Channel().Unread(), 5) << model;
    }
}

// A reply that came late, or twice, must not answer the next request.
TEST(CmdHandler, StaleBytesAreDroppedBeforeEachRequest) {
    LogCapture log;
    RecordingTransport t(PRINTER_VELA);
    t->AwaitReplies(true);
    // Queue() makes bytes available at once, so they count as stale, while a queued reply becomes
    // readable after the request and survives the drop.
    ASSERT_TRUE(t.Channel().Queue(13, 0xEE));
    ASSERT_TRUE(t.QueueReplies(1));
    EXPECT_TRUE(t->wrOutCard());
    EXPECT_EQ(t.Channel().Unread(), 0);
    EXPECT_TRUE(log.Has("Dropped 13 stale bytes from the back channel before the request"));

    ASSERT_TRUE(t.Channel().Queue(40, 0xEE));
    std::vector<unsigned char> reply(40, 0x11);
    ASSERT_TRUE(t.QueueReply(reply));
    std::vector<unsigned char> buf(40);
    unsigned long len = buf.size();
    ASSERT_TRUE(t->GetStatus(buf.data(), len));
    EXPECT_EQ(buf, reply);
}

// Each failure of the link leaves one sentence for the job's ERROR line.
TEST(CmdHandler, FailedReplySaysWhy) {
    struct {
        const char* what;
        std::vector<unsigned char> reply;  // empty: none comes
        bool hangUp;
        const char* log;
        const char* why;
    } cases[] = {
        {"no reply", {}, false, "Select time out!", "The printer did not answer within 0.02 s."},
        {"cut short",
         {1, 2, 3},
         false,
         "Reply cut short: 3 of 8 bytes within 0.02 s",
         "The printer's reply was cut short: 3 of 8 bytes within 0.02 s."},
        {"back channel at its end",
         {},
         true,
         "Receive data failed (cupsBackChannelRead failed)",
         "Lost the link to the printer: its back channel closed."},
    };
    for (const auto& c : cases) {
        LogCapture log;
        RecordingTransport t(PRINTER_VELA, std::chrono::milliseconds(20));
        t->AwaitReplies(true);
        if (!c.reply.empty()) {
            ASSERT_TRUE(t.QueueReply(c.reply));
        }
        if (c.hangUp)
            t.Channel().HangUp();
        EXPECT_FALSE(t->wrCardType(0)) << c.what;
        // The command went out all the same.
        EXPECT_EQ(t.Decode().size(), 1u) << c.what;
        EXPECT_TRUE(log.Has(c.log)) << c.what;
        EXPECT_EQ(t->TakeLinkFailure(), c.why) << c.what;
    }
}

TEST(CmdHandler, ReplyToAPanelIsAwaitedAfterItsBitmap) {
    RecordingTransport t(PRINTER_VELA, std::chrono::milliseconds(20));
    t->AwaitReplies(true);
    std::vector<unsigned char> bitmap(5000, 1);
    // No reply is queued, so the call fails; the 5032 bytes recorded show that the wait began
    // after the bitmap and not after the 32-byte header.
    EXPECT_FALSE(
        t->wrColor("Cyan", 1, 1, 0, RBN_YMCKO, bitmap.data(), bitmap.size(), PRINT_TYPE_NORMAL));
    EXPECT_EQ(t.Bytes().size(), 32u + 5000u);
}

TEST(CmdHandler, StatusRequestOfTheModelThenItsReply) {
    for (printer_e model : {PRINTER_HYDRA, PRINTER_PIKE}) {
        RecordingTransport t(model);
        std::vector<unsigned char> reply(40);
        reply[39] = 9;
        ASSERT_TRUE(t.QueueReply(reply));
        unsigned char buf[40] = {};
        unsigned long len = sizeof buf;
        // A status request reads its reply without AwaitReplies(true). len goes in as the buffer's
        // capacity and comes back as the bytes received.
        ASSERT_TRUE(t->GetStatus(buf, len)) << model;
        EXPECT_EQ(len, 40u);
        EXPECT_EQ(buf[39], 9);
        EXPECT_EQ(t.Bytes().size(), model == PRINTER_PIKE ? 20u : 16u);
    }
}

TEST(CmdHandler, ReadIntoNoBufferFails) {
    RecordingTransport t(PRINTER_VELA);
    ASSERT_TRUE(t.QueueReplies(1));
    unsigned long len = 8;
    EXPECT_FALSE(t->recvData(nullptr, len));
}

}  // namespace
