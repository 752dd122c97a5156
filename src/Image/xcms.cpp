#include "Image/xcms.h"

#include <mutex>

#include "Log/Logger.h"

namespace xcms {
namespace {

void LogError(cmsContext, cmsUInt32Number code, const char* text) {
    LOGW("lcms error %u: %s", code, text);
}

// The library's default handler is silent; ours goes in before the first call.
void InstallErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler(LogError); });
}

}  // namespace

Profile OpenProfile(const char* path) {
    InstallErrorHandler();
    return Profile(cmsOpenProfileFromFile(path, "r"));
}

Transform CreateBgrTransform(cmsHPROFILE in, cmsHPROFILE out) {
    InstallErrorHandler();
    return Transform(cmsCreateTransform(in, TYPE_BGR_8, out, TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
}

}  // namespace xcms
