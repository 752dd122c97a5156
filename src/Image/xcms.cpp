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

}  // namespace xcms
