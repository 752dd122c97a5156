// Renderer of the retransfer models 240 and 241.
#pragma once

#include "Render/Render.h"

class RenderRetransfer : public Render {
public:
    explicit RenderRetransfer(const PageContext& context) : Render(context) {}
    bool RenderPage(xImage* image) override;
};
