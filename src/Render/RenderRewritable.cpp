/*
 * Adds only a log line to the base class's rendering.
 */
#include "Render/RenderRewritable.h"

#include "Log/Logger.h"

bool RenderRewritable::RenderPage(xImage* image) {
    LOGD("RenderLyra render page");
    return Render::RenderPage(image);
}
