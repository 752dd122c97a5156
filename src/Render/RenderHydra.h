// Renderer of the colour and rewritable model 350.
#pragma once

#include "Render/RenderLyra.h"

class RenderHydra : public RenderLyra {
public:
    explicit RenderHydra(const PageContext& context) : RenderLyra(context) {}
    bool RenderPage(xImage* image) override;
};
