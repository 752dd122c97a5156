// The generated configuration folders: found where the filter looks for each model, masks of
// the stated sizes and areas, and profiles that leave colours as they are.
#include <cups/ppd.h>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Job/JobInfo.h"
#include "Job/PpdOptions.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace fs = std::filesystem;

namespace {

// The model's folder in the build tree, taken from the filter's own settings for its PPD.
std::string BuildFolder(int model) {
    std::string ppdPath = std::string(ZAVCP_PPD_BUILD_DIR) + "/zv" + std::to_string(model) + ".ppd";
    ppd_file_t* ppd = ppdOpenFile(ppdPath.c_str());
    if (ppd == nullptr)
        return "";
    JobInfo info;
    // PpdOptions gets the open PPD, so the settings are decoded before ppdClose; only info is used
    // after it.
    info.Initialize(PpdOptions(ppd, nullptr), "1");
    ppdClose(ppd);
    std::string folder = info.ConfigFolder();
    std::string root = ZAVCP_CONFIG_ROOT;
    // The folder must start with the configured root, because only what follows the root is
    // carried over to the build tree. Another prefix gives an empty string, as does a PPD that
    // cannot be opened.
    if (folder.compare(0, root.size(), root) != 0)
        return "";
    // Callers append a file name directly to the result, so the folder has to end with a slash.
    return std::string(ZAVCP_CONFIG_BUILD_DIR) + "/" + folder.substr(root.size());
}

// A one-bit BMP as the masks are stored, read on its own terms.
struct Mask {
    // Stays false until ReadMask has passed its last check. IsWhite does no bounds check, so test
    // ok before reading pixels.
    bool ok = false;
    unsigned width = 0, height = 0;
    // True when palette entry 0 is black and entry 1 is white. IsWhite looks at the bit alone, so
    // its answer means white only if this holds.
    bool entry0Black = false;
    std::vector<uint8_t> data;
    unsigned pitch = 0;

