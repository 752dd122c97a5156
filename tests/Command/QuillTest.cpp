/*
 * Checks the basic encoder byte for byte. Panel, area and card movement commands are frames with
 * an 8-byte prefix, whose little-endian length at byte 4 counts what follows, while the static
 * builders for settings and rewritable cards give text commands that end in CR. One table form, a
 * label, a built command and its expected bytes, serves three of the tests.
 */
#include <gtest/gtest.h>

#include "Command/Quill.h"
#include "support/TestBytes.h"

namespace {

struct Case {
    const char* what;
    Cmd cmd;
    const char* bytes;
};

TEST(Quill, BasicFramesMatchTheirByteTables) {
    Quill q;
    // Yellow: 656 * 1016 = 666496 bytes of bitmap plus 24 of descriptor is 666520, or 0x0A2B98,
    // sent as 98 2B 0A 00. Its bitmap pointer may be null since this encoder counts the length and
    // does not read the data. In the area frames byte 17 carries the resolution code: 1, 2 and 4
    // for 300, 600 and 1200. In the split panel the top 0x0102 comes out as 02 01.
    const Case cases[] = {
        {"status request uses FS", q.MakeGetStatus(), "1C 41 50 00 08 00 00 00 00*8"},
        {"feed", q.MakeFeedCard(), "1B 50 00 00 08 00 00 00 00*8"},
        {"YMC area", q.MakeSetYMC(0, 0, 656, 1016, DPI_MODE_300),
         "1B 43 00 00 18 00 00 00 00 00 00 00 90 02 F8 03 00 01 00*14"},
        {"K area", q.MakeSetK(1, 2, 0x0304, 0x0506, DPI_MODE_1200),
         "1B 4D 00 00 18 00 00 00 01 00 02 00 04 03 06 05 00 04 00*14"},
        {"overlay area", q.MakeSetO(1, 2, 0x0304, 0x0506, DPI_MODE_600),
         "1B 4B 00 00 18 00 00 00 01 00 02 00 04 03 06 05 00 02 00*14"},
        {"Yellow header counts the bitmap in its length",
         q.MakeSendYMCHead("Yellow", 656, 1016, nullptr, 666496, 0, RBN_YMCKO, PRINT_TYPE_NORMAL),
         "1B 44 00 00 98 2B 0A 00 59 65 6C 6C 6F 77 00 00 FF 90 02 F8 03 04 00 00 00 00*7"},
        {"split panel with top",
         q.MakeSendYMCHead("Cyan", 1, 2, nullptr, 0, 0x0102, RBN_YMCKK, PRINT_TYPE_SPLIT),
         "1B 44 00 00 18 00 00 00 43 79 61 6E 00 00 00 00 FF 01 00 02 00 01 01 02 01 00*7"},
        {"8-letter name has no terminator",
         q.MakeSendYMCHead("HeatSeal", 0, 0, nullptr, 0, 0, RBN_YMCKH, PRINT_TYPE_NORMAL),
         "1B 44 00 00 18 00 00 00 48 65 61 74 53 65 61 6C FF 00 00 00 00 05 00 00 00 00*7"},
        {"longer name is cut at 8",
         q.MakeSendYMCHead("OverCortX", 0, 0, nullptr, 0, 0, RBN_YMCK, PRINT_TYPE_NORMAL),
         "1B 44 00 00 18 00 00 00 4F 76 65 72 43 6F 72 74 FF 00*15"},
        {"reverse carries its value in byte 3", q.MakeReverseCard(1),
         "1B 52 00 01 08 00 00 00 00*8"},
        {"eject", q.MakeOutCard(), "1B 45 00 00 08 00 00 00 00*8"},
        {"transfer", q.MakeTransfer(1), "1B 54 00 01 08 00 00 00 00*8"},
        {"card type: type 0 in 10, mode in 13", q.MakeCardType(1),
         "1B 80 00 00 08 00 00 00 00 00 00 00 00 01 00 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.cmd), Hex(c.bytes)) << c.what;
}

TEST(Quill, ColourHeaderWithoutNameIsEmpty) {
    Quill q;
    EXPECT_TRUE(q.MakeSendYMCHead(nullptr, 656, 1016, nullptr, 10, 0, RBN_YMCKO, PRINT_TYPE_NORMAL)
                    .IsEmpty());
}

// A subclass that replaces the colour area also changes the K and overlay areas.
TEST(Quill, BlackAndOverlayAreasAreBuiltThroughTheColourAreaSlot) {
    struct Marked : Quill {
        Cmd MakeSetYMC(unsigned short x, unsigned short y, unsigned short w, unsigned short h,
                       dpi_mode_e m) override {
            Cmd cmd = Quill::MakeSetYMC(x, y, w, h, m);
            // Byte 31 is the last of the frame and zero in the plain commands, so the mark
            // survives if K and overlay start from this override's result and change just what
            // differs.
            cmd[31] = 0xAA;
            return cmd;
        }
    } q;
    EXPECT_EQ(q.MakeSetK(0, 0, 1, 1, DPI_MODE_300)[31], 0xAA);
    EXPECT_EQ(q.MakeSetO(0, 0, 1, 1, DPI_MODE_300)[31], 0xAA);
}

TEST(Quill, SettingCommandsWriteTheValueInDecimal) {
    // Eight prefix bytes, the digits and a CR: 10 bytes for one digit, 11 for two. The cases sit
    // on both sides of the step from 9 to 10, where a wrong length would cut off a digit or the
    // CR.
    const Case cases[] = {
        {"one digit", Quill::MakePrintTemperature(5), "1B 50 6C 3B 6B 3B 3D 3B 35 0D"},
        {"largest one digit", Quill::MakeContrast(9), "1B 50 63 3B 6B 3B 3D 3B 39 0D"},
        {"smallest two digits", Quill::MakePrintSpeed(10), "1B 50 73 3B 6B 3B 3D 3B 31 30 0D"},
        {"two digits", Quill::MakePrintTemperature(15), "1B 50 6C 3B 6B 3B 3D 3B 31 35 0D"},
        {"top of the range", Quill::MakeErasingTemperature(20), "1B 50 63 3B 65 3B 3D 3B 32 30 0D"},
        {"zero", Quill::MakeErasingTemperature(0), "1B 50 63 3B 65 3B 3D 3B 30 0D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.cmd), Hex(c.bytes)) << c.what;
}

TEST(Quill, MachineSettingReturnsTheLengthSoFar) {
    unsigned char buf[16] = {};
    // The return value is where the caller puts the next byte: 8 of prefix plus one digit is 9,
    // plus two is 10.
    EXPECT_EQ(Quill::MachineSetting(buf, 7), 9);
    EXPECT_EQ(buf[8], '7');
    EXPECT_EQ(Quill::MachineSetting(buf, 20), 10);
    EXPECT_EQ(buf[8], '2');
    EXPECT_EQ(buf[9], '0');
    EXPECT_EQ(Quill::MachineSetting(nullptr, 7), 0);
}

TEST(Quill, CardTypeWordsEndWithCrInByte15) {
    const char* words[] = {"6D 62 6C 61 63 6B 00 00 00 00", "6D 62 6C 75 65 00 00 00 00 00",
                           "72 62 6C 61 63 6B 00 00 00 00", "63 75 73 74 6F 6D 31 00 00 00",
                           "63 75 73 74 6F 6D 32 00 00 00", "63 75 73 74 6F 6D 33 00 00 00"};
    // 5 bytes of prefix, a word padded with zeros to 10, then CR make 16 whatever the word's
    // length.
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(Bytes(Quill::MakeRWCardType(static_cast<rw_card_type_e>(t))),
                  Hex(std::string("1B 50 72 77 3B ") + words[t] + " 0D"))
            << t;
    }
}

TEST(Quill, CardTypeWithoutWordIsEmptySoNothingHalfMadeIsSent) {
    EXPECT_TRUE(Quill::MakeRWCardType(static_cast<rw_card_type_e>(6)).IsEmpty());
}

TEST(Quill, InputAndOutputLetters) {
    // Past the letter tables the command keeps its 7 bytes with 00 as the letter, unlike an
    // unknown card type, which gives an empty command that cannot be sent.
    const Case cases[] = {
        {"output a", Quill::MakeRWCardOutput(static_cast<rw_card_output_e>(0)),
         "1B 50 6D 65 3B 61 0D"},
        {"output m", Quill::MakeRWCardOutput(static_cast<rw_card_output_e>(1)),
         "1B 50 6D 65 3B 6D 0D"},
        {"output past the table: no letter",
         Quill::MakeRWCardOutput(static_cast<rw_card_output_e>(2)), "1B 50 6D 65 3B 00 0D"},
        {"input F", Quill::MakeRWCardInput(static_cast<rw_card_input_e>(0)),
         "1B 50 6D 69 3B 46 0D"},
        {"input M", Quill::MakeRWCardInput(static_cast<rw_card_input_e>(1)),
         "1B 50 6D 69 3B 4D 0D"},
        {"input B", Quill::MakeRWCardInput(static_cast<rw_card_input_e>(2)),
         "1B 50 6D 69 3B 42 0D"},
        {"input past the table: no letter", Quill::MakeRWCardInput(static_cast<rw_card_input_e>(3)),
         "1B 50 6D 69 3B 00 0D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.cmd), Hex(c.bytes)) << c.what;
}

}  // namespace
