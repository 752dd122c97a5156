// The filter's link to the printer, run end to end against the printer emulator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/FilterRun.h"
#include "support/PpdWriter.h"
#include "support/PrinterEmulator.h"
#include "support/RasterWriter.h"

namespace {

using zvdec::Command;

const std::string kDir = std::string(ZAVCP_TEST_TMP) + "/printerlink";

class PrinterLinkBinary : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdir makes one level at a time, so the parent comes first. The results are not looked
        // at, as the folders may exist already.
        mkdir(ZAVCP_TEST_TMP, 0755);
        mkdir(kDir.c_str(), 0755);
    }

    // Writes the model's PPD and describes a filter run of `pages` default pages. Both options
    // default to 0, so a job is one-sided and never asks for the status unless `options` picks the
    // choice `c1`. The PPD's name holds only the model number, so a second call for the same model
    // overwrites the file.
    FilterRun Job(int model, int pages, const std::string& options) {
        std::string ppd = kDir + "/model" + std::to_string(model) + ".ppd";
        EXPECT_TRUE(WritePpd(ppd, model,
                             {NumberedOption("Bidi", {"0", "1"}, "0"),
                              NumberedOption("DualSidePrinting", {"0", "1"}, "0")}));
        FilterRun run;
        run.args = JobArgs(options);
        run.ppd = ppd;
        run.input = RasterStream(std::vector<RasterPage>(pages));
        return run;
    }
};

// The log's messages that mark where the status is read, in order of appearance.
std::vector<std::string> Milestones(const std::string& log) {
    const char* marks[] = {"Start Page ", "Get status", "PageProc method in.",
                           "EndPage method in."};
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        // npos is the largest size_t, so a mark that is not found cannot beat `best`. Once none of
        // the marks is left, `which` stays null and the loop returns.
        size_t best = std::string::npos;
        const char* which = nullptr;
        for (const char* m : marks) {
            size_t found = log.find(m, at);
            if (found < best) {
                best = found;
                which = m;
            }
        }
        if (!which)
            return out;
        std::string mark = which;
        // Takes one digit of the page number along, so the marks tell pages 1 to 9 apart; page 12
        // would read as "Start Page 1".
        if (mark == "Start Page ")
            mark += log.substr(best + mark.size(), 1);
        out.push_back(mark);
        // One character past the start of this match is enough not to find it again, and no later
        // mark is skipped.
        at = best + 1;
    }
}

TEST_F(PrinterLinkBinary, BidirectionalJobWaitsBeforePageOneAndAfterEveryCard) {
    struct {
        const char* what;
        int model;
        int pages;
        int impressions;  // a front-only card of a two-sided job counts its blank back
        const char* options;
        std::vector<std::string> milestones;
    } cases[] = {
        {"simplex: every page is a card",
         120,
         2,
         2,
         "Bidi=c1",
         {"Start Page 1", "Get status", "PageProc method in.", "EndPage method in.", "Get status",
          "Start Page 2", "PageProc method in.", "EndPage method in.", "Get status"}},
        {"duplex: the card ends on its even page",
         122,
         2,
         2,
         "Bidi=c1 DualSidePrinting=c1",
         {"Start Page 1", "Get status", "PageProc method in.", "EndPage method in.", "Start Page 2",
          "PageProc method in.", "EndPage method in.", "Get status"}},
        {"duplex, odd page count: once more after the front-only card",
         122,
         3,
         4,
         "Bidi=c1 DualSidePrinting=c1",
         {"Start Page 1", "Get status", "PageProc method in.", "EndPage method in.", "Start Page 2",
          "PageProc method in.", "EndPage method in.", "Get status", "Start Page 3",
          "PageProc method in.", "EndPage method in.", "Get status"}},
    };
    // The log tells what the filter says it did, the emulator what reached the printer; each case
    // must agree on both.
    for (const auto& c : cases) {
        PrinterEmulator printer(c.model);
        FilterResult r = printer.Run(Job(c.model, c.pages, c.options));
        EXPECT_EQ(r.exitStatus, 0) << c.what << r.err;
        std::string sides;
        // The three-page duplex case expects four lines, "PAGE: 1 1" to "PAGE: 4 1". They are
        // compared with the whole of standard error, so a stray message fails the case too.
        for (int page = 1; page <= c.impressions; ++page)
            sides += "PAGE: " + std::to_string(page) + " 1\n";
        EXPECT_EQ(r.err, sides) << c.what;
        EXPECT_EQ(Milestones(r.log), c.milestones) << c.what;
        // Counted from the expected milestones: three for the two-page simplex job, two for the
        // two-page duplex job and three for the three-page duplex job.
        size_t requests = 0;
        for (const std::string& m : c.milestones)
            requests += m == "Get status";
        EXPECT_EQ(printer.StatusRequests(), requests) << c.what;
        // The wire must open and close with a status request: no card data goes out before the
        // first check, and none follows the last.
        EXPECT_EQ(printer.Events().front().command, Command::GetStatus) << c.what;
        EXPECT_EQ(printer.Events().back().command, Command::GetStatus) << c.what;
    }
}

