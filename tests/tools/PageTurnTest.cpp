// The turns pdftopdf (cups-filters 1.28) was seen to give pages for orientation options, and
// the pages turned over ahead of it to undo them.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <vector>

#include "pdforient/PageTurn.h"
#include "support/PdfWriter.h"

namespace {

using pdforient::NetOut;
using pdforient::RequestedTurn;
using pdforient::TurnedOver;

constexpr int kMinus90 = 270;  // the zavcp PPDs' LandscapeOrientation
constexpr int kPlus90 = 90;

TEST(RequestedTurn, ReadsTheOptionsAsPdftopdfDoes) {
    struct Case {
        const char* options;
        int turn;
    } cases[] = {
        {"", 0},
        {"number-up=1 orientation-requested=3", 0},
        {"orientation-requested=4", 90},
        {"orientation-requested=5", 270},
        {"orientation-requested=6", 180},
        {"orientation-requested=7", 0},
        {"Orientation-Requested=4x", 90},  // names in any case, numbers by their leading digits
        {"landscape", kMinus90},
        {"landscape=0", kMinus90},  // only false, no and off say no
        {"landscape orientation-requested=4", kMinus90},
        {"nolandscape orientation-requested=5", 0},
        {"landscape=Off orientation-requested=6", 0},
        {"number-up=2 landscape", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequestedTurn(c.options, kMinus90), c.turn) << c.options;
    EXPECT_EQ(RequestedTurn("landscape", kPlus90), kPlus90);
}

TEST(TurnedOver, MatchesWhatPdftopdfPrints) {
    struct Case {
        int landscapeTurn;
        int turn;
        bool portraitOver, landscapeOver;
    } cases[] = {
        {kMinus90, 0, false, false},  {kMinus90, 90, false, true}, {kMinus90, 180, true, true},
        {kMinus90, 270, true, false}, {kPlus90, 90, true, false},  {kPlus90, 270, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("landscape turn " + std::to_string(c.landscapeTurn) + ", turn " +
                     std::to_string(c.turn));
        EXPECT_EQ(TurnedOver(false, c.turn, c.landscapeTurn), c.portraitOver);
        EXPECT_EQ(TurnedOver(true, c.turn, c.landscapeTurn), c.landscapeOver);
    }
}

// Each page's /Rotate after NetOut, as a page inherits it, in 0 to 359 degrees.
std::vector<int> Rotations(const std::string& document, int turn, int* turned) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("test", document.data(), document.size());
    *turned = NetOut(pdf, turn, kMinus90);
    std::vector<int> out;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
        int degrees = rotate.isInteger() ? static_cast<int>(rotate.getIntValue()) : 0;
        out.push_back((degrees % 360 + 360) % 360);
    }
    return out;
}

// The shape is pdftopdf's: the trim box, else the crop box, else the media box, turned by
// /Rotate. Landscape and reverse landscape turn over the pages of opposite shapes.
TEST(NetOut, TurnsOverThePagesOfTheShapeThatComesOutUpsideDown) {
    struct Page {
        const char* entries;
        char shape;  // P portrait, L landscape, - unreadable (left alone)
        int rotate;  // before
    } pages[] = {
        {"/MediaBox [0 0 100 200]", 'P', 0},
        {"/MediaBox [0 0 200 100]", 'L', 0},
        {"/MediaBox [0 0 100 100]", 'P', 0},
        {"/MediaBox [0 0 100 200] /CropBox [0 0 100 50]", 'L', 0},
        {"/MediaBox [0 0 100 200] /CropBox [0 0 100 50] /TrimBox [0 0 40 50]", 'P', 0},
        {"/MediaBox [0 0 100 200] /Rotate 90", 'L', 90},
        {"/MediaBox [0 0 200 100] /Rotate -90", 'P', 270},
        {"/MediaBox [0 0 100 200] /Rotate 450", 'L', 90},
        {"/MediaBox [0 0 100 200] /Rotate 45", '-', 45},
        {"/MediaBox [0 0 100 200] /Rotate 90.0", '-', 0},
        {"/MediaBox [0 0 100]", '-', 0},
    };
    std::vector<std::string> entries;
    for (const Page& p : pages)
        entries.push_back(p.entries);
    const std::string document = PdfDocument(entries);
    for (int turn : {kMinus90, 90}) {
        char over = turn == kMinus90 ? 'P' : 'L';
        int turned = 0;
        std::vector<int> rotations = Rotations(document, turn, &turned);
        ASSERT_EQ(rotations.size(), std::size(pages));
        int expectedTurned = 0;
        for (size_t i = 0; i < rotations.size(); ++i) {
            bool flipped = pages[i].shape == over;
            expectedTurned += flipped;
            EXPECT_EQ(rotations[i], flipped ? (pages[i].rotate + 180) % 360 : pages[i].rotate)
                << pages[i].entries << ", turn " << turn;
        }
        EXPECT_EQ(turned, expectedTurned) << "turn " << turn;
    }
}

TEST(NetOut, ReadsTheShapeAPageInheritsFromThePageTree) {
    const std::string document = PdfDocument({""}, "/MediaBox [0 0 100 200] /Rotate 90");
    int turned = 0;
    EXPECT_EQ(Rotations(document, 90, &turned), std::vector<int>{270});
    EXPECT_EQ(turned, 1);
    EXPECT_EQ(Rotations(document, kMinus90, &turned), std::vector<int>{90});
    EXPECT_EQ(turned, 0);
}

}  // namespace
