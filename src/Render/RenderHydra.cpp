#include "Render/RenderHydra.h"

#include "Log/Logger.h"

void RenderHydra::RenderPage(xImage* image) {
    LOGD("RenderHydra render page");
    RenderLyra::RenderPage(image);
}
