// The CUPS filter's job options: the queue's PPD, its defaults and the job's own options
// marked in it, and the job's option string for what the job itself named.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

#include "Job/JobOptions.h"

class PpdOptions : public JobOptions {
public:
    // The PPD stays the caller's; `jobOptions` is the job's own option string (may be null).
    PpdOptions(ppd_file_t* ppd, const char* jobOptions);
    ~PpdOptions() override;
    PpdOptions(const PpdOptions&) = delete;
    PpdOptions& operator=(const PpdOptions&) = delete;

    int Model() const override;
    // The number at the start of the code string of the keyword's marked (else default) choice.
    int Code(const char* keyword) const override;
    bool Named(const char* keyword) const override;

    ppd_file_t* Ppd() const { return m_ppd; }

private:
    ppd_file_t* m_ppd;
    int m_count = 0;
    cups_option_t* m_list = nullptr;
};
