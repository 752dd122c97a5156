// A job's options as a front end hands them to the engine: the model's number and, for each
// option keyword, the code of the chosen value. Codes are the numbers the PPD's choice codes
// start with (data/zavcp.drv), so every front end decodes a setting alike.
#pragma once

#include <map>
#include <set>
#include <string>

class JobOptions {
public:
    virtual ~JobOptions() = default;
    // The model's number; 0 when none is named.
    virtual int Model() const = 0;
    // The code of the keyword's chosen (else default) value; -1 when there is no such option.
    virtual int Code(const char* keyword) const = 0;
    // Whether the job itself named the option, which beats a queue default where two options
    // set the same thing.
    virtual bool Named(const char* keyword) const = 0;
};

// Codes set one by one, for a front end without a PPD.
class OptionCodes : public JobOptions {
public:
    explicit OptionCodes(int model) : m_model(model) {}

    // `named`: the job asked for it, rather than a printer default.
    void Set(const std::string& keyword, int code, bool named = false);

    int Model() const override { return m_model; }
    int Code(const char* keyword) const override;
    bool Named(const char* keyword) const override;

private:
    int m_model;
    std::map<std::string, int> m_codes;
    std::set<std::string> m_named;
};
