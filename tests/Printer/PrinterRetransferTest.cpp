/*
 * Checks the order of commands the retransfer sequencer sends on models 240 and 241. Each inked
 * side is a panel followed by a transfer, optionally with a blank transfer before or after it, and
 * a white side gets neither. The card type is set after the feed and set again after the card is
 * out. The expected lists are written for model 240 and adapted for 241, whose turn-over carries
 * no value.
 */
#include "Printer/PrinterRetransfer.h"
#include "SequencerKit.h"

namespace {

using namespace seqkit;
using Tokens_t = std::vector<std::string>;

struct OrcaCase {
    const char* name;
    int model;
    bool duplex;
    bool split;
    // 0 adds no blank transfer, 1 puts one before each printed side and 2 puts one after it.
    int twice;
    bool frontInk;
    bool backInk;
    Tokens_t expected;
};

// What model 241 receives for `tokens`: its turn-over frame carries no value.
Tokens_t OnModel(int model, Tokens_t tokens) {
    if (model == PRINTER_PIKE) {
        // Matches the prefix, so Turn0 and Turn1 both become Turn; the other tokens stay as they
        // are.
        for (std::string& t : tokens)
            if (t.rfind("Turn", 0) == 0)
                t = "Turn";
    }
    return tokens;
}

// Transfer0 carries a side's content and Transfer1 is the blank one. Turn1 goes with a blank
// transfer, while Turn0 leads from front to back. A white back therefore drops Turn0 but keeps the
// front's own Turn1 and Transfer1.
TEST(PrinterRetransfer, PrintsEachCardInCommandOrder) {
    const OrcaCase cases[] = {
        {"white simplex card: no transfer",
         240,
         false,
         false,
         0,
         false,
         false,
         {"Feed", "CardType0", "Out", "CardType1"}},
        {"inked simplex card",
         240,
         false,
         false,
         0,
         true,
         false,
         {"Feed", "CardType0", "Panel:F", "Transfer0", "Out", "CardType1"}},
        {"extended frames carry the same steps",
         241,
         false,
         false,
         0,
         true,
         false,
         {"Feed", "CardType0", "Panel:F", "Transfer0", "Out", "CardType1"}},
        {"simplex, blank transfer after the content",
         240,
         false,
         false,
         2,
         true,
         false,
         {"Feed", "CardType0", "Panel:F", "Transfer0", "Turn1", "Transfer1", "Out", "CardType1"}},
        {"simplex never splits",
         240,
         false,
         true,
         0,
         true,
         false,
         {"Feed", "CardType0", "Panel:F", "Transfer0", "Out", "CardType1"}},
        {"duplex, blank transfer before each side",
         240,
         true,
         false,
         1,
         true,
         true,
         {"Feed", "CardType0", "Transfer1", "Turn1", "Panel:F", "Transfer0", "Turn0", "Transfer1",
          "Turn1", "Panel:B", "Transfer0", "Out", "CardType1"}},
        {"duplex, blank transfer after each side",
         241,
         true,
         false,
         2,
         true,
         true,
         {"Feed", "CardType0", "Panel:F", "Transfer0", "Turn1", "Transfer1", "Turn0", "Panel:B",
          "Transfer0", "Turn1", "Transfer1", "Out", "CardType1"}},
        {"white front is neither printed nor transferred",
         240,
         true,
         false,
         0,
         false,
         true,
         {"Feed", "CardType0", "Turn0", "Panel:B", "Transfer0", "Out", "CardType1"}},
        {"white back is not turned over",
         240,
         true,
         false,
         2,
         true,
         false,
         {"Feed", "CardType0", "Panel:F", "Transfer0", "Turn1", "Transfer1", "Out", "CardType1"}},
        {"split ribbon",
         240,
         true,
         true,
         0,
         true,
         true,
         {"Feed", "CardType0", "Panel:F-1", "Transfer0", "Turn0", "Panel:B-2", "Transfer0", "Out",
          "CardType1"}},
    };
    for (const OrcaCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestJob tj(
            c.model,
            {{"DualSidePrinting", c.duplex}, {"SplitRibbon", c.split}, {"TwiceTrans", c.twice}});
        const JobInfo& job = tj.Info();
        RecordingTransport t(job.Printer());
        Open<PrinterRetransfer> seq(job);
        EXPECT_TRUE(PrintCard(seq, job, t, c.duplex, c.frontInk, c.backInk));
        EXPECT_EQ(Tokens(t), OnModel(c.model, c.expected));
    }
}

// With replies on, a reply missing after any step ends the card there: after the front's
// transfer no turn-over follows, but a card that was fed is ejected and its card type closed.
TEST(PrinterRetransfer, MissingReplyEndsTheCardAtThatStepAndAFedCardIsEjected) {
    for (int model : {240, 241}) {
        TestJob tj(model, {{"DualSidePrinting", 1}, {"Bidi", 1}, {"TwiceTrans", 1}});
        const JobInfo& job = tj.Info();
        // The longest card, with 13 commands, so that a reply goes missing once after each kind of
        // step.
        const Tokens_t full = OnModel(
            model, {"Feed", "CardType0", "Transfer1", "Turn1", "Panel:F", "Transfer0", "Turn0",
                    "Transfer1", "Turn1", "Panel:B", "Transfer0", "Out", "CardType1"});
        for (size_t replies = 0; replies < full.size(); ++replies) {
            SCOPED_TRACE(std::to_string(model) + " after " + std::to_string(replies));
            RecordingTransport t(job.Printer());
            t->AwaitReplies(job.Bidirection());
            ASSERT_TRUE(t.QueueReplies(static_cast<int>(replies)));
            Open<PrinterRetransfer> seq(job);
            EXPECT_FALSE(PrintCard(seq, job, t, true, true, true));
            Tokens_t expected(full.begin(), full.begin() + replies + 1);
            // Replies 1 to 10 stop a fed card before Out, so both closing commands follow: after 5
            // the list ends with Transfer0, Out, CardType1 and has no turn-over. With 0 the feed
            // is unconfirmed and nothing follows. With 11 Out is the unanswered command and
            // CardType1 is not sent; with 12 all commands have gone out already.
            if (replies > 0 && replies < full.size() - 2)
                expected.insert(expected.end(), {"Out", "CardType1"});
            EXPECT_EQ(Tokens(t), expected);
        }
    }
}

}  // namespace
