// Renderer of the direct-to-card colour models 120, 122 and 123.
#pragma once

#include "Render/Render.h"

class RenderDirect : public Render {
public:
    explicit RenderDirect(const PageContext& context) : Render(context) {}
    bool RenderPage(xImage* image) override;
};
