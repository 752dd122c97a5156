#include "Render/RenderLyra.h"

#include "Log/Logger.h"

void RenderLyra::RenderPage(xImage* image) {
    LOGD("RenderLyra render page");
    Render::RenderPage(image);
}
