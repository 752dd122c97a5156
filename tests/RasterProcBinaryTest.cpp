// End-to-end runs of the built filter on generated raster input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include "support/FilterRun.h"
#include "support/PpdWriter.h"
#include "support/RasterWriter.h"

namespace {

const std::string kDir = std::string(ZAVCP_TEST_TMP) + "/binary";

// Each test starts with a freshly written PPD for model 120 whose Rbn option defaults to "4". The
// results of mkdir are ignored because the directories already exist from the second test on, and
// the parent comes first since mkdir creates one level only. If the PPD cannot be written, the
// fatal assertion in SetUp keeps the test body from running.
class RasterProcBinary : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(ZAVCP_TEST_TMP, 0755);
        mkdir(kDir.c_str(), 0755);
        ppd = kDir + "/vela.ppd";
        ASSERT_TRUE(WritePpd(ppd, 120, {NumberedOption("Rbn", {"0", "4"}, "4")}));
    }

    // Fills in arguments, PPD and input but does not start the filter, so a test can still replace
    // single fields, such as the input, before it calls Run().
    FilterRun Job(const std::vector<RasterPage>& pages, const std::string& options = "") {
        FilterRun run;
        run.args = JobArgs(options);
        run.ppd = ppd;
        run.input = RasterStream(pages);
        return run;
    }

    std::string ppd;
};

std::vector<std::string> Lines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    // getline drops the newline, so it is put back for Message(), whose pattern ends in \r\n. The
    // carriage return stays in the line as logged, and a line logged without one counts as
    // malformed.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    return lines;
}

// The message of a log line: between the level word and the source position.
std::string Message(const std::string& line) {
    // The greedy group gives back only as much as the trailing "file:number" needs, so a message
    // may itself contain spaces, colons and digits. An empty result stands for a line of the wrong
    // shape as well as for an empty message; the caller rejects both.
    static const std::regex shape(R"(^\S+ \S+ \[\d+\] LOG_\w+ (.*) [\w.]+:\d+\r\n$)");
    std::smatch m;
    return std::regex_match(line, m, shape) ? m[1].str() : std::string();
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each hit, not after its end, so overlapping hits
    // count too: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(RasterProcBinary, JobThatCannotStartFailsWithOneErrorLine) {
    // error is the text after "ERROR: " and has to match stderr exactly, while logLine only has to
    // occur somewhere in the log. withPpd set to false leaves run.ppd untouched, which is a
    // different case from a path to a file that does not exist.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool withPpd;
        std::string ppdPath;
        std::string input;
        const char* error;
        const char* logLine;
    };
    std::string onePage = RasterStream({RasterPage()});
    const std::string unknownModel = kDir + "/unknown.ppd";
    const std::string noModel = kDir + "/nomodel.ppd";
    // Both files exist, so these two cases get past opening the PPD and fail on the model number.
    // Stderr words 999 and 0 differently, whereas the log uses the same sentence for both.
    ASSERT_TRUE(WritePpd(unknownModel, 999, {}));
    ASSERT_TRUE(WritePpd(noModel, 0, {}));
    const Case cases[] = {
        // CUPS always passes 6 or 7 arguments; anything else is not a spooler call.
        {"argc",
         {"1", "tester", "title", "1"},
         true,
         ppd,
         onePage,
         "Usage: rastertozavcp job-id user title copies options [file]",
         "rastertozavcp job-id user title copies options [file]"},
        {"no PPD variable", JobArgs(), false, "", onePage, "The PPD file could not be opened.",
         "The PPD file could not be opened."},
        {"PPD missing", JobArgs(), true, kDir + "/none.ppd", onePage,
         "The PPD file could not be opened.", "on line"},
        {"raster file missing", JobArgs("", kDir + "/none.ras"), true, ppd, "",
         "Unable to open raster file", "ERROR: Unable to open raster file"},
        // Not even the raster sync word.
        {"empty stream", JobArgs(), true, ppd, "", "Unable to read the raster stream",
         "cupsRasterOpen failed."},
        {"stream without pages", JobArgs(), true, ppd, RasterStream({}), "No pages were found.",
         "No pages were found."},
        // Printing as some other model would send it commands it does not take.
        {"unknown model", JobArgs(), true, unknownModel, onePage,
         "The PPD names printer model 999, which this filter does not serve.",
         "Unknown printer model 999 in the PPD."},
        {"no model", JobArgs(), true, noModel, onePage, "The PPD names no printer model.",
         "Unknown printer model 0 in the PPD."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRun run;
        run.args = c.args;
        if (c.withPpd)
            run.ppd = c.ppdPath;
        run.input = c.input;
        FilterResult r = run.Run();
        EXPECT_EQ(r.exitStatus, 1);
        // Comparing the whole of stderr also rules out a second ERROR line or a PAGE line.
        EXPECT_EQ(r.err, std::string("ERROR: ") + c.error + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.log.find(c.logLine), std::string::npos) << r.log;
        // The log gets this line in every case, even when the real cause is another one. Together
        // with the exact check of stderr, it shows that the general message does not replace or
        // follow the specific one there.
        EXPECT_NE(r.log.find("LOG_ERROR No pages were found."), std::string::npos);
        EXPECT_NE(r.log.find("EndDoc out and finish job"), std::string::npos);
    }
}

