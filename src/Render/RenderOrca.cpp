/*
 * Logs the call; the base class prepares the page unaided.
 */
#include "Render/RenderOrca.h"

#include "Log/Logger.h"

bool RenderOrca::RenderPage(xImage* image) {
    LOGD("RenderOrca render page");
    return Render::RenderPage(image);
}
