/*
 * Checks how IPP attribute values become the job settings the engine reads, and which attributes
 * and labels a model offers. The fixture names the PPD folder before each test, and its Decode
 * helper turns one attribute map into a JobInfo while gathering warnings in a list the test then
 * inspects. Tests that expect a failure or vary the device's direction call DecodeJobSettings
 * directly. The folder is set by a free function and outlives a test, so decoding and listing
 * depend on the last call to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PrinterApp/Settings.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Runs before each test, so the nonexistent folder one test sets cannot carry over into the
    // next.
    void SetUp() override { SetPpdFolder(ZAVCP_TEST_PPD_DIR); }

    // Needs a driver name that FindCardModel knows, because the result is dereferenced unchecked.
    // A failed decode is recorded without stopping the test, and the JobInfo is returned all the
    // same.
    JobInfo Decode(const char* driver, const std::map<std::string, std::string>& ipp) {
        JobInfo info;
        // One test decodes many rows through the same list; without this, a warning from one row
        // would still be there when the next is checked.
        warnings.clear();
        EXPECT_TRUE(DecodeJobSettings(*FindCardModel(driver), ipp, 7, false, info, warnings));
        return info;
    }

    std::vector<std::string> warnings;
};

// Each IPP value reaches the engine as the filter decodes the PPD choice it names.
TEST_F(SettingsTest, AttributesDecodeAsTheFilterDecodesTheirChoices) {
    struct Row {
        const char* driver;
        std::map<std::string, std::string> ipp;
        // Looks only at the getters its row is about, so other settings may change without failing
        // the row.
        std::function<bool(const JobInfo&)> holds;
    };
    const Row rows[] = {
        {"zavcp_120",
         {},
         [](const JobInfo& j) {
             // With no attributes given, these are the defaults. Bidirection is off because Decode
             // passes false for it.
             return j.Printer() == PRINTER_VELA && j.Ribbon() == RBN_YMCKO && j.IsSimplex() &&
                    !j.IsMonoPrint() && j.UsedCMS() && !j.Bidirection();
         }},
        {"zavcp_120",
         {{"ribbon", "ymck-half"}, {"color-management", "false"}},
         [](const JobInfo& j) { return j.Ribbon() == RBN_YMCK_HALF && !j.UsedCMS(); }},
        {"zavcp_122",
         {{"sides", "two-sided-long-edge"}, {"print-color-mode", "monochrome"}},
         [](const JobInfo& j) { return j.IsDuplex() && j.IsMonoPrint(); }},
        {"zavcp_122",
         {{"sides", "one-sided"}, {"print-color-mode", "color"}},
         [](const JobInfo& j) { return j.IsSimplex() && !j.IsMonoPrint(); }},
        {"zavcp_240",
         {{"twice-transfer", "after"}, {"black-extraction", "medium"}},
         [](const JobInfo& j) {
             // The keyword "after" arrives as the number 2.
             return j.TwiceTransfer() == 2 && j.BlackExtraction() == BLACK_EXTRACTION_MEDIUM;
         }},
        {"zavcp_350",
         {{"erase-back", "custom-back-mask"},
          {"offset-along-front", "-20"},
          {"print-area-back", "rewritable"},
          {"contrast-front", "-30"}},
         [](const JobInfo& j) {
             // Index 0 is the front: "offset-along-front" and "contrast-front" are read back with
             // it, and their minus signs must survive.
             return j.HydraVerOffsetOfErasable(0) == -20 && j.HydraPrintAreaB() == 2 &&
                    j.ContrastValue(0) == -30;
         }},
        {"zavcp_121",
         {{"card-input", "b"}, {"erase-front", "iso"}, {"rotation", "front"}},
         [](const JobInfo& j) {
             return j.RWCardInput() == RW_CARD_INPUT_B && j.RWErasing(0) == RW_ERASING_ISO &&
                    j.NeedRotate(0);
         }},
    };
    for (const Row& row : rows) {
        JobInfo info = Decode(row.driver, row.ipp);
        EXPECT_TRUE(row.holds(info)) << row.driver << " " << row.ipp.size() << " attributes";
        // The message is built only when the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(warnings.empty()) << row.driver << ": " << warnings.front();
    }
}

// A number between the PPD's steps takes the nearest; a value the model lacks keeps the
// default; both say so.
TEST_F(SettingsTest, ValuesThePrinterLacksKeepTheNearestOrTheDefault) {
    // 14 is no step of the PPD and lands on 10, four away. "ymc" is no choice of this model, so
    // the ribbon stays at ymcko.
    JobInfo info = Decode("zavcp_120", {{"brightness-front", "14"}, {"ribbon", "ymc"}});
    EXPECT_EQ(info.BrightnessValue(0), 10);
    EXPECT_EQ(info.Ribbon(), RBN_YMCKO);
    // Stops the test here if the count differs, since the next lines index the list.
    ASSERT_EQ(warnings.size(), 2u);
    // The ribbon's warning comes first although "brightness-front" sorts before "ribbon" in the
    // map, so the order of warnings is not that of the attributes.
    EXPECT_EQ(warnings[0], "This printer offers no ribbon=ymc; printing with ribbon=ymcko.");
    EXPECT_EQ(warnings[1], "Printing with brightness-front=10, the nearest to 14.");
}

// The vendor attributes a model offers are its PPD's options, with their choices as IPP
// keywords; none of them is an option the model lacks.
TEST_F(SettingsTest, ModelsOfferTheirPpdsOptions) {
    // Returns a pointer into the vector it is given, or null if the name is not there. The vector
    // has to outlive the pointer, which is why vela and lyra are named variables.
    auto find = [](const std::vector<SettingValues>& all, const std::string& name) {
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const SettingValues& v) { return v.name == name; });
        return it != all.end() ? &*it : nullptr;
    };
    std::vector<SettingValues> vela = ModelSettings(*FindCardModel("zavcp_120"));
    const SettingValues* halftone = find(vela, "halftone");
    ASSERT_NE(halftone, nullptr);
    // Compares the whole list, so the order of the keywords counts too.
    EXPECT_EQ(halftone->keywords,
              (std::vector<std::string>{"error-diffusion", "ordered", "threshold"}));
    const SettingValues* brightness = find(vela, "brightness-back");
    ASSERT_NE(brightness, nullptr);
    EXPECT_EQ(brightness->kind, SettingValues::Integer);
    EXPECT_EQ(brightness->min, -100);
    EXPECT_EQ(brightness->max, 100);
    // The default is kept as text even for an integer attribute.
    EXPECT_EQ(brightness->fallback, "0");
    EXPECT_EQ(find(vela, "erase-front"), nullptr);
    EXPECT_EQ(find(vela, "twice-transfer"), nullptr);

    std::vector<SettingValues> lyra = ModelSettings(*FindCardModel("zavcp_121"));
    EXPECT_EQ(find(lyra, "ribbon"), nullptr);
    ASSERT_NE(find(lyra, "erase-front"), nullptr);
    EXPECT_EQ(find(lyra, "erase-front")->fallback, "black");
    // PAPPL takes at most 32 vendor attributes per printer.
    EXPECT_LE(ModelSettings(*FindCardModel("zavcp_350")).size(), 32u);
}

// The web interface names the attributes and their values with the PPDs' texts in the
// client's language; one the PPDs do not have reads English.
TEST_F(SettingsTest, LabelsAreThePpdsTextsInTheirLanguage) {
    // Each row is a language and one complete line of the label text. An attribute's key is its
    // name, and a value's key is the name, a dot and the keyword.
    const std::pair<const char*, const char*> rows[] = {
        {"en", "\"ribbon\" = \"Ribbon\";"},
        {"en", "\"ribbon.ymck-half\" = \"YMCK, half-card colour\";"},
        {"de", "\"ribbon\" = \"Farbband\";"},
        {"de", "\"erase-back.custom-back-mask\" = \"Eigene Maske der Rückseite\";"},
        {"fr", "\"card-input.f\" = \"Entrée F\";"},
        {"fr", "\"split-ribbon\" = \"Couleur au recto, noir au verso\";"},
        {"es",
         "\"black-extraction.low\" = "
         "\"Bajo (casi negro, como el negro K=100 listo para imprimir)\";"},
        {"it", "\"ribbon\" = \"Ribbon\";"},
    };
    // The line breaks on both sides make the match a whole line, and the one put before the text
    // lets its first line match as well.
    for (const auto& [language, line] : rows)
        EXPECT_NE(("\n" + SettingLabels(language)).find(std::string("\n") + line + "\n"),
                  std::string::npos)
            << language << ": " << line;
}

// Without the PPD, decoding returns false and the list of settings is empty. The model itself must
// still be found, as both calls dereference it.
TEST_F(SettingsTest, AMissingPpdFailsTheJob) {
    SetPpdFolder("/nonexistent");
    JobInfo info;
    EXPECT_FALSE(DecodeJobSettings(*FindCardModel("zavcp_120"), {}, 1, false, info, warnings));
    EXPECT_TRUE(ModelSettings(*FindCardModel("zavcp_120")).empty());
}

// The status is read only where the device can carry the printer's reply.
TEST_F(SettingsTest, TheDeviceDecidesWhetherTheStatusIsRead) {
    // Only the flag differs between the two rounds, so the change in Bidirection can come from
    // nothing else.
    for (bool bidirectional : {false, true}) {
        JobInfo info;
        ASSERT_TRUE(
            DecodeJobSettings(*FindCardModel("zavcp_122"), {}, 1, bidirectional, info, warnings));
        EXPECT_EQ(info.Bidirection(), bidirectional);
    }
}

}  // namespace