TEST_F(RasterProcBinary, ThreePageJobLogsEveryPageHeaderAndFinishes) {
    std::string file = kDir + "/three.ras";
    RasterPage page;
    page.width = 100;
    page.height = 60;
    ASSERT_TRUE(WriteRasterFile(file, {page, page, page}));
    FilterRun run;
    // The PPD default is "4", so index 0 in the log can only come from this option string.
    run.args = JobArgs("Rbn=c0", file);
    run.ppd = ppd;
    FilterResult r = run.Run();
    EXPECT_EQ(r.exitStatus, 0);
    // Every page is a card; CUPS counts each printed side.
    EXPECT_EQ(r.err, "PAGE: 1 1\nPAGE: 2 1\nPAGE: 3 1\n");
    EXPECT_NE(r.out, "");

    // The job's option overrides the PPD default.
    EXPECT_NE(r.log.find("rbnType idx:0, rbnType:0"), std::string::npos);
    // Listed in log order, because entry k is compared with the k-th message after the start line.
    // Derived values follow from the 100 x 60 page at 300 dpi: 100 * 72 / 300 = 24 and 60 * 72 /
    // 300 = 14.4, cut to 14, give PageSize, and 100 pixels of 24 bits give 300 bytes per line.
    const std::vector<std::string> header = {
        "Duplex = 0",
        "HWResolution = [ 300 300 ]",
        "ImagingBoundingBox = [ 0 0 0 0 ]",
        "Margins = [ 0 0 ]",
        "ManualFeed = 0",
        "MediaPosition = 0",
        "NumCopies = 1",
        "Orientation = 0",
        "PageSize = [ 24 14 ]",
        "cupsWidth = 100",
        "cupsHeight = 60",
        "cupsMediaType = 0",
        "cupsBitsPerColor = 8",
        "cupsBitsPerPixel = 24",
        "cupsBytesPerLine = 300",
        "cupsColorOrder = 0",
        "cupsColorSpace = 1",
        "cupsCompression = 0",
        "string0 = test",
    };
    std::vector<std::string> messages;
    for (const std::string& line : Lines(r.log)) {
        std::string m = Message(line);
        EXPECT_FALSE(m.empty()) << "malformed log line: " << line;
        messages.push_back(m);
    }
    int pages = 0;
    // Only the start line with the next expected number is accepted, so pages logged out of order
    // leave the final count below 3. Each accepted start must be followed directly by the header
    // lines and have exactly one finish line somewhere in the log.
    for (size_t i = 0; i < messages.size(); ++i) {
        std::string stars(30, '*');
        if (messages[i] != stars + "Start Page " + std::to_string(pages + 1) + " " + stars) {
            continue;
        }
        ++pages;
        ASSERT_LE(i + header.size(), messages.size());
        for (size_t k = 0; k < header.size(); ++k)
            EXPECT_EQ(messages[i + 1 + k], header[k]);
        EXPECT_EQ(Count(r.log, stars + "Finished page " + std::to_string(pages) + " " + stars), 1u);
    }
    EXPECT_EQ(pages, 3);
    // Counts without regard to the page number, which catches a repeated or misnumbered start line
    // that the loop above passes over.
    EXPECT_EQ(Count(r.log, "Start Page"), 3u);
    EXPECT_EQ(r.log.find("No pages were found."), std::string::npos);
}

