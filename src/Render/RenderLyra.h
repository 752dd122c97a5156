// Renderer of the rewritable-card model 121.
#pragma once

#include "Render/Render.h"

class RenderLyra : public Render {
public:
    explicit RenderLyra(const PageContext& context) : Render(context) {}
    bool RenderPage(xImage* image) override;
};
