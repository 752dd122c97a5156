// Renderer of the rewritable-card model 121.
#pragma once

#include "Render/Render.h"

class RenderLyra : public Render {
public:
    explicit RenderLyra(const JobInfo& info) : Render(info) {}
    void RenderPage(xImage* image) override;
};
