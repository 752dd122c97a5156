/*
 * Compares the frames of the extended encoder with expected byte strings. A 20-byte prefix holds
 * the leading FE DC BA 98, the frame number at byte 8, the payload length at 12, a sum over the
 * first 16 bytes at 16 and the payload's sum at 18; the multi-byte fields are little-endian. The
 * encoder leaves the number at 0, and CmdHandler sets it as it sends. The area commands come out
 * the same as from the basic encoder.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Command/HeronQuill.h"
#include "support/TestBytes.h"

namespace {

TEST(HeronQuill, ExtendedFramesMatchTheirByteTables) {
    HeronQuill q;
    // Worked sum for the feed: FE + DC + BA + 98 = 0x32C, plus 1B + 02 + 01 + 08 = 0x26, gives
    // 0x352, stored as 52 03. The payload does not enter it: the transfer's value 1 shows up in
    // the second sum.
    struct {
        const char* what;
        Cmd cmd;
        const char* bytes;
    } cases[] = {
        {"status request has no payload", q.MakeGetStatus(),
         "FE DC BA 98 1C 01 02 00 00 00 01 00 00 00 00 00 4C 03 00 00"},
        {"feed", q.MakeFeedCard(),
         "FE DC BA 98 1B 02 00 00 00 00 01 00 08 00 00 00 52 03 00 00 00*8"},
        {"eject", q.MakeOutCard(),
         "FE DC BA 98 1B 08 00 00 00 00 01 00 08 00 00 00 58 03 00 00 00*8"},
        {"reverse", q.MakeReverseCard(0),
         "FE DC BA 98 1B 07 00 00 00 00 01 00 08 00 00 00 57 03 00 00 00*8"},
        {"transfer value is in the payload and its sum", q.MakeTransfer(1),
         "FE DC BA 98 1B 06 00 00 00 00 01 00 08 00 00 00 56 03 01 00 01 00*7"},
        {"card type", q.MakeCardType(1),
         "FE DC BA 98 1B 0A 00 00 00 00 01 00 08 00 00 00 5A 03 2E 01 54 48 00 4D 44 01 00 00"},
        {"colour header of an empty bitmap sums its descriptor",
         q.MakeSendYMCHead("Cyan", 1, 2, nullptr, 0, 0, RBN_YMCKO, PRINT_TYPE_NORMAL),
         "FE DC BA 98 1B 05 00 00 00 00 01 00 18 00 00 00 65 03 91 02 "
         "43 79 61 6E 00 00 00 00 FF 01 00 02 00 04 00 00 00 00*7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bytes(c.cmd), Hex(c.bytes)) << c.what;
}

// The basic encoder puts this value in byte 3; the extended frame does not carry it.
TEST(HeronQuill, ValuesThatAreNotTransmittedLeaveTheFrameUnchanged) {
    HeronQuill q;
    EXPECT_EQ(Bytes(q.MakeReverseCard(0)), Bytes(q.MakeReverseCard(1)));
}

TEST(HeronQuill, ColourHeaderSumCoversTheBitmapThatFollowsAndWraps) {
    HeronQuill q;
    std::vector<unsigned char> bitmap(300, 0xFF);  // 76500: more than 16 bits
    Cmd frame = q.MakeSendYMCHead("Cyan", 1, 2, bitmap.data(), bitmap.size(), 0, RBN_YMCKO,
                                  PRINT_TYPE_NORMAL);
    ASSERT_EQ(frame.GetLen(), 44);  // the bitmap itself is not copied in
    unsigned int checkLen = frame[12] | frame[13] << 8 | frame[14] << 16 | frame[15] << 24;
    EXPECT_EQ(checkLen, 24u + 300u);
    unsigned int payloadSum = frame[18] | frame[19] << 8;
    // 657 is the descriptor's own sum, so 657 + 76500 = 77157, less 65536, leaves 11621.
    EXPECT_EQ(payloadSum, (657u + 300u * 255u) % 65536u);
    EXPECT_EQ(frame[16] | frame[17] << 8, HeronQuill::Normal_Checksum(frame.Data(), 16, 0));
}

// A null bitmap is accepted with length 0, as in the table above, but refused here with length 5.
TEST(HeronQuill, ColourHeaderWithoutNameOrBitmapIsEmpty) {
    HeronQuill q;
    EXPECT_TRUE(
        q.MakeSendYMCHead(nullptr, 1, 1, nullptr, 0, 0, RBN_K, PRINT_TYPE_NORMAL).IsEmpty());
    // Its sum would have to run over bytes that do not exist.
    EXPECT_TRUE(
        q.MakeSendYMCHead("Black", 1, 1, nullptr, 5, 0, RBN_K, PRINT_TYPE_NORMAL).IsEmpty());
}

TEST(HeronQuill, AreaAndSettingCommandsStayBasicFrames) {
    HeronQuill heron;
    Quill basic;
    EXPECT_EQ(Bytes(heron.MakeSetYMC(1, 2, 3, 4, DPI_MODE_NONE)),
              Bytes(basic.MakeSetYMC(1, 2, 3, 4, DPI_MODE_NONE)));
    EXPECT_EQ(Bytes(heron.MakeSetK(1, 2, 3, 4, DPI_MODE_NONE)),
              Bytes(basic.MakeSetK(1, 2, 3, 4, DPI_MODE_NONE)));
    EXPECT_EQ(Bytes(heron.MakeSetO(1, 2, 3, 4, DPI_MODE_NONE)),
              Bytes(basic.MakeSetO(1, 2, 3, 4, DPI_MODE_NONE)));
}

TEST(HeronQuill, EncodeCmdRejectsIndexesOutsideTheTable) {
    // The table has indexes 0 to 7, so -1 and 8 are the nearest values outside it.
    EXPECT_TRUE(HeronQuill::EncodeCMD(nullptr, 0, -1, 0).IsEmpty());
    EXPECT_TRUE(HeronQuill::EncodeCMD(nullptr, 0, 8, 0).IsEmpty());
    // Index 0 has a code but no operation; a missing source gives a zero payload and sum.
    EXPECT_EQ(Bytes(HeronQuill::EncodeCMD(nullptr, 8, 0, 8)),
              Hex("FE DC BA 98 1B 01 00 00 00 00 01 00 08 00 00 00 51 03 00 00 00*8"));
}

TEST(HeronQuill, ChecksumAddsToItsStartModulo65536) {
    const unsigned char bytes[] = {0xFF, 0xFF};
    EXPECT_EQ(HeronQuill::Normal_Checksum(bytes, 2, 0), 0x1FE);
    // 65535 + 510 = 66045, less 65536, is 509.
    EXPECT_EQ(HeronQuill::Normal_Checksum(bytes, 2, 0xFFFF), 0x1FD);
    EXPECT_EQ(HeronQuill::Normal_Checksum(bytes, 0, 7), 7);
}

}  // namespace
