#include "RasterProc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void freeMem(unsigned char** p) {
    if (*p != nullptr) {
        free(*p);
        *p = nullptr;
    }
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
        StatusHandler::s_Cancel = cancel;
        s_instance = new (std::nothrow) RasterProc(argc, argv);
    }
    return s_instance;
}

RasterProc::RasterProc(int argc, char** argv) : m_argc(argc), m_argv(argv) {
    mode_t oldMask = umask(022);
    zvlog::Manager& log = zvlog::Manager::Instance();
    log.Configure(0, g_logFolder, "cp");
    // The log holds the current job only.
    log.Truncate(0);
    log.Start();
    umask(oldMask);
}

RasterProc::~RasterProc() {
    m_pPrinter.reset();
    s_instance = nullptr;
    m_pCmdHandler.reset();
    zvlog::Manager::Instance().Stop();
}

void RasterProc::Fail(const std::string& reason) {
    if (m_failure.empty())
        m_failure = reason;
}

void RasterProc::CancelAfterFailure() {
    if (!Canceled())
        m_canceledByFailure = true;
    *s_Cancel = 1;
}

bool RasterProc::WaitForPrinter() {
    if (m_statusHandler.Check())
        return true;
    if (!Canceled())
        Fail("The printer does not report its status.");
    return false;
}

bool RasterProc::Process() {
    bool ok = false;
    if (StartDoc() && !Canceled() && cupsRasterReadHeader2(m_pRaster, &m_header) != 0) {
        while (true) {
            if (!StartPage()) {
                ok = false;
                break;
            }
            bool pageOk = PageProc();
            if (!pageOk) {
                Fail("Page " + std::to_string(m_pageCount) + " could not be printed.");
                CancelAfterFailure();
            }
            bool endOk = EndPage();
            if (!endOk)
                CancelAfterFailure();
            ok = pageOk && endOk;
            LOGD("******************************Finished page %d ******************************",
                 m_pageCount);
            if (Canceled() || !pageOk || cupsRasterReadHeader2(m_pRaster, &m_header) == 0)
                break;
        }
    }
    EndDoc();
    LOGD("EndDoc out and finish job");
    // A job the spooler cancelled did not fail, whatever its last step ran into: the spooler
    // stops the filter feeding us too, so a page read usually breaks off as well.
    if (Canceled() && !m_canceledByFailure)
        m_failure.clear();
    if (!m_failure.empty())
        fprintf(stderr, "ERROR: %s\n", m_failure.c_str());
    return ok;
}

bool RasterProc::StartDoc() {
    LOGD("StartDoc method in.");
    setbuf(stderr, nullptr);
    if (!CheckArgc() || !OpenPageStream() || !GetPPD())
        return false;
    InitializeSetting(m_argv[5]);
    m_jobInfo.Initialize(m_pPPD, m_argv[1]);
    m_jobInfo.SetNotices(&m_notices);
    m_pCmdHandler.reset(g_writer ? new CmdHandler(m_jobInfo.Printer(), g_writer)
                                 : new CmdHandler(m_jobInfo.Printer()));
    m_statusHandler.SetCmdHandler(m_pCmdHandler.get());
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
    m_pRaster = cupsRasterOpen(m_fd, CUPS_RASTER_READ);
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
    if (count > 0)
        cupsMarkOptions(m_pPPD, count, list);
    cupsFreeOptions(count, list);
}

bool RasterProc::StartPage() {
    LOGD("StartPage method in.");
    ++m_pageCount;
    if (Canceled())
        return false;
    m_jobInfo.SetPage(m_pageCount);
    m_jobInfo.SetHeader(&m_header);
    LogPageHeader();
    if (m_pageCount == 1 && m_jobInfo.Bidirection() && !WaitForPrinter())
        return false;
    if (m_pPrinter == nullptr) {
        m_pPrinter = CreatePrinter();
        if (m_pPrinter == nullptr) {
            Fail("No card sequencer for printer model " + std::to_string(m_jobInfo.Printer()) +
                 ".");
            return false;
        }
    }
    // A sequencer spanning both pages of a duplex card must see the current page.
    m_pPrinter->SetJobInfo(m_jobInfo);
    m_pPrinter->SetCmdHandler(m_pCmdHandler.get());
    return true;
}

