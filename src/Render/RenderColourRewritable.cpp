/*
 * Logs the call; the page work and result are RenderRewritable's.
 */
#include "Render/RenderColourRewritable.h"

#include "Log/Logger.h"

bool RenderColourRewritable::RenderPage(xImage* image) {
    LOGD("RenderHydra render page");
    return RenderRewritable::RenderPage(image);
}
