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

}  // namespace xcms
