// A printer command stream as short tokens, for comparing command orders in tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "decoder/StreamDecoder.h"

// One token per decoded command: "Feed", "Turn0" ("Turn" on model 241), "Transfer1",
// "CardType0", "Out", "Panel:<name>", or the decoder's command name for the others
// ("SetYMC", "RWEnter", ...); an undecodable stretch becomes "?<problem>".
inline std::vector<std::string> CommandTokens(const std::vector<zvdec::Event>& events) {
    std::vector<std::string> out;
    for (const zvdec::Event& e : events) {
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

// Runs of tokens, one after the other.
inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
