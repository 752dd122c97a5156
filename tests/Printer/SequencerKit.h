// Shared by the sequencer tests: ribbon handlers that only
// mark where their panels would go, and the recorded command stream as short tokens.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Job/JobInfo.h"
#include "Log/Logger.h"
#include "Printer/CardPrinter.h"
#include "Ribbon/RbnType.h"
#include "support/RecordingTransport.h"
#include "support/TestJob.h"

namespace seqkit {

// `job` at page `page`.
inline JobInfo AtPage(JobInfo job, int page) {
    job.SetPage(page);
    return job;
}

// A white 24-bit page, owned by the caller.
inline xImage* WhitePage(unsigned width = 16, unsigned height = 16) {
    auto* page = new xImage();
    page->Create(width, height, 24);
    memset(page->GetBits(), 255, page->GetDataSize());
    return page;
}

// A handler that sends one 1-byte panel named after the part it was asked for: `name`
// for the whole side, `name`+"-1" / `name`+"-2" for the split parts.
class FakeRbn : public RbnType {
public:
    FakeRbn(JobInfo const& info, std::string name, bool inked = true, bool fails = false)
        : RbnType(info, new xImage()), m_name(std::move(name)), m_fails(fails) {
        if (inked) {
            m_imgK.Create(4, 1, 8);
            memset(m_imgK.GetBits(), 255, m_imgK.GetDataSize());
        }
    }

    bool SendOnePage() override { return Send(m_name); }
    bool SendSplitFirstPart() override { return Send(m_name + "-1"); }
    bool SendSplitSecondPart() override { return Send(m_name + "-2"); }

private:
    bool Send(const std::string& panel) {
        static const unsigned char kByte = 0xFF;
        bool ok =
            m_pCmdHandler->wrColor(panel.c_str(), 1, 1, 0, m_jobInfo.Ribbon(), &kByte, 1,
                                   m_jobInfo.Bidirection(), PRINT_TYPE_NORMAL, PRINT_SIDE_DEFAULT);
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
    RbnType* Slot2(int side) const { return this->m_pRbnType2[side].get(); }
};

// The recorded stream, one token per command: "Feed", "Turn0" ("Turn" on model 241),
// "Transfer1", "CardType0",
// "Out", "Panel:<name>", "SetYMC", or the decoder's command name for the rewritable set.
inline std::vector<std::string> Tokens(const RecordingTransport& transport) {
    std::vector<std::string> out;
    for (const zvdec::Event& e : transport.Decode()) {
        switch (e.command) {
            case zvdec::Command::FeedCard:
                out.push_back("Feed");
                break;
            case zvdec::Command::ReverseCard:
                // The extended frame of model 241 carries no turn value.
                out.push_back(e.extended ? "Turn" : "Turn" + std::to_string(e.Param("value")));
                break;
            case zvdec::Command::Transfer:
                out.push_back("Transfer" + std::to_string(e.Param("value")));
                break;
            case zvdec::Command::CardType:
                out.push_back("CardType" + std::to_string(e.Param("mode")));
                break;
            case zvdec::Command::OutCard:
                out.push_back("Out");
                break;
            case zvdec::Command::ColorData:
                out.push_back("Panel:" + e.text);
                break;
            default:
                out.push_back(e.Ok() ? zvdec::CommandName(e.command)
                                     : std::string("?") + zvdec::ProblemName(e.problem));
        }
    }
    return out;
}

// Collects the text of every log line at or above `level` while it lives.
class LogCapture {
public:
    explicit LogCapture(int level = zvlog::kDebug) {
        zvlog::Manager::Instance().SetObserver([this, level](int l, const std::string& line) {
            if (l >= level)
                m_lines.push_back(line);
        });
    }
    ~LogCapture() { zvlog::Manager::Instance().SetObserver(nullptr); }
    // Lines that contain `text`.
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : m_lines)
            n += line.find(text) != std::string::npos;
        return n;
    }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

}  // namespace seqkit