bool RasterProc::PageProc() {
    LOGD("PageProc method in.");
    std::unique_ptr<xImage> image = CreatePageImage();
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
    if (!m_pPrinter->SetRibbon(image.get())) {
        Fail("Page " + std::to_string(m_pageCount) + ": no ribbon handler for ribbon " +
             std::to_string(m_jobInfo.Ribbon()) + ".");
        return false;
    }
    // The sequencer's ribbon handler owns the image now.
    image.release();
    if (Canceled())
        return false;
    if (!m_pPrinter->Print()) {
        Fail("The card of page " + std::to_string(m_pageCount) + " could not be printed.");
        return false;
    }
    if (m_jobInfo.IsCardEndPage()) {
        if (m_jobInfo.IsSimplex())
            ReportSides(m_pageCount, m_pageCount);
        else  // model 121 prints a duplex card from its front page only
            ReportSides(m_pageCount - 1,
                        m_jobInfo.Printer() == PRINTER_LYRA ? m_pageCount - 1 : m_pageCount);
    }
    return true;
}

bool RasterProc::EndPage() {
    LOGD("EndPage method in.");
    if (m_jobInfo.IsCardEndPage() && m_pPrinter != nullptr) {
        m_pPrinter.reset();
        LOGD("EndPage Delete printer instance.");
    }
    if (m_jobInfo.Bidirection() && !Canceled() && m_jobInfo.IsCardEndPage() && !WaitForPrinter())
        return false;
    if (Canceled())
        return false;
    s_pause();
    return true;
}

void RasterProc::EndDoc() {
    LOGD("EndDoc method in.");
    // A duplex job with an odd number of pages leaves its last card waiting for a back.
    if (m_pPrinter != nullptr && !Canceled()) {
        LOGD("Only one page but selected duplex, print last page");
        if (m_pPrinter->PrintSimplex())
            ReportSides(m_pageCount, m_pageCount);
        else
            Fail("The card of page " + std::to_string(m_pageCount) + " could not be printed.");
        if (m_jobInfo.Bidirection())
            m_statusHandler.Check();
    }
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
}

namespace {

// A header enum as the number the stream holds: loading a value outside the enum is undefined.
template <class Enum>
unsigned AsNumber(const Enum& field) {
    static_assert(sizeof(Enum) == sizeof(unsigned), "header enums are 32-bit");
    unsigned value;
    memcpy(&value, &field, sizeof value);
    return value;
}

}  // namespace

void RasterProc::LogPageHeader() {
    const cups_page_header2_t& h = m_header;
    LOGD("******************************Start Page %d ******************************", m_pageCount);
    LOGD("Duplex = %u", AsNumber(h.Duplex));
    LOGD("HWResolution = [ %d %d ]", h.HWResolution[0], h.HWResolution[1]);
    LOGD("ImagingBoundingBox = [ %d %d %d %d ]", h.ImagingBoundingBox[0], h.ImagingBoundingBox[1],
         h.ImagingBoundingBox[2], h.ImagingBoundingBox[3]);
    LOGD("Margins = [ %d %d ]", h.Margins[0], h.Margins[1]);
    LOGD("ManualFeed = %u", AsNumber(h.ManualFeed));
    LOGD("MediaPosition = %u", h.MediaPosition);
    LOGD("NumCopies = %u", h.NumCopies);
    LOGD("Orientation = %u", AsNumber(h.Orientation));
    LOGD("PageSize = [ %d %d ]", h.PageSize[0], h.PageSize[1]);
    LOGD("cupsWidth = %u", h.cupsWidth);
    LOGD("cupsHeight = %u", h.cupsHeight);
    LOGD("cupsMediaType = %u", h.cupsMediaType);
    LOGD("cupsBitsPerColor = %u", h.cupsBitsPerColor);
    LOGD("cupsBitsPerPixel = %u", h.cupsBitsPerPixel);
    LOGD("cupsBytesPerLine = %u", h.cupsBytesPerLine);
    LOGD("cupsColorOrder = %u", AsNumber(h.cupsColorOrder));
    LOGD("cupsColorSpace = %u", AsNumber(h.cupsColorSpace));
    LOGD("cupsCompression = %u", h.cupsCompression);
    LOGD("string0 = %s", h.cupsString[0]);
}

