// Per-model preparation of a raster page before it is split into panels.
#pragma once

#include "Image/ximage.h"
#include "Job/PageContext.h"

class Render {
public:
    explicit Render(const PageContext& context);
    virtual ~Render() = default;
    Render(const Render&) = delete;
    Render& operator=(const Render&) = delete;

    // Changes the page in place; the caller keeps the image.
    // False when the page could not be brought to the model's form.
    virtual bool RenderPage(xImage* image);

protected:
    const PageContext m_context;
    xImage* m_pxImage = nullptr;
    int m_stdWidth = 0;
    int m_stdHeight = 0;

private:
    bool SetColorStyle();
    // Upright, at the standard size, turned as the side asks, in the model's row order.
    bool OrientPage();
    bool FormatInputSize();
};
