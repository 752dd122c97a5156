// Writes small PPD files: a model number and a few options with coded choices.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct PpdOption {
    std::string keyword;
    // (choice name, code string) pairs.
    std::vector<std::pair<std::string, std::string>> choices;
    // Name of the default choice; it need not be one of the choices.
    std::string defaultChoice;
};

// An option whose choices are named "c<code>" for each code, defaulting to `def`'s choice.
PpdOption NumberedOption(const std::string& keyword, const std::vector<std::string>& codes,
                         const std::string& def);

// modelNumber 0 leaves out *cupsModelNumber.
std::string PpdText(int modelNumber, const std::vector<PpdOption>& options);
bool WritePpd(const std::string& path, int modelNumber, const std::vector<PpdOption>& options);
