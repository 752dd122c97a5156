#include "PrinterApp/Strings.h"

#include <deque>
#include <string>

#include "PrinterApp/Settings.h"

namespace {

// The application's own texts, in the PPDs' languages but English, which is the key.
struct Text {
    const char* english;
    const char* de;
    const char* fr;
    const char* es;
};

const Text kTexts[] = {
    {"Last card", "Letzte Karte", "Dernière carte", "Última tarjeta"},
    {"No card printed yet.", "Noch keine Karte gedruckt.", "Aucune carte imprimée pour l'instant.",
     "Todavía no se ha impreso ninguna tarjeta."},
    {"Masks", "Masken", "Masques", "Máscaras"},
    {"front", "Vorderseite", "recto", "anverso"},
    {"back", "Rückseite", "verso", "reverso"},
    {"zavcp card printers", "zavcp-Kartendrucker", "Imprimantes de cartes zavcp",
     "Impresoras de tarjetas zavcp"},
};

// PAPPL's pages in a language with no strings of ours would show the attributes' names
// ("ribbon"): those PAPPL has a translation of its own for read the English texts.
const struct {
    const char* language;
    const char* Text::*text;
} kLanguages[] = {
    {"en", &Text::english}, {"de", &Text::de},      {"fr", &Text::fr},      {"es", &Text::es},
    {"it", &Text::english}, {"ja", &Text::english}, {"pl", &Text::english}, {"tr", &Text::english},
};

}  // namespace

void AddStrings(pappl_system_t* system) {
    // PAPPL keeps the strings it is given for as long as the system lives.
    static std::deque<std::string> files;
    const std::string* english = nullptr;
    for (const auto& language : kLanguages) {
        // The PPDs have no texts in a language that reads ours in English: its file is the
        // English one.
        if (language.text != &Text::english || english == nullptr) {
            std::string file = SettingLabels(language.language);
            for (const Text& text : kTexts)
                file +=
                    std::string("\"") + text.english + "\" = \"" + text.*language.text + "\";\n";
            files.push_back(file);
            if (language.text == &Text::english)
                english = &files.back();
        }
        const std::string& file = language.text == &Text::english ? *english : files.back();
        papplSystemAddStringsData(system,
                                  (std::string("/") + language.language + ".strings").c_str(),
                                  language.language, file.c_str());
    }
}