TEST_F(PrinterLinkBinary, Model241AsksWithNumberedExtendedFrames) {
    PrinterEmulator printer(241);
    FilterResult r = printer.Run(Job(241, 1, "Bidi=c1"));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Before the card and after it, numbered with the card's frames.
    const std::vector<zvdec::Event>& events = printer.Events();
    // Two requests also mean that the event list is not empty, which front() and back() below rely
    // on.
    ASSERT_EQ(printer.StatusRequests(), 2u);
    for (const zvdec::Event* e : {&events.front(), &events.back()}) {
        EXPECT_EQ(e->command, Command::GetStatus);
        EXPECT_TRUE(e->extended);
        EXPECT_TRUE(e->Ok()) << zvdec::ProblemName(e->problem);
    }
    // Frame numbers start at 0, so with N extended frames the last one carries N - 1; ten frames
    // would end with 9. A status request numbered by a counter of its own, or left out of the
    // count, would not fit.
    int extended = 0;
    for (const zvdec::Event& e : events)
        extended += e.extended;
    EXPECT_EQ(events.front().frameNo, 0);
    EXPECT_EQ(events.back().frameNo, extended - 1);
}

TEST_F(PrinterLinkBinary, WithoutBidirectionalModeTheStatusIsNeverRead) {
    PrinterEmulator printer(120);
    // With no options given, the PPD's default of Bidi 0 applies. Two pages also cover the place
    // between cards where a bidirectional job would ask.
    FilterResult r = printer.Run(Job(120, 2, ""));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(printer.StatusRequests(), 0u);
    EXPECT_EQ(r.log.find("Get status"), std::string::npos);
}

TEST_F(PrinterLinkBinary, BusyPrinterIsPolledUntilReady) {
    PrinterScript script;
    // Two replies say not ready and the third lets the page go.
    script.notReadyPolls = 2;
    PrinterEmulator printer(120, script);
    FilterResult r = printer.Run(Job(120, 1, "Bidi=c1"));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(printer.StatusRequests(), 4u);  // three before the page, one after it
    EXPECT_NE(r.log.find("Main status: 0x4d000101, Remain buf: 5"), std::string::npos);
    std::vector<std::string> m = Milestones(r.log);
    // Guards the range below, which needs five elements. What follows the start of page processing
    // is left out of the comparison.
    ASSERT_GE(m.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(m.begin(), m.begin() + 5),
              (std::vector<std::string>{"Start Page 1", "Get status", "Get status", "Get status",
                                        "PageProc method in."}));
}

TEST_F(PrinterLinkBinary, PrinterThatStopsAnsweringEndsTheJob) {
    struct {
        const char* what;
        int silentAfter;
        // Counts the unanswered request too. With nine commands answered, the check after the
        // first card is the tenth command and the second status request, and it gets no reply.
        size_t requests;
        bool pageOne;
    } cases[] = {
        {"silent from the start: no page is processed", 0, 1, false},
        // The first check and the eight commands of the first card are answered.
        {"silent after the first check: the job ends after its first card", 9, 2, true},
    };
    for (const auto& c : cases) {
        PrinterScript script;
        script.silentAfter = c.silentAfter;
        PrinterEmulator printer(120, script);
        FilterResult r = printer.Run(Job(120, 2, "Bidi=c1"));
        EXPECT_EQ(r.exitStatus, 1) << c.what;
        // Page 1 is reported even though the job fails, because its card was sent before the check
        // that found the link gone.
        EXPECT_EQ(r.err, std::string(c.pageOne ? "PAGE: 1 1\n" : "") +
                             "ERROR: Lost the link to the printer: its back channel closed.\n")
            << c.what;
        EXPECT_EQ(printer.StatusRequests(), c.requests) << c.what;
        EXPECT_EQ(r.log.find("PageProc method in.") != std::string::npos, c.pageOne) << c.what;
        EXPECT_EQ(r.log.find("Start Page 2"), std::string::npos) << c.what;
        EXPECT_NE(r.log.find("Receive data failed (cupsBackChannelRead failed)"), std::string::npos)
            << c.what;
        if (!c.pageOne) {
            // With no answer to the first check, that single request is all the printer receives.
            EXPECT_EQ(printer.Commands(), std::vector<Command>(c.requests, Command::GetStatus))
                << c.what;
        }
    }
}

