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
#include "Engine/Engine.h"
#include "Job/JobNotices.h"

// Big-endian value of the first n bytes of p; n of 0 gives 0, more than 4 reads 4.
uint32_t ByteToUint(const unsigned char* p, int n);

// The spooler's view of the job: WARNING:, INFO:, STATE: and PAGE: lines on stderr. Reasons still
// set when the job ends are cleared, so nothing outlives the job.
class SpoolerNotices : public JobNotices {
public:
    ~SpoolerNotices() override;
    void Warning(const std::string& text) override;
    void Info(const std::string& text) override;
    void Reason(const std::string& keyword, bool set) override;
    void Printed(int page) override;

private:
    std::set<std::string> m_reasons;
};

// The CUPS front end of the engine: the job's arguments, its queue's PPD and options, the
// raster stream, and what the spooler reads on standard error.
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
    // Root of the models' configuration folders (ZAVCP_CONFIG_ROOT until then).
    static void SetConfigRoot(const std::string& root);
    // Standard output was closed when the process started: the job fails before its first
    // page, since nothing it sends could reach the printer.
    void OutputWasClosed();
    // Where the printer commands go instead of standard output (in-process fuzzing); an
    // empty writer restores standard output.
    static void SetWriter(CupsTransport::Writer writer);

private:
    RasterProc(int argc, char** argv);

    bool StartDoc();
    bool CheckArgc();
    bool OpenPageStream();
    bool GetPPD();
    void InitializeSetting(char* options);
    // Feeds the engine the stream's pages, then ends the job.
    bool PrintJob();
    void EndDoc();
    // Reads the next page header; a stream that breaks off inside one is logged.
    bool ReadHeader(cups_page_header2_t& header, int pagesRead);
    static ssize_t ReadStream(void* ctx, unsigned char* buf, size_t bytes);
    // Warns of job options whose value the queue's PPD does not offer.
    void WarnUnknownChoices(int count, cups_option_t* list);
    // Keeps the first reason a job failed for; it is reported once, at the end of the job.
    void Fail(const std::string& reason);

    static int* s_Cancel;
    static RasterProc* s_instance;
    static PauseFn s_pause;

    int m_fd = 0;
    // Bytes libcups has read from m_fd so far.
    uint64_t m_streamBytes = 0;
    cups_raster_t* m_pRaster = nullptr;
    ppd_file_t* m_pPPD = nullptr;
    SpoolerNotices m_notices;
    int m_argc;
    char** m_argv;
    std::unique_ptr<CupsTransport> m_transport;
    std::unique_ptr<CmdHandler> m_pCmdHandler;
    std::unique_ptr<Engine> m_engine;
    std::string m_failure;
};
