/*
 * Checks the decoder against two sources of bytes: streams that the real transport commands write
 * into a RecordingTransport, and frames spelled out in hex. The recorded streams show that each
 * command comes back with its fields, whether the input arrives whole or in pieces. The hex frames
 * pin down how damaged input is reported, by problem, offset and length, and that decoding resumes
 * after it. A last group damages valid streams at random and checks only that the events cover the
 * input without gap or overlap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "decoder/StreamDecoder.h"
#include "support/RecordingTransport.h"
#include "support/TestBytes.h"

namespace {

using zvdec::Command;
using zvdec::Event;
using zvdec::Problem;
using zvdec::StreamDecoder;

// Feeds everything in one piece and finishes, so even an incomplete last frame comes back as an
// event.
std::vector<Event> Decode(const std::vector<unsigned char>& bytes,
                          zvdec::Options options = zvdec::Options()) {
    return StreamDecoder::DecodeAll(bytes.data(), bytes.size(), options);
}

// Reduces events to their commands, so that one comparison checks both their number and their
// order.
std::vector<Command> Commands(const std::vector<Event>& events) {
    std::vector<Command> out;
    for (const Event& e : events)
        out.push_back(e.command);
    return out;
}

// Every command of the basic-frame models, as the transport writes them.
std::vector<unsigned char> BasicStream(const std::vector<unsigned char>& bitmap) {
    RecordingTransport t(PRINTER_HYDRA, std::chrono::milliseconds(0));
    // Data made only of CR, the byte that also ends it: a decoder that stopped at the first CR
    // would report an empty bitmap.
    const std::vector<unsigned char> rw(5, 0x0D);
    unsigned char status[16];
    unsigned long len = 0;
    t->GetStatus(status, len);  // no reply queued: only the request is of interest
    t->wFeedCard();
    // The fields of the three area commands differ from one another, so a swapped pair or a wrong
    // offset shows up in the checks.
    t->wSetYMC(1, 2, 656, 1016, DPI_MODE_600);
    t->wSetK(3, 4, 5, 6, DPI_MODE_1200);
    t->wSetO(7, 8, 9, 10, DPI_MODE_300);
    t->wColor("Magenta", 656, 1016, 12, RBN_YMCKO, bitmap.data(), bitmap.size(), PRINT_TYPE_SPLIT);
    t->wReverseCard(1);
    t->wTransfer(1);
    t->wCardType(1);
    t->wRWEnter();
    t->wRWCardType(RW_CARD_TYPE_CUSTOM2);
    t->wRWCardInput(RW_CARD_INPUT_B);
    t->wRWCardOutput(RW_CARD_OUTPUT_M);
    t->wRWPrintTemperature(15);
    t->wRWContrast(9);
    t->wRWPrintSpeed(20);
    t->wRWErasingTemperature(0);
    t->wRWLeave();
    t->wRWSerialStart();
    t->wRWSetCardSurface();
    t->wRWImageData(rw.data(), 5);
    t->wRWEraseImageData(rw.data(), 5);
    t->wRWCardOut();
    t->wOutCard();
    return t.Bytes();
}

// The indexes used below follow the order of the calls in BasicStream; a command added there in
// the middle shifts them all.
TEST(StreamDecoder, DecodesEveryCommandOfTheBasicLanguageWithItsFields) {
    std::vector<unsigned char> bitmap(700);
    // Counts up and wraps at 256, so the bitmap holds 0x1B, 0x1C and 0xFE. They must pass as data,
    // since only the announced length ends a bitmap.
    for (size_t i = 0; i < bitmap.size(); ++i)
        bitmap[i] = static_cast<unsigned char>(i);
    zvdec::Options options;
    // Must equal the size of rw in BasicStream; the decoder then looks for the closing CR right
    // after the fifth data byte.
    options.rwDataBytes = 5;
    std::vector<Event> events = Decode(BasicStream(bitmap), options);
    // An ASSERT, because the checks below index into events and would read past its end if
    // commands were missing.
    ASSERT_EQ(Commands(events), (std::vector<Command>{Command::GetStatus,
                                                      Command::FeedCard,
                                                      Command::SetYMC,
                                                      Command::SetK,
                                                      Command::SetO,
                                                      Command::ColorData,
                                                      Command::ReverseCard,
                                                      Command::Transfer,
                                                      Command::CardType,
                                                      Command::RWEnter,
                                                      Command::RWCardType,
                                                      Command::RWCardInput,
                                                      Command::RWCardOutput,
                                                      Command::RWPrintTemperature,
                                                      Command::RWContrast,
                                                      Command::RWPrintSpeed,
                                                      Command::RWErasingTemperature,
                                                      Command::RWLeave,
                                                      Command::RWSerialStart,
                                                      Command::RWSetCardSurface,
                                                      Command::RWImageData,
                                                      Command::RWEraseImageData,
                                                      Command::RWCardOut,
                                                      Command::OutCard}));
    for (const Event& e : events)
        EXPECT_TRUE(e.Ok()) << zvdec::CommandName(e.command) << " at " << e.offset;

    const Event& ymc = events[2];
    // The status request and the card feed before it take 16 bytes each.
    EXPECT_EQ(ymc.offset, 32u);
    EXPECT_EQ(ymc.Param("x"), 1);
    EXPECT_EQ(ymc.Param("y"), 2);
    EXPECT_EQ(ymc.Param("width"), 656);
    EXPECT_EQ(ymc.Param("height"), 1016);
    EXPECT_EQ(ymc.Param("mode"), DPI_MODE_600);
    EXPECT_EQ(events[3].Param("mode"), DPI_MODE_1200);
    EXPECT_EQ(events[4].Param("height"), 10);

    const Event& panel = events[5];
    EXPECT_EQ(panel.text, "Magenta");
    EXPECT_EQ(panel.Param("size"), 700);
    EXPECT_EQ(panel.Param("width"), 656);
    EXPECT_EQ(panel.Param("top"), 12);
    EXPECT_EQ(panel.Param("rbn"), RBN_YMCKO);
    EXPECT_EQ(panel.Param("printType"), PRINT_TYPE_SPLIT);
    // The length covers the 32 header bytes as well as the bitmap, while the size parameter counts
    // the bitmap alone.
    EXPECT_EQ(panel.length, 32u + 700u);
    EXPECT_EQ(panel.bitmap, bitmap);

    EXPECT_EQ(events[6].Param("value"), 1);
    EXPECT_EQ(events[7].Param("value"), 1);
    EXPECT_EQ(events[8].Param("mode"), 1);
    EXPECT_EQ(events[10].text, "custom2");
    // The decoder gives the word's place in its own table, which therefore has to keep the order
    // of the RW_CARD_TYPE values.
    EXPECT_EQ(events[10].Param("type"), RW_CARD_TYPE_CUSTOM2);
    // Letters come back as sent, upper case for the input and lower case for the output.
    EXPECT_EQ(events[11].Param("letter"), 'B');
    EXPECT_EQ(events[12].Param("letter"), 'm');
    EXPECT_EQ(events[13].Param("value"), 15);
    EXPECT_EQ(events[14].Param("value"), 9);
    EXPECT_EQ(events[15].Param("value"), 20);
    // A single 0 is a valid setting; it must not be taken for missing digits.
    EXPECT_EQ(events[16].Param("value"), 0);
    EXPECT_EQ(events[20].bitmap, std::vector<unsigned char>(5, 0x0D));
}

TEST(StreamDecoder, PiecesOfAnySizeDecodeAsTheWhole) {
    // All ESC, so a decoder that lost its place in the bitmap at a piece boundary would see
    // commands in it.
    std::vector<unsigned char> bitmap(5000, 0x1B);
    zvdec::Options options;
    options.rwDataBytes = 5;
    const std::vector<unsigned char> stream = BasicStream(bitmap);
    const std::vector<Event> whole = Decode(stream, options);
    // Pieces of 1 byte stop at every possible place in a frame, and pieces of 7 cut across the 16
    // and 32 byte frames. With 4096 the bitmap, which starts at byte 160, has 3936 bytes in the
    // first piece and the other 1064 in the second.
    for (size_t piece : {1u, 7u, 4096u}) {
        StreamDecoder dec(options);
        std::vector<Event> events;
        for (size_t at = 0; at < stream.size(); at += piece) {
            dec.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            // Take empties the decoder's list, so no event is collected twice.
            for (Event& e : dec.Take())
                events.push_back(std::move(e));
        }
        // Input still held back for want of more bytes becomes events only here, hence the second
        // round of Take.
        dec.Finish();
        for (Event& e : dec.Take())
            events.push_back(std::move(e));
        ASSERT_EQ(events.size(), whole.size()) << piece;
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(events[i].command, whole[i].command) << piece << " #" << i;
            EXPECT_EQ(events[i].offset, whole[i].offset) << piece << " #" << i;
            EXPECT_EQ(events[i].bitmap, whole[i].bitmap) << piece << " #" << i;
        }
    }
}

// Every command of model 241: extended frames and the basic area command.
std::vector<unsigned char> ExtendedStream(const std::vector<unsigned char>& bitmap) {
    RecordingTransport t(PRINTER_PIKE, std::chrono::milliseconds(0));
    unsigned char status[40];
    unsigned long len = 0;
    t->GetStatus(status, len);
    t->wFeedCard();
    t->wCardType(0);
    t->wColor("Yellow", 1324, 2112, 0, RBN_YMCKO, bitmap.data(), bitmap.size(), PRINT_TYPE_NORMAL);
    // On this model the area command still goes out as a basic frame, without frame number or
    // checksums.
    t->wSetYMC(0, 0, 1, 1, DPI_MODE_NONE);
    t->wTransfer(1);
    t->wReverseCard(0);
    t->wOutCard();
    return t.Bytes();
}

TEST(StreamDecoder, ExtendedFramesWithNumbersAndBothChecksums) {
    // 3000 bytes of 0xFF add up to 765000, far beyond 16 bits, so the payload sum matches only if
    // both sides wrap at 65536.
    std::vector<unsigned char> bitmap(3000, 0xFF);
    std::vector<Event> events = Decode(ExtendedStream(bitmap));
    ASSERT_EQ(Commands(events),
              (std::vector<Command>{Command::GetStatus, Command::FeedCard, Command::CardType,
                                    Command::ColorData, Command::SetYMC, Command::Transfer,
                                    Command::ReverseCard, Command::OutCard}));
    // The count starts from whatever number the first frame carries, so the test does not depend
    // on where the transport begins.
    int number = events[0].frameNo;
    for (const Event& e : events) {
        EXPECT_TRUE(e.Ok()) << zvdec::CommandName(e.command);
        // A basic frame has no number and must not advance the count; the next extended frame
        // follows on from the last one.
        if (e.command == Command::SetYMC) {
            EXPECT_FALSE(e.extended);
            continue;
        }
        EXPECT_TRUE(e.extended);
        EXPECT_TRUE(e.headerSumOk && e.payloadSumOk) << zvdec::CommandName(e.command);
        // The number is a single byte in the frame, so 255 is followed by 0.
        EXPECT_EQ(e.frameNo, number++ % 256);
    }
    EXPECT_EQ(events[3].text, "Yellow");
    EXPECT_EQ(events[3].Param("size"), 3000);
    EXPECT_EQ(events[3].Param("width"), 1324);
    EXPECT_EQ(events[3].bitmap, bitmap);
    EXPECT_EQ(events[5].Param("value"), 1);
    EXPECT_EQ(events[2].Param("mode"), 0);
}

// The header sum covers the first 16 bytes: 812 for the four magic bytes, 35 for the code, 5 and 1
// for the next four and 8 for the length give 861, or 0x035D, stored low byte first as 5D 03. The
// zero payload sums to 0.
TEST(StreamDecoder, StampedEjectOfTheFrameTable) {
    std::vector<Event> events =
        Decode(Hex("FE DC BA 98 1B 08 00 00 05 00 01 00 08 00 00 00 5D 03 00 00 00*8"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].command, Command::OutCard);
    EXPECT_EQ(events[0].frameNo, 5);
    EXPECT_TRUE(events[0].Ok());
}

TEST(StreamDecoder, BadInputIsReportedAtItsOffsetAndDecodingGoesOn) {
    const std::string eject = "1B 45 00 00 08 00 00 00 00*8";
    // The 16 bytes that the header sum covers, with frame number 0. They add up to 0x0358, and
    // each case appends its own two sums and the payload.
    const std::string stampedEject = "FE DC BA 98 1B 08 00 00 00 00 01 00 08 00 00 00 ";
    struct {
        const char* why;
        std::string bytes;
        Problem problem;
        // Where the first faulty event starts, counted from the beginning of the input.
        uint64_t offset;
        // How many bytes that event takes. For a frame with a wrong length field this is the size
        // its command calls for, so the next frame is still found.
        uint64_t length;
    } cases[] = {
        {"the stream ends inside a frame", eject + " 1B 45 00 00 08 00", Problem::Truncated, 16, 6},
        {"the stream ends inside a header", "1B", Problem::Truncated, 0, 1},
        {"0x99 is no command byte", "1B 99 00 00 08 00 00 00 00*8 " + eject,
         Problem::UnknownCommand, 0, 16},
        {"a run of noise is one report", "00 01 02 03 " + eject, Problem::UnknownCommand, 0, 4},
        {"the header announces 100 bitmap bytes, 10 follow",
         "1B 44 00 00 7C 00 00 00 43 00*7 FF 01 00 01 00 00*11 AA*10", Problem::LengthBeyondInput,
         0, 42},
        {"a basic frame's length must fit its command", "1B 45 00 00 09 00 00 00 00*8",
         Problem::BadLength, 0, 16},
        {"header sum off by one", stampedEject + "59 03 00 00 00*8", Problem::BadChecksum, 0, 28},
        {"payload sum of a zero payload is 0", stampedEject + "58 03 01 00 00*8",
         Problem::BadChecksum, 0, 28},
        {"no card-type word", "1B 50 72 77 3B 78 00*9 0D", Problem::BadValue, 0, 16},
        {"a setting value ends with CR", "1B 50 6C 3B 6B 3B 3D 3B 35 1B", Problem::BadValue, 0, 9},
        {"an unknown extended code", "FE DC BA 98 1B 7F 00 00 00 00 01 00 00 00 00 00 00*4",
         Problem::UnknownCommand, 0, 20},
    };
    for (const auto& c : cases) {
        std::vector<Event> events = Decode(Hex(c.bytes));
        const Event* bad = nullptr;
        // Only the first fault is compared. One can lead to another: the ESC that stands in place
        // of a CR is left in the input and is then reported as a truncated command of its own.
        for (const Event& e : events)
            if (!e.Ok() && !bad)
                bad = &e;
        ASSERT_NE(bad, nullptr) << c.why;
        EXPECT_EQ(bad->problem, c.problem) << c.why << ": " << zvdec::ProblemName(bad->problem);
        EXPECT_EQ(bad->offset, c.offset) << c.why;
        EXPECT_EQ(bad->length, c.length) << c.why;
        // Compares the hex text, not the bytes. The size test keeps the subtraction from wrapping
        // below zero for cases shorter than the eject frame.
        const bool endsWithEject =
            c.bytes.size() > eject.size() &&
            c.bytes.compare(c.bytes.size() - eject.size(), eject.size(), eject) == 0;
        // The frame after the fault has to decode cleanly, which shows that the decoder found its
        // place again.
        if (endsWithEject) {
            EXPECT_EQ(events.back().command, Command::OutCard) << c.why;
            EXPECT_TRUE(events.back().Ok()) << c.why;
        }
    }
}

TEST(StreamDecoder, CorruptedBitmapFailsThePayloadSumOfItsFrame) {
    RecordingTransport t(PRINTER_PIKE);
    std::vector<unsigned char> bitmap(100, 3);
    t->wColor("Cyan", 10, 10, 0, RBN_YMCKO, bitmap.data(), bitmap.size(), PRINT_TYPE_NORMAL);
    t->wOutCard();
    std::vector<unsigned char> bytes = t.Bytes();
    // The bitmap starts after 20 header and 24 descriptor bytes, so this changes its byte 50 from
    // 3 to 2 and lowers the payload sum by one. The header sum does not cover it.
    bytes[44 + 50] ^= 0x01;
    std::vector<Event> events = Decode(bytes);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].headerSumOk);
    EXPECT_FALSE(events[0].payloadSumOk);
    EXPECT_EQ(events[0].problem, Problem::BadChecksum);
    // The damaged frame kept its length, so the eject after it is not affected.
    EXPECT_TRUE(events[1].Ok());
}

TEST(StreamDecoder, RewritableDataOfAnotherSizeEndsAtACrBeforeTheNextCommand) {
    // 0D inside the data is not the end: no command follows it.
    std::vector<unsigned char> bytes = Hex("1B 44 62 3B 6B 3B 32 3B 01 0D 02 03 0D 1B 53 65 0D");
    zvdec::Options options;
    // The input is too short to have a CR at this size, so the decoder waits until Finish and then
    // searches for the end.
    options.rwDataBytes = 100;
    std::vector<Event> events = Decode(bytes, options);
    ASSERT_EQ(Commands(events), (std::vector<Command>{Command::RWImageData, Command::RWCardOut}));
    // The CR after 01 is followed by 02 and stays in the data; the one after 03 is followed by ESC
    // and ends it.
    EXPECT_EQ(events[0].bitmap, Hex("01 0D 02 03"));
    EXPECT_EQ(events[0].Param("size"), 4);
}

// Whatever the input, every byte belongs to exactly one event, in order.
TEST(StreamDecoder, EveryInputByteIsAccountedForOnce) {
    // Both frame languages one after the other, so that damage also falls where they meet.
    std::vector<unsigned char> valid = BasicStream(std::vector<unsigned char>(300, 0xFE));
    const std::vector<unsigned char> extended = ExtendedStream(std::vector<unsigned char>(90, 1));
    valid.insert(valid.end(), extended.begin(), extended.end());
    // A fixed seed makes every run try the same inputs, so the round number in a failure is enough
    // to repeat it.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 200; ++round) {
        std::vector<unsigned char> bytes = valid;
        // Flip, drop or insert bytes, favouring the bytes that start commands.
        const unsigned char starts[] = {0x1B, 0x1C, 0xFE, 0xDC, 0x0D, 0x50, 0x44};
        for (int k = 0; k < 6; ++k) {
            size_t at = next() % bytes.size();
            unsigned char b = next() % 2 ? starts[next() % sizeof starts] : next() >> 16;
            switch (next() % 3) {
                case 0:
                    bytes[at] = b;
                    break;
                case 1:
                    bytes.erase(bytes.begin() + at);
                    break;
                default:
                    bytes.insert(bytes.begin() + at, b);
                    break;
            }
        }
        // The new size is at least one byte short of the old and may be 0, so many rounds end
        // inside a frame.
        bytes.resize(next() % bytes.size());
        StreamDecoder dec;
        for (size_t at = 0; at < bytes.size();) {
            // Pieces of 1 to 64 bytes, cut down to what is left.
            size_t n = std::min<size_t>(1 + next() % 64, bytes.size() - at);
            dec.Feed(bytes.data() + at, n);
            at += n;
        }
        dec.Finish();
        // Where the last event ended. Each event must start exactly here, so a gap or an overlap
        // fails at once, and an event of length 0 would show a decoder that makes no progress.
        uint64_t end = 0;
        for (const Event& e : dec.Events()) {
            ASSERT_EQ(e.offset, end) << "round " << round;
            ASSERT_GT(e.length, 0u) << "round " << round;
            end += e.length;
        }
        // Bytes dropped at the end of the input would pass the loop and are caught only here.
        ASSERT_EQ(end, bytes.size()) << "round " << round;
    }
}

// Leaving out the data must not change the accounting: the size stays 50 and the length 32 + 50 =
// 82.
TEST(StreamDecoder, BitmapsCanBeLeftOut) {
    std::vector<unsigned char> bitmap(50, 9);
    zvdec::Options options;
    options.keepBitmaps = false;
    options.rwDataBytes = 5;
    std::vector<Event> events = Decode(BasicStream(bitmap), options);
    ASSERT_EQ(events[5].command, Command::ColorData);
    EXPECT_TRUE(events[5].bitmap.empty());
    EXPECT_EQ(events[5].Param("size"), 50);
    EXPECT_EQ(events[5].length, 82u);
}

}  // namespace