    // Row y counted from the top of the picture.
    bool IsWhite(unsigned x, unsigned y) const {
        // The bottom row is stored first, so the top row, y = 0, is the last one: row 1015 of a
        // mask 1016 high.
        const uint8_t* row = &data[(height - 1 - y) * static_cast<size_t>(pitch)];
        // The leftmost pixel of a byte is its highest bit: x = 10 is in byte 1, shifted down by 5.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    }
    size_t CountWhite() const {
        size_t n = 0;
        // Counts by pixel and not by byte, because rows carry padding bits: 656 pixels fill 82
        // bytes of an 84-byte row.
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                n += IsWhite(x, y);
        return n;
    }
};

// Reads a little-endian number by starting at its highest byte: 0x90 0x02 gives 2, then 0x290 =
// 656. The caller must make sure that at + bytes lies within the vector.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

Mask ReadMask(const std::string& path) {
    Mask mask;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 62 bytes are the 14-byte file header, a 40-byte info header and two 4-byte palette entries.
    // Offset 28 holds the bits per pixel and offset 30 the compression, where 0 means none. A file
    // that cannot be opened leaves the vector empty and ends here too.
    if (b.size() < 62 || b[0] != 'B' || b[1] != 'M' || Le(b, 28, 2) != 1 || Le(b, 30, 4) != 0)
        return mask;
    int32_t height = static_cast<int32_t>(Le(b, 22, 4));
    if (height <= 0)
        return mask;  // the masks are stored bottom-up
    mask.width = Le(b, 18, 4);
    mask.height = static_cast<unsigned>(height);
    // BMP rows are padded to a multiple of four bytes: 1324 pixels need 165.5 bytes and take 168.
    mask.pitch = (mask.width + 31) / 32 * 4;
    // The palette follows the info header, whose own length is at offset 14; with the usual 40
    // bytes it starts at 54.
    size_t paletteAt = 14 + Le(b, 14, 4);
    size_t dataAt = Le(b, 10, 4);
    if (b.size() < dataAt + static_cast<size_t>(mask.pitch) * mask.height)
        return mask;
    // The fourth byte of a palette entry is reserved, so it is masked off before the colours are
    // compared.
    mask.entry0Black =
        (Le(b, paletteAt, 4) & 0xFFFFFF) == 0 && (Le(b, paletteAt + 4, 4) & 0xFFFFFF) == 0xFFFFFF;
    mask.data.assign(b.begin() + dataAt, b.end());
    mask.ok = true;
    return mask;
}

// With the error code, a folder that cannot be opened yields an empty set instead of an exception,
// and the caller's comparison then lists what is absent.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

const std::set<std::string> kColourFiles = {
    "sRGB.icc",   "cms.icc",     "kValid.bmp", "kValidR.bmp", "oValid.bmp", "oValidR.bmp",
    "fValid.bmp", "fValidR.bmp", "hValid.bmp", "hValidR.bmp", "iValid.bmp", "iValidR.bmp",
    "sValid.bmp", "sValidR.bmp", "wValid.bmp", "wValidR.bmp"};
const std::set<std::string> kEraseFiles = {
    "erasing_black.bmp",    "erasing_white.bmp",  "erasing_ISO.bmp",     "erasing_AFNOR.bmp",
    "erasing_Magnetic.bmp", "erasing_custom.bmp", "erasing_custom_r.bmp"};

TEST(ConfigData, EachModelFolderHoldsTheFilesItReads) {
    for (const ModelInfo& row : kModels) {
        const int model = row.number;
        std::string folder = BuildFolder(model);
        // Checked first because FilesIn would turn an empty path into an empty set, which could
        // pass for a model that expects no files.
        ASSERT_FALSE(folder.empty()) << "model " << model;
        std::set<std::string> expected;
        if (row.colour)
            expected = kColourFiles;
        if (row.rewritableWidth != 0)
            expected.insert(kEraseFiles.begin(), kEraseFiles.end());
        // Set equality fails on a surplus file as well as on an absent one. A model that is both
        // colour and rewritable needs the two lists together.
        EXPECT_EQ(FilesIn(folder), expected) << "model " << model << " in " << folder;
    }
}

TEST(ConfigData, PanelMasksHaveTheirSizeAndCoverTheWholeCard) {
    struct Row {
        int model;
        const char* file;
        unsigned width, height;
        bool white;  // the interval masks mark no area
    };
    // The size is stated for each file because it does not follow from the model: for 241,
    // kValidR.bmp is 1324 by 2112 but oValidR.bmp is 656 by 1016.
    const Row rows[] = {
        {120, "kValid.bmp", 656, 1016, false},  {123, "kValidR.bmp", 656, 1016, false},
        {240, "kValid.bmp", 1324, 2112, false}, {241, "kValidR.bmp", 1324, 2112, false},
        {122, "oValid.bmp", 656, 1016, false},  {241, "oValidR.bmp", 656, 1016, false},
        {240, "fValid.bmp", 1324, 2112, false}, {240, "hValidR.bmp", 1324, 2112, false},
        {241, "sValid.bmp", 1324, 2112, false}, {350, "wValidR.bmp", 1324, 2112, false},
        {240, "iValid.bmp", 1324, 2112, true},  {241, "iValidR.bmp", 1324, 2112, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + " " + row.file);
        Mask mask = ReadMask(BuildFolder(row.model) + row.file);
        ASSERT_TRUE(mask.ok);
        EXPECT_TRUE(mask.entry0Black);
        EXPECT_EQ(mask.width, row.width);
        EXPECT_EQ(mask.height, row.height);
        EXPECT_EQ(mask.CountWhite(), row.white ? size_t{row.width} * row.height : 0u);
    }
}

// Points of a landscape card, front up, in millimetres from its left and top edges, found
// on the portrait mask with the card turned a quarter clockwise and centred at 300 dpi.
struct CardPoint {
    double x, y;
};

bool WhiteAt(const Mask& mask, CardPoint p) {
    const double dotsPerMm = 300 / 25.4;
    // The card's top edge lies at the right of the mask, so y is subtracted from the far edge; the
    // first term is the overhang beyond the card on one side. On a 656-dot mask, y = 24 gives 0.78
    // + 53.98 - 24 = 30.76 mm, which is column 363.
    double across = (mask.width / dotsPerMm - 53.98) / 2 + 53.98 - p.y;
    double along = (mask.height / dotsPerMm - 85.60) / 2 + p.x;
    return mask.IsWhite(static_cast<unsigned>(across * dotsPerMm),
                        static_cast<unsigned>(along * dotsPerMm));
}

TEST(ConfigData, EraseMasksLeaveWhiteTheAreasTheirNamesSay) {
    struct Named {
        const char* name;
        CardPoint at;
    };
    const Named points[] = {
        {"ISO contacts", {15.0, 24.0}},
        {"AFNOR contacts", {15.0, 12.0}},
        {"stripe", {42.8, 8.0}},
        {"stripe, left end", {1.0, 1.0}},
        {"stripe, right end", {84.6, 15.0}},
        {"centre", {42.8, 27.0}},
        {"below the chip", {15.0, 40.0}},
        {"lower right", {70.0, 45.0}},
        {"right of the chip", {35.0, 24.0}},
    };
    const std::set<std::string> everywhere = {
        "ISO contacts", "AFNOR contacts", "stripe",      "stripe, left end", "stripe, right end",
        "centre",       "below the chip", "lower right", "right of the chip"};
    const double dotsPerMm = 300 / 25.4;
    for (int model : {121, 350}) {
        unsigned width = model == 121 ? 648 : 656;
        double widthMm = width / dotsPerMm, heightMm = 1016 / dotsPerMm;
        // The band runs the full length of the mask and takes in the overhang on its side: at 656
        // dots, (0.78 + 16.5) mm by 86.02 mm, about 1486.5 square millimetres.
        double stripeMm2 = ((widthMm - 53.98) / 2 + 16.5) * heightMm;
        struct Row {
            const char* file;
            std::set<std::string> whiteAt;
            double whiteMm2;  // area left white
        };
        const Row rows[] = {
            {"erasing_black.bmp", {}, 0},
            {"erasing_white.bmp", everywhere, widthMm * heightMm},
            {"erasing_custom.bmp", {}, 0},
            {"erasing_custom_r.bmp", {}, 0},
            {"erasing_ISO.bmp", {"ISO contacts"}, 13 * 13},
            {"erasing_AFNOR.bmp", {"AFNOR contacts"}, 13 * 13},
            // The older chip position lies in the stripe band of the other side.
            {"erasing_Magnetic.bmp",
             {"stripe", "stripe, left end", "stripe, right end", "AFNOR contacts"},
             stripeMm2},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(model) + " " + row.file);
            Mask mask = ReadMask(BuildFolder(model) + row.file);
            ASSERT_TRUE(mask.ok);
            EXPECT_TRUE(mask.entry0Black);
            EXPECT_EQ(mask.width, width);
            EXPECT_EQ(mask.height, 1016u);
            // Each point is checked both ways: one that is not listed in whiteAt must be black, so
            // an area that spreads too far fails as well.
            for (const Named& point : points)
                EXPECT_EQ(WhiteAt(mask, point.at), row.whiteAt.count(point.name) == 1)
                    << point.name;
            // Three per cent allows for edges rounded to dots. Where no white is expected only the
            // 0.01 remains, and as a dot covers about 0.007 square millimetres, a second stray dot
            // already fails.
            EXPECT_NEAR(mask.CountWhite() / (dotsPerMm * dotsPerMm), row.whiteMm2,
                        row.whiteMm2 * 0.03 + 0.01);
        }
    }
}

using Profile = std::unique_ptr<void, cmsBool (*)(cmsHPROFILE)>;

TEST(ConfigData, PlaceholderPrinterProfileLeavesColoursUnchanged) {
    for (int model : {120, 240, 350}) {
        std::string folder = BuildFolder(model);
        Profile in(cmsOpenProfileFromFile((folder + "sRGB.icc").c_str(), "r"), &cmsCloseProfile);
        Profile out(cmsOpenProfileFromFile((folder + "cms.icc").c_str(), "r"), &cmsCloseProfile);
        ASSERT_TRUE(in && out) << folder;
        EXPECT_EQ(cmsGetDeviceClass(out.get()), cmsSigOutputClass);
        // Declared after both profiles, so it is deleted before they are closed.
        std::unique_ptr<void, void (*)(cmsHTRANSFORM)> transform(
            cmsCreateTransform(in.get(), TYPE_RGB_8, out.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0),
            &cmsDeleteTransform);
        ASSERT_TRUE(transform);
        const uint8_t colours[][3] = {{255, 0, 0}, {0, 128, 255},   {200, 200, 200},
                                      {0, 0, 0},   {255, 255, 255}, {30, 160, 90}};
        for (const auto& colour : colours) {
            uint8_t result[3];
            cmsDoTransform(transform.get(), colour, result, 1);
            // One step of difference is allowed for rounding to 8 bits on the way through the two
            // profiles.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(result[c], colour[c], 1)
                    << "channel " << c << " of colour " << int(colour[0]) << "," << int(colour[1])
                    << "," << int(colour[2]);
        }
    }
}

}  // namespace
