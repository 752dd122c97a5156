// Small helpers for tests that compare command bytes and look for log lines.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "Command/Cmd.h"
#include "support/LogCapture.h"

// "1B 43 00*14": hex bytes separated by spaces; "XX*n" repeats a byte n times.
inline std::vector<unsigned char> Hex(const std::string& text) {
    std::vector<unsigned char> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        unsigned char b =
            static_cast<unsigned char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16));
        i += 2;
        size_t count = 1;
        if (i < text.size() && text[i] == '*') {
            size_t end = text.find(' ', i);
            count = std::strtoul(text.substr(i + 1, end - i - 1).c_str(), nullptr, 10);
            i = end == std::string::npos ? text.size() : end;
        }
        out.insert(out.end(), count, b);
    }
    return out;
}

inline std::vector<unsigned char> Bytes(const Cmd& cmd) {
    return std::vector<unsigned char>(cmd.Data(), cmd.Data() + cmd.GetLen());
}