// Whole jobs on a link whose status replies come byte by byte, or are noise: the first
// prints both cards and ends, the second fails after a few polls with the reason.
TEST_F(PrinterLinkBinary, BrokenStatusRepliesNeverKeepTheJobPolling) {
    struct {
        const char* what;
        ReplyFault fault;
        int exitStatus;
        // Garbage already fails the check before page one, so no PAGE line comes before the error.
        // Dripped replies still add up to whole ones, so both pages are counted.
        std::string err;
    } cases[] = {
        {"dripped", ReplyFault::Dripped, 0, "PAGE: 1 1\nPAGE: 2 1\n"},
        {"garbage", ReplyFault::Garbage, 1,
         "ERROR: The printer's status replies are malformed: 3 in a row.\n"},
    };
    for (const auto& c : cases) {
        PrinterScript script;
        script.fault = c.fault;
        PrinterEmulator printer(120, script);
        FilterRun run = Job(120, 2, "Bidi=c1");
        // Bounds the run, so that a filter that polls without end shows up in the timedOut check
        // below.
        run.timeoutMs = 30000;
        FilterResult r = printer.Run(run);
        EXPECT_FALSE(r.timedOut) << c.what;
        EXPECT_EQ(r.exitStatus, c.exitStatus) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

// The printer takes the status request and the feed, then no more data.
TEST_F(PrinterLinkBinary, PrinterThatStopsReadingFailsWithALostLink) {
    PrinterScript script;
    script.stopReadingAfter = 2;
    PrinterEmulator printer(120, script);
    FilterRun run = Job(120, 1, "Bidi=c1");
    run.timeoutMs = 30000;
    FilterResult r = printer.Run(run);
    // A write to a pipe without a reader raises SIGPIPE, which by default kills the process, or
    // fails with EPIPE, "Broken pipe", where the signal is ignored. A normal exit with status 1
    // and this message shows that the filter got the error and reported it.
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err,
              "ERROR: Lost the link to the printer: it stopped taking the print data (Broken "
              "pipe).\n");
    EXPECT_NE(r.log.find("LOG_ERROR Job failed: Lost the link to the printer"), std::string::npos);
}

TEST_F(PrinterLinkBinary, SigtermWhileWaitingForThePrinterEndsTheJobCleanly) {
    PrinterScript script;
    // Far more busy replies than the test waits for, so the job is still polling when the signal
    // arrives.
    script.notReadyPolls = 1000;
    PrinterEmulator printer(120, script);
    FilterRun run = Job(120, 1, "Bidi=c1");
    // Ties the signal to the log rather than to a delay: it is sent after a busy reply has been
    // logged, when the filter is certainly in its wait.
    run.termAfterLog = "Main status: 0x4d000101";
    FilterResult r = printer.Run(run);
    // Signal 0 means that the filter ended by itself and was not killed by SIGTERM. Status 0 means
    // that the cancelled job does not count as failed.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Why it waited, withdrawn as the job ends.
    EXPECT_EQ(r.err,
              "INFO: Waiting for the printer: busy printing, main status 0x4d000101\n"
              "STATE: +com.zavren.printer-busy-report\n"
              "STATE: -com.zavren.printer-busy-report\n");
    EXPECT_EQ(r.log.find("PageProc method in."), std::string::npos);
    EXPECT_NE(r.log.find("EndDoc out and finish job"), std::string::npos);
}

}  // namespace
