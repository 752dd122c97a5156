#include "Printer/PrinterRewritable.h"
#include "SequencerKit.h"

namespace {

using namespace seqkit;
using Tokens_t = std::vector<std::string>;

const Tokens_t kCard = {
    "RWCardType",   "RWCardInput",          "RWCardOutput",  "RWPrintTemperature", "RWContrast",
    "RWPrintSpeed", "RWErasingTemperature", "RWSerialStart", "RWSetCardSurface",   "Panel:F",
    "RWCardOut"};

FakeRbn* Side(const std::string& name = "F", int page = 1) {
    static TestJob plain(121, {});
    return new FakeRbn(AtPage(plain.Info(), page), name);
}

TEST(PrinterRewritable, SendsSettingsSideAndCardOutWithoutAwaitingReplies) {
    TestJob tj(121, {{"Bidi", 1}, {"PrintTemp", 12}, {"Speed", 7}, {"ErasingTemp", 3}});
    const JobInfo& job = tj.Info();
    RecordingTransport t(job.Printer());
    t->AwaitReplies(job.Bidirection());
    // Only the stand-in side's panel awaits a reply: the sequencer's own commands await none.
    ASSERT_TRUE(t.QueueReplies(1));
    Open<PrinterRewritable> seq(job);
    seq.SetCmdHandler(t);
    seq.Put(CardPrinter::FRONT, Side());
    EXPECT_TRUE(seq.Print(AtPage(job, 1)));
    EXPECT_EQ(Tokens(t), kCard);
    // The contrast command carries the print temperature.
    std::map<zvdec::Command, long long> values;
    for (const zvdec::Event& e : t.Decode())
        values[e.command] = e.Param("value");
    EXPECT_EQ(values[zvdec::Command::RWPrintTemperature], 12);
    EXPECT_EQ(values[zvdec::Command::RWContrast], 12);
    EXPECT_EQ(values[zvdec::Command::RWPrintSpeed], 7);
    EXPECT_EQ(values[zvdec::Command::RWErasingTemperature], 3);
}

TEST(PrinterRewritable, WhiteSideIsStillSent) {
    TestJob tj(121, {});
    const JobInfo& job = tj.Info();
    RecordingTransport t(job.Printer());
    Open<PrinterRewritable> seq(job);
    seq.SetCmdHandler(t);
    seq.Put(CardPrinter::FRONT, new FakeRbn(AtPage(job, 1), "F", false));
    EXPECT_TRUE(seq.Print(AtPage(job, 1)));
    EXPECT_EQ(Tokens(t), kCard);
}

// The printer writes one side: a complete duplex card goes out from its front page, with
// a warning that the back page was dropped.
TEST(PrinterRewritable, DuplexCardPrintsItsFrontAndWarnsOfTheBack) {
    TestJob tj(121, {{"DualSidePrinting", 1}});
    const JobInfo& job = tj.Info();
    RecordingTransport t(job.Printer());
    Open<PrinterRewritable> seq(job);
    seq.SetCmdHandler(t);
    seq.Put(CardPrinter::FRONT, Side());
    EXPECT_TRUE(seq.Print(AtPage(job, 1)));
    EXPECT_TRUE(t.Bytes().empty());

    LogCapture log;
    seq.Put(CardPrinter::BACK, Side("B", 2));
    EXPECT_TRUE(seq.Print(AtPage(job, 2)));
    EXPECT_EQ(Tokens(t), kCard);
    EXPECT_EQ(Count(log, "LOG_WARN Back page 2 of a rewritable card is not printed"), 1);
}

// The settings took the card in: it still goes out.
TEST(PrinterRewritable, FailingSideStillSendsTheCardOut) {
    TestJob tj(121, {});
    const JobInfo& job = tj.Info();
    RecordingTransport t(job.Printer());
    Open<PrinterRewritable> seq(job);
    seq.SetCmdHandler(t);
    seq.Put(CardPrinter::FRONT, new FakeRbn(AtPage(job, 1), "F", true, true));
    EXPECT_FALSE(seq.Print(AtPage(job, 1)));
    EXPECT_EQ(Tokens(t), kCard);
}

}  // namespace
