// The model table against what is written elsewhere about the models: the README's tables,
// the PPDs built from the driver file and the inspector's usage text.
#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Model/Model.h"
#include "inspect/Inspect.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Without a default the compiler can warn about a family that has no text here. A value outside
// the enum falls through to an empty text.
const char* FamilyText(ModelFamily family) {
    switch (family) {
        case ModelFamily::DirectToCard:
            return "direct to card";
        case ModelFamily::Rewritable:
            return "rewritable";
        case ModelFamily::Retransfer:
            return "retransfer";
        case ModelFamily::ColourRewritable:
            return "colour and rewritable";
    }
    return "";
}

// The README's row of a model in the table of models.
std::string ModelRow(const ModelInfo& m) {
    // The sign between the numbers is ×, not the letter x, and the README has to use the same one.
    const std::string dots = std::to_string(m.cardWidth) + " × " + std::to_string(m.cardHeight);
    const std::string dpi =
        std::to_string(m.baseDpi) + " dpi" + (m.selectableDpi ? ", finer along" : "");
    // Model 121 has no colour panels: its rewritable bitmap's order.
    const RowOrder rows = m.colour ? m.colourRows : m.rewritableRows;
    // A width of zero stands for a model without a rewritable bitmap and is written as "none".
    const std::string bitmap =
        m.rewritableWidth != 0 ? std::to_string(m.rewritableWidth) + " dots" : "none";
    // The row is compared as plain text, so column order, spacing and wording must equal the
    // README's exactly.
    return "| " + std::to_string(m.number) + " | " + m.name + " | " + FamilyText(m.family) + " | " +
           dots + " | " + dpi + " | " +
           (rows == RowOrder::TopFirst ? "top first" : "bottom first") + " | " +
           (m.frames == FrameFormat::Extended ? "extended" : "basic") + " | " +
           std::to_string(m.replyLength) + " | " + bitmap + " |";
}

// A README that can't be opened yields no lines, which then fails the comparison with the model
// rows.
std::vector<std::string> ReadmeLines(const std::regex& shape) {
    std::ifstream in(std::string(ZAVCP_SOURCE_DIR) + "/README.md");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, shape))
            lines.push_back(line);
    }
    return lines;
}

TEST(ModelTable, ReadmeTablesHaveOneRowPerModelAsTheTableSays) {
    std::vector<std::string> models;
    std::vector<std::string> folders;
    for (const ModelInfo& m : kModels) {
        models.push_back(ModelRow(m));
        folders.push_back("| " + std::to_string(m.number) + " | `" + m.folder + "` |");
    }
    // The second cell tells the two tables apart: a capitalised name here, a backquoted folder
    // below. Vectors are compared, so the README rows must also follow the order of kModels. The
    // pattern accepts only names of one capital and then small letters; a name of another form
    // needs a wider pattern, or its row is not picked up.
    EXPECT_EQ(ReadmeLines(std::regex(R"(^\| \d+ \| [A-Z][a-z]+ \|)")), models);
    EXPECT_EQ(ReadmeLines(std::regex(R"(^\| \d+ \| `)")), folders);
}

TEST(ModelTable, EveryRowHasItsPpdAndEveryPpdItsRow) {
    std::set<int> rows;
    for (const ModelInfo& m : kModels) {
        // insert reports false in second when the number is already in the set.
        EXPECT_TRUE(rows.insert(m.number).second) << "model " << m.number << " twice";
        // Compares addresses: the lookup must return the table's own row, not a copy or another
        // row with that number.
        EXPECT_EQ(FindModel(m.number), &m);
    }
    std::set<int> ppds;
    for (const auto& entry : std::filesystem::directory_iterator(ZAVCP_PPD_BUILD_DIR)) {
        const std::string name = entry.path().filename().string();
        std::smatch match;
        // zv121.ppd gives 121; files with other names in the build folder are skipped.
        if (!std::regex_match(name, match, std::regex(R"(zv(\d+)\.ppd)")))
            continue;
        const int number = std::stoi(match[1].str());
        ppds.insert(number);
        ppd_file_t* ppd = ppdOpenFile(entry.path().c_str());
        ASSERT_NE(ppd, nullptr) << name;
        // The number inside the PPD must agree with the one in its file name.
        EXPECT_EQ(ppd->model_number, number) << name;
        ppdClose(ppd);
    }
    // Set equality catches both a model without a PPD and a PPD without a model.
    EXPECT_EQ(ppds, rows);
    EXPECT_EQ(FindModel(0), nullptr);
}

TEST(ModelTable, InspectorUsageNamesEveryModel) {
    const std::string usage = zvinspect::kUsage;
    for (const ModelInfo& m : kModels)
        EXPECT_NE(usage.find(std::to_string(m.number)), std::string::npos) << m.number;
}

}  // namespace
