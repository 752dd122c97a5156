/*
 * Translates between IPP attributes and the choices of a model's PPD in both directions: the PPD's
 * options become offered values, defaults and label texts, and a job's attributes become marked
 * choices from which JobInfo is initialized. Both directions go through the kSettings table and
 * IppValue, so a value is spelled the same when it is offered and when a job names it. A PPD is
 * opened anew for each call that needs it and closed when the call ends. The state kept between
 * calls is the PPD folder and the configuration root, so both have to be set before the calls that
 * use them.
 */
#include "PrinterApp/Settings.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "Job/PpdOptions.h"
#include "Log/Logger.h"

// The PPD interface is deprecated, yet until the engine decodes keyword/choice pairs of its
// own it is how the filter's choices reach JobInfo.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Read when a job is decoded, so a new root reaches only the jobs decoded after the change.
std::string g_configRoot = ZAVCP_CONFIG_ROOT;

// One row ties an IPP attribute to a PPD option. The attribute's name also forms the keys in
// SettingLabels, so renaming one renames its labels too.
struct Setting {
    const char* attribute;
    const char* keyword;  // of the filter's PPD option
    // Decides how IppValue writes a choice and how FindChoice compares it, so it has to suit the
    // PPD's choices: under Integer a choice without a leading number reads as 0, under Boolean all
    // but "True" reads as "false".
    SettingValues::Kind kind;
};

// Every setting the filter reads from its PPD but the sides and black-only printing, which
// standard attributes carry, and the status read-back, which the device decides. A model
// offers those its PPD has, with the PPD's choices.
const Setting kSettings[] = {
    {"ribbon", "Rbn", SettingValues::Keyword},
    {"split-ribbon", "SplitRibbon", SettingValues::Boolean},
    {"black-extraction", "BlackExtraction", SettingValues::Keyword},
    {"rotation", "Rotation", SettingValues::Keyword},
    {"color-management", "CMS", SettingValues::Boolean},
    {"halftone", "Halftone", SettingValues::Keyword},
    {"collate-copies", "Collate", SettingValues::Boolean},
    {"resolution-color", "ResolutionColor", SettingValues::Keyword},
    {"resolution-mono", "ResolutionMono", SettingValues::Keyword},
    {"brightness-front", "BrightnessF", SettingValues::Integer},
    {"contrast-front", "ContrastF", SettingValues::Integer},
    {"saturation-front", "SaturateF", SettingValues::Integer},
    {"brightness-back", "BrightnessB", SettingValues::Integer},
    {"contrast-back", "ContrastB", SettingValues::Integer},
    {"saturation-back", "SaturateB", SettingValues::Integer},
    {"twice-transfer", "TwiceTrans", SettingValues::Keyword},
    {"card-type", "CardType", SettingValues::Keyword},
    {"card-input", "CardInput", SettingValues::Keyword},
    {"card-output", "CardOutput", SettingValues::Keyword},
    {"print-temperature", "PrintTemp", SettingValues::Integer},
    {"rewrite-speed", "Speed", SettingValues::Integer},
    {"erasing-temperature", "ErasingTemp", SettingValues::Integer},
    {"erase-front", "Erase", SettingValues::Keyword},
    {"erase-back", "EraseBack", SettingValues::Keyword},
    {"print-area-front", "PrintArea", SettingValues::Keyword},
    {"print-area-back", "PrintAreaB", SettingValues::Keyword},
    {"margin-outside-front", "MarginOfNonErasable", SettingValues::Integer},
    {"margin-outside-back", "MarginOfNonErasableB", SettingValues::Integer},
    {"margin-inside-front", "MarginOfErasable", SettingValues::Integer},
    {"margin-inside-back", "MarginOfErasableB", SettingValues::Integer},
    {"offset-across-front", "HorOffsetOfErasable", SettingValues::Integer},
    {"offset-across-back", "HorOffsetOfErasableB", SettingValues::Integer},
    {"offset-along-front", "VerOffsetOfErasable", SettingValues::Integer},
    {"offset-along-back", "VerOffsetOfErasableB", SettingValues::Integer},
};

