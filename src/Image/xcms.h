// Little CMS handles owned for the length of one call, and its errors sent to our log.
#pragma once

#include <lcms2.h>

#include <memory>
#include <string>
#include <type_traits>

namespace xcms {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

using Profile = std::unique_ptr<std::remove_pointer_t<cmsHPROFILE>, ProfileCloser>;
using Transform = std::unique_ptr<std::remove_pointer_t<cmsHTRANSFORM>, TransformDeleter>;

// Reads an ICC profile from a regular file (never a FIFO or device); null, with `problem`
// saying why, when it cannot be read or parsed.
Profile OpenProfile(const char* path, std::string& problem);

// 8-bit blue-green-red to 8-bit blue-green-red, perceptual intent; null when none can be built.
Transform CreateBgrTransform(cmsHPROFILE in, cmsHPROFILE out);

// True when every colour maps alike through `a` and `b`: two RGB matrix-shaper profiles of
// one version and connection space, byte-equal in colorants, white point, adaptation and tone
// curves, and neither with a table Little CMS would take in their place. Device class and
// description may differ.
bool Identical(cmsHPROFILE a, cmsHPROFILE b);

// The transform between two profile files, or none for identical profiles.
struct FileTransform {
    bool identical = false;
    Transform transform;
};
// Reads both profiles and builds the transform from `inPath` to `outPath` unless they are
// identical. False, logged, when a profile cannot be read or no transform can be built.
bool LoadTransform(const char* inPath, const char* outPath, FileTransform& result);

}  // namespace xcms
