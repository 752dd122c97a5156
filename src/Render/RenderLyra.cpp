/*
 * Logs the call; Render::RenderPage prepares the page, refusing null.
 */
#include "Render/RenderLyra.h"

#include "Log/Logger.h"

bool RenderLyra::RenderPage(xImage* image) {
    LOGD("RenderLyra render page");
    return Render::RenderPage(image);
}
