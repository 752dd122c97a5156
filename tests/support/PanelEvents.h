// Reading decoded command streams in ribbon tests.
#pragma once

#include <string>
#include <vector>

#include "decoder/StreamDecoder.h"

// "SetYMC Yellow SetK Black": area commands by command name, panels by panel name.
inline std::string Sequence(const std::vector<zvdec::Event>& events) {
    std::string out;
    for (const zvdec::Event& e : events) {
        if (!out.empty()) {
            out += ' ';
        }
        out += e.command == zvdec::Command::ColorData ? e.text : zvdec::CommandName(e.command);
    }
    return out;
}

// The first panel of that name, or null.
inline const zvdec::Event* Panel(const std::vector<zvdec::Event>& events, const std::string& name) {
    for (const zvdec::Event& e : events) {
        if (e.command == zvdec::Command::ColorData && e.text == name) {
            return &e;
        }
    }
    return nullptr;
}
