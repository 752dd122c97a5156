// The PDF pre-filter as CUPS runs it: the document from a file or standard input, the
// original document type in CONTENT_TYPE; what it does not turn passes byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <vector>

#include "support/FilterRun.h"
#include "support/PdfWriter.h"

namespace {

// Sizes are in points, 72 to the inch: at 300 dpi, 157.44 by 243.84 is 656 by 1016 pixels. Neither
// page has a /Rotate, so its media box alone gives its shape.
const std::string kPortrait = PdfDocument({"/MediaBox [0 0 157.44 243.84]"});
const std::string kLandscape = PdfDocument({"/MediaBox [0 0 243.84 157.44]"});

// Hands the document over either as a file named in the job arguments or as standard input, never
// both.
FilterResult PreFilter(const char* type, const std::string& options, const std::string& document,
                       bool asFile) {
    FilterRun run;
    run.filter = ZAVCP_PDFORIENT_PATH;
    run.env.push_back(std::string("CONTENT_TYPE=") + type);
    if (asFile) {
        // Fails without harm when the directory exists already, so the result is not looked at.
        mkdir(ZAVCP_TEST_TMP, 0755);
        const std::string path = std::string(ZAVCP_TEST_TMP) + "/pdforient-document.pdf";
        // The temporary stream is destroyed at the end of this statement, which writes out and
        // closes the file before the filter starts.
        std::ofstream(path, std::ios::binary) << document;
        run.args = JobArgs(options, path);
    } else {
        run.args = JobArgs(options);
        run.input = document;
    }
    return run.Run();
}

// Takes a missing /Rotate as 0 and sees an inherited one. The value is not brought into 0 to 359,
// so -180 would not equal 180, and at(0) throws when the document has no page.
int FirstPageRotation(const std::string& document) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("output", document.data(), document.size());
    QPDFObjectHandle rotate =
        QPDFPageDocumentHelper(pdf).getAllPages().at(0).getAttribute("/Rotate", false);
    return rotate.isInteger() ? static_cast<int>(rotate.getIntValue()) : 0;
}

// Where landscape turns by 270, a request for 270 turns over the portrait pages, so the page goes
// from no /Rotate, read as 0, to 180.
TEST(PdfOrientBinary, TurnsOverAPortraitPageForReverseLandscape) {
    for (bool asFile : {false, true}) {
        FilterResult r = PreFilter("application/pdf", "orientation-requested=5", kPortrait, asFile);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(FirstPageRotation(r.out), 180) << (asFile ? "file" : "standard input");
    }
}

TEST(PdfOrientBinary, PassesUnchangedWhatItDoesNotTurn) {
    struct Case {
        const char* name;
        const char* type;
        const char* options;
        std::string document;
        // Whether the filter reports pages it could not read; the exit status is 0 either way.
        bool warns;
    } cases[] = {
        {"no orientation option", "application/pdf", "number-up=1", kPortrait, false},
        {"text, laid out for its orientation", "text/plain", "landscape", kPortrait, false},
        {"no page to turn over", "application/pdf", "orientation-requested=5", kLandscape, false},
        {"no PDF", "application/pdf", "landscape", "%!PS-Adobe-3.0\nshowpage\n", true},
    };
    for (const Case& c : cases) {
        FilterResult r = PreFilter(c.type, c.options, c.document, false);
        EXPECT_EQ(r.exitStatus, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.document) << c.name;
        // Compared in both directions, so a warning in a case that expects none fails too.
        EXPECT_EQ(
            r.err.find("WARNING: The document's pages could not be read") != std::string::npos,
            c.warns)
            << c.name << ": " << r.err;
    }
}

// A document that cannot be opened is an error, unlike one that opens but cannot be read as PDF:
// exit status 1 and nothing on standard output.
TEST(PdfOrientBinary, FailsOnADocumentItCannotOpen) {
    FilterRun run;
    run.filter = ZAVCP_PDFORIENT_PATH;
    run.args = JobArgs("landscape", std::string(ZAVCP_TEST_TMP) + "/no-such-document.pdf");
    FilterResult r = run.Run();
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("ERROR: Unable to open the document"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

}  // namespace
