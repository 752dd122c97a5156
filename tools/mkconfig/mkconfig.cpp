// Writes the configuration folders the filter reads, one per model: the colour profiles and
// the default mask bitmaps. Usage: zavcp-mkconfig OUTPUT_DIR
//
// Masks are portrait pictures of the card as the page is printed; a landscape design is
// turned a quarter clockwise, so its left edge is at the top and its top edge on the right.
// Black marks where a mask applies, white where it does not.
#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Model/Model.h"

namespace {

// ISO/IEC 7810 ID-1 card.
constexpr double kCardLong = 85.60;
constexpr double kCardShort = 53.98;
constexpr double kDotsPerMm = 300 / 25.4;  // the erase masks' resolution

// An area of a landscape card, front up, in millimetres from its left and top edges.
struct CardArea {
    double left, top, right, bottom;
};

// The card areas an erase mask leaves white, with a margin around the parts themselves:
// the contacts of a chip at the ISO 7816-2 position and at the older AFNOR position, and
// the ISO 7811 magnetic stripe band along the top edge, out to the edges of the picture.
const CardArea kIsoContacts = {8.5, 17.5, 21.5, 30.5};
const CardArea kAfnorContacts = {8.5, 5.5, 21.5, 18.5};
const CardArea kMagneticStripe = {-10.0, -10.0, kCardLong + 10.0, 16.5};

struct EraseMask {
    const char* file;
    const CardArea* spared;  // null: the whole picture has the mask's fill
    bool white;
};

// "custom" masks are the places for a user's own; as shipped they erase the whole card.
const EraseMask kEraseMasks[] = {
    {"erasing_black.bmp", nullptr, false},
    {"erasing_white.bmp", nullptr, true},
    {"erasing_ISO.bmp", &kIsoContacts, false},
    {"erasing_AFNOR.bmp", &kAfnorContacts, false},
    {"erasing_Magnetic.bmp", &kMagneticStripe, false},
    {"erasing_custom.bmp", nullptr, false},
    {"erasing_custom_r.bmp", nullptr, false},
};

enum PanelSize { PAGE, OVERLAY, SPECIAL };

struct PanelMask {
    const char* file;
    PanelSize size;
    bool white;
};

// Black-panel and special-panel masks, front and back. Each covers the whole card, except
// the interval masks: an interval area takes all colour and black out of the card, so as
// shipped there is none.
const PanelMask kPanelMasks[] = {
    {"kValid.bmp", PAGE, false},    {"kValidR.bmp", PAGE, false},
    {"oValid.bmp", OVERLAY, false}, {"oValidR.bmp", OVERLAY, false},
    {"fValid.bmp", SPECIAL, false}, {"fValidR.bmp", SPECIAL, false},
    {"hValid.bmp", SPECIAL, false}, {"hValidR.bmp", SPECIAL, false},
    {"sValid.bmp", SPECIAL, false}, {"sValidR.bmp", SPECIAL, false},
    {"wValid.bmp", SPECIAL, false}, {"wValidR.bmp", SPECIAL, false},
    {"iValid.bmp", SPECIAL, true},  {"iValidR.bmp", SPECIAL, true},
};

int Dots(double mm) {
    return static_cast<int>(std::lround(mm * kDotsPerMm));
}

// Paints a landscape card area onto a portrait picture with the card centred on it.
void FillArea(Bitmap& bitmap, const CardArea& area, bool white) {
    double marginAcross = (bitmap.Width() / kDotsPerMm - kCardShort) / 2;
    double marginAlong = (bitmap.Height() / kDotsPerMm - kCardLong) / 2;
    bitmap.Fill(Dots(marginAcross + kCardShort - area.bottom), Dots(marginAlong + area.left),
                Dots(marginAcross + kCardShort - area.top), Dots(marginAlong + area.right), white);
}

bool Write(const Bitmap& bitmap, const std::string& path) {
    if (bitmap.WriteBmp(path))
        return true;
    std::fprintf(stderr, "zavcp-mkconfig: cannot write %s\n", path.c_str());
    return false;
}

using Profile = std::unique_ptr<void, cmsBool (*)(cmsHPROFILE)>;

bool SaveProfile(cmsProfileClassSignature deviceClass, const char* description,
                 const std::string& path) {
    Profile profile(cmsCreate_sRGBProfile(), &cmsCloseProfile);
    if (!profile)
        return false;
    cmsSetDeviceClass(profile.get(), deviceClass);
    std::unique_ptr<cmsMLU, void (*)(cmsMLU*)> text(cmsMLUalloc(nullptr, 1), &cmsMLUfree);
    bool ok = text && cmsMLUsetASCII(text.get(), "en", "US", description) &&
              cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, text.get()) &&
              cmsSaveProfileToFile(profile.get(), path.c_str());
    if (!ok)
        std::fprintf(stderr, "zavcp-mkconfig: cannot write %s\n", path.c_str());
    return ok;
}

bool WriteColourFiles(const ModelInfo& model, const std::string& folder) {
    // The output profile is sRGB too, so colour management changes nothing until a
    // profile measured on the printer replaces it.
    if (!SaveProfile(cmsSigInputClass, "sRGB", folder + "sRGB.icc") ||
        !SaveProfile(cmsSigOutputClass, "zavcp placeholder printer profile (sRGB)",
                     folder + "cms.icc"))
        return false;
    for (const PanelMask& mask : kPanelMasks) {
        unsigned width = mask.size == PAGE ? model.cardWidth : mask.size == OVERLAY ? 656 : 1324;
        unsigned height = mask.size == PAGE ? model.cardHeight : mask.size == OVERLAY ? 1016 : 2112;
        if (!Write(Bitmap(width, height, mask.white), folder + mask.file))
            return false;
    }
    return true;
}

bool WriteEraseMasks(const ModelInfo& model, const std::string& folder) {
    for (const EraseMask& mask : kEraseMasks) {
        Bitmap bitmap(model.rewritableWidth, model.cardHeight, mask.white);
        if (mask.spared != nullptr)
            FillArea(bitmap, *mask.spared, true);
        if (!Write(bitmap, folder + mask.file))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zavcp-mkconfig OUTPUT_DIR\n");
        return 2;
    }
    for (const ModelInfo& model : kModels) {
        std::string folder = std::string(argv[1]) + "/" + model.folder;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "zavcp-mkconfig: cannot create %s: %s\n", folder.c_str(),
                         error.message().c_str());
            return 1;
        }
        if (model.colour && !WriteColourFiles(model, folder))
            return 1;
        if (model.rewritableWidth != 0 && !WriteEraseMasks(model, folder))
            return 1;
    }
    return 0;
}