// The rest of the stream is held back until the filter has been sent SIGTERM, so the signal
// arrives between the pages whatever the machine's load.
TEST_F(RasterProcBinary, SigtermBetweenPagesStopsBeforeTheNextHeader) {
    const std::string one = RasterStream({RasterPage()});
    const std::string three = RasterStream({RasterPage(), RasterPage(), RasterPage()});
    // The split below relies on the one-page stream being a byte prefix of the three-page stream.
    // Only then does the remainder hold exactly pages 2 and 3, so that the filter could go on
    // printing if it missed the signal.
    ASSERT_EQ(three.compare(0, one.size(), one), 0);
    FilterRun run = Job({});
    run.input = one;
    run.holdInputUntilTerm = true;
    run.inputAfterTerm = three.substr(one.size());
    // The trailing space ends the number, so the text cannot match page 10 or later.
    run.termAfterLog = "Finished page 1 ";
    FilterResult r = run.Run();
    // A cancelled job is not a failed one; the card of page 1 was printed.
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "PAGE: 1 1\n");
    EXPECT_NE(r.out, "");
    EXPECT_NE(r.log.find("Finished page 1 "), std::string::npos);
    EXPECT_EQ(r.log.find("Start Page 2 "), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("EndDoc out and finish job"), std::string::npos);
}

// CUPS cancels a job by stopping every filter of it: the raster stream then breaks off too.
TEST_F(RasterProcBinary, SigtermDuringAPageReadIsACancelNotAFailure) {
    std::string stream = RasterStream({RasterPage()});
    FilterRun run = Job({});
    // The header and a part of the pixels; the stream ends once the filter is cancelled.
    run.input = stream.substr(0, stream.size() / 2);
    run.holdInputUntilTerm = true;
    run.termAfterLog = "PageProc method in.";
    FilterResult r = run.Run();
    EXPECT_EQ(r.exitStatus, 0);
    // Neither an ERROR nor a PAGE line may appear: the page was not printed, and the broken read
    // is the result of the cancel. The read error still goes to the log, which proves that the
    // signal came during the page and not before it.
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.log.find("cupsRasterReadPixels error."), std::string::npos) << r.log;
}

TEST_F(RasterProcBinary, FailingPageEndsTheJobWithExitStatusOne) {
    struct Case {
        const char* name;
        std::vector<RasterPage> pages;
        const char* error;
        const char* logLine;
    };
    RasterPage huge;
    // 3 x 10^10 bytes: must be refused before any allocation.
    huge.width = 100000;
    huge.height = 100000;
    huge.headerOnly = true;
    RasterPage truncated;
    truncated.headerOnly = true;
    // The limit in the first message is twice the 656 x 1016 pixel card at 300 dpi: 2 * 656 = 1312
    // and 2 * 1016 = 2032. A printable page follows the huge one, so the checks for empty output
    // and for no second start line show that the job ends at the failure instead of skipping to
    // the next page.
    const Case cases[] = {
        {"100000 x 100000 pixels",
         {huge, RasterPage()},
         "Page 1 is far larger than a card: 100000 x 100000 pixels at 300 x 300 dpi.",
         "Page 1: 100000 x 100000 pixels at 300 x 300 dpi exceed 1312 x 2032, twice the card of "
         "model 120."},
        // The stream ends after the header.
        {"pixels missing", {truncated}, "Unable to read page 1.", "cupsRasterReadPixels error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRun run = Job(c.pages);
        FilterResult r = run.Run();
        EXPECT_EQ(r.exitStatus, 1);
        // The filter has to end by itself with an error status, not be killed by a signal on the
        // way.
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.err, std::string("ERROR: ") + c.error + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.log.find(std::string("LOG_ERROR ") + c.logLine), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("Start Page 2 "), std::string::npos);
        EXPECT_NE(r.log.find("EndDoc out and finish job"), std::string::npos);
    }
}

}  // namespace
