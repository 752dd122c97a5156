// Collects the log lines written while it lives (the logging kit need not be started).
#pragma once

#include <string>
#include <vector>

#include "Log/Logger.h"

class LogCapture {
public:
    LogCapture() {
        zvlog::Manager::Instance().SetObserver(
            [this](int, const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { zvlog::Manager::Instance().SetObserver(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether a line holds `text`.
    bool Has(const std::string& text) const {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    const std::vector<std::string>& Lines() const { return lines; }

    std::vector<std::string> lines;
};
