/*
 * Runs one CUPS filter job: it checks the arguments, opens the raster stream and the PPD, and
 * feeds pages to the engine one at a time. Process drives the order: StartDoc builds the settings,
 * transport, command handler and engine, PrintJob loops over the pages, and EndDoc releases the
 * inputs whatever happened before. A failure is kept in m_failure until the engine exists and in
 * the engine after that; Process brings the two together for the final ERROR line and the exit
 * status. The static setters fill process-wide values that the constructor or StartDoc reads, so
 * they must be called before those run.
 */
#include "RasterProc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "Job/PpdOptions.h"
#include "Log/Logger.h"

// CUPS marks the PPD interface deprecated, yet it is how a filter reads its queue's options.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

void SleepOneSecond() {
    sleep(1);
}

std::string g_logFolder = "/tmp/zv_log";
std::string g_configRoot = ZAVCP_CONFIG_ROOT;
CupsTransport::Writer g_writer;

// The name of a job's own log beside the shared one, from CUPS's numeric job id.
std::string BusyLogName(int argc, char** argv) {
    std::string id = argc > 1 ? argv[1] : "";
    // Only 1 to 10 digits are accepted, so the argument cannot bring a path separator into the
    // file name. Job 123 gives "cp-123"; anything else uses the process id.
    if (id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos)
        id = std::to_string(getpid());
    return "cp-" + id;
}

}  // namespace

SpoolerNotices::~SpoolerNotices() {
    for (const std::string& keyword : m_reasons)
        fprintf(stderr, "STATE: -%s\n", keyword.c_str());
}

void SpoolerNotices::Warning(const std::string& text) {
    LOGW("%s", text.c_str());
    fprintf(stderr, "WARNING: %s\n", text.c_str());
}

void SpoolerNotices::Info(const std::string& text) {
    fprintf(stderr, "INFO: %s\n", text.c_str());
}

void SpoolerNotices::Printed(int page) {
    // CUPS reads this as page number and copies, so each call accounts for one copy.
    fprintf(stderr, "PAGE: %d 1\n", page);
}

void SpoolerNotices::Reason(const std::string& keyword, bool set) {
    bool known = m_reasons.count(keyword) != 0;
    // A reason already in the wanted state writes nothing, so repeated polling does not flood the
    // spooler, and m_reasons holds exactly what the destructor has to clear.
    if (set == known)
        return;
    if (set)
        m_reasons.insert(keyword);
    else
        m_reasons.erase(keyword);
    fprintf(stderr, "STATE: %c%s\n", set ? '+' : '-', keyword.c_str());
}

int* RasterProc::s_Cancel = nullptr;
RasterProc* RasterProc::s_instance = nullptr;
RasterProc::PauseFn RasterProc::s_pause = SleepOneSecond;