// sides -> the standard Duplex option.
const std::pair<const char*, const char*> kSides[] = {
    {"one-sided", "None"},
    {"two-sided-long-edge", "DuplexNoTumble"},
    {"two-sided-short-edge", "DuplexTumble"},
};

// A static inside the function is built at the first call, so the folder is ready even when
// another file's static initializer asks for it. The reference lets SetPpdFolder assign to it.
std::string& PpdFolder() {
    static std::string folder = ZAVCP_PPD_DIR;
    return folder;
}

// unique_ptr calls this only for a non-null pointer, so a failed open never reaches ppdClose.
// Option and choice pointers point into the PPD and must not outlive its Ppd.
struct PpdCloser {
    void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using Ppd = std::unique_ptr<ppd_file_t, PpdCloser>;

// Null when the file cannot be opened; the failure is logged here, so callers only have to test
// for it.
Ppd OpenPpd(const CardModel& model) {
    Ppd ppd(ppdOpenFile(PpdPath(model).c_str()));
    if (ppd == nullptr)
        LOGE("The PPD file %s could not be opened.", PpdPath(model).c_str());
    return ppd;
}

// "ErrorDiffusion" -> "error-diffusion", "YMCK-Half" -> "ymck-half".
std::string IppKeyword(const char* choice) {
    std::string out;
    for (const char* p = choice; *p != '\0'; ++p) {
        // A hyphen goes in only where a capital follows a small letter: runs of capitals stay
        // together, and the "H" of "YMCK-Half", which follows "-", gets no second one. The test
        // for the first character comes first because p[-1] would lie before the string.
        if (p != choice && isupper(static_cast<unsigned char>(*p)) &&
            islower(static_cast<unsigned char>(p[-1])))
            out += '-';
        out += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    }
    return out;
}

// IPP writes a boolean choice "true" or "false", the PPD "True" or "False".
std::string IppValue(const Setting& setting, const char* choice) {
    switch (setting.kind) {
        case SettingValues::Keyword:
            return IppKeyword(choice);
        case SettingValues::Integer:
            // Reading and rewriting the number drops the PPD's own spelling: "+5" and "05" both
            // become "5".
            return std::to_string(strtol(choice, nullptr, 10));
        case SettingValues::Boolean:
            return strcmp(choice, "True") == 0 ? "true" : "false";
    }
    return choice;
}

// The option's choice that `value` names; for numbers the nearest one. Null when none does.
const ppd_choice_t* FindChoice(const Setting& setting, const ppd_option_t& option,
                               const std::string& value) {
    // The choices are converted to IPP form rather than the value back to PPD form, since
    // lowercasing cannot be undone. If two choices convert alike, the first one wins.
    if (setting.kind != SettingValues::Integer) {
        for (int i = 0; i < option.num_choices; ++i) {
            if (IppValue(setting, option.choices[i].choice) == value)
                return &option.choices[i];
        }
        return nullptr;
    }
    char* end = nullptr;
    long wanted = strtol(value.c_str(), &end, 10);
    // The whole value has to be a number: "12a" stops at the "a" and is refused. An empty value
    // also ends at the terminator, so it needs its own test.
    if (value.empty() || *end != '\0')
        return nullptr;
    const ppd_choice_t* best = nullptr;
    long bestDistance = 0;
    for (int i = 0; i < option.num_choices; ++i) {
        long distance = labs(strtol(option.choices[i].choice, nullptr, 10) - wanted);
        // The strict comparison gives a tie to the earlier choice: with -10, 0, 10 and a wanted 5
        // the distances are 15, 5, 5, and 0 is taken. A value beyond the range ends at its nearest
        // end, 99 at 10.
        if (best == nullptr || distance < bestDistance) {
            best = &option.choices[i];
            bestDistance = distance;
        }
    }
    return best;
}

// The PPD's texts in `language` by keyword and option keyword or choice: "*de.Translation
// Rbn/Farbband" as "Translation Rbn", "*de.Rbn YMCK/YMCK" as "Rbn YMCK". libcups keeps only the
// translations of the process's own language, so they are read from the file.
std::map<std::string, std::string> Translations(const CardModel& model,
                                                const std::string& language) {
    std::map<std::string, std::string> texts;
    std::ifstream in(PpdPath(model));
    const std::string prefix = "*" + language + ".";
    std::string line;
    while (std::getline(in, line)) {
        // A line shorter than the prefix compares unequal, so it is skipped without a length
        // check.
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        size_t slash = line.find('/', prefix.size());
        size_t colon = line.find(':', slash);
        // The key runs from the prefix to the slash, the text from there to the colon. An empty
        // text is left out, so that Text falls back to the PPD's own wording.
        if (slash != std::string::npos && colon != std::string::npos && colon > slash + 1)
            texts[line.substr(prefix.size(), slash - prefix.size())] =
                line.substr(slash + 1, colon - slash - 1);
    }
    return texts;
}

// The result points into `texts` or is `english` itself, so it has to be copied while both still
// exist, as SettingLabels does by placing it in its map.
const char* Text(const std::map<std::string, std::string>& texts, const std::string& key,
                 const char* english) {
    auto text = texts.find(key);
    return text != texts.end() ? text->second.c_str() : english;
}

}  // namespace

