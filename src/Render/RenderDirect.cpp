#include "Render/RenderDirect.h"

#include "Log/Logger.h"

bool RenderDirect::RenderPage(xImage* image) {
    LOGD("RenderVela render page");
    if (image == nullptr) {
        return false;
    }
    // These heads print the card from its last raster line: the model's row order, which the
    // base has put the page in.
    if (!Render::RenderPage(image))
        return false;
    LOGD("Printer is Vela, need to filp vertical");
    return true;
}
