#include "Image/xcms.h"

#include <mutex>
#include <vector>

#include "Image/xfile.h"
#include "Log/Logger.h"

namespace xcms {
namespace {

// Far beyond any profile of an RGB device; a bigger file is not one.
constexpr uint64_t kMaxProfileSize = 64u << 20;

void LogError(cmsContext, cmsUInt32Number code, const char* text) {
    LOGW("lcms error %u: %s", code, text);
}

// The library's default handler is silent; ours goes in before the first call.
void InstallErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler(LogError); });
}

// Tables Little CMS prefers over a profile's matrix and curves.
const cmsTagSignature kTables[] = {
    cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag, cmsSigBToA1Tag,
    cmsSigBToA2Tag, cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag, cmsSigDToB3Tag,
    cmsSigBToD0Tag, cmsSigBToD1Tag, cmsSigBToD2Tag, cmsSigBToD3Tag,
};

// What a matrix-shaper transform is computed from.
const cmsTagSignature kColorimetry[] = {
    cmsSigRedColorantTag,     cmsSigGreenColorantTag,
    cmsSigBlueColorantTag,    cmsSigRedTRCTag,
    cmsSigGreenTRCTag,        cmsSigBlueTRCTag,
    cmsSigMediaWhitePointTag, cmsSigChromaticAdaptationTag,
};

// A tag's bytes as stored; false when the profile has none or it cannot be read.
bool RawTag(cmsHPROFILE profile, cmsTagSignature tag, std::vector<unsigned char>& bytes) {
    bytes.assign(cmsIsTag(profile, tag) ? cmsReadRawTag(profile, tag, nullptr, 0) : 0, 0);
    return !bytes.empty() &&
           cmsReadRawTag(profile, tag, bytes.data(), static_cast<cmsUInt32Number>(bytes.size())) ==
               bytes.size();
}

// Both profiles lack the tag, or both hold the same bytes in it.
bool SameTag(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
    if (!cmsIsTag(a, tag) && !cmsIsTag(b, tag))
        return true;
    std::vector<unsigned char> inA, inB;
    return RawTag(a, tag, inA) && RawTag(b, tag, inB) && inA == inB;
}

}  // namespace

Profile OpenProfile(const char* path, std::string& problem) {
    InstallErrorHandler();
    std::vector<unsigned char> bytes;
    if (!xfile::ReadRegular(path, kMaxProfileSize, bytes, problem))
        return nullptr;
    Profile profile(
        cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
    if (!profile)
        problem = "is not an ICC profile Little CMS reads";
    return profile;
}

Transform CreateBgrTransform(cmsHPROFILE in, cmsHPROFILE out) {
    InstallErrorHandler();
    return Transform(cmsCreateTransform(in, TYPE_BGR_8, out, TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
}

bool Identical(cmsHPROFILE a, cmsHPROFILE b) {
    InstallErrorHandler();
    for (cmsHPROFILE p : {a, b}) {
        if (cmsGetColorSpace(p) != cmsSigRgbData || !cmsIsMatrixShaper(p))
            return false;
        for (cmsTagSignature lut : kTables) {
            if (cmsIsTag(p, lut))
                return false;
        }
    }
    if (cmsGetPCS(a) != cmsGetPCS(b) || cmsGetEncodedICCversion(a) != cmsGetEncodedICCversion(b))
        return false;
    for (cmsTagSignature tag : kColorimetry) {
        if (!SameTag(a, b, tag))
            return false;
    }
    return true;
}

bool LoadTransform(const char* inPath, const char* outPath, FileTransform& result) {
    result = FileTransform{};
    std::string problem;
    Profile in = OpenProfile(inPath, problem);
    if (!in) {
        LOGE("OpenProfileFromFile %s failed: it %s", inPath, problem.c_str());
        return false;
    }
    Profile out = OpenProfile(outPath, problem);
    if (!out) {
        LOGE("OpenProfileFromFile %s failed: it %s", outPath, problem.c_str());
        return false;
    }
    if (Identical(in.get(), out.get())) {
        result.identical = true;
        return true;
    }
    result.transform = CreateBgrTransform(in.get(), out.get());
    if (!result.transform) {
        LOGE("cmsCreateTransform failed");
        return false;
    }
    return true;
}

}  // namespace xcms