void SetConfigRoot(const std::string& root) {
    g_configRoot = root;
}

void SetPpdFolder(const std::string& folder) {
    PpdFolder() = folder;
}

std::string PpdPath(const CardModel& model) {
    // Works on a copy, so the added slash does not reach the stored folder. An empty folder gets
    // no slash, which would turn the relative path into one from the root.
    std::string folder = PpdFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + model.ppd;
}

std::vector<SettingValues> ModelSettings(const CardModel& model) {
    std::vector<SettingValues> out;
    Ppd ppd = OpenPpd(model);
    if (ppd == nullptr)
        return out;
    for (const Setting& setting : kSettings) {
        const ppd_option_t* option = ppdFindOption(ppd.get(), setting.keyword);
        if (option == nullptr || option->num_choices == 0)
            continue;
        SettingValues values;
        values.name = setting.attribute;
        values.kind = setting.kind;
        values.fallback = IppValue(setting, option->defchoice);
        for (int i = 0; i < option->num_choices; ++i) {
            std::string value = IppValue(setting, option->choices[i].choice);
            values.keywords.push_back(value);
            int number = atoi(value.c_str());
            // The first choice sets both ends; starting from the struct's zeros, choices 5 to 20
            // would give a range from 0. For keywords the numbers carry no meaning.
            values.min = i == 0 ? number : std::min(values.min, number);
            values.max = i == 0 ? number : std::max(values.max, number);
        }
        // An integer setting is passed on by its two ends alone, so a job may ask for a value
        // between two choices; FindChoice then picks the nearest.
        if (setting.kind != SettingValues::Keyword)
            values.keywords.clear();
        out.push_back(values);
    }
    return out;
}

std::string SettingLabels(const std::string& language) {
    std::map<std::string, std::string> labels;
    int count = 0;
    const CardModel* models = CardModels(count);
    for (int m = 0; m < count; ++m) {
        Ppd ppd = OpenPpd(models[m]);
        const auto texts = Translations(models[m], language);
        for (const Setting& setting : kSettings) {
            const ppd_option_t* option =
                ppd != nullptr ? ppdFindOption(ppd.get(), setting.keyword) : nullptr;
            if (option == nullptr)
                continue;
            // The first model's text stands for all, where models word a choice otherwise.
            const std::string keyword = option->keyword;
            labels.emplace(setting.attribute, Text(texts, "Translation " + keyword, option->text));
            // The kind is tested in the loop's condition, so integer and boolean settings get a
            // label for the attribute but none for their values.
            for (int i = 0; i < option->num_choices && setting.kind == SettingValues::Keyword; ++i)
                labels.emplace(std::string(setting.attribute) + "." +
                                   IppValue(setting, option->choices[i].choice),
                               Text(texts, keyword + " " + option->choices[i].choice,
                                    option->choices[i].text));
        }
    }
    std::string out;
    for (const auto& label : labels) {
        std::string text;
        // Quotes and backslashes get a backslash in front, as a bare quote would end the string
        // early: 5" becomes 5\".
        for (char c : label.second)
            text += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        out += "\"" + label.first + "\" = \"" + text + "\";\n";
    }
    return out;
}

