// The card engine: a job's decoded settings and its pages in, the printer's commands out
// through the link it is given. It knows no spooler, no PPD and no process: front ends feed
// it pages and show what it reports through the job's notices.
#pragma once

#include <cups/raster.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Command/CmdHandler.h"
#include "Job/JobInfo.h"
#include "Job/PageContext.h"
#include "Job/PageSpool.h"
#include "Printer/CardPrinter.h"
#include "Render/Render.h"
#include "Status/StatusHandler.h"

class Engine {
public:
    using Pause = std::function<void()>;

    struct Job {
        // The job's settings; their notices show the engine's warnings, waits and pages.
        JobInfo settings;
        int copies = 1;
        // After each page, so the printer takes the card before the next one.
        Pause pause;
        // Non-zero once the spooler cancels the job; null: never.
        const int* cancel = nullptr;
    };

    // Prints through `link`, which the caller keeps for the engine's lifetime.
    Engine(Job job, CmdHandler& link);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The next page of the document: checks it, waits for the printer before the first, and
    // makes room for its pixels (header.cupsBytesPerLine x cupsHeight bytes), which the
    // caller fills before EndPage(). Null when the page cannot be printed.
    unsigned char* StartPage(const cups_page_header2_t& header);
    // Prints what the page completes: the card after its last side.
    bool EndPage();
    // After the last page: the last card if it waits for a back, then the copies.
    bool EndJob();

    // Ends the job for a reason of the caller's (a page that cannot be read).
    void Fail(const std::string& reason);
    // Why the job failed, once; empty when it did not, or when the spooler cancelled it.
    std::string Failure() const;
    bool Cancelled() const { return m_stopped || (m_job.cancel != nullptr && *m_job.cancel); }
    int PagesStarted() const { return m_pageCount; }

private:
    // One page through the card steps; its pixels are in `page`.
    bool PrintPage(RasterPageData& page);
    // The card steps of a page begun with BeginPage().
    bool FinishStartedPage(RasterPageData& page);
    // The card of `pages` (one or two pages) again, for the uncollated copies after the first.
    bool RepeatCard(std::vector<RasterPageData>& pages);
    // Prints a card still waiting for its back, front-only; true when there was none.
    bool FinishCard();
    bool BeginPage(const RasterPageData& page);
    bool PageProc(RasterPageData& page);
    bool FinishPage();
    void LogPageHeader(const cups_page_header2_t& header);
    // Pages no card could be made of are refused before anything is allocated for them.
    bool CheckPageSize(const cups_page_header2_t& header);
    bool AllocatePixels(RasterPageData& page);
    // The page's image, its bytes laid out as the raster's (no row padding), when no copy of
    // the raster is kept; null otherwise.
    std::unique_ptr<xImage> CreateFillableImage(const RasterPageData& page);
    std::unique_ptr<xImage> CreatePageImage(RasterPageData& page);
    std::unique_ptr<CardPrinter> CreatePrinter();
    std::unique_ptr<Render> CreateRender();
    // Sends what is buffered to the printer; the job fails when it cannot be written.
    bool FlushOutput();
    // CUPS page accounting of a printed card whose front is page `front`: one impression per
    // side. A two-sided job's card without a back page counts its blank back too, so that
    // CUPS, which takes half the impressions of a two-sided job as its sheets, counts one
    // sheet per card.
    void ReportCard(int front);
    // Ends the job after a failed step, unless the spooler cancelled it already.
    void StopAfterFailure();
    // Keeps the first reason a job failed for.
    void Record(const std::string& reason);
    // Why the card of `page` failed: the link's fault when it had one.
    std::string CardFailure(int page);
    // Waits for a printer that can take a card; a printer that cannot be read fails the job.
    bool WaitForPrinter();

    Job m_job;
    const JobInfo& m_jobInfo;
    // The colour transform and masks decoded for the job; its pages' contexts share it.
    std::shared_ptr<JobCache> m_cache = std::make_shared<JobCache>();
    // The page in the card steps; page 0 before the first.
    PageContext m_context;
    CmdHandler& m_link;
    StatusHandler m_statusHandler;
    // The page between StartPage() and EndPage().
    RasterPageData m_page;
    // Its image, when the caller writes the pixels straight into it.
    std::unique_ptr<xImage> m_pageImage;
    // Pages printed, copies included, and pages of the document taken so far.
    int m_pageCount = 0;
    int m_documentPages = 0;
    // The sequencer of the card being built; null between cards.
    std::unique_ptr<CardPrinter> m_pPrinter;
    // Whole jobs kept for collated copies, cards for uncollated ones.
    PageSpool m_spool;
    std::vector<RasterPageData> m_card;
    bool m_keepJob = false;
    bool m_keepCard = false;
    std::string m_failure;
    bool m_stopped = false;
    bool m_failedFirst = false;
};
