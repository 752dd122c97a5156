// The filter driver: job start, the page loop over the raster stream, job end.
#pragma once

#include <cups/ppd.h>
#include <cups/raster.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Command/CmdHandler.h"
#include "Image/ximage.h"
#include "Job/JobInfo.h"
#include "Job/PageSpool.h"
#include "Printer/CardPrinter.h"
#include "Render/Render.h"
#include "Status/StatusHandler.h"

// Big-endian value of the first n bytes of p; n of 0 gives 0, more than 4 reads 4.
uint32_t ByteToUint(const unsigned char* p, int n);

// The spooler's view of the job: WARNING:, INFO: and STATE: lines on stderr. Reasons still
// set when the job ends are cleared, so nothing outlives the job.
class SpoolerNotices : public JobNotices {
public:
    ~SpoolerNotices() override;
    void Warning(const std::string& text) override;
    void Info(const std::string& text) override;
    void Reason(const std::string& keyword, bool set) override;

private:
    std::set<std::string> m_reasons;
};

class RasterProc {
public:
    using PauseFn = void (*)();

    // The single driver; the first call creates it with the job's cancel flag.
    static RasterProc* CreateInstance(int argc, char** argv, int* cancel);
    ~RasterProc();
    RasterProc(const RasterProc&) = delete;
    RasterProc& operator=(const RasterProc&) = delete;

    // Runs the whole job; true when every page succeeded.
    bool Process();
    // 1 when the job failed (its reason went to stderr), 0 when it succeeded or was cancelled.
    int ExitStatus() const { return m_failure.empty() ? 0 : 1; }

    // The one-second waits after a page and after a failed raster-file open; tests and
    // benchmarks replace them.
    static void SetPause(PauseFn pause);
    // Folder of the log file; tests that run a job in-process keep off the filter's own.
    static void SetLogFolder(const std::string& folder);
    // Standard output was closed when the process started: the job fails before its first
    // page, since nothing it sends could reach the printer.
    void OutputWasClosed();
    // Where the printer commands go instead of standard output (in-process fuzzing); an
    // empty writer restores standard output.
    static void SetWriter(CmdHandler::Writer writer);

private:
    RasterProc(int argc, char** argv);

    bool StartDoc();
    bool CheckArgc();
    bool OpenPageStream();
    bool GetPPD();
    void InitializeSetting(char* options);
    // Every copy of the job, in the order the collate setting asks for.
    bool PrintJob();
    // One page through StartPage, PageProc and EndPage; its pixels are read on first use.
    bool PrintPage(RasterPageData& page);
    // The card of `pages` (one or two pages) again, for the uncollated copies after the first.
    bool RepeatCard(std::vector<RasterPageData>& pages);
    // Prints a card still waiting for its back, front-only; true when there was none.
    bool FinishCard();
    bool StartPage(int number);
    bool PageProc(RasterPageData& page);
    bool EndPage();
    // False when the card still waiting for its back could not be printed.
    bool EndDoc();
    void LogPageHeader();
    // Reads the next page header; a stream that breaks off inside one is logged.
    bool ReadHeader(cups_page_header2_t& header, int pagesRead);
    // Pages no card could be made of are refused before anything is allocated for them.
    bool CheckPageSize();
    // Sends what is buffered to the printer; the job fails when it cannot be written.
    bool FlushOutput();
    static ssize_t ReadStream(void* ctx, unsigned char* buf, size_t bytes);
    bool ReadPixels(RasterPageData& page);
    std::unique_ptr<xImage> CreatePageImage(RasterPageData& page);
    // Model tables of the card sequencers and the page renderers; null for an unknown model.
    std::unique_ptr<CardPrinter> CreatePrinter();
    std::unique_ptr<Render> CreateRender();
    // CUPS page accounting of a printed card whose front is page `front`: one impression per
    // side. A two-sided job's card without a back page counts its blank back too, so that
    // CUPS, which takes half the impressions of a two-sided job as its sheets, counts one
    // sheet per card.
    void ReportCard(int front);
    // Warns of job options whose value the queue's PPD does not offer.
    void WarnUnknownChoices(int count, cups_option_t* list);
    bool Canceled() const { return *s_Cancel != 0; }
    // Ends the job after a failed step; the flag may already be set by SIGTERM.
    void CancelAfterFailure();
    // Keeps the first reason a job failed for; it is reported once, at the end of the job.
    void Fail(const std::string& reason);
    // Why the card of `page` failed: the link's fault when it had one.
    std::string CardFailure(int page);
    // Waits for a printer that can take a card; a printer that cannot be read fails the job.
    bool WaitForPrinter();

    static int* s_Cancel;
    static RasterProc* s_instance;
    static PauseFn s_pause;

    int m_fd = 0;
    // Bytes libcups has read from m_fd so far.
    uint64_t m_streamBytes = 0;
    cups_raster_t* m_pRaster = nullptr;
    cups_page_header2_t m_header = {};
    ppd_file_t* m_pPPD = nullptr;
    int m_pageCount = 0;
    int m_copies = 1;
    SpoolerNotices m_notices;
    JobInfo m_jobInfo;
    StatusHandler m_statusHandler;
    // The sequencer of the card being built; null between cards.
    std::unique_ptr<CardPrinter> m_pPrinter;
    int m_argc;
    char** m_argv;
    std::unique_ptr<CmdHandler> m_pCmdHandler;
    std::string m_failure;
    bool m_canceledByFailure = false;
};