bool CardPageSize(const CardModel& model, float& width, float& length) {
    Ppd ppd = OpenPpd(model);
    if (ppd == nullptr)
        return false;
    // Without a name, ppdPageSize returns the marked size, so the defaults have to be marked
    // first.
    ppdMarkDefaults(ppd.get());
    ppd_size_t* size = ppdPageSize(ppd.get(), nullptr);
    if (size == nullptr)
        return false;
    width = size->width;
    length = size->length;
    return true;
}

// Choices are collected first and marked together at the end over the PPD's defaults. `warnings`
// is added to, not cleared, and `info` stays untouched when the PPD cannot be opened.
bool DecodeJobSettings(const CardModel& model, const std::map<std::string, std::string>& ipp,
                       int jobId, bool bidirectional, JobInfo& info,
                       std::vector<std::string>& warnings) {
    Ppd ppd = OpenPpd(model);
    if (ppd == nullptr)
        return false;
    ppdMarkDefaults(ppd.get());
    std::vector<std::pair<std::string, std::string>> marks;
    for (const Setting& setting : kSettings) {
        auto given = ipp.find(setting.attribute);
        const ppd_option_t* option = ppdFindOption(ppd.get(), setting.keyword);
        // An attribute whose option the model's PPD lacks is passed over without a warning; the
        // warning below is for an option that exists but has no such choice.
        if (given == ipp.end() || option == nullptr)
            continue;
        const ppd_choice_t* choice = FindChoice(setting, *option, given->second);
        if (choice == nullptr) {
            warnings.push_back("This printer offers no " + given->first + "=" + given->second +
                               "; printing with " + given->first + "=" +
                               IppValue(setting, option->defchoice) + ".");
            // Nothing is marked, so the default marked above stays in force.
            continue;
        }
        // Keywords and booleans were found by equality, so only an integer can differ here: 7
        // among 0, 5, 10 prints with 5 and warns.
        if (IppValue(setting, choice->choice) != given->second)
            warnings.push_back("Printing with " + given->first + "=" +
                               IppValue(setting, choice->choice) + ", the nearest to " +
                               given->second + ".");
        // The mark takes the choice in the PPD's spelling, which is what libcups looks up.
        marks.emplace_back(setting.keyword, choice->choice);
    }
    // Named, the standard two-sided option decides over the printer's own one.
    std::string named;
    auto sides = ipp.find("sides");
    // Without a Duplex option in the PPD, "sides" has no effect and `named` stays empty.
    if (sides != ipp.end() && ppdFindOption(ppd.get(), "Duplex") != nullptr) {
        for (const auto& row : kSides) {
            if (sides->second == row.first) {
                marks.emplace_back("Duplex", row.second);
                named = std::string("Duplex=") + row.second;
            }
        }
    }
    // "auto" or no value leaves the PPD's default; a value other than "color", such as
    // "monochrome", turns MonoPrint on.
    auto colour = ipp.find("print-color-mode");
    if (colour != ipp.end() && colour->second != "auto")
        marks.emplace_back("MonoPrint", colour->second == "color" ? "False" : "True");
    // On a device that cannot answer a status request would wait for a reply that never comes.
    marks.emplace_back("Bidi", bidirectional ? "True" : "False");

    // cupsAddOption allocates the list and copies the strings, so the list is freed once it has
    // been marked.
    cups_option_t* list = nullptr;
    int count = 0;
    for (const auto& mark : marks)
        count = cupsAddOption(mark.first.c_str(), mark.second.c_str(), count, &list);
    cupsMarkOptions(ppd.get(), count, list);
    cupsFreeOptions(count, list);
    // PpdOptions is built from the marked PPD, so this has to follow cupsMarkOptions.
    info.Initialize(PpdOptions(ppd.get(), named.c_str()), std::to_string(jobId).c_str());
    info.SetConfigRoot(g_configRoot);
    return true;
}
