/*
 * Assembles a PPD as one string and saves it to a file. The text is a fixed header, an optional
 * model number, one filter line and then a PickOne group per option, in the order given. Option
 * names, choices and codes are inserted as they are, so a double quote inside a code would end its
 * value early.
 */
#include "support/PpdWriter.h"

#include <fstream>

PpdOption NumberedOption(const std::string& keyword, const std::vector<std::string>& codes,
                         const std::string& def) {
    // The default is stored by name and not checked against the codes: codes {"0", "2"} with def
    // "2" give choices c0 and c2 and the default c2.
    PpdOption option{keyword, {}, "c" + def};
    for (const std::string& code : codes)
        option.choices.emplace_back("c" + code, code);
    return option;
}

std::string PpdText(int modelNumber, const std::vector<PpdOption>& options) {
    std::string t =
        "*PPD-Adobe: \"4.3\"\n"
        "*FormatVersion: \"4.3\"\n"
        "*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n"
        "*PCFileName: \"ZVTEST.PPD\"\n"
        "*Manufacturer: \"Test\"\n"
        "*Product: \"(Test Card Printer)\"\n"
        "*ModelName: \"Test Card Printer\"\n"
        "*ShortNickName: \"Test Card Printer\"\n"
        "*NickName: \"Test Card Printer\"\n"
        "*PSVersion: \"(3010.000) 0\"\n"
        "*LanguageLevel: \"3\"\n"
        "*ColorDevice: True\n"
        "*DefaultColorSpace: RGB\n"
        "*FileSystem: False\n"
        "*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n"
        "*TTRasterizer: Type42\n"
        "*cupsVersion: 2.4\n";
    if (modelNumber != 0)
        t += "*cupsModelNumber: " + std::to_string(modelNumber) + "\n";
    t += "*cupsFilter: \"application/vnd.cups-raster 0 rastertozavcp\"\n";
    for (const PpdOption& o : options) {
        t += "*OpenUI *" + o.keyword + "/" + o.keyword + ": PickOne\n";
        t += "*Default" + o.keyword + ": " + o.defaultChoice + "\n";
        for (const auto& choice : o.choices) {
            // A choice c2 with code 2 under keyword Rbn becomes the line *Rbn c2/c2: "2".
            t += "*" + o.keyword + " " + choice.first + "/" + choice.first + ": \"" +
                 choice.second + "\"\n";
        }
        t += "*CloseUI: *" + o.keyword + "\n";
    }
    return t;
}

bool WritePpd(const std::string& path, int modelNumber, const std::vector<PpdOption>& options) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << PpdText(modelNumber, options);
    // Flushing first makes a write error show up in the result; a file that could not be opened
    // also gives false.
    return static_cast<bool>(out.flush());
}
