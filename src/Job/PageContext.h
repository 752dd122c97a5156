// One page of a job as the card steps see it: the job's settings, unchanged once decoded, with
// the page's number, its card side and the size its header asks for. A small value: the
// front's handler keeps the front's context while the back page is built. Contexts share
// the job's cache of decoded configuration files.
#pragma once

#include <cups/raster.h>

#include <memory>
#include <string>

#include "Job/JobCache.h"
#include "Job/JobInfo.h"

class PageContext {
public:
    // `job` must outlive the context. Without a header the page is taken at 300 dpi; without
    // a cache the context and its copies get one of their own.
    PageContext(const JobInfo& job, int page, const cups_page_header2_s* header = nullptr,
                std::shared_ptr<JobCache> cache = nullptr)
        : m_job(&job),
          m_cache(cache ? std::move(cache) : std::make_shared<JobCache>()),
          m_page(page),
          m_side(job.IsDuplex() && page % 2 == 0 ? 1 : 0),
          m_stdWidth(job.StdInputWidth(header)),
          m_stdHeight(job.StdInputHeight(header)) {}

    const JobInfo& Job() const { return *m_job; }
    JobCache& Cache() const { return *m_cache; }
    int CurrentPage() const { return m_page; }
    bool IsOddPage() const { return m_page % 2 != 0; }
    bool IsEvenPage() const { return m_page % 2 == 0; }
    // 0 front, 1 back.
    int Side() const { return m_side; }
    bool IsCardEndPage() const { return m_job->IsSimplex() || IsEvenPage(); }
    bool NeedRotate() const { return m_job->NeedRotate(m_side); }

    // Size in pixels a rendered page must have.
    unsigned StdInputWidth() const { return m_stdWidth; }
    unsigned StdInputHeight() const { return m_stdHeight; }

    // The job's settings for this side.
    int BrightnessValue() const { return m_job->BrightnessValue(m_side); }
    int ContrastValue() const { return m_job->ContrastValue(m_side); }
    int SaturateValue() const { return m_job->SaturateValue(m_side); }
    bool NeedSetBrightness() const { return BrightnessValue() != 0; }
    bool NeedSetContrast() const { return ContrastValue() != 0; }
    bool NeedSetSaturate() const { return SaturateValue() != 0; }
    rw_erasing_e RWErasing() const { return m_job->RWErasing(m_side); }
    int HydraMarginOfNonErasable() const { return m_job->HydraMarginOfNonErasable(m_side); }
    int HydraMarginOfErasable() const { return m_job->HydraMarginOfErasable(m_side); }
    int HydraHorOffsetOfErasable() const { return m_job->HydraHorOffsetOfErasable(m_side); }
    int HydraVerOffsetOfErasable() const { return m_job->HydraVerOffsetOfErasable(m_side); }
    std::string KValidMaskPath() const { return m_job->KValidMaskPath(m_side); }

private:
    const JobInfo* m_job;
    std::shared_ptr<JobCache> m_cache;
    int m_page;
    int m_side;
    unsigned m_stdWidth;
    unsigned m_stdHeight;
};
