// The job settings as IPP attributes: one table maps each to the keyword of the filter's PPD
// option, so both front ends decode the same choices into the engine's JobInfo.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Job/JobInfo.h"
#include "PrinterApp/Models.h"

// An attribute's IPP values: keywords, an integer range or a boolean.
struct SettingValues {
    enum Kind { Keyword, Integer, Boolean };
    std::string name;  // IPP attribute, e.g. "ribbon"
    Kind kind = Keyword;
    std::vector<std::string> keywords;
    int min = 0;
    int max = 0;
    std::string fallback;  // the default, as IPP writes it
};

// Root of the models' configuration folders (the compiled-in one until then).
void SetConfigRoot(const std::string& root);
// The folder of the models' PPDs (the installed one until then).
void SetPpdFolder(const std::string& folder);
std::string PpdPath(const CardModel& model);

// The vendor attributes the model offers, with their values and defaults; empty when its PPD
// cannot be read.
std::vector<SettingValues> ModelSettings(const CardModel& model);

// The web interface's names of the vendor attributes and their values ("ribbon",
// "ribbon.ymck-half") in `language` ("en", "de"), the PPDs' texts and their translations, as
// the lines of a .strings file.
std::string SettingLabels(const std::string& language);

// The model's card in points, as the filter's PPD gives it; false when it cannot be read.
bool CardPageSize(const CardModel& model, float& width, float& length);

// The job's settings from its IPP attributes (name to value as IPP writes it: vendor
// attributes, "sides", "print-color-mode"); absent ones keep the model's defaults. Values the
// model does not offer are left out with a warning each. False when the PPD cannot be read.
// `bidirectional`: the device carries the printer's replies, so the job reads its status.
bool DecodeJobSettings(const CardModel& model, const std::map<std::string, std::string>& ipp,
                       int jobId, bool bidirectional, JobInfo& info,
                       std::vector<std::string>& warnings);
