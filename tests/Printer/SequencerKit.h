// Shared by the sequencer tests: ribbon handlers that only
// mark where their panels would go, and the recorded command stream as short tokens.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CommandTokens.h"
#include "Job/JobInfo.h"
#include "Printer/CardPrinter.h"
#include "Ribbon/RbnType.h"
#include "support/LogCapture.h"
#include "support/RecordingTransport.h"
#include "support/TestJob.h"

namespace seqkit {

// Page `page` of `job`.
inline PageContext AtPage(const JobInfo& job, int page) {
    return PageContext(job, page);
}

// A white 24-bit page.
inline std::unique_ptr<xImage> WhitePage(unsigned width = 16, unsigned height = 16) {
    auto page = std::make_unique<xImage>();
    page->Create(width, height, 24);
    memset(page->GetBits(), 255, page->GetDataSize());
    return page;
}

// A handler that sends one 1-byte panel named after the part it was asked for: `name`
// for the whole side, `name`+"-1" / `name`+"-2" for the split parts.
class FakeRbn : public RbnType {
public:
    FakeRbn(const PageContext& context, std::string name, bool inked = true, bool fails = false)
        : RbnType(context, std::make_unique<xImage>()), m_name(std::move(name)), m_fails(fails) {
        if (inked) {
            m_imgK.Create(4, 1, 8);
            memset(m_imgK.GetBits(), 255, m_imgK.GetDataSize());
        }
    }

    bool CreatePage() override { return true; }
    bool SendOnePage() override { return Send(m_name); }
    bool SendSplitFirstPart() override { return Send(m_name + "-1"); }
    bool SendSplitSecondPart() override { return Send(m_name + "-2"); }

private:
    bool Send(const std::string& panel) {
        static const unsigned char kByte = 0xFF;
        bool ok = m_pCmdHandler->wrColor(panel.c_str(), 1, 1, 0, Job().Ribbon(), &kByte, 1,
                                         PRINT_TYPE_NORMAL);
        return ok && !m_fails;
    }

    std::string m_name;
    bool m_fails;
};

// Opens a sequencer's handler slots to the test; a handler put there gets the sequencer's
// transport, as one built by the sequencer does.
template <class Printer>
class Open : public Printer {
public:
    using Printer::Printer;
    void Put(int side, RbnType* handler) {
        handler->SetCmdHandler(this->m_pCmdHandler);
        this->m_pRbnType[side].reset(handler);
    }
    void Put2(int side, RbnType* handler) {
        handler->SetCmdHandler(this->m_pCmdHandler);
        this->m_pRbnType2[side].reset(handler);
    }
    RbnType* Slot(int side) const { return this->m_pRbnType[side].get(); }
};

// Prints one card the way the driver does: page 1 brings the front ("F"), page 2 of a
// duplex job the back ("B"); with `rewritable` each side also gets a rewritable-area
// handler ("RF", "RB"), which is sent whatever it holds. The front page of a duplex card
// only records its side.
template <class Printer>
bool PrintCard(Open<Printer>& seq, const JobInfo& job, RecordingTransport& t, bool duplex,
               bool frontInk, bool backInk, bool rewritable = false) {
    const PageContext front = AtPage(job, 1);
    seq.SetCmdHandler(t);
    seq.Put(CardPrinter::FRONT, new FakeRbn(front, "F", frontInk));
    if (rewritable)
        seq.Put2(CardPrinter::FRONT, new FakeRbn(front, "RF", false));
    bool ok = seq.Print(front);
    if (!duplex)
        return ok;
    EXPECT_TRUE(ok);
    const PageContext back = AtPage(job, 2);
    seq.Put(CardPrinter::BACK, new FakeRbn(back, "B", backInk));
    if (rewritable)
        seq.Put2(CardPrinter::BACK, new FakeRbn(back, "RB", false));
    return seq.Print(back);
}

// The recorded stream as tokens.
inline std::vector<std::string> Tokens(const RecordingTransport& transport) {
    return CommandTokens(transport.Decode());
}

// Lines of `log` that hold `text`.
inline int Count(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const std::string& line : log.lines)
        n += line.find(text) != std::string::npos;
    return n;
}

}  // namespace seqkit
