#include "Render/Render.h"

#include "Log/Logger.h"
#include "Model/Orientation.h"

Render::Render(const JobInfo& info) : m_jobInfo(info) {
    m_stdHeight = m_jobInfo.StdInputHeight();
    m_stdWidth = m_jobInfo.StdInputWidth();
    LOGD("std Width:%d, std Height:%d.", m_stdWidth, m_stdHeight);
}

void Render::RenderPage(xImage* image) {
    if (image == nullptr) {
        return;
    }
    m_pxImage = image;
    // The raster is red, green, blue; every image operation expects blue first.
    m_pxImage->ConvertRgbAndBgr();
    SetColorStyle();
    OrientPage();
}

// Runs before the page is turned and centred so the canvas margins stay white.
void Render::SetColorStyle() {
    const JobInfo& job = m_jobInfo;
    if (job.NeedSetBrightness()) {
        m_pxImage->AdjustBrightness(job.BrightnessValue());
        LOGD("Side: %d, page: %d, Brightness: %d", job.Side(), job.CurrentPage(),
             job.BrightnessValue());
    }
    if (job.NeedSetContrast()) {
        m_pxImage->AdjustContrast(job.ContrastValue());
        LOGD("Side: %d, page: %d, Contrast: %d", job.Side(), job.CurrentPage(),
             job.ContrastValue());
    }
    if (job.NeedSetSaturate()) {
        m_pxImage->AdjustSaturate(job.SaturateValue());
        LOGD("Side: %d, page: %d, Saturate: %d", job.Side(), job.CurrentPage(),
             job.SaturateValue());
    }
}

void Render::FormatInputSize() {
    const int width = static_cast<int>(m_pxImage->GetWidth());
    const int height = static_cast<int>(m_pxImage->GetHeight());
    if (width == m_stdWidth && height == m_stdHeight) {
        return;
    }
    LOGD("Not standard image width:%d, height:%d.", width, height);
    m_pxImage->CenFormat(m_stdWidth, m_stdHeight);
}

void Render::OrientPage() {
    const JobInfo& job = m_jobInfo;
    const Orientation how{RowOrder::TopFirst, PageRows(job.Model()), job.NeedRotate()};
    Orient(
        *m_pxImage, how, [this](xImage&) { FormatInputSize(); },
        [&job](OrientStep step, const xImage& image) {
            if (step == OrientStep::QuarterTurn) {
                LOGD("Image width(%d) > height(%d), need to rotate",
                     static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()));
            } else if (step == OrientStep::HalfTurn) {
                LOGD("Side: %d, page: %d, Rotate 180 degree", job.Side(), job.CurrentPage());
            }
        });
}
