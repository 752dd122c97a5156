/*
 * Stores each keyword's latest code, and separately which keywords the job itself named.
 */
#include "Job/JobOptions.h"

void OptionCodes::Set(const std::string& keyword, int code, bool named) {
    m_codes[keyword] = code;
    // A later unnamed Set replaces the code but leaves the keyword named.
    if (named)
        m_named.insert(keyword);
}

int OptionCodes::Code(const char* keyword) const {
    auto it = m_codes.find(keyword);
    return it != m_codes.end() ? it->second : -1;
}

bool OptionCodes::Named(const char* keyword) const {
    return m_named.count(keyword) != 0;
}