uint32_t ByteToUint(const unsigned char* p, int n) {
    // A negative n turns into a large unsigned value and so reads 4 bytes. Bytes 01 02 03 with n =
    // 3 build up as 1, 258, 66051.
    unsigned k = static_cast<unsigned>(n) <= 3 ? static_cast<unsigned>(n) : 4;
    uint32_t value = 0;
    for (unsigned i = 0; i < k; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// StartDoc copies the function into the job, so a change after that does not reach a running
// engine. Null restores the one-second sleep.
void RasterProc::SetPause(PauseFn pause) {
    s_pause = pause != nullptr ? pause : SleepOneSecond;
}

// Read only by the constructor, so it has to be set before CreateInstance.
void RasterProc::SetLogFolder(const std::string& folder) {
    g_logFolder = folder;
}

void RasterProc::SetConfigRoot(const std::string& root) {
    g_configRoot = root;
}

void RasterProc::SetWriter(CupsTransport::Writer writer) {
    g_writer = std::move(writer);
}

// While an instance exists, later calls return it and ignore their arguments. The flag must stay
// valid until the job ends, since Process and EndDoc read it through the pointer. The destructor
// clears s_instance, after which a new job can be created.
RasterProc* RasterProc::CreateInstance(int argc, char** argv, int* cancel) {
    if (s_instance == nullptr) {
        s_Cancel = cancel;
        s_instance = new (std::nothrow) RasterProc(argc, argv);
    }
    return s_instance;
}

RasterProc::RasterProc(int argc, char** argv) : m_argc(argc), m_argv(argv) {
    // Mask 022 removes write permission for group and others from whatever the logger creates
    // (0666 becomes 0644); the process's own mask is restored right after.
    mode_t oldMask = umask(022);
    zvlog::Manager& log = zvlog::Manager::Instance();
    log.Configure(0, g_logFolder, "cp", BusyLogName(argc, argv));
    zvlog::Placement placed = log.Start();
    umask(oldMask);
    if (placed.note.empty())
        return;
    // A note without a path is raised as a warning to the spooler; with a path it is only debug
    // detail.
    if (placed.path.empty()) {
        m_notices.Warning(placed.note);
    } else {
        LOGD("%s", placed.note.c_str());
        fprintf(stderr, "DEBUG: %s\n", placed.note.c_str());
    }
}

void RasterProc::OutputWasClosed() {
    LOGE("Standard output was closed at start: no printer to write to.");
    // No engine exists before Process, so this lands in m_failure, and StartDoc then refuses the
    // job before opening anything.
    Fail("The filter has no output to the printer.");
}

RasterProc::~RasterProc() {
    // The engine refers to the command handler, which refers to the transport, so they go in that
    // order; the transport follows with the members. The log stops last so that teardown can still
    // write to it.
    m_engine.reset();
    s_instance = nullptr;
    m_pCmdHandler.reset();
    zvlog::Manager::Instance().Stop();
}

void RasterProc::Fail(const std::string& reason) {
    if (m_engine != nullptr) {
        m_engine->Fail(reason);
        return;
    }
    // The first reason wins: when the PPD cannot be opened, EndDoc's later "No pages were found."
    // does not replace it.
    if (!m_failure.empty())
        return;
    LOGE("Job failed: %s", reason.c_str());
    m_failure = reason;
}

bool RasterProc::Process() {
    bool ok = StartDoc() && PrintJob();
    // Runs even when StartDoc failed halfway, and before the failure is collected, because it may
    // itself report that there were no pages.
    EndDoc();
    LOGD("EndDoc out and finish job");
    if (m_engine != nullptr)
        m_failure = m_engine->Failure();
    else if (*s_Cancel)
        m_failure.clear();
    if (!m_failure.empty())
        fprintf(stderr, "ERROR: %s\n", m_failure.c_str());
    return ok;
}

// Pixels are read only once the engine has taken the page's header, so a page no card could
// be made of is refused before anything is allocated for it.
bool RasterProc::PrintJob() {
    cups_page_header2_t header;
    int pages = 0;
    while (!m_engine->Cancelled() && ReadHeader(header, pages)) {
        ++pages;
        unsigned char* pixels = m_engine->StartPage(header);
        if (pixels == nullptr)
            break;
        // Widened before multiplying, so the product is not cut to 32 bits.
        uint64_t size = static_cast<uint64_t>(header.cupsBytesPerLine) * header.cupsHeight;
        if (cupsRasterReadPixels(m_pRaster, pixels, static_cast<unsigned>(size)) == 0) {
            LOGE("cupsRasterReadPixels error.");
            m_engine->Fail("Unable to read page " + std::to_string(pages) + ".");
            break;
        }
        if (!m_engine->EndPage())
            break;
    }
    // Reached from every way out of the loop, so the engine can finish the job after a cancel or a
    // failed page too.
    return m_engine->EndJob();
}

bool RasterProc::StartDoc() {
    LOGD("StartDoc method in.");
    setbuf(stderr, nullptr);
    // The order matters: the argument count is checked before argv[5] or argv[6] is touched, and
    // the first failing step stops the rest.
    if (!m_failure.empty() || !CheckArgc() || !OpenPageStream() || !GetPPD())
        return false;
    // Marks the choices in the PPD, which PpdOptions is then built from.
    InitializeSetting(m_argv[5]);
    Engine::Job job;
    job.settings.Initialize(PpdOptions(m_pPPD, m_argv[5]), m_argv[1]);
    job.settings.SetConfigRoot(g_configRoot);
    if (!job.settings.KnownModel()) {
        const int number = m_pPPD->model_number;
        LOGE("Unknown printer model %d in the PPD.", number);
        Fail(number == 0 ? std::string("The PPD names no printer model.")
                         : "The PPD names printer model " + std::to_string(number) +
                               ", which this filter does not serve.");
        return false;
    }
    job.settings.SetNotices(&m_notices);
    job.copies = atoi(m_argv[4]);
    job.pause = s_pause;
    job.cancel = s_Cancel;
    // The writer is copied, so it stays in place for another job in the same process.
    m_transport =
        g_writer ? std::make_unique<CupsTransport>(g_writer) : std::make_unique<CupsTransport>();
    m_pCmdHandler = std::make_unique<CmdHandler>(job.settings.Model(), *m_transport);
    m_pCmdHandler->AwaitReplies(job.settings.Bidirection());
    // The job is moved away here, so whatever is needed from its settings has to be read above.
    // The engine keeps a pointer to m_notices, which is declared earlier in the class and so
    // outlives it.
    m_engine = std::make_unique<Engine>(std::move(job), *m_pCmdHandler);
    return true;
}

bool RasterProc::CheckArgc() {
    if (m_argc == 6 || m_argc == 7)
        return true;
    LOGE("rastertozavcp job-id user title copies options [file]");
    Fail("Usage: rastertozavcp job-id user title copies options [file]");
    return false;
}

bool RasterProc::OpenPageStream() {
    // Seven arguments, counting the program name, mean a raster file; with six, m_fd keeps its 0
    // and pages come from standard input.
    if (m_argc == 7) {
        m_fd = open(m_argv[6], O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            LOGE("ERROR: Unable to open raster file");
            Fail("Unable to open raster file");
            s_pause();
            return false;
        }
    }
    // Opening already reads the stream's first bytes through ReadStream, so m_fd must be set by
    // now.
    m_pRaster = cupsRasterOpenIO(ReadStream, this, CUPS_RASTER_READ);
    if (m_pRaster == nullptr) {
        LOGD("cupsRasterOpen failed.");
        Fail("Unable to read the raster stream");
        return false;
    }
    return true;
}

bool RasterProc::GetPPD() {
    const char* path = getenv("PPD");
    m_pPPD = path != nullptr ? ppdOpenFile(path) : nullptr;
    if (m_pPPD == nullptr) {
        LOGE("The PPD file could not be opened.");
        int line = 0;
        ppd_status_t status = ppdLastError(&line);
        LOGD("%s on line %d.", ppdErrorString(status), line);
        Fail("The PPD file could not be opened.");
        return false;
    }
    return true;
}

void RasterProc::InitializeSetting(char* options) {
    LOGD("InitializeSetting method in.");
    // Defaults go first so that the job's own options override them.
    ppdMarkDefaults(m_pPPD);
    cups_option_t* list = nullptr;
    int count = cupsParseOptions(options, 0, &list);
    if (count > 0) {
        cupsMarkOptions(m_pPPD, count, list);
        WarnUnknownChoices(count, list);
    }
    cupsFreeOptions(count, list);
}

void RasterProc::WarnUnknownChoices(int count, cups_option_t* list) {
    for (int i = 0; i < count; ++i) {
        ppd_option_t* option = ppdFindOption(m_pPPD, list[i].name);
        // Custom page sizes are no choice of their own.
        if (option == nullptr || ppdFindChoice(option, list[i].value) != nullptr ||
            strncmp(list[i].value, "Custom.", 7) == 0)
            continue;
        // Works only after cupsMarkOptions: an unknown value left the earlier choice marked, and
        // that is the one the warning names.
        ppd_choice_t* used = ppdFindMarkedChoice(m_pPPD, option->keyword);
        m_notices.Warning(std::string("This printer offers no ") + option->keyword + "=" +
                          list[i].value + "; printing with " + option->keyword + "=" +
                          (used != nullptr ? used->choice : option->defchoice) + ".");
    }
}

void RasterProc::EndDoc() {
    LOGD("EndDoc method in.");
    if (m_pPPD != nullptr) {
        ppdClose(m_pPPD);
        m_pPPD = nullptr;
    }
    // The raster reader goes before the descriptor it reads from.
    if (m_pRaster != nullptr) {
        cupsRasterClose(m_pRaster);
        m_pRaster = nullptr;
    }
    // Leaves standard input (0) open and skips the -1 of a failed open.
    if (m_fd > 0) {
        close(m_fd);
        m_fd = 0;
    }
    if (m_engine == nullptr || m_engine->PagesStarted() == 0) {
        LOGE("No pages were found.");
        // A job cancelled before its first page did not fail.
        if (!*s_Cancel)
            Fail("No pages were found.");
    }
}

bool RasterProc::ReadHeader(cups_page_header2_t& header, int pagesRead) {
    // Compared after a failed read: a changed count means the stream still delivered bytes. After
    // two good pages that gives a warning about page 3; an unchanged count is the normal end.
    uint64_t before = m_streamBytes;
    if (cupsRasterReadHeader2(m_pRaster, &header) != 0)
        return true;
    // libcups reads ahead, so a header cut short is seen only when some of it was still to
    // be read; it does not tell a cut header from an invalid one either.
    if (pagesRead > 0 && m_streamBytes != before)
        LOGW(
            "The raster stream breaks off in the header of page %d, or that header is not "
            "valid; the job ends with page %d.",
            pagesRead + 1, pagesRead);
    else
        LOGD("End of the raster stream, %d pages read.", pagesRead);
    return false;
}

// A static callback for libcups; ctx is the instance passed by OpenPageStream. Interrupted reads
// are retried, and 0 at the end of the stream is returned as it is.
ssize_t RasterProc::ReadStream(void* ctx, unsigned char* buf, size_t bytes) {
    RasterProc* self = static_cast<RasterProc*>(ctx);
    ssize_t got;
    while ((got = read(self->m_fd, buf, bytes)) < 0) {
        if (errno != EINTR && errno != EAGAIN)
            return -1;
    }
    self->m_streamBytes += static_cast<uint64_t>(got);
    return got;
}
