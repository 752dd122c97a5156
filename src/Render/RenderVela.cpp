#include "Render/RenderVela.h"

#include "Log/Logger.h"

void RenderVela::RenderPage(xImage* image) {
    LOGD("RenderVela render page");
    if (image == nullptr) {
        return;
    }
    Render::RenderPage(image);
    // These heads print the card from its last raster line.
    LOGD("Printer is Vela, need to filp vertical");
    image->FlipVertical();
}