namespace {

template <class T, class Base>
std::unique_ptr<Base> Make(const JobInfo& info) {
    return std::make_unique<T>(info);
}

// The model families: the card sequencer and the page renderer of each model code
// (`models` repeats its last code where a family has fewer than three).
struct Family {
    printer_e models[3];
    const char* name;
    std::unique_ptr<CardPrinter> (*printer)(const JobInfo&);
    std::unique_ptr<Render> (*render)(const JobInfo&);
};

const Family kFamilies[] = {
    {{PRINTER_VELA, PRINTER_MIRA, PRINTER_NOVA},
     "Vela",
     Make<PrinterVela, CardPrinter>,
     Make<RenderVela, Render>},
    {{PRINTER_LYRA, PRINTER_LYRA, PRINTER_LYRA},
     "Lyra",
     Make<PrinterLyra, CardPrinter>,
     Make<RenderLyra, Render>},
    {{PRINTER_ORCA, PRINTER_PIKE, PRINTER_PIKE},
     "Orca",
     Make<PrinterOrca, CardPrinter>,
     Make<RenderOrca, Render>},
    {{PRINTER_HYDRA, PRINTER_HYDRA, PRINTER_HYDRA},
     "Hydra",
     Make<PrinterHydra, CardPrinter>,
     Make<RenderHydra, Render>},
};

const Family* FamilyOf(printer_e model) {
    for (const Family& family : kFamilies) {
        for (printer_e m : family.models) {
            if (m == model)
                return &family;
        }
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<CardPrinter> RasterProc::CreatePrinter() {
    const Family* family = FamilyOf(m_jobInfo.Printer());
    if (family == nullptr) {
        LOGE("Create printer failed");
        return nullptr;
    }
    LOGD("Create printer :%s", family->name);
    return family->printer(m_jobInfo);
}

std::unique_ptr<Render> RasterProc::CreateRender() {
    const Family* family = FamilyOf(m_jobInfo.Printer());
    if (family == nullptr) {
        LOGE("Create render failed");
        return nullptr;
    }
    LOGD("Create render :%s", family->name);
    return family->render(m_jobInfo);
}

void RasterProc::ReportSides(int first, int last) {
    for (int page = first; page <= last; ++page)
        fprintf(stderr, "PAGE: %d 1\n", page);
}

std::unique_ptr<xImage> RasterProc::CreatePageImage() {
    // In 64 bits: a hostile header must not wrap around to a small buffer.
    uint64_t size = static_cast<uint64_t>(m_header.cupsBytesPerLine) * m_header.cupsHeight;
    if (size > xImage::kMaxDataSize) {
        LOGE("Page %d: %" PRIu64 " bytes of pixel data exceed the image size limit.", m_pageCount,
             size);
        Fail("Page " + std::to_string(m_pageCount) + " is too large.");
        return nullptr;
    }
    unsigned char* buffer = static_cast<unsigned char*>(calloc(size != 0 ? size : 1, 1));
    if (buffer == nullptr) {
        LOGE("Page %d: no memory for %" PRIu64 " bytes of pixel data.", m_pageCount, size);
        Fail("Page " + std::to_string(m_pageCount) + " does not fit in memory.");
        return nullptr;
    }
    std::unique_ptr<xImage> image;
    if (cupsRasterReadPixels(m_pRaster, buffer, static_cast<unsigned>(size)) != 0) {
        image.reset(new (std::nothrow) xImage(buffer, m_header.cupsBytesPerLine, m_header.cupsWidth,
                                              m_header.cupsHeight, m_header.cupsBitsPerPixel));
    } else {
        LOGE("cupsRasterReadPixels error.");
        Fail("Unable to read page " + std::to_string(m_pageCount) + ".");
    }
    freeMem(&buffer);
    if (image != nullptr && image->IsEmpty()) {
        LOGE("Page %d: no image of %ux%u pixels at %u bits per pixel.", m_pageCount,
             m_header.cupsWidth, m_header.cupsHeight, m_header.cupsBitsPerPixel);
        Fail("Page " + std::to_string(m_pageCount) + " has an unsupported format.");
        image.reset();
    }
    return image;
}
