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

#include "Log/Logger.h"
#include "Printer/PrinterHydra.h"
#include "Printer/PrinterLyra.h"
#include "Printer/PrinterOrca.h"
#include "Printer/PrinterVela.h"
#include "Render/RenderHydra.h"
#include "Render/RenderLyra.h"
#include "Render/RenderOrca.h"
#include "Render/RenderVela.h"

// CUPS marks the PPD interface deprecated, yet it is how a filter reads its queue's options.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

void SleepOneSecond() {
    sleep(1);
}

std::string g_logFolder = "/tmp/zv_log";
CmdHandler::Writer g_writer;

// No page of these printers needs more; beyond it a small stream could claim gigabytes.
constexpr unsigned kMaxDpi = 1200;
// How far a page may exceed the card on either edge (bleed, odd page sizes).
constexpr uint64_t kCardSlack = 2;

// Header fields typed as enumerations may hold any number in a stream; read them as numbers.
template <class T>
unsigned Raw(const T& field) {
    static_assert(sizeof(T) == sizeof(unsigned), "a 32-bit header field");
    unsigned value;
    memcpy(&value, &field, sizeof value);
    return value;
}

// The name of a job's own log beside the shared one, from CUPS's numeric job id.
std::string BusyLogName(int argc, char** argv) {
    std::string id = argc > 1 ? argv[1] : "";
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

void SpoolerNotices::Reason(const std::string& keyword, bool set) {
    bool known = m_reasons.count(keyword) != 0;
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
    unsigned k = static_cast<unsigned>(n) <= 3 ? static_cast<unsigned>(n) : 4;
    uint32_t value = 0;
    for (unsigned i = 0; i < k; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

void RasterProc::SetPause(PauseFn pause) {
    s_pause = pause != nullptr ? pause : SleepOneSecond;
}

void RasterProc::SetLogFolder(const std::string& folder) {
    g_logFolder = folder;
}

void RasterProc::SetWriter(CmdHandler::Writer writer) {
    g_writer = std::move(writer);
}

RasterProc* RasterProc::CreateInstance(int argc, char** argv, int* cancel) {
    if (s_instance == nullptr) {
        s_Cancel = cancel;
        s_instance = new (std::nothrow) RasterProc(argc, argv);
    }
    return s_instance;
}

RasterProc::RasterProc(int argc, char** argv)
    : m_statusHandler(s_Cancel), m_argc(argc), m_argv(argv) {
    mode_t oldMask = umask(022);
    zvlog::Manager& log = zvlog::Manager::Instance();
    log.Configure(0, g_logFolder, "cp", BusyLogName(argc, argv));
    zvlog::Placement placed = log.Start();
    umask(oldMask);
    if (placed.note.empty())
        return;
    if (placed.path.empty()) {
        m_notices.Warning(placed.note);
    } else {
        LOGD("%s", placed.note.c_str());
        fprintf(stderr, "DEBUG: %s\n", placed.note.c_str());
    }
}

void RasterProc::OutputWasClosed() {
    LOGE("Standard output was closed at start: no printer to write to.");
    Fail("The filter has no output to the printer.");
}

RasterProc::~RasterProc() {
    m_pPrinter.reset();
    s_instance = nullptr;
    m_pCmdHandler.reset();
    zvlog::Manager::Instance().Stop();
}

void RasterProc::Fail(const std::string& reason) {
    if (!m_failure.empty())
        return;
    LOGE("Job failed: %s", reason.c_str());
    m_failure = reason;
}

std::string RasterProc::CardFailure(int page) {
    std::string why = m_pCmdHandler != nullptr ? m_pCmdHandler->TakeLinkFailure() : "";
    return why.empty() ? "The card of page " + std::to_string(page) + " could not be printed."
                       : why;
}

void RasterProc::CancelAfterFailure() {
    if (!Canceled())
        m_canceledByFailure = true;
    *s_Cancel = 1;
}

bool RasterProc::WaitForPrinter() {
    if (m_statusHandler.Check())
        return true;
    if (!Canceled()) {
        const std::string& why = m_statusHandler.Failure();
        Fail(why.empty() ? "The printer does not report its status." : why);
    }
    return false;
}

bool RasterProc::Process() {
    bool ok = StartDoc() && !Canceled() && PrintJob();
    if (!EndDoc())
        ok = false;
    LOGD("EndDoc out and finish job");
    // A job the spooler cancelled did not fail, whatever its last step ran into: the spooler
    // stops the filter feeding us too, so a page read usually breaks off as well.
    if (!FlushOutput())
        ok = false;
    if (Canceled() && !m_canceledByFailure)
        m_failure.clear();
    if (!m_failure.empty())
        fprintf(stderr, "ERROR: %s\n", m_failure.c_str());
    return ok;
}

// The filter makes the copies (the PPD says so), since only it knows which pages share a
// card: collated, the whole job again from the kept pages; uncollated, each card in turn.
bool RasterProc::PrintJob() {
    const bool keepJob = m_copies > 1 && m_jobInfo.Collate();
    const bool keepCard = m_copies > 1 && !m_jobInfo.Collate();
    PageSpool spool;
    std::vector<RasterPageData> card;
    RasterPageData page;
    int number = 0;
    while (!Canceled() && ReadHeader(page.header, number)) {
        page.number = ++number;
        page.pixels.reset();
        if (!PrintPage(page))
            return false;
        if (keepJob && !spool.Add(page)) {
            Fail("The pages could not be kept for the copies.");
            CancelAfterFailure();
            return false;
        }
        if (keepCard) {
            card.push_back(std::move(page));
            if (m_jobInfo.IsCardEndPage()) {
                if (!RepeatCard(card))
                    return false;
                card.clear();
            }
        }
    }
    if (number == 0 || Canceled())
        return false;
    // An odd page count of a two-sided job leaves a front-only card.
    if (!card.empty())
        return FinishCard() && RepeatCard(card);
    for (int copy = 2; keepJob && copy <= m_copies; ++copy) {
        if (!FinishCard() || !spool.Rewind())
            return false;
        while (!Canceled() && spool.Next(page)) {
            if (!PrintPage(page))
                return false;
        }
        if (spool.Failed()) {
            Fail("The pages kept for the copies could not be read back.");
            CancelAfterFailure();
            return false;
        }
    }
    return !Canceled();
}

bool RasterProc::RepeatCard(std::vector<RasterPageData>& pages) {
    for (int copy = 2; copy <= m_copies; ++copy) {
        if (!FinishCard())
            return false;
        for (RasterPageData& page : pages) {
            if (!PrintPage(page))
                return false;
        }
    }
    return true;
}

bool RasterProc::PrintPage(RasterPageData& page) {
    m_header = page.header;
    if (!StartPage(page.number))
        return false;
    bool pageOk = PageProc(page);
    if (!pageOk) {
        Fail("Page " + std::to_string(page.number) + " could not be printed.");
        CancelAfterFailure();
    }
    bool endOk = EndPage();
    if (!endOk)
        CancelAfterFailure();
    LOGD("******************************Finished page %d ******************************",
         m_pageCount);
    return pageOk && endOk && !Canceled();
}

bool RasterProc::FinishCard() {
    if (m_pPrinter == nullptr || Canceled())
        return true;
    LOGD("Only one page but selected duplex, print last page");
    bool ok = m_pPrinter->PrintSimplex() && FlushOutput();
    if (ok)
        ReportCard(m_jobInfo.CurrentPage());
    else
        Fail(CardFailure(m_jobInfo.CurrentPage()));
    m_pPrinter.reset();
    if (!WaitForPrinter())
        ok = false;
    return ok;
}

bool RasterProc::StartDoc() {
    LOGD("StartDoc method in.");
    setbuf(stderr, nullptr);
    if (!m_failure.empty() || !CheckArgc() || !OpenPageStream() || !GetPPD())
        return false;
    InitializeSetting(m_argv[5]);
    m_jobInfo.Initialize(m_pPPD, m_argv[1], m_argv[5]);
    if (!m_jobInfo.KnownModel()) {
        const int number = m_pPPD->model_number;
        LOGE("Unknown printer model %d in the PPD.", number);
        Fail(number == 0 ? std::string("The PPD names no printer model.")
                         : "The PPD names printer model " + std::to_string(number) +
                               ", which this filter does not serve.");
        return false;
    }
    m_copies = std::max(1, atoi(m_argv[4]));
    m_jobInfo.SetNotices(&m_notices);
    m_pCmdHandler.reset(g_writer ? new CmdHandler(m_jobInfo.Model(), g_writer)
                                 : new CmdHandler(m_jobInfo.Model()));
    m_pCmdHandler->AwaitReplies(m_jobInfo.Bidirection());
    m_statusHandler.SetCmdHandler(m_pCmdHandler.get());
    m_statusHandler.SetNotices(&m_notices);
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
    if (m_argc == 7) {
        m_fd = open(m_argv[6], O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            LOGE("ERROR: Unable to open raster file");
            Fail("Unable to open raster file");
            s_pause();
            return false;
        }
    }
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
        ppd_choice_t* used = ppdFindMarkedChoice(m_pPPD, option->keyword);
        m_notices.Warning(std::string("This printer offers no ") + option->keyword + "=" +
                          list[i].value + "; printing with " + option->keyword + "=" +
                          (used != nullptr ? used->choice : option->defchoice) + ".");
    }
}

bool RasterProc::StartPage(int number) {
    LOGD("StartPage method in.");
    ++m_pageCount;
    if (Canceled())
        return false;
    m_jobInfo.SetPage(number);
    m_jobInfo.SetHeader(&m_header);
    LogPageHeader();
    if (!CheckPageSize()) {
        CancelAfterFailure();
        return false;
    }
    if (m_pageCount == 1 && !WaitForPrinter())
        return false;
    if (m_pPrinter == nullptr) {
        m_pPrinter = CreatePrinter();
        if (m_pPrinter == nullptr) {
            Fail("No card sequencer for printer model " + std::to_string(m_jobInfo.Printer()) +
                 ".");
            return false;
        }
        m_pPrinter->SetCmdHandler(m_pCmdHandler.get());
    }
    // A sequencer spanning both pages of a duplex card must see the current page.
    m_pPrinter->SetJobInfo(m_jobInfo);
    return true;
}

bool RasterProc::PageProc(RasterPageData& page) {
    LOGD("PageProc method in.");
    std::unique_ptr<xImage> image = CreatePageImage(page);
    if (image == nullptr)
        return false;
    std::unique_ptr<Render> render = CreateRender();
    if (render == nullptr) {
        Fail("No renderer for printer model " + std::to_string(m_jobInfo.Printer()) + ".");
        return false;
    }
    render->RenderPage(image.get());
    render.reset();
    LOGD("Delete render instance.");
    if (!m_pPrinter->SetRibbon(std::move(image))) {
        const std::string& why = m_pPrinter->FailureReason();
        Fail("Page " + std::to_string(page.number) + ": " +
             (why.empty() ? "no ribbon handler for ribbon " + std::to_string(m_jobInfo.Ribbon())
                          : why) +
             ".");
        return false;
    }
    if (Canceled())
        return false;
    if (!m_pPrinter->Print()) {
        Fail(CardFailure(page.number));
        return false;
    }
    if (m_jobInfo.IsCardEndPage()) {
        if (!FlushOutput())
            return false;
        ReportCard(m_jobInfo.IsSimplex() ? page.number : page.number - 1);
    }
    return true;
}

bool RasterProc::EndPage() {
    LOGD("EndPage method in.");
    if (m_jobInfo.IsCardEndPage() && m_pPrinter != nullptr) {
        m_pPrinter.reset();
        LOGD("EndPage Delete printer instance.");
    }
    if (!Canceled() && m_jobInfo.IsCardEndPage() && !WaitForPrinter())
        return false;
    if (Canceled())
        return false;
    s_pause();
    return true;
}

bool RasterProc::EndDoc() {
    LOGD("EndDoc method in.");
    // A duplex job with an odd number of pages leaves its last card waiting for a back.
    bool ok = FinishCard();
    if (m_pPPD != nullptr) {
        ppdClose(m_pPPD);
        m_pPPD = nullptr;
    }
    if (m_pRaster != nullptr) {
        cupsRasterClose(m_pRaster);
        m_pRaster = nullptr;
    }
    if (m_fd > 0) {
        close(m_fd);
        m_fd = 0;
    }
    if (m_pageCount == 0) {
        LOGE("No pages were found.");
        // A job cancelled before its first page did not fail.
        if (!Canceled())
            Fail("No pages were found.");
    }
    return ok;
}

void RasterProc::LogPageHeader() {
    const cups_page_header2_t& h = m_header;
    LOGD("******************************Start Page %d ******************************", m_pageCount);
    LOGD("Duplex = %u", Raw(h.Duplex));
    LOGD("HWResolution = [ %u %u ]", h.HWResolution[0], h.HWResolution[1]);
    LOGD("ImagingBoundingBox = [ %u %u %u %u ]", h.ImagingBoundingBox[0], h.ImagingBoundingBox[1],
         h.ImagingBoundingBox[2], h.ImagingBoundingBox[3]);
    LOGD("Margins = [ %u %u ]", h.Margins[0], h.Margins[1]);
    LOGD("ManualFeed = %u", Raw(h.ManualFeed));
    LOGD("MediaPosition = %u", h.MediaPosition);
    LOGD("NumCopies = %u", h.NumCopies);
    LOGD("Orientation = %u", Raw(h.Orientation));
    LOGD("PageSize = [ %u %u ]", h.PageSize[0], h.PageSize[1]);
    LOGD("cupsWidth = %u", h.cupsWidth);
    LOGD("cupsHeight = %u", h.cupsHeight);
    LOGD("cupsMediaType = %u", h.cupsMediaType);
    LOGD("cupsBitsPerColor = %u", h.cupsBitsPerColor);
    LOGD("cupsBitsPerPixel = %u", h.cupsBitsPerPixel);
    LOGD("cupsBytesPerLine = %u", h.cupsBytesPerLine);
    LOGD("cupsColorOrder = %u", Raw(h.cupsColorOrder));
    LOGD("cupsColorSpace = %u", Raw(h.cupsColorSpace));
    LOGD("cupsCompression = %u", h.cupsCompression);
    // A header string need not be terminated.
    LOGD("string0 = %.*s", static_cast<int>(sizeof h.cupsString[0]), h.cupsString[0]);
}

bool RasterProc::ReadHeader(cups_page_header2_t& header, int pagesRead) {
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

bool RasterProc::CheckPageSize() {
    const cups_page_header2_t& h = m_header;
    std::string page = "Page " + std::to_string(m_pageCount);
    unsigned xDpi = h.HWResolution[0], yDpi = h.HWResolution[1];
    if (xDpi == 0 || yDpi == 0 || xDpi > kMaxDpi || yDpi > kMaxDpi) {
        LOGE("%s: a resolution of %u x %u dpi is outside 1 to %u dpi.", page.c_str(), xDpi, yDpi,
             kMaxDpi);
        Fail(page + ": the resolution of " + std::to_string(xDpi) + " x " + std::to_string(yDpi) +
             " dpi is outside 1 to " + std::to_string(kMaxDpi) + " dpi.");
        return false;
    }
    // The card's short edge lies along the page's shorter one.
    bool landscape = h.cupsWidth > h.cupsHeight;
    uint64_t maxWidth = kCardSlack * m_jobInfo.CardPixels(landscape ? 1 : 0, xDpi);
    uint64_t maxHeight = kCardSlack * m_jobInfo.CardPixels(landscape ? 0 : 1, yDpi);
    if (h.cupsWidth <= maxWidth && h.cupsHeight <= maxHeight)
        return true;
    LOGE("%s: %u x %u pixels at %u x %u dpi exceed %" PRIu64 " x %" PRIu64
         ", twice the card of model %d.",
         page.c_str(), h.cupsWidth, h.cupsHeight, xDpi, yDpi, maxWidth, maxHeight,
         static_cast<int>(m_jobInfo.Printer()));
    Fail(page + " is far larger than a card: " + std::to_string(h.cupsWidth) + " x " +
         std::to_string(h.cupsHeight) + " pixels at " + std::to_string(xDpi) + " x " +
         std::to_string(yDpi) + " dpi.");
    return false;
}

bool RasterProc::FlushOutput() {
    if (fflush(stdout) == 0 && !ferror(stdout))
        return true;
    LOGE("The printer output cannot be written (%s).", strerror(errno));
    Fail("The output to the printer cannot be written.");
    CancelAfterFailure();
    return false;
}

namespace {

template <class T, class Base>
std::unique_ptr<Base> Make(const JobInfo& info) {
    return std::make_unique<T>(info);
}

// The card sequencer and the page renderer of each model family.
struct Family {
    ModelFamily family;
    const char* name;
    std::unique_ptr<CardPrinter> (*printer)(const JobInfo&);
    std::unique_ptr<Render> (*render)(const JobInfo&);
};

const Family kFamilies[] = {
    {ModelFamily::DirectToCard, "Vela", Make<PrinterVela, CardPrinter>, Make<RenderVela, Render>},
    {ModelFamily::Rewritable, "Lyra", Make<PrinterLyra, CardPrinter>, Make<RenderLyra, Render>},
    {ModelFamily::Retransfer, "Orca", Make<PrinterOrca, CardPrinter>, Make<RenderOrca, Render>},
    {ModelFamily::ColourRewritable, "Hydra", Make<PrinterHydra, CardPrinter>,
     Make<RenderHydra, Render>},
};

const Family* FamilyOf(const JobInfo& info) {
    if (!info.KnownModel())
        return nullptr;
    for (const Family& family : kFamilies) {
        if (family.family == info.Model().family)
            return &family;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<CardPrinter> RasterProc::CreatePrinter() {
    const Family* family = FamilyOf(m_jobInfo);
    if (family == nullptr) {
        LOGE("Create printer failed");
        return nullptr;
    }
    LOGD("Create printer :%s", family->name);
    return family->printer(m_jobInfo);
}

std::unique_ptr<Render> RasterProc::CreateRender() {
    const Family* family = FamilyOf(m_jobInfo);
    if (family == nullptr) {
        LOGE("Create render failed");
        return nullptr;
    }
    LOGD("Create render :%s", family->name);
    return family->render(m_jobInfo);
}

void RasterProc::ReportCard(int front) {
    int sides = m_jobInfo.IsDuplex() ? static_cast<int>(m_jobInfo.Model().duplexSides) : 1;
    for (int side = 0; side < sides; ++side)
        fprintf(stderr, "PAGE: %d 1\n", front + side);
}

bool RasterProc::ReadPixels(RasterPageData& page) {
    const cups_page_header2_t& h = page.header;
    // In 64 bits: a hostile header must not wrap around to a small buffer.
    uint64_t size = static_cast<uint64_t>(h.cupsBytesPerLine) * h.cupsHeight;
    if (size > xImage::kMaxDataSize) {
        LOGE("Page %d: %" PRIu64 " bytes of pixel data exceed the image size limit.", page.number,
             size);
        Fail("Page " + std::to_string(page.number) + " is too large.");
        return false;
    }
    page.pixels.reset(new (std::nothrow) unsigned char[size != 0 ? size : 1]());
    if (page.pixels == nullptr) {
        LOGE("Page %d: no memory for %" PRIu64 " bytes of pixel data.", page.number, size);
        Fail("Page " + std::to_string(page.number) + " does not fit in memory.");
        return false;
    }
    page.size = static_cast<size_t>(size);
    if (cupsRasterReadPixels(m_pRaster, page.pixels.get(), static_cast<unsigned>(size)) == 0) {
        LOGE("cupsRasterReadPixels error.");
        Fail("Unable to read page " + std::to_string(page.number) + ".");
        page.pixels.reset();
        return false;
    }
    return true;
}

std::unique_ptr<xImage> RasterProc::CreatePageImage(RasterPageData& page) {
    if (page.pixels == nullptr && !ReadPixels(page))
        return nullptr;
    const cups_page_header2_t& h = page.header;
    std::unique_ptr<xImage> image(new (std::nothrow) xImage(
        page.pixels.get(), h.cupsBytesPerLine, h.cupsWidth, h.cupsHeight, h.cupsBitsPerPixel));
    // One copy needs the raw pixels no longer.
    if (m_copies == 1)
        page.pixels.reset();
    if (image != nullptr && image->IsEmpty()) {
        LOGE("Page %d: no image of %ux%u pixels at %u bits per pixel.", page.number, h.cupsWidth,
             h.cupsHeight, h.cupsBitsPerPixel);
        Fail("Page " + std::to_string(page.number) + " has an unsupported format.");
        image.reset();
    }
    return image;
}
