#include "Printer/PrinterDirect.h"
#include "SequencerKit.h"

namespace {

using namespace seqkit;
using Tokens_t = std::vector<std::string>;

// One card and its expected tokens. Split has an effect only together with duplex, where the front
// prints part 1 and the back part 2.
struct VelaCase {
    const char* name;
    int model;
    bool duplex;
    bool split;
    bool frontInk;
    bool backInk;
    Tokens_t expected;
};

TEST(PrinterDirect, PrintsEachCardInCommandOrder) {
    const VelaCase cases[] = {
        {"white simplex card is fed and ejected", 120, false, false, false, false, {"Feed", "Out"}},
        {"inked simplex card", 123, false, false, true, false, {"Feed", "Panel:F", "Out"}},
        {"split is never used on a simplex card",
         120,
         false,
         true,
         true,
         false,
         {"Feed", "Panel:F", "Out"}},
        {"both sides inked",
         120,
         true,
         false,
         true,
         true,
         {"Feed", "Panel:F", "Turn0", "Panel:B", "Out"}},
        {"white back is not turned over",
         122,
         true,
         false,
         true,
         false,
         {"Feed", "Panel:F", "Out"}},
        {"white front, inked back",
         120,
         true,
         false,
         false,
         true,
         {"Feed", "Turn0", "Panel:B", "Out"}},
        {"split ribbon: first part front, second part back",
         120,
         true,
         true,
         true,
         true,
         {"Feed", "Panel:F-1", "Turn0", "Panel:B-2", "Out"}},
    };
    for (const VelaCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestJob tj(c.model, {{"DualSidePrinting", c.duplex}, {"SplitRibbon", c.split}});
        const JobInfo& job = tj.Info();
        RecordingTransport t(job.Printer());
        Open<PrinterDirect> seq(job);
        EXPECT_TRUE(PrintCard(seq, job, t, c.duplex, c.frontInk, c.backInk));
        EXPECT_EQ(Tokens(t), c.expected);
    }
}

TEST(PrinterDirect, DuplexFrontPagePrintsNothing) {
    TestJob tj(120, {{"DualSidePrinting", 1}});
    const JobInfo& job = tj.Info();
    RecordingTransport t(job.Printer());
    Open<PrinterDirect> seq(job);
    seq.SetCmdHandler(t);
    seq.Put(CardPrinter::FRONT, new FakeRbn(AtPage(job, 1), "F"));
    EXPECT_TRUE(seq.Print(AtPage(job, 1)));
    // Even the feed waits for the back page, so the stream is still empty although Print
    // succeeded.
    EXPECT_TRUE(t.Bytes().empty());
}

// With replies on, a reply missing after any step ends the card right there; a card that was
// fed is still ejected.
TEST(PrinterDirect, MissingReplyEndsTheCardAtThatStepAndAFedCardIsEjected) {
    TestJob tj(120, {{"DualSidePrinting", 1}, {"Bidi", 1}});
    const JobInfo& job = tj.Info();
    const Tokens_t full = {"Feed", "Panel:F", "Turn0", "Panel:B", "Out"};
    for (size_t replies = 0; replies < full.size(); ++replies) {
        SCOPED_TRACE(replies);
        RecordingTransport t(job.Printer());
        t->AwaitReplies(job.Bidirection());
        ASSERT_TRUE(t.QueueReplies(static_cast<int>(replies)));
        Open<PrinterDirect> seq(job);
        EXPECT_FALSE(PrintCard(seq, job, t, true, true, true));
        // The command whose reply is missing has already been sent, hence the one extra token.
        Tokens_t expected(full.begin(), full.begin() + replies + 1);
        // With 0 replies the feed is unconfirmed and nothing is ejected; with 4 the unanswered
        // command is Out itself, which is not repeated. With 2 the card gives Feed, Panel:F,
        // Turn0, Out.
        if (replies > 0 && replies < full.size() - 1)
            expected.push_back("Out");
        EXPECT_EQ(Tokens(t), expected);
    }
}

}  // namespace
