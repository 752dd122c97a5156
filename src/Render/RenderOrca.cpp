#include "Render/RenderOrca.h"

#include "Log/Logger.h"

void RenderOrca::RenderPage(xImage* image) {
    LOGD("RenderOrca render page");
    Render::RenderPage(image);
}
