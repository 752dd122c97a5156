// Renderer of the colour and rewritable model 350.
#pragma once

#include "Render/RenderRewritable.h"

class RenderColourRewritable : public RenderRewritable {
public:
    explicit RenderColourRewritable(const PageContext& context) : RenderRewritable(context) {}
    bool RenderPage(xImage* image) override;
};
