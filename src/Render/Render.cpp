#include "Render/Render.h"

#include "Log/Logger.h"
#include "Model/Orientation.h"

Render::Render(const PageContext& context) : m_context(context) {
    m_stdHeight = m_context.StdInputHeight();
    m_stdWidth = m_context.StdInputWidth();
    LOGD("std Width:%d, std Height:%d.", m_stdWidth, m_stdHeight);
}

bool Render::RenderPage(xImage* image) {
    if (image == nullptr) {
        return false;
    }
    m_pxImage = image;
    // The raster is red, green, blue; every image operation expects blue first.
    m_pxImage->ConvertRgbAndBgr();
    return SetColorStyle() && OrientPage();
}

// Runs before the page is turned and centred so the canvas margins stay white.
bool Render::SetColorStyle() {
    const PageContext& page = m_context;
    if (page.NeedSetBrightness()) {
        if (!m_pxImage->AdjustBrightness(page.BrightnessValue()))
            return false;
        LOGD("Side: %d, page: %d, Brightness: %d", page.Side(), page.CurrentPage(),
             page.BrightnessValue());
    }
    if (page.NeedSetContrast()) {
        if (!m_pxImage->AdjustContrast(page.ContrastValue()))
            return false;
        LOGD("Side: %d, page: %d, Contrast: %d", page.Side(), page.CurrentPage(),
             page.ContrastValue());
    }
    if (page.NeedSetSaturate()) {
        if (!m_pxImage->AdjustSaturate(page.SaturateValue()))
            return false;
        LOGD("Side: %d, page: %d, Saturate: %d", page.Side(), page.CurrentPage(),
             page.SaturateValue());
    }
    return true;
}

bool Render::FormatInputSize() {
    const int width = static_cast<int>(m_pxImage->GetWidth());
    const int height = static_cast<int>(m_pxImage->GetHeight());
    if (width == m_stdWidth && height == m_stdHeight) {
        return true;
    }
    LOGD("Not standard image width:%d, height:%d.", width, height);
    // A page below the model's resolution has no card size of its own: it keeps its size and
    // is scaled to the panels later.
    if (m_stdWidth <= 0 || m_stdHeight <= 0)
        return true;
    return m_pxImage->CenFormat(m_stdWidth, m_stdHeight);
}

bool Render::OrientPage() {
    const PageContext& page = m_context;
    const Orientation how{RowOrder::TopFirst, PageRows(page.Job().Model()), page.NeedRotate()};
    return Orient(
        *m_pxImage, how, [this](xImage&) { return FormatInputSize(); },
        [&page](OrientStep step, const xImage& image) {
            if (step == OrientStep::QuarterTurn) {
                LOGD("Image width(%d) > height(%d), need to rotate",
                     static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()));
            } else if (step == OrientStep::HalfTurn) {
                LOGD("Side: %d, page: %d, Rotate 180 degree", page.Side(), page.CurrentPage());
            }
        });
}
