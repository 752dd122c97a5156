// Renderer of the retransfer models 240 and 241.
#pragma once

#include "Render/Render.h"

class RenderOrca : public Render {
public:
    explicit RenderOrca(const PageContext& context) : Render(context) {}
    bool RenderPage(xImage* image) override;
};
