#include "Render/RenderVela.h"

#include "Log/Logger.h"

void RenderVela::RenderPage(xImage* image) {
    LOGD("RenderVela render page");
    if (image == nullptr) {
        return;
    }
    // These heads print the card from its last raster line: the model's row order, which the
    // base has put the page in.
    Render::RenderPage(image);
    LOGD("Printer is Vela, need to filp vertical");
}
