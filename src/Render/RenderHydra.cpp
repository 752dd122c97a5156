/*
 * Logs the call, then leaves the page to RenderLyra.
 */
#include "Render/RenderHydra.h"

#include "Log/Logger.h"

bool RenderHydra::RenderPage(xImage* image) {
    LOGD("RenderHydra render page");
    return RenderLyra::RenderPage(image);
}
