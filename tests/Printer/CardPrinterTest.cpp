/*
 * Checks how a sequencer gets its ribbon handlers: the factory picks one from the job's model and
 * ribbon, SetRibbon stores it in the front or back slot by page number, and the destructor deletes
 * what is stored. Failures are covered too: a ribbon without a row or an unusable interval mask
 * makes SetRibbon return false and leaves the slot empty. Creation and deletion are observed
 * through captured log lines.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "Printer/CardPrinter.h"
#include "Printer/PrinterColourRewritable.h"
#include "Printer/PrinterDirect.h"
#include "Ribbon/PanelRibbon.h"
#include "Ribbon/RbnRW.h"
#include "Ribbon/RibbonTestKit.h"
#include "SequencerKit.h"

namespace {

using namespace seqkit;

// `panels`: the panel-ribbon handler of the ribbon's row; otherwise the rewritable handler.
struct FactoryRow {
    int model;
    int ribbon;
    bool panels;
    const char* log;
};

TEST(CardPrinter, FactoryBuildsTheHandlerOfEveryRibbonRow) {
    const FactoryRow rows[] = {
        {120, 0, true, "Create ribbon ymck"},
        {120, 1, true, "Create ribbon ymckk"},
        {120, 2, true, "Create ribbon ymck-half"},
        {120, 4, true, "Create ribbon ymcko"},
        {120, 5, true, "Create ribbon ymckh"},
        {120, 6, true, "Create ribbon ymcfk"},
        {120, 7, true, "Create ribbon ymcki"},
        {120, 10, true, "Create ribbon K-Only"},
        {120, 13, true, "Create ribbon ymcko-half"},
        {120, 24, true, "Create ribbon ymcs"},
        {120, 25, true, "Create ribbon ymcsk"},
        {120, 26, true, "Create ribbon ymcks"},
        {120, 28, true, "Create ribbon ymcksi"},
        {120, 32, true, "Create ribbon ymcwk"},
        {120, 35, true, "Create ribbon K2-Plastic"},
        {120, 36, true, "Create ribbon K3-Paper"},
        {240, 4, true, "Create ribbon ymcko"},
        // Model 121 takes the rewritable handler whatever the ribbon, one without a row too.
        {121, 4, false, "Create ribbon rw"},
        {121, 3, false, "Create ribbon rw"},
    };
    for (const FactoryRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + "/" + std::to_string(row.ribbon));
        TestJob tj(row.model, {{"Rbn", row.ribbon}});
        // One sequencer class serves every row, those of models 240 and 121 too: the choice under
        // test comes from the job, not from the sequencer's type.
        PrinterDirect seq(tj.Info());
        LogCapture log;
        std::unique_ptr<RbnType> handler =
            seq.CreateRibbon(tj.Context(), std::make_unique<xImage>());
        ASSERT_NE(handler, nullptr);
        const auto* panels = dynamic_cast<PanelRibbon*>(handler.get());
        if (row.panels) {
            // Stops before the dereference below, since the cast gives null for a handler of the
            // other kind.
            ASSERT_NE(panels, nullptr);
            EXPECT_EQ(panels->Row().ribbon, row.ribbon);
        } else {
            EXPECT_NE(dynamic_cast<RbnRW*>(handler.get()), nullptr);
        }
        EXPECT_EQ(Count(log, row.log), 1);
    }
}

TEST(CardPrinter, RibbonWithoutRowFailsAndStoresNothing) {
    // Ribbon 3 has no row on model 120, whereas model 121 accepts it in the table above.
    TestJob tj(120, {{"Rbn", 3}});
    Open<PrinterDirect> seq(tj.Info());
    auto page = std::make_unique<xImage>();
    LogCapture log;
    EXPECT_FALSE(seq.SetRibbon(tj.Context(), std::move(page)));
    EXPECT_EQ(Count(log, "LOG_ERROR Create ribbon failed"), 1);
    EXPECT_EQ(seq.Slot(CardPrinter::FRONT), nullptr);
    EXPECT_EQ(seq.Slot(CardPrinter::BACK), nullptr);
}

// A duplex card keeps its front handler, still answering for the front page, through the
// back page, which adds the back handler; deleting the sequencer deletes both, front first.
TEST(CardPrinter, SidesAreStoredByPageAndDeletedWithTheSequencer) {
    TestJob tj(120, {{"DualSidePrinting", 1}, {"Rbn", 0}});
    const JobInfo& job = tj.Info();
    // Outlives the block below, so the lines logged by the sequencer's destructor at the block's
    // end are still captured.
    LogCapture log;
    {
        Open<PrinterDirect> seq(job);
        ASSERT_TRUE(seq.SetRibbon(AtPage(job, 1), WhitePage()));
        EXPECT_NE(seq.Slot(CardPrinter::FRONT), nullptr);
        EXPECT_EQ(seq.Slot(CardPrinter::BACK), nullptr);
        ASSERT_TRUE(seq.SetRibbon(AtPage(job, 2), WhitePage()));
        ASSERT_NE(seq.Slot(CardPrinter::BACK), nullptr);
        const PageContext& front = seq.Slot(CardPrinter::FRONT)->Context();
        const PageContext& back = seq.Slot(CardPrinter::BACK)->Context();
        // Read after the second page was set, so a front handler that had been moved on to page 2
        // would show here.
        EXPECT_EQ(front.CurrentPage(), 1);
        EXPECT_EQ(front.Side(), 0);
        EXPECT_EQ(back.CurrentPage(), 2);
        EXPECT_EQ(back.Side(), 1);
        EXPECT_EQ(Count(log, "Delete rbnType"), 0);
    }
    // Indexes into the captured lines, with -1 for a line that was not found.
    int front = -1, back = -1, n = 0;
    for (const std::string& line : log.lines) {
        if (line.find("Delete rbnType front") != std::string::npos)
            front = n;
        if (line.find("Delete rbnType back") != std::string::npos)
            back = n;
        ++n;
    }
    // Needed beside the order check, which alone would pass with no front line at all: front at -1
    // and back at 0.
    EXPECT_GE(front, 0);
    EXPECT_GT(back, front);
}

// The side's page arrives, the interval mask is read: without it the side fails there, naming
// the file, so the card is never fed.
template <class Printer>
void ExpectSideRefused(const JobInfo& job, const std::string& reason) {
    RecordingTransport t(job.Printer());
    Open<Printer> seq(job);
    seq.SetCmdHandler(t);
    EXPECT_FALSE(seq.SetRibbon(AtPage(job, 1), WhitePage()));
    EXPECT_EQ(seq.FailureReason(), reason);
    EXPECT_EQ(seq.Slot(CardPrinter::FRONT), nullptr);
    EXPECT_TRUE(t.Bytes().empty());
}

TEST(CardPrinter, SideWithoutAUsableIntervalMaskFailsBeforeItsCardIsFed) {
    struct Mask {
        const char* kind;
        // Puts the unusable file at the given path, or nothing for the missing one. It returns
        // void because ASSERT_EQ needs that; a failed assertion leaves only the lambda, not the
        // test.
        std::function<void(const std::string&)> make;
        const char* problem;
    };
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // mask reader that opened the path without looking at its type first would hang instead of
    // failing.
    const Mask masks[] = {
        {"missing", [](const std::string&) {}, "is missing"},
        {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
         "is a FIFO, not a regular file"},
        {"not a picture", [](const std::string& path) { std::ofstream(path) << "not a BMP"; },
         "is not a BMP or PNG picture this filter reads"},
    };
    // The base sequencer's building of a side with every kind of mask, and 350's own with one.
    const struct {
        int model;
        int ribbon;
        const Mask& mask;
    } rows[] = {
        {120, 7, masks[0]},  {120, 7, masks[1]},  {120, 7, masks[2]},
        {120, 28, masks[0]}, {120, 28, masks[1]}, {350, 7, masks[1]},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + "/" + std::to_string(row.ribbon) + " " +
                     row.mask.kind);
        ScratchConfig config;
        TestJob tj(row.model, {{"Rbn", row.ribbon}, {"CMS", 0}});
        const JobInfo& job = tj.Info();
        const std::string path = job.ConfigFolder() + "iValid.bmp";
        // Neither mkfifo nor ofstream creates parent folders, so the folder has to exist before
        // the mask is made.
        std::filesystem::create_directories(job.ConfigFolder());
        row.mask.make(path);
        const std::string reason = "the interval mask " + path + " " + row.mask.problem;
        LogCapture log;
        // The sequencer's type is a template argument, so the run-time model is mapped to it here.
        if (row.model == 120)
            ExpectSideRefused<PrinterDirect>(job, reason);
        else
            ExpectSideRefused<PrinterColourRewritable>(job, reason);
        EXPECT_EQ(Count(log, "LOG_ERROR " + reason), 1);
    }
}

// Both slots are still empty when the destructor runs at the end of the inner block.
TEST(CardPrinter, SequencerWithoutPagesDeletesNothing) {
    TestJob tj(120, {});
    LogCapture log;
    { PrinterDirect seq(tj.Info()); }
    EXPECT_EQ(Count(log, "Delete"), 0);
}

}  // namespace
