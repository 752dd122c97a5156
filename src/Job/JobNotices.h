// What a job tells the spooler's view of it besides the log: warnings the job shows, why it
// waits, the printer's state reasons and the sides printed. The engine reports; the front end
// decides how.
#pragma once

#include <string>

class JobNotices {
public:
    virtual ~JobNotices() = default;
    // Something the user should know about the printed card (a blank area, dropped colour).
    virtual void Warning(const std::string& text) = 0;
    // Why the job is waiting, or that it goes on.
    virtual void Info(const std::string& text) = 0;
    // Sets or clears one printer-state-reasons keyword (e.g. "media-empty-report").
    virtual void Reason(const std::string& keyword, bool set) = 0;
    // One side of the document's page `page` is on a card (the spooler's page accounting).
    virtual void Printed(int page) = 0;
};

// Drops everything: for callers that show nothing.
class SilentNotices : public JobNotices {
public:
    void Warning(const std::string&) override {}
    void Info(const std::string&) override {}
    void Reason(const std::string&, bool) override {}
    void Printed(int) override {}
};
