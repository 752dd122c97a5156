#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Ribbon/RbnRW.h"
#include "Ribbon/RbnRW2.h"
#include "Ribbon/RibbonTestKit.h"
#include "support/TestBytes.h"
#include "support/TestJob.h"

namespace {

constexpr unsigned kRows = 1016;

// What a rewritable handler sent: the commands' names and the two bitmaps.
struct Sent2 {
    std::vector<std::string> commands;
    std::vector<unsigned char> print;
    std::vector<unsigned char> erase;
};

Sent2 Collect(const RecordingTransport& out, size_t rowBytes) {
    zvdec::Options options;
    options.rwDataBytes = rowBytes * kRows;
    Sent2 sent;
    for (const zvdec::Event& e :
         zvdec::StreamDecoder::DecodeAll(out.Bytes().data(), out.Bytes().size(), options)) {
        const bool panel = e.command == zvdec::Command::ColorData;
        sent.commands.push_back(panel ? e.text : zvdec::CommandName(e.command));
        if (e.command == zvdec::Command::RWImageData || (panel && e.text == "WrBitMap")) {
            sent.print = e.bitmap;
        } else {
            sent.erase = e.bitmap;
        }
    }
    return sent;
}

std::unique_ptr<xImage> WhitePage(unsigned width, unsigned height) {
    return Filled(width, height, 24, 255);
}

// A one-bit mask with the given bytes and palette entry 0 black (or white).
std::unique_ptr<xImage> OneBitMask(unsigned width, unsigned height, unsigned char bits,
                                   bool blackFirst = true) {
    auto mask = Filled(width, height, 1, bits);
    if (!blackFirst) {
        mask->SetPalette({{255, 255, 255, 0}, {0, 0, 0, 0}});
    }
    return mask;
}

void FillRows(xImage& image, unsigned r0, unsigned r1, unsigned char value) {
    for (unsigned r = r0; r < r1; ++r) {
        std::fill_n(image.GetScanLine(static_cast<int>(r)), image.GetPitch(), value);
    }
}

// A packed bitmap of `rowBytes` per row, every byte `value`, rows [r0, r1) `rowValue`.
std::vector<unsigned char> Packed(size_t rowBytes, unsigned char value, unsigned r0 = 0,
                                  unsigned r1 = 0, unsigned char rowValue = 0) {
    std::vector<unsigned char> bytes(rowBytes * kRows, value);
    std::fill(bytes.begin() + r0 * rowBytes, bytes.begin() + r1 * rowBytes, rowValue);
    return bytes;
}

// The page is scaled to the card's bitmap size on either printer; RbnRW sends it with the
// rewritable data commands, RbnRW2 as two panels.
TEST(RewritableBitmaps, SizeAndCommandsByHandler) {
    struct {
        const char* handler;
        int model;
        size_t rowBytes;
        std::vector<std::string> commands;
    } const cases[] = {
        {"RW", PRINTER_LYRA, 81, {"RWImageData", "RWEraseImageData"}},
        {"RW2", PRINTER_HYDRA, 82, {"WrBitMap", "ErBitMap"}},
        {"RW2", PRINTER_LYRA, 81, {"WrBitMap", "ErBitMap"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.handler) + " on " + std::to_string(c.model));
        ScratchConfig config;
        RecordingTransport out(static_cast<printer_e>(c.model));
        TestJob job(c.model, {});
        std::unique_ptr<RbnType> ribbon;
        if (std::string(c.handler) == "RW") {
            ribbon = Prepare<RbnRW>(job.Context(), WhitePage(700, 1100), out);
        } else {
            ribbon = Prepare<RbnRW2>(job.Context(), WhitePage(700, 1100), out);
        }
        ASSERT_TRUE(ribbon->SendOnePage());
        const Sent2 sent = Collect(out, c.rowBytes);
        EXPECT_EQ(sent.commands, c.commands);
        EXPECT_EQ(sent.print.size(), c.rowBytes * kRows);
        EXPECT_EQ(sent.erase.size(), c.rowBytes * kRows);
        if (c.commands[0] == "WrBitMap") {
            for (const zvdec::Event& e : out.Decode()) {
                EXPECT_EQ(e.Param("width"), long(c.rowBytes * 8));
                EXPECT_EQ(e.Param("height"), kRows);
                EXPECT_EQ(e.Param("top"), 0);
                EXPECT_EQ(e.Param("rbn"), 0);
                EXPECT_EQ(e.Param("printType"), 0);
            }
        }
    }
}

// The page is negated, so the bits set are the pixels to print, then halftoned by the job's
// method.
TEST(RewritableBitmaps, PageIsNegatedThenHalftonedByTheJobsMethod) {
    struct {
        int halftone;
        unsigned char level;
        int expected;  // every print byte, or -1 for a dot pattern
    } const cases[] = {
        {2, 126, 0xFF},  // negated 129: above the threshold of 128
        {2, 127, 0x00},  // negated 128: not above it
        {0, 126, -1},    // error diffusion mixes dots
        {0, 0, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("halftone " + std::to_string(c.halftone) + " level " +
                     std::to_string(c.level));
        ScratchConfig config;
        RecordingTransport out(PRINTER_LYRA);
        TestJob job(PRINTER_LYRA, {{"Halftone", c.halftone}});
        auto ribbon = Prepare<RbnRW>(job.Context(), Filled(648, kRows, 24, c.level), out);
        ASSERT_TRUE(ribbon->SendOnePage());
        const std::vector<unsigned char> print = Collect(out, 81).print;
        if (c.expected >= 0) {
            EXPECT_TRUE(SameBytes(print, Packed(81, static_cast<unsigned char>(c.expected))));
        } else {
            EXPECT_FALSE(SameBytes(print, Packed(81, 0x00)));
            EXPECT_FALSE(SameBytes(print, Packed(81, 0xFF)));
        }
    }
}

// Erase bit 1 is a pixel to erase: a black pixel of the mask. Masks are stored bottom row
// first and are flipped to the page's row order, so the mask's rows [0, 10) are the bitmap's
// last ten rows.
TEST(RewritableEraseMask, RbnRWPacksTheMaskAsOneBit) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<xImage>()> mask;  // null: no file
        std::vector<unsigned char> erase;
    };
    const Case cases[] = {
        {"no file: nothing erased", nullptr, Packed(81, 0x00)},
        {"one bit, black first: bytes inverted",
         [] {
             auto mask = OneBitMask(648, kRows, 0x00);
             FillRows(*mask, 0, 10, 0xFF);
             return mask;
         },
         Packed(81, 0xFF, kRows - 10, kRows, 0x00)},
        {"one bit, white first: bytes as stored",
         [] {
             auto mask = OneBitMask(648, kRows, 0x00, false);
             FillRows(*mask, 0, 10, 0xFF);
             return mask;
         },
         Packed(81, 0x00, kRows - 10, kRows, 0xFF)},
        // An exact-size grey mask is thresholded to one bit like any other: sent at its own
        // depth it would be eight times the data of the bitmap.
        {"eight bits at the exact size: thresholded at 55",
         [] {
             auto mask = Filled(648, kRows, 8, 56);
             FillRows(*mask, 0, 10, 55);
             return mask;
         },
         Packed(81, 0x00, kRows - 10, kRows, 0xFF)},
        {"half size: scaled, then thresholded",
         [] {
             auto mask = Filled(324, kRows / 2, 8, 255);
             FillRows(*mask, 0, 5, 0);
             return mask;
         },
         Packed(81, 0x00, kRows - 10, kRows, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchConfig config;
        LogCapture log;
        RecordingTransport out(PRINTER_LYRA);
        TestJob job(PRINTER_LYRA, {{"Erase", RW_ERASING_ISO}});
        if (c.mask) {
            config.Put(job.Info(), "erasing_ISO.bmp", *c.mask());
        }
        auto ribbon = Prepare<RbnRW>(job.Context(), WhitePage(648, kRows), out);
        ASSERT_TRUE(ribbon->SendOnePage());
        EXPECT_TRUE(SameBytes(Collect(out, 81).erase, c.erase));
        EXPECT_TRUE(log.Has("EraseMask is " + job.Info().ConfigFolder() + "erasing_ISO.bmp"));
        EXPECT_EQ(log.Has("Load EraseMask failed, Create: 1"), !c.mask);
    }
}

// A landscape mask is turned upright (-90 degrees), then flipped: its pixel at stored row a,
// column b lands on bitmap row 1015 - b, column 647 - a.
TEST(RewritableEraseMask, LandscapeMaskIsTurnedThenFlipped) {
    ScratchConfig config;
    RecordingTransport out(PRINTER_LYRA);
    TestJob job(PRINTER_LYRA, {{"Erase", RW_ERASING_MAGNETIC}});
    constexpr unsigned a = 100, b = 200;  // 200 = byte 25, most significant bit
    auto mask = OneBitMask(kRows, 648, 0xFF);
    mask->GetScanLine(a)[b / 8] = 0x7F;
    config.Put(job.Info(), "erasing_Magnetic.bmp", *mask);
    auto ribbon = Prepare<RbnRW>(job.Context(), WhitePage(648, kRows), out);
    ASSERT_TRUE(ribbon->SendOnePage());
    std::vector<unsigned char> expected = Packed(81, 0x00);
    const unsigned row = kRows - 1 - b, column = 647 - a;
    expected[row * 81 + column / 8] = static_cast<unsigned char>(0x80 >> (column % 8));
    EXPECT_TRUE(SameBytes(Collect(out, 81).erase, expected));
}

// Erase setting 6 exists for the back only; it names "erasing_custom_r.bmp".
TEST(RewritableEraseMask, BackSettingSixReadsTheReversedCustomMask) {
    ScratchConfig config;
    LogCapture log;
    RecordingTransport out(PRINTER_LYRA);
    TestJob job(PRINTER_LYRA, {{"DualSidePrinting", 1}, {"EraseBack", RW_ERASING_CUSTOM_R}});
    job.Page(2, 648, kRows);
    config.Put(job.Info(), "erasing_custom_r.bmp", *OneBitMask(648, kRows, 0x00));
    auto ribbon = Prepare<RbnRW>(job.Context(), WhitePage(648, kRows), out);
    ASSERT_TRUE(ribbon->SendOnePage());
    EXPECT_TRUE(SameBytes(Collect(out, 81).erase, Packed(81, 0xFF)));
    EXPECT_TRUE(log.Has("EraseMask is " + job.Info().ConfigFolder() + "erasing_custom_r.bmp"));
}

// RbnRW2 shifts the mask before it turns and flips it, then grows its white area by the
// erasable margin. Here an all-black mask is shifted 3 columns right and 2 rows up the file:
// the vacated columns 0-2 and the last two bitmap rows are white, so not erased.
TEST(RewritableEraseMask, RbnRW2ShiftsThenGrowsTheWhiteArea) {
    struct {
        int margin;
        unsigned char firstByte;  // of the rows that are not white
        unsigned whiteRows;       // at the end of the bitmap
    } const cases[] = {
        {0, 0x1F, 2},
        {2, 0x07, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("margin " + std::to_string(c.margin));
        ScratchConfig config;
        RecordingTransport out(PRINTER_HYDRA);
        // Offsets are given as 30 + the shift.
        TestJob job(PRINTER_HYDRA, {{"Erase", RW_ERASING_CUSTOM},
                                    {"HorOffsetOfErasable", 33},
                                    {"VerOffsetOfErasable", 32},
                                    {"MarginOfErasable", c.margin}});
        config.Put(job.Info(), "erasing_custom.bmp", *Filled(656, kRows, 8, 0));
        auto ribbon = Prepare<RbnRW2>(job.Context(), WhitePage(656, kRows), out);
        ASSERT_TRUE(ribbon->SendOnePage());
        std::vector<unsigned char> expected = Packed(82, 0xFF, kRows - c.whiteRows, kRows, 0x00);
        for (unsigned r = 0; r < kRows - c.whiteRows; ++r) {
            expected[r * 82] = c.firstByte;
        }
        EXPECT_TRUE(SameBytes(Collect(out, 82).erase, expected));
    }
}

// Without its file RbnRW2's mask is all black: the whole area is erased.
TEST(RewritableEraseMask, RbnRW2WithoutAFileErasesEverything) {
    ScratchConfig config;
    RecordingTransport out(PRINTER_HYDRA);
    TestJob job(PRINTER_HYDRA, {});
    auto ribbon = Prepare<RbnRW2>(job.Context(), WhitePage(656, kRows), out);
    ASSERT_TRUE(ribbon->SendOnePage());
    EXPECT_TRUE(SameBytes(Collect(out, 82).erase, Packed(82, 0xFF)));
}

// A print bitmap the printer does not take ends the side: the erase bitmap is not tried.
TEST(RewritableBitmaps, FailedPrintBitmapStopsTheSide) {
    for (int model : {PRINTER_LYRA, PRINTER_HYDRA}) {
        SCOPED_TRACE(model);
        ScratchConfig config;
        RecordingTransport out(static_cast<printer_e>(model));
        TestJob job(model, {});
        std::unique_ptr<RbnType> ribbon;
        if (model == PRINTER_LYRA) {
            ribbon = Prepare<RbnRW>(job.Context(), WhitePage(648, kRows), out);
        } else {
            ribbon = Prepare<RbnRW2>(job.Context(), WhitePage(656, kRows), out);
        }
        out.LimitTo(0);
        EXPECT_FALSE(ribbon->SendOnePage());
        EXPECT_EQ(out.Writes().size(), 1u);
    }
}

}  // namespace
