// The PPDs' texts as a client in another language reads them: libcups picks the PPD's
// translations for the user's language, and English stays the PPD's own text.
#include <cups/cups.h>
#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "Model/Model.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

std::string PpdPath(int model) {
    return std::string(ZAVCP_PPD_BUILD_DIR) + "/zv" + std::to_string(model) + ".ppd";
}

// The texts of a PPD localized for `locale`, by "Option", "Option/Choice" and "[Group]".
// libcups keeps a thread's language once it has looked it up, so each read has a thread.
std::map<std::string, std::string> Texts(int model, const char* locale) {
    std::map<std::string, std::string> texts;
    const char* saved = getenv("LC_ALL");
    const std::string previous = saved != nullptr ? saved : "";
    setenv("LC_ALL", locale, 1);
    std::thread([&] {
        ppd_file_t* ppd = ppdOpenFile(PpdPath(model).c_str());
        if (ppd == nullptr)
            return;
        ppdLocalize(ppd);
        for (int g = 0; g < ppd->num_groups; ++g)
            texts["[" + std::string(ppd->groups[g].name) + "]"] = ppd->groups[g].text;
        for (ppd_option_t* option = ppdFirstOption(ppd); option != nullptr;
             option = ppdNextOption(ppd)) {
            texts[option->keyword] = option->text;
            for (int i = 0; i < option->num_choices; ++i)
                texts[std::string(option->keyword) + "/" + option->choices[i].choice] =
                    option->choices[i].text;
        }
        ppdClose(ppd);
    }).join();
    if (saved != nullptr)
        setenv("LC_ALL", previous.c_str(), 1);
    else
        unsetenv("LC_ALL");
    return texts;
}

TEST(PpdLanguages, ClientsReadTheTextsOfTheirLanguage) {
    struct Row {
        const char* locale;
        int model;
        const char* key;
        const char* text;
    };
    const Row rows[] = {
        {"de_DE.UTF-8", 120, "Rbn", "Farbband"},
        {"de_DE.UTF-8", 120, "Rbn/YMCK-Half", "YMCK, Farbe auf halber Karte"},
        {"de_DE.UTF-8", 350, "[Rewritable]", "Wiederbeschreibbarer Bereich"},
        {"de_DE.UTF-8", 350, "EraseBack/ISO", "Alles außer den ISO-7816-Kontakten"},
        {"fr_FR.UTF-8", 121, "CardInput", "Entrée des cartes"},
        {"fr_FR.UTF-8", 121, "Rotation/Front", "Oui"},
        {"fr_FR.UTF-8", 123, "Rotation/Front", "Recto"},
        // A region of its own falls back to the language's texts.
        {"fr_CA.UTF-8", 240, "TwiceTrans/Before", "Avant le contenu"},
        {"es_ES.UTF-8", 350, "BlackExtraction/Low",
         "Bajo (casi negro, como el negro K=100 listo para imprimir)"},
        {"es_MX.UTF-8", 122, "DualSidePrinting/Duplex", "Anverso y reverso"},
        {"es_ES.UTF-8", 241, "PageSize/CR80", "Tarjeta CR80"},
        // English, and a language without translations, read the PPD's own texts.
        {"C", 120, "Rbn/YMCK-Half", "YMCK, half-card colour"},
        {"en_GB.UTF-8", 350, "[Rewritable]", "Rewritable area"},
        {"it_IT.UTF-8", 121, "CardInput", "Card input"},
    };
    for (const Row& row : rows) {
        auto texts = Texts(row.model, row.locale);
        EXPECT_EQ(texts[row.key], row.text) << row.locale << " " << row.model << " " << row.key;
    }
}

// Every option is worded in each language, none left in English by a catalog that copies it.
// ppdc leaves PageRegion, which dialogs do not show, in English, as CUPS's own PPDs have it.
TEST(PpdLanguages, EveryOptionHasItsOwnTextInEachLanguage) {
    for (const ModelInfo& model : kModels) {
        auto english = Texts(model.number, "C");
        ASSERT_FALSE(english.empty()) << "cannot open " << PpdPath(model.number);
        for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8"}) {
            auto texts = Texts(model.number, locale);
            for (const auto& [key, text] : english) {
                if (key.find('/') != std::string::npos || key[0] == '[' || key == "PageRegion")
                    continue;
                EXPECT_NE(texts[key], text) << locale << " " << model.number << " " << key;
            }
        }
    }
}

}  // namespace
