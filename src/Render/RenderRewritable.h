// Renderer of the rewritable-card model 121.
#pragma once

#include "Render/Render.h"

class RenderRewritable : public Render {
public:
    explicit RenderRewritable(const PageContext& context) : Render(context) {}
    bool RenderPage(xImage* image) override;
};
