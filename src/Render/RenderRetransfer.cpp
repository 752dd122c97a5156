/*
 * Logs the call, then leaves the whole page to Render.
 */
#include "Render/RenderRetransfer.h"

#include "Log/Logger.h"

bool RenderRetransfer::RenderPage(xImage* image) {
    LOGD("RenderOrca render page");
    return Render::RenderPage(image);
}
