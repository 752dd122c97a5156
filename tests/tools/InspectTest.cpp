/*
 * Feeds printer command streams to zvinspect::Inspect and checks the exit status, the listing and
 * the PNG pictures that come out. Streams are written as Hex strings where exact bytes matter, or
 * made by calls on a RecordingTransport, whose Bytes() hands back what was sent. The Inspect
 * helper passes the bytes through a temporary file and gathers both text outputs in a Result;
 * LineAt then finds one command's line by its byte offset. Tests on InspectPictures go through
 * Run, which adds a picture folder, and read the PNGs back with Read, Px and InkedRows. The last
 * test calls InspectMain with argument arrays instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "inspect/Inspect.h"
#include "inspect/PngWriter.h"
#include "support/RecordingTransport.h"
#include "support/TestBytes.h"

namespace {

using zvinspect::InspectOptions;
using zvinspect::Rgb;

// What one run gave back: the exit status and the full text of both output streams. The status
// stays -1 when the run could not be started.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the inspector on bytes held in memory. It reads from a FILE*, so the bytes go through an
// anonymous temporary file, which the system removes when it is closed.
Result Inspect(const std::vector<unsigned char>& bytes, InspectOptions options = {}) {
    Result r;
    std::FILE* f = std::tmpfile();
    if (!f)
        return r;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Goes back to the first byte. C also demands a reposition or flush between writing and
    // reading on the same stream, so the inspector could not read without this.
    std::rewind(f);
    std::ostringstream out, err;
    r.status = zvinspect::Inspect(options, f, out, err);
    std::fclose(f);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The listing line of the command at `offset`.
std::string LineAt(const std::string& listing, unsigned long long offset) {
    // Holds the offset right-aligned in 10 columns, two spaces and the final zero: 13 bytes.
    // Offset 16 gives eight spaces, "16" and two spaces. The 12 characters compared below include
    // the padding, so 16 cannot match the line of 116 or 160. This holds for offsets of up to 10
    // digits.
    char head[16];
    std::snprintf(head, sizeof head, "%10llu  ", offset);
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 12, head) == 0)
            return line;
    // No line starts at this offset. Has then fails for the words a test expects, and the test
    // prints the whole listing.
    return "";
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Takes the first vector by value, so the caller's bytes stay as they are while the copy grows.
std::vector<unsigned char> Cat(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each case is one command at offset 0, and only its own line is searched. The commands stand
// alone, most without a feed or an eject, so the run's status is not checked here.
TEST(Inspect, ListsTheFramesOfTheByteTablesInWords) {
    // A full 8-bit plane: 656 x 1016 = 666496 bytes. The panel header announces 98 2B 0A 00, low
    // byte first, which is 666520: 24 bytes of panel parameters plus this bitmap. The listing must
    // take the 24 off again to show data=666496.
    const std::vector<unsigned char> yellow(666496, 0);
    // The frames starting FE DC BA 98 carry two sums, low byte first, after their first 16 bytes.
    // The header sum adds up those 16 bytes: for the status request 254+220+186+152+28+1+2+1 =
    // 844, sent as 4C 03. The payload sum adds up what follows: for the extended card type
    // 84+72+77+68+1 = 302, sent as 2E 01. Changing a byte in such a case means changing its sum
    // too.
    struct {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* words;
    } cases[] = {
        {"feed", Hex("1B 50 00 00 08 00 00 00 00*8"), "FeedCard            feed=default"},
        {"colour area", Hex("1B 43 00 00 18 00 00 00 00 00 00 00 90 02 F8 03 00 01 00*14"),
         "SetYMC              x=0 y=0 width=656 height=1016 dpi=300x300"},
        {"panel header and the bitmap that follows",
         Cat(Hex("1B 44 00 00 98 2B 0A 00 59 65 6C 6C 6F 77 00 00 FF 90 02 F8 03 04 00 00 00 "
                 "00*7"),
             yellow),
         "ColorData           panel=Yellow width=656 height=1016 top=0 ribbon=YMCKO "
         "print=normal side=0 data=666496  + bitmap 666496 bytes (656x1016, 8 bits)"},
        {"card type after the eject", Hex("1B 80 00 00 08 00 00 00 00 00 00 00 00 01 00 00"),
         "CardType            card=default mode=card-end"},
        {"rewritable card type", Hex("1B 50 72 77 3B 6D 62 6C 61 63 6B 00 00 00 00 0D"),
         "RWCardType          card=mblack"},
        {"one-digit setting", Hex("1B 50 6C 3B 6B 3B 3D 3B 35 0D"), "print-temperature=5"},
        {"two-digit setting", Hex("1B 50 6C 3B 6B 3B 3D 3B 31 35 0D"), "print-temperature=15"},
        {"output letter outside its table", Hex("1B 50 6D 65 3B 00 0D"), "output=0"},
        {"enter rewritable mode", Hex("1C 77 81 00 08 00 00 00 03 00*7"),
         "RWEnter             mode=enter"},
        {"leave rewritable mode", Hex("1C 77 81 00 08 00 00 00 02 00*7"),
         "RWLeave             mode=leave"},
        {"extended status request",
         Hex("FE DC BA 98 1C 01 02 00 00 00 01 00 00 00 00 00 4C 03 00 00"),
         "GetStatus            frame 0, header sum ok, payload sum ok"},
        {"extended eject stamped with number 5",
         Hex("FE DC BA 98 1B 08 00 00 05 00 01 00 08 00 00 00 5D 03 00 00 00*8"),
         "OutCard              frame 5, header sum ok, payload sum ok"},
        {"extended blank transfer",
         Hex("FE DC BA 98 1B 06 00 00 00 00 01 00 08 00 00 00 56 03 01 00 01 00*7"),
         "Transfer            transfer=blank  frame 0"},
        {"extended card type",
         Hex("FE DC BA 98 1B 0A 00 00 00 00 01 00 08 00 00 00 5A 03 2E 01 54 48 00 4D 44 01 00 00"),
         "CardType            card=default mode=card-end  frame 0, header sum ok, payload sum ok"},
        {"extended header of an empty cyan bitmap",
         Hex("FE DC BA 98 1B 05 00 00 00 00 01 00 18 00 00 00 65 03 91 02 "
             "43 79 61 6E 00 00 00 00 FF 01 00 02 00 04 00 00 00 00*7"),
         "panel=Cyan width=1 height=2 top=0 ribbon=YMCKO print=normal data=0  + bitmap 0 bytes  "
         "frame 0, header sum ok, payload sum ok"},
    };
    for (const auto& c : cases) {
        Result r = Inspect(c.bytes);
        EXPECT_TRUE(Has(LineAt(r.out, 0), c.words)) << c.what << "\n" << r.out;
        EXPECT_FALSE(Has(LineAt(r.out, 0), "ERROR")) << c.what << "\n" << r.out;
    }
}

// In each case a good 16-byte feed comes first, so the bad command sits at offset 16 and shows
// that the listing keeps its place after a good one. The offset must appear in the JSON form as
// well.
TEST(Inspect, BadInputIsListedAtItsOffsetAndFailsTheRun) {
    // In Hex strings "00*8" stands for eight zero bytes, so this is 8 + 8 = 16 bytes. The space at
    // the end here and at the start of the eject keep the bytes apart when the strings are joined.
    const std::string feed = "1B 50 00 00 08 00 00 00 00*8 ";
    const std::string eject = " 1B 45 00 00 08 00 00 00 00*8";
    // In the bitmap case 7C is 124: 24 parameter bytes and 100 of bitmap. The stream holds the
    // 8-byte header, the 24 parameters and 10 bitmap bytes, hence "42 in the stream". In the
    // checksum cases the right header sum is 58 03 (856) and the right payload sum is 0; each case
    // raises one of them by 1.
    struct {
        const char* why;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"the stream ends inside the eject frame", feed + "1B 45 00 00 08 00",
         "ERROR: truncated after 6 bytes"},
        {"0x99 is no command byte", feed + "1B 99 00 00 08 00 00 00 00*8" + eject,
         "ERROR: unknown command (16 bytes: 1B 99 00 00 08 00 00 00 ...)"},
        {"the header announces 100 bitmap bytes, 10 follow",
         feed + "1B 44 00 00 7C 00 00 00 43 00*7 FF 01 00 01 00 00*11 AA*10",
         "ERROR: length beyond input (100 bytes announced, 42 in the stream)"},
        {"header sum off by one",
         feed + "FE DC BA 98 1B 08 00 00 00 00 01 00 08 00 00 00 59 03 00 00 00*8" + eject,
         "ERROR: bad checksum (header)"},
        {"payload sum of an empty payload must be 0",
         feed + "FE DC BA 98 1B 08 00 00 00 00 01 00 08 00 00 00 58 03 01 00 00*8" + eject,
         "ERROR: bad checksum (payload)"},
    };
    for (const auto& c : cases) {
        Result r = Inspect(Hex(c.bytes));
        EXPECT_EQ(r.status, zvinspect::kFaulty) << c.why;
        EXPECT_TRUE(Has(LineAt(r.out, 16), c.error)) << c.why << "\n" << r.out;
        InspectOptions json;
        json.json = true;
        EXPECT_TRUE(Has(Inspect(Hex(c.bytes), json).out, "\"offset\": 16, ")) << c.why;
    }
    // The counter-check: the same feed and eject with nothing between them are sound, so the
    // faults above come from the bytes each case adds.
    EXPECT_EQ(Inspect(Hex(feed + eject)).status, zvinspect::kSound);
}

// The commands are well formed and complete; only the eject is left out. The run must still count
// as faulty, and the summary must say which card stayed in the printer.
TEST(Inspect, CardThatIsNotEjectedFailsTheRun) {
    RecordingTransport t(PRINTER_VELA, std::chrono::milliseconds(0));
    const std::vector<unsigned char> k(8, 255);
    t->wFeedCard();
    t->wSetK(0, 0, 8, 1, DPI_MODE_300);
    t->wColor("Black", 8, 1, 0, RBN_K, k.data(), k.size(), PRINT_TYPE_NORMAL);
    Result r = Inspect(t.Bytes());
    EXPECT_EQ(r.status, zvinspect::kFaulty);
    EXPECT_TRUE(Has(r.out, "eject NO")) << r.out;
    EXPECT_TRUE(Has(r.out, "ERROR: card 1 was not ejected")) << r.out;
}

// A duplex card on a direct-to-card printer, then a rewritable card: who belongs where.
TEST(Inspect, CommandsAreNumberedByCardAndSide) {
    // Status requests before the first feed and after the eject belong to no card and are listed
    // with "-". The turn-over moves the panels that follow to the back. The second card has no
    // feed command: its card type opens it.
    RecordingTransport t(PRINTER_VELA, std::chrono::milliseconds(0));
    const std::vector<unsigned char> plane(8 * 4, 9);
    unsigned char status[40];
    unsigned long len = 0;
    t->GetStatus(status, len);
    t->wFeedCard();
    t->wSetYMC(0, 0, 8, 4, DPI_MODE_300);
    for (const char* name : {"Yellow", "Magenta", "Cyan"})
        t->wColor(name, 8, 4, 0, RBN_YMCKO, plane.data(), plane.size(), PRINT_TYPE_NORMAL);
    t->wReverseCard(0);
    t->wSetK(0, 0, 8, 4, DPI_MODE_300);
    t->wColor("Black", 8, 4, 0, RBN_YMCKO, plane.data(), plane.size(), PRINT_TYPE_NORMAL);
    t->wOutCard();
    t->GetStatus(status, len);
    // Must be taken here, before the second card adds its bytes: it is the offset where that card
    // starts. The status request just sent is 16 bytes long, so it starts at second - 16, which is
    // also where card 1's range ends.
    const size_t second = t.Bytes().size();
    // One bit per pixel: 81 bytes are 648 columns, and 81 x 1016 = 82296 bytes, the size the
    // listing must show.
    const std::vector<unsigned char> rw(81 * 1016, 0);
    t->wRWCardType(RW_CARD_TYPE_MBLUE);
    t->wRWSerialStart();
    t->wRWImageData(rw.data(), static_cast<int>(rw.size()));
    t->wRWEraseImageData(rw.data(), static_cast<int>(rw.size()));
    t->wRWCardOut();

    Result r = Inspect(t.Bytes());
    EXPECT_EQ(r.status, zvinspect::kSound) << r.out;
    EXPECT_TRUE(Has(LineAt(r.out, 0), " -        GetStatus")) << r.out;
    EXPECT_TRUE(Has(LineAt(r.out, 16), " 1 front  FeedCard")) << r.out;
    EXPECT_TRUE(Has(LineAt(r.out, second - 16), " -        GetStatus")) << r.out;
    EXPECT_TRUE(Has(LineAt(r.out, second), " 2 front  RWCardType          card=mblue")) << r.out;
    EXPECT_TRUE(Has(r.out, "+ bitmap 82296 bytes (648x1016, 1 bit)")) << r.out;
    EXPECT_TRUE(Has(r.out, "  card 1  bytes 16-" + std::to_string(second - 16) +
                               "  sides 2  turn-overs 1  transfers 0  eject yes\n"
                               "          front: Yellow Magenta Cyan\n"
                               "          back: Black\n"))
        << r.out;
    EXPECT_TRUE(Has(r.out,
                    "sides 1  turn-overs 0  transfers 0  eject yes\n"
                    "          front: WrBitMap ErBitMap\n"))
        << r.out;
    // The 16 commands are 11 up to the second status request and the 5 calls for the rewritable
    // card.
    EXPECT_TRUE(Has(r.out, "2 cards, 16 commands, 0 bad, 0 not ejected")) << r.out;
}

// Twice-transfer steps turn the card without turning it over: the blank transfer lands on
// the side being printed. Model 241's turn frame carries no value, so the sequence decides.
TEST(Inspect, TwiceTransferTurnsDoNotSwitchTheSide) {
    // The steps are the calls in order, one letter each. In "FcTRYtrTRKtEC" a blank transfer and
    // its turn (TR) come before yellow is printed and transferred (Yt); r turns the card over, and
    // TRKt does the same for black. That makes 4 transfers, 2 of them blank, and 3 turns, of which
    // only r is a turn-over. If R also switched sides, yellow would be listed under the back.
    struct {
        const char* what;
        const char* steps;  // F feed, c/C card type 0/1, t/T transfer 0/1, r/R turn 0/1,
                            // Y yellow panel, K black panel, E eject
        const char* sides;
        const char* counts;
    } cases[] = {
        {"blank first, both sides", "FcTRYtrTRKtEC", "front: Yellow\n          back: Black\n",
         "turn-overs 1 (+2 twice-transfer)  transfers 4 (2 blank)"},
        {"blank after, both sides", "FcYtRTrKtRTEC", "front: Yellow\n          back: Black\n",
         "turn-overs 1 (+2 twice-transfer)  transfers 4 (2 blank)"},
        {"blank first, white front", "FcrTRKtEC", "back: Black\n",
         "turn-overs 1 (+1 twice-transfer)  transfers 2 (1 blank)"},
        {"blank first, simplex", "FcTRYtEC", "front: Yellow\n",
         "turn-overs 0 (+1 twice-transfer)  transfers 2 (1 blank)"},
        {"blank after, white front", "FcrKtRTEC", "back: Black\n",
         "turn-overs 1 (+1 twice-transfer)  transfers 2 (1 blank)"},
    };
    // Two full-width rows are enough, as only the sides and the counts are checked, not the
    // picture.
    const std::vector<unsigned char> plane(1324 * 2, 255);
    // Both models must give the same sides and counts from the same steps, though the frames they
    // record may tell less on one than on the other.
    for (printer_e model : {PRINTER_ORCA, PRINTER_PIKE}) {
        for (const auto& c : cases) {
            RecordingTransport t(model, std::chrono::milliseconds(0));
            for (const char* s = c.steps; *s; ++s) {
                switch (*s) {
                    case 'F':
                        t->wFeedCard();
                        break;
                    case 'c':
                        t->wCardType(0);
                        break;
                    case 'C':
                        t->wCardType(1);
                        break;
                    case 't':
                        t->wTransfer(0);
                        break;
                    case 'T':
                        t->wTransfer(1);
                        break;
                    case 'r':
                        t->wReverseCard(0);
                        break;
                    case 'R':
                        t->wReverseCard(1);
                        break;
                    case 'E':
                        t->wOutCard();
                        break;
                    // Only Y and K are left among the letters in use, so anything that is not Y
                    // prints black. A new letter needs a case of its own above, or it would be
                    // taken for a black panel.
                    default:
                        t->wColor(*s == 'Y' ? "Yellow" : "Black", 1324, 2, 0, RBN_YMCKO,
                                  plane.data(), plane.size(), PRINT_TYPE_NORMAL);
                }
            }
            Result r = Inspect(t.Bytes());
            EXPECT_EQ(r.status, zvinspect::kSound) << model << " " << c.what << "\n" << r.out;
            // The ten leading spaces tie the match to the start of a side's line in the summary.
            // Where both sides are expected, the text runs across the line break, so the back must
            // follow the front directly.
            EXPECT_TRUE(Has(r.out, std::string("          ") + c.sides))
                << model << " " << c.what << "\n"
                << r.out;
            EXPECT_TRUE(Has(r.out, c.counts)) << model << " " << c.what << "\n" << r.out;
        }
    }
}

// Gives each test a picture folder of its own and removes it afterwards. File names such as
// card1-front-Black.png are the same from run to run, so a second run in one test overwrites the
// pictures of the first, and a test must read what it needs before running again.
class InspectPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // The result is ignored because the folder is often there already from another test.
        mkdir(ZAVCP_TEST_TMP, 0755);
        // The process id keeps test programs running at the same time apart, and the test name
        // keeps the tests of one process apart. Only the parent is made here; the folder itself is
        // left for the inspector to make.
        m_dir = std::string(ZAVCP_TEST_TMP) + "/inspect-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        // With -f a folder that was never made is no error, so the check below fails only when
        // removal itself goes wrong.
        std::string cmd = "rm -rf '" + m_dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // Tests that name no model pass 0. The row order and card height must then still fit the
    // printer that recorded the stream, as the band test checks for two printers.
    Result Run(const std::vector<unsigned char>& bytes, int model = 0) {
        InspectOptions options;
        options.pngDir = m_dir;
        options.model = model;
        return Inspect(bytes, options);
    }

    // Uses EXPECT because ASSERT returns without a value and cannot be used in a function that
    // returns a picture. The test therefore goes on after a failed read.
    Rgb Read(const std::string& file) {
        Rgb picture;
        std::string error;
        EXPECT_TRUE(zvinspect::ReadPng(m_dir + "/" + file, picture, error))
            << file << ": " << error;
        return picture;
    }

    std::string m_dir;
};

// The red, green and blue bytes of one pixel, with row 0 at the top. In a picture 8 wide, pixel
// (7, 4) starts at byte 3 * (4 * 8 + 7) = 117. x and y must lie within the picture, as nothing is
// checked here. The cast makes the product a size_t before it can overflow an int.
std::vector<unsigned char> Px(const Rgb& p, int x, int y) {
    const unsigned char* q = &p.px[3 * (static_cast<size_t>(y) * p.width + x)];
    return {q[0], q[1], q[2]};
}

const std::vector<unsigned char> kWhite = {255, 255, 255};
const std::vector<unsigned char> kInk = {0, 0, 0};

// Rows of ink, as the rows a person sees on the card.
std::vector<int> InkedRows(const Rgb& p) {
    // Row numbers in rising order. A pixel of any shade but pure white counts as ink, so a grey
    // row is listed too.
    std::vector<int> rows;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (Px(p, x, y) != kWhite) {
                rows.push_back(y);
                // One inked pixel is enough; without the break a row would be listed once for each
                // of them.
                break;
            }
    return rows;
}

// A two-row band, ink in its first data row only, at row 3 of the card.
TEST_F(InspectPictures, BandIsInkOnWhiteWhereThePrinterPutsIt) {
    // The band covers card rows 3 and 4. Sent bottom row first, its first data row lands on 3 + 2
    // - 1 = 4; sent top row first, it would land on 3.
    std::vector<unsigned char> band(2 * 8, 0);
    for (int c = 0; c < 8; ++c)
        band[c] = 255;
    // Direct-to-card printers take planes bottom row first: the first data row is the
    // band's lowest row. The card is 1016 rows at 300 dpi.
    RecordingTransport vela(PRINTER_VELA, std::chrono::milliseconds(0));
    vela->wFeedCard();
    vela->wSetK(0, 3, 8, 2, DPI_MODE_300);
    vela->wColor("Black", 8, 2, 3, RBN_K, band.data(), band.size(), PRINT_TYPE_NORMAL);
    vela->wOutCard();
    ASSERT_EQ(Run(vela.Bytes()).status, zvinspect::kSound);
    Rgb p = Read("card1-front-Black.png");
    EXPECT_EQ(p.width, 8);
    EXPECT_EQ(p.height, 1016);
    EXPECT_EQ(InkedRows(p), std::vector<int>{4});
    EXPECT_EQ(Px(p, 0, 4), kInk);
    EXPECT_EQ(Px(p, 7, 4), kInk);

    // The retransfer printers take planes top row first; 1324 columns are 2112 rows.
    RecordingTransport orca(PRINTER_ORCA, std::chrono::milliseconds(0));
    std::vector<unsigned char> wide(2 * 1324, 0);
    // Column 5 of the first data row, full ink, and below it column 6 of the second row at about
    // half. The ink value is taken from white, so 128 shows as 255 - 128 = 127 in all three
    // colours.
    wide[5] = 255;
    wide[1324 + 6] = 128;
    orca->wFeedCard();
    orca->wCardType(0);
    orca->wColor("Black", 1324, 2, 3, RBN_K, wide.data(), wide.size(), PRINT_TYPE_NORMAL);
    orca->wTransfer(0);
    orca->wOutCard();
    ASSERT_EQ(Run(orca.Bytes()).status, zvinspect::kSound);
    // The second run wrote over the first printer's picture under the same name, so this is now
    // the wide one.
    p = Read("card1-front-Black.png");
    EXPECT_EQ(p.width, 1324);
    EXPECT_EQ(p.height, 2112);
    EXPECT_EQ(InkedRows(p), (std::vector<int>{3, 4}));
    EXPECT_EQ(Px(p, 5, 3), kInk);
    EXPECT_EQ(Px(p, 6, 4), (std::vector<unsigned char>{127, 127, 127}));
    EXPECT_EQ(Px(p, 6, 3), kWhite);
}

TEST_F(InspectPictures, OneBitBitmapsSetBitsAsInk) {
    RecordingTransport lyra(PRINTER_LYRA, std::chrono::milliseconds(0));
    std::vector<unsigned char> rw(81 * 1016, 0);
    // The highest bit of a byte is its leftmost pixel, so only pixel (0, 2) is inked. Its
    // neighbour (1, 2) must stay white, which would fail if the bits were read the other way round
    // or a whole byte were filled.
    rw[81 * 2] = 0x80;  // row 2, leftmost pixel
    lyra->wRWImageData(rw.data(), static_cast<int>(rw.size()));
    lyra->wRWCardOut();
    ASSERT_EQ(Run(lyra.Bytes(), 121).status, zvinspect::kSound);
    Rgb p = Read("card1-front-WrBitMap.png");
    EXPECT_EQ(p.width, 648);
    EXPECT_EQ(p.height, 1016);
    EXPECT_EQ(InkedRows(p), std::vector<int>{2});
    EXPECT_NE(Px(p, 0, 2), kWhite);
    EXPECT_EQ(Px(p, 1, 2), kWhite);
}

// Yellow and magenta make red; black covers all; overlay is a light hatch. Panels sent at
// 300 x 600 and 300 x 1200 dpi have two and four rows per card row: the preview keeps the
// card's proportions and every panel lines up on it.
TEST_F(InspectPictures, PreviewCombinesTheSidesPanelsOnTheCard) {
    RecordingTransport t(PRINTER_VELA, std::chrono::milliseconds(0));
    // At 600 dpi the 4 colour rows cover 2 card rows, at 1200 dpi the 12 black rows cover 3, and
    // at 300 dpi the 4 overlay rows cover 4. The planes go bottom row first, so black data row r
    // is row 11 - r from the top: rows 4 to 7 become 7 to 4, which is card row 1, and row 3
    // becomes 8, the first quarter of card row 2.
    std::vector<unsigned char> ymc(4 * 4, 0), k(4 * 12, 0), o(4 * 4, 200);
    ymc[4 * 3 + 2] = ymc[4 * 2 + 2] = 255;  // the last data rows are the band's top rows
    for (int r = 4; r < 8; ++r)
        k[4 * r + 3] = 255;  // card row 1; the first data rows are the band's bottom rows
    k[4 * 3 + 1] = 255;      // a quarter of card row 2
    t->wFeedCard();
    t->wSetYMC(0, 0, 4, 4, DPI_MODE_600);
    t->wColor("Yellow", 4, 4, 0, RBN_YMCKO, ymc.data(), ymc.size(), PRINT_TYPE_NORMAL);
    t->wColor("Magenta", 4, 4, 0, RBN_YMCKO, ymc.data(), ymc.size(), PRINT_TYPE_NORMAL);
    t->wSetK(0, 0, 4, 12, DPI_MODE_1200);
    t->wColor("Black", 4, 12, 0, RBN_YMCKO, k.data(), k.size(), PRINT_TYPE_NORMAL);
    t->wSetO(0, 0, 4, 4, DPI_MODE_300);
    t->wColor("OverCort", 4, 4, 0, RBN_YMCKO, o.data(), o.size(), PRINT_TYPE_NORMAL);
    t->wOutCard();
    Result r = Run(t.Bytes());
    ASSERT_EQ(r.status, zvinspect::kSound) << r.out;
    Rgb p = Read("card1-front-preview.png");
    ASSERT_EQ(p.width, 4);
    ASSERT_EQ(p.height, 1016);
    const std::vector<unsigned char> red = {255, 0, 0};
    EXPECT_EQ(Px(p, 2, 0), red);
    EXPECT_EQ(Px(p, 2, 1), kWhite);
    EXPECT_EQ(Px(p, 3, 1), kInk) << "1200 dpi rows 4 to 7 are card row 1";
    EXPECT_EQ(Px(p, 3, 0), kWhite);
    // A quarter of 255 is 63 in whole numbers, and 255 - 63 = 192.
    EXPECT_EQ(Px(p, 1, 2), (std::vector<unsigned char>{192, 192, 192}))
        << "one of four rows inked shows a quarter of the ink";
    EXPECT_EQ(Px(p, 1, 1), kWhite) << "overlay off the hatch";
    const std::vector<unsigned char> hatch = Px(p, 1, 0);
    EXPECT_NE(hatch, kWhite);
    // The exact shade of the hatch is left open; it only has to be visible and stay light in every
    // colour.
    for (unsigned char v : hatch)
        EXPECT_GT(v, 150);
    for (const char* file : {"card1-front-Yellow.png", "card1-front-Magenta.png",
                             "card1-front-Black.png", "card1-front-OverCort.png"})
        EXPECT_TRUE(Has(r.out, std::string("-> ") + file)) << file << "\n" << r.out;
    // A panel's own picture keeps one row per data row.
    EXPECT_EQ(Read("card1-front-Black.png").height, 4064);
}

// Special panels of 600 dpi on a 300 dpi printer and the 300 dpi overlay on a 600 dpi one
// cover the card the inks are printed on.
TEST_F(InspectPictures, PreviewTakesTheCardOfTheInks) {
    const std::vector<unsigned char> k(8 * 4, 255), fluor(1324 * 2112, 255), wide(1324 * 2, 255),
        overlay(656 * 1016, 255);
    RecordingTransport vela(PRINTER_VELA, std::chrono::milliseconds(0));
    vela->wFeedCard();
    vela->wSetK(0, 0, 8, 4, DPI_MODE_300);
    vela->wColor("Black", 8, 4, 0, RBN_YMCFK, k.data(), k.size(), PRINT_TYPE_NORMAL);
    vela->wColor("Fluor", 1324, 2112, 0, RBN_YMCFK, fluor.data(), fluor.size(), PRINT_TYPE_NORMAL);
    vela->wOutCard();
    ASSERT_EQ(Run(vela.Bytes()).status, zvinspect::kSound);
    Rgb p = Read("card1-front-preview.png");
    EXPECT_EQ(p.width, 8);
    EXPECT_EQ(p.height, 1016);
    // Black covers only card rows 0 to 3, so ink in the last corner can only come from the
    // fluorescent panel, brought from 1324 x 2112 down to the 8 x 1016 of the inks.
    EXPECT_NE(Px(p, 7, 1015), kWhite) << "fluorescent all over";

    RecordingTransport orca(PRINTER_ORCA, std::chrono::milliseconds(0));
    orca->wFeedCard();
    orca->wCardType(0);
    orca->wColor("Black", 1324, 2, 0, RBN_YMCKO, wide.data(), wide.size(), PRINT_TYPE_NORMAL);
    // The other way round: the overlay is the smaller panel here, and the preview must keep the
    // 1324 x 2112 of the black panel rather than shrink to 656 x 1016.
    orca->wSetO(0, 0, 656, 1016, DPI_MODE_300);
    orca->wColor("OverCort", 656, 1016, 0, RBN_YMCKO, overlay.data(), overlay.size(),
                 PRINT_TYPE_NORMAL);
    orca->wTransfer(0);
    orca->wOutCard();
    ASSERT_EQ(Run(orca.Bytes(), 241).status, zvinspect::kSound);
    p = Read("card1-front-preview.png");
    EXPECT_EQ(p.width, 1324);
    EXPECT_EQ(p.height, 2112);
}

// Model 350 writes its print bitmap only within the erase bitmap, the rewritable area; the
// colour area keeps the colour panels. Model 121's cards are rewritable all over.
TEST_F(InspectPictures, RewritableContentOnlyInTheRewritableArea) {
    const int rows = 1016;
    // The bitmaps have one bit per pixel, 82 bytes for 656 columns, while yellow has a byte per
    // pixel. The print bitmap is ink everywhere, so what stays white in the preview was held back
    // by the erase bitmap alone.
    std::vector<unsigned char> print(82 * rows, 0xFF), erase(82 * rows, 0), yellow(656 * rows, 0);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 10; ++c)
            erase[82 * r + c] = 0xFF;  // columns 0 to 79 of rows 0 to 99
    // A line down the full height at column 200, so the check at row 500 does not depend on the
    // row order of the plane.
    for (int r = 0; r < rows; ++r)
        yellow[656 * r + 200] = 255;
    RecordingTransport t(PRINTER_HYDRA, std::chrono::milliseconds(0));
    t->wFeedCard();
    t->wSetYMC(0, 0, 656, rows, DPI_MODE_300);
    t->wColor("Yellow", 656, rows, 0, RBN_YMCKO, yellow.data(), yellow.size(), PRINT_TYPE_NORMAL);
    t->wColor("WrBitMap", 656, rows, 0, RBN_YMCK, print.data(), print.size(), PRINT_TYPE_NORMAL);
    t->wColor("ErBitMap", 656, rows, 0, RBN_YMCK, erase.data(), erase.size(), PRINT_TYPE_NORMAL);
    t->wOutCard();
    ASSERT_EQ(Run(t.Bytes(), 350).status, zvinspect::kSound);
    Rgb p = Read("card1-front-preview.png");
    ASSERT_EQ(p.width, 656);
    ASSERT_EQ(p.height, rows);
    // The two opposite corners of the area. The points checked next include the pixels just past
    // its right and lower edges, so an area one pixel too large would fail.
    for (const auto& [x, y] : {std::pair<int, int>{0, 0}, {79, 99}})
        EXPECT_LT(Px(p, x, y)[0], 128) << x << "," << y << ": the print bitmap's ink";
    for (const auto& [x, y] : {std::pair<int, int>{80, 0}, {0, 100}, {655, 1015}})
        EXPECT_EQ(Px(p, x, y), kWhite) << x << "," << y << ": outside the rewritable area";
    // Pure yellow outside the rewritable area: the colour panel is kept there and the print
    // bitmap's ink does not cover it.
    EXPECT_EQ(Px(p, 200, 500), (std::vector<unsigned char>{255, 255, 0}));

    RecordingTransport lyra(PRINTER_LYRA, std::chrono::milliseconds(0));
    // The erase bitmap is empty here. If it limited the print bitmap as on model 350, the whole
    // preview would be white.
    std::vector<unsigned char> rw(81 * rows, 0xFF), none(81 * rows, 0);
    lyra->wRWImageData(rw.data(), static_cast<int>(rw.size()));
    lyra->wRWEraseImageData(none.data(), static_cast<int>(none.size()));
    lyra->wRWCardOut();
    ASSERT_EQ(Run(lyra.Bytes(), 121).status, zvinspect::kSound);
    EXPECT_NE(Px(Read("card1-front-preview.png"), 300, 500), kWhite);
}

// The picture folder is made with the folders above it, as mkdir -p does; something that
// is not a folder in its way fails the run before any output.
TEST_F(InspectPictures, PictureFolderIsMadeWithItsParents) {
    RecordingTransport t(PRINTER_ORCA, std::chrono::milliseconds(0));
    std::vector<unsigned char> k(4, 255);
    t->wColor("Black", 4, 1, 0, RBN_K, k.data(), k.size(), PRINT_TYPE_NORMAL);
    t->wOutCard();
    // The folder is made by hand because the obstacles must lie in it before the first run.
    ASSERT_EQ(mkdir(m_dir.c_str(), 0755), 0);
    std::FILE* file = std::fopen((m_dir + "/file").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // A link to a name that does not exist. Looking through it finds nothing, yet no folder can be
    // made under its name, so it has to be reported like the plain file.
    ASSERT_EQ(symlink("nowhere", (m_dir + "/dangling").c_str()), 0);
    // The good paths cover doubled slashes, a "." step, a slash at the end and a ".." step. For
    // "/g/../h" the folder g has to be made too, since the path through it cannot be opened
    // otherwise; h then lies beside g.
    struct {
        const char* folder;
        bool made;
    } cases[] = {
        {"/a/b/c", true}, {"//d//e/./f/", true}, {"/g/../h", true},
        {"/file", false}, {"/file/x", false},    {"/dangling/x", false},
    };
    for (const auto& c : cases) {
        InspectOptions options;
        options.pngDir = m_dir + c.folder;
        Result r = Inspect(t.Bytes(), options);
        if (c.made) {
            EXPECT_EQ(r.status, zvinspect::kSound) << c.folder << ": " << r.err;
            Rgb picture;
            std::string error;
            EXPECT_TRUE(
                zvinspect::ReadPng(options.pngDir + "/card1-front-Black.png", picture, error))
                << c.folder << ": " << error;
        } else {
            EXPECT_EQ(r.status, zvinspect::kFailed) << c.folder;
            EXPECT_TRUE(Has(r.err, "is in the way and is not a folder")) << c.folder << r.err;
            // The folder has to be settled before the stream is listed, or part of a listing would
            // come out of a run that failed.
            EXPECT_EQ(r.out, "") << c.folder;
        }
    }
}

TEST_F(InspectPictures, PanelNamesCannotLeaveTheFolder) {
    std::vector<unsigned char> k(4, 255);
    RecordingTransport t(PRINTER_ORCA, std::chrono::milliseconds(0));
    // Used as it stands in a file name, the panel name would lead out of the folder. Both dots and
    // the slash each become an underscore, giving "___x", and the listing must show the name the
    // file really has.
    t->wColor("../x", 4, 1, 0, RBN_K, k.data(), k.size(), PRINT_TYPE_NORMAL);
    t->wOutCard();
    Result r = Run(t.Bytes(), 240);
    EXPECT_TRUE(Has(r.out, "-> card1-front-___x.png")) << r.out;
    Read("card1-front-___x.png");
}

TEST(Inspect, StreamTextIsEscapedInBothListings) {
    RecordingTransport t(PRINTER_ORCA, std::chrono::milliseconds(0));
    const std::vector<unsigned char> k(4, 255);
    // The space after \x01 also ends the hex escape; a "c" straight after it would be read as
    // another digit. The text listing separates its fields by spaces, so the space becomes \x20
    // and the quote stays. In JSON it is the quote that needs escaping, and the space stays. The
    // card is not ejected, so only the text is checked.
    t->wColor("a\"b\x01 c", 4, 1, 0, RBN_K, k.data(), k.size(), PRINT_TYPE_NORMAL);
    EXPECT_TRUE(Has(Inspect(t.Bytes()).out, " panel=a\"b\\x01\\x20c width=4"))
        << Inspect(t.Bytes()).out;
    InspectOptions json;
    json.json = true;
    const std::string out = Inspect(t.Bytes(), json).out;
    EXPECT_TRUE(Has(out, "\"params\": {\"panel\": \"a\\\"b\\u0001 c\", ")) << out;
    EXPECT_TRUE(Has(out, "\"name\": \"a\\\"b\\u0001 c\"")) << out;
}

// Asking for help is a success and prints to the normal output. The wrong calls must give kFailed,
// the status for a run that could not be done, and say why on the error output.
TEST(Inspect, CommandLine) {
    std::ostringstream out, err;
    const char* help[] = {"zavcp-inspect", "--help"};
    EXPECT_EQ(zvinspect::InspectMain(2, help, out, err), zvinspect::kSound);
    EXPECT_TRUE(Has(out.str(), "Usage: zavcp-inspect [--model N] [--png DIR] [--json] FILE|-"));
    struct {
        const char* why;
        std::vector<const char*> argv;
    } bad[] = {
        {"no file", {"zavcp-inspect"}},
        {"a model that does not exist", {"zavcp-inspect", "--model", "999", "-"}},
        {"an option without its value", {"zavcp-inspect", "x.bin", "--png"}},
        {"a file that cannot be opened", {"zavcp-inspect", "/nonexistent/stream.bin"}},
    };
    for (const auto& c : bad) {
        // New streams for each case, so that an earlier message cannot pass for this one's.
        std::ostringstream o, e;
        EXPECT_EQ(zvinspect::InspectMain(static_cast<int>(c.argv.size()), c.argv.data(), o, e),
                  zvinspect::kFailed)
            << c.why;
        EXPECT_FALSE(e.str().empty()) << c.why;
    }
}

}  // namespace
