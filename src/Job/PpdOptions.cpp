/*
 * Answers a job's option queries from two sources. The choices marked in the queue's PPD give the
 * model and the numeric codes, while the parsed job string tells only whether the job itself named
 * a keyword. A null PPD gives model 0 and code -1.
 */
#include "Job/PpdOptions.h"

#include <climits>
#include <cstdlib>

// CUPS marks the PPD interface deprecated, yet it is how a filter reads its queue's options.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

PpdOptions::PpdOptions(ppd_file_t* ppd, const char* jobOptions) : m_ppd(ppd) {
    m_count = cupsParseOptions(jobOptions != nullptr ? jobOptions : "", 0, &m_list);
}

PpdOptions::~PpdOptions() {
    cupsFreeOptions(m_count, m_list);
}

int PpdOptions::Model() const {
    return m_ppd != nullptr ? m_ppd->model_number : 0;
}

int PpdOptions::Code(const char* keyword) const {
    // -1 means that no choice could be found; a choice without a code string gives 0 instead.
    if (m_ppd == nullptr)
        return -1;
    ppd_choice_t* choice = ppdFindMarkedChoice(m_ppd, keyword);
    if (choice == nullptr) {
        ppd_option_t* option = ppdFindOption(m_ppd, keyword);
        if (option == nullptr)
            return -1;
        choice = ppdFindChoice(option, option->defchoice);
        if (choice == nullptr)
            return -1;
    }
    if (choice->code == nullptr)
        return 0;
    // "12 abc" gives 12, and text without a leading number gives 0. A long can be wider than an
    // int, hence the limits below.
    long value = strtol(choice->code, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool PpdOptions::Named(const char* keyword) const {
    return cupsGetOption(keyword, m_count, m_list) != nullptr;
}
