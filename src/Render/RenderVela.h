// Renderer of the direct-to-card colour models 120, 122 and 123.
#pragma once

#include "Render/Render.h"

class RenderVela : public Render {
public:
    explicit RenderVela(const PageContext& context) : Render(context) {}
    bool RenderPage(xImage* image) override;
};
