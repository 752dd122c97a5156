/*
 * Turns the raster pages of a job into printed cards. For each page the caller takes a buffer from
 * StartPage, fills it and calls EndPage, and after the last page it calls EndJob. A page goes from
 * its image through the model family's renderer to a card sequencer, which lives until its card is
 * complete, so that a duplex front and back share it. Further copies are replays of kept pages:
 * one card at a time when uncollated, the whole document from EndJob when collated. The first
 * reason recorded for a failure is kept, and Failure hands it out unless the spooler's cancel came
 * before it.
 */
#include "Engine/Engine.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <new>
#include <utility>

#include "Log/Logger.h"
#include "Printer/PrinterColourRewritable.h"
#include "Printer/PrinterDirect.h"
#include "Printer/PrinterRetransfer.h"
#include "Printer/PrinterRewritable.h"
#include "Render/RenderColourRewritable.h"
#include "Render/RenderDirect.h"
#include "Render/RenderRetransfer.h"
#include "Render/RenderRewritable.h"

namespace {

// No page of these printers needs more; beyond it a small stream could claim gigabytes.
constexpr unsigned kMaxDpi = 1200;
// How far a page may exceed the card on either edge (bleed, odd page sizes).
constexpr uint64_t kCardSlack = 2;

// Header fields typed as enumerations may hold any number in a stream; read them as numbers.
template <class T>
unsigned Raw(const T& field) {
    static_assert(sizeof(T) == sizeof(unsigned), "a 32-bit header field");
    unsigned value;
    // Copying the bytes avoids loading an enumeration whose number lies outside its range, which
    // the language leaves undefined.
    memcpy(&value, &field, sizeof value);
    return value;
}

// A constructor has no address to put in a table, so each instantiation is a plain function that
// does. Base stands in the return type, which gives all printers one signature and all renderers
// another.
template <class T, class Base, class Settings>
std::unique_ptr<Base> Make(const Settings& settings) {
    return std::make_unique<T>(settings);
}

// The card sequencer and the page renderer of each model family.
struct Family {
    ModelFamily family;
    const char* name;
    std::unique_ptr<CardPrinter> (*printer)(const JobInfo&);
    std::unique_ptr<Render> (*render)(const PageContext&);
};

// A model family prints only if it has a row here: without one FamilyOf returns null, and both
// CreatePrinter and CreateRender fail.
const Family kFamilies[] = {
    {ModelFamily::DirectToCard, "Vela", Make<PrinterDirect, CardPrinter, JobInfo>,
     Make<RenderDirect, Render, PageContext>},
    {ModelFamily::Rewritable, "Lyra", Make<PrinterRewritable, CardPrinter, JobInfo>,
     Make<RenderRewritable, Render, PageContext>},
    {ModelFamily::Retransfer, "Orca", Make<PrinterRetransfer, CardPrinter, JobInfo>,
     Make<RenderRetransfer, Render, PageContext>},
    {ModelFamily::ColourRewritable, "Hydra", Make<PrinterColourRewritable, CardPrinter, JobInfo>,
     Make<RenderColourRewritable, Render, PageContext>},
};

const Family* FamilyOf(const JobInfo& info) {
    // Checked before Model() is asked for, which has an entry to give only for a known model.
    if (!info.KnownModel())
        return nullptr;
    for (const Family& family : kFamilies) {
        if (family.family == info.Model().family)
            return &family;
    }
    return nullptr;
}

}  // namespace

Engine::Engine(Job job, CmdHandler& link)
    : m_job(std::move(job)),
      m_jobInfo(m_job.settings),
      m_context(m_jobInfo, 0, nullptr, m_cache),
      m_link(link),
      m_statusHandler(m_job.cancel) {
    // A count of 0 or less becomes 1. The tests for a single copy compare with exactly 1, and the
    // replay loops start at copy 2, so 3 copies mean two replays.
    m_job.copies = std::max(1, m_job.copies);
    // At most one of the two flags is set, and neither for a single copy. They decide whether
    // EndPage spools the page for EndJob or gathers it for RepeatCard.
    m_keepJob = m_job.copies > 1 && m_jobInfo.Collate();
    m_keepCard = m_job.copies > 1 && !m_jobInfo.Collate();
    m_statusHandler.SetCmdHandler(&m_link);
    m_statusHandler.SetNotices(&m_jobInfo.Notices());
}

Engine::~Engine() = default;

// The first reason wins. Callers can therefore record a general sentence after a more exact one
// without replacing it.
void Engine::Record(const std::string& reason) {
    if (!m_failure.empty())
        return;
    LOGE("Job failed: %s", reason.c_str());
    m_failure = reason;
}

// The cancel state is read before m_stopped is set, so m_failedFirst tells a real failure from one
// that merely followed a cancel. Failure depends on that difference.
void Engine::StopAfterFailure() {
    if (!Cancelled())
        m_failedFirst = true;
    m_stopped = true;
}

void Engine::Fail(const std::string& reason) {
    Record(reason);
    StopAfterFailure();
}

std::string Engine::Failure() const {
    // A job the spooler cancelled did not fail, whatever its last step ran into: the spooler
    // stops feeding it too, so a page read usually breaks off as well.
    bool spoolerCancel = m_job.cancel != nullptr && *m_job.cancel;
    return spoolerCancel && !m_failedFirst ? std::string() : m_failure;
}

// Taking the link's failure also clears it, so this is called once per failed card. The general
// sentence serves when the link had nothing to report.
std::string Engine::CardFailure(int page) {
    std::string why = m_link.TakeLinkFailure();
    return why.empty() ? "The card of page " + std::to_string(page) + " could not be printed."
                       : why;
}

// Records why the printer is not ready but does not stop the job; that is left to the caller.
// After a cancel no reason is recorded.
bool Engine::WaitForPrinter() {
    if (m_statusHandler.Check())
        return true;
    if (!Cancelled()) {
        const std::string& why = m_statusHandler.Failure();
        Record(why.empty() ? "The printer does not report its status." : why);
    }
    return false;
}

// Returns the buffer for the page's pixels, or null when the page cannot be started.
// m_documentPages counts the pages the caller brings, while m_pageCount also counts replays: two
// pages in three collated copies end at 2 and 6.
unsigned char* Engine::StartPage(const cups_page_header2_t& header) {
    m_page = RasterPageData();
    m_pageImage.reset();
    m_page.header = header;
    m_page.number = ++m_documentPages;
    if (!BeginPage(m_page))
        return nullptr;
    // The pixels go straight into the image they are processed in, without a copy.
    m_pageImage = CreateFillableImage(m_page);
    // In this case m_page.pixels stays empty and the image is the only holder of the pixels until
    // PageProc takes it.
    if (m_pageImage != nullptr)
        return m_pageImage->GetBits();
    if (!AllocatePixels(m_page))
        return nullptr;
    return m_page.pixels.get();
}

bool Engine::EndPage() {
    RasterPageData& page = m_page;
    if (!FinishStartedPage(page))
        return false;
    // The page is kept only after its first copy has printed, so a failed page never enters the
    // spool.
    if (m_keepJob && !m_spool.Add(page)) {
        Fail("The pages could not be kept for the copies.");
        return false;
    }
    if (m_keepCard) {
        // Leaves m_page emptied, which is harmless because StartPage builds it anew.
        m_card.push_back(std::move(page));
        // m_context still describes the page just printed. RepeatCard replaces it, so the card's
        // end has to be tested first.
        if (m_context.IsCardEndPage()) {
            if (!RepeatCard(m_card))
                return false;
            m_card.clear();
        }
    }
    return true;
}

// Prints a kept page again. It bypasses EndPage, so a replayed page is not kept a second time.
bool Engine::PrintPage(RasterPageData& page) {
    return BeginPage(page) && FinishStartedPage(page);
}

bool Engine::FinishStartedPage(RasterPageData& page) {
    bool pageOk = PageProc(page);
    // If PageProc recorded a more exact reason, that one stands and this call only stops the job.
    if (!pageOk)
        Fail("Page " + std::to_string(page.number) + " could not be printed.");
    // Runs even after a failed page, so that a sequencer whose card ends here is still released.
    bool endOk = FinishPage();
    if (!endOk)
        StopAfterFailure();
    LOGD("******************************Finished page %d ******************************",
         m_pageCount);
    return pageOk && endOk && !Cancelled();
}

bool Engine::EndJob() {
    // A job in which no page was begun counts as failed.
    bool ok = m_pageCount > 0 && !Cancelled();
    // An odd page count of a two-sided job leaves a front-only card.
    if (ok && !m_card.empty())
        ok = FinishCard() && RepeatCard(m_card);
    for (int copy = 2; ok && m_keepJob && copy <= m_job.copies; ++copy) {
        // A front still waiting for its back must be printed before the replay. With three duplex
        // pages, page 1 of the second copy would otherwise land on the back of page 3.
        if (!FinishCard() || !m_spool.Rewind()) {
            ok = false;
            break;
        }
        RasterPageData page;
        while (ok && !Cancelled() && m_spool.Next(page))
            ok = PrintPage(page);
        // Next returns false both at the end of the spool and on a read error; Failed tells the
        // two apart.
        if (ok && m_spool.Failed()) {
            Fail("The pages kept for the copies could not be read back.");
            ok = false;
        }
    }
    ok = ok && !Cancelled();
    // A duplex job with an odd number of pages leaves its last card waiting for a back.
    if (!FinishCard())
        ok = false;
    if (!FlushOutput())
        ok = false;
    return ok;
}

bool Engine::RepeatCard(std::vector<RasterPageData>& pages) {
    for (int copy = 2; copy <= m_job.copies; ++copy) {
        // Does nothing after a complete card, whose sequencer is already gone. For a front-only
        // card it prints the previous copy; the last one is left to EndJob.
        if (!FinishCard())
            return false;
        for (RasterPageData& page : pages) {
            if (!PrintPage(page))
                return false;
        }
    }
    return true;
}

bool Engine::FinishCard() {
    // FinishPage drops the sequencer when a card ends, so one that is still here holds a front
    // without a back.
    if (m_pPrinter == nullptr || Cancelled())
        return true;
    LOGD("Only one page but selected duplex, print last page");
    bool ok = m_pPrinter->PrintSimplex() && FlushOutput();
    if (ok)
        ReportCard(m_context.CurrentPage());
    else
        Record(CardFailure(m_context.CurrentPage()));
    m_pPrinter.reset();
    if (!WaitForPrinter())
        ok = false;
    return ok;
}

bool Engine::BeginPage(const RasterPageData& page) {
    LOGD("StartPage method in.");
    // Counted before anything can fail, so messages from CheckPageSize name the page being
    // started.
    ++m_pageCount;
    if (Cancelled())
        return false;
    m_context = PageContext(m_jobInfo, page.number, &page.header, m_cache);
    LogPageHeader(page.header);
    if (!CheckPageSize(page.header)) {
        StopAfterFailure();
        return false;
    }
    // Before the first page nothing has checked the printer yet. Later checks come from FinishPage
    // and FinishCard, after each card.
    if (m_pageCount == 1 && !WaitForPrinter())
        return false;
    // Null at the start of a card. On the back of a duplex card the sequencer that received the
    // front is used again.
    if (m_pPrinter == nullptr) {
        m_pPrinter = CreatePrinter();
        if (m_pPrinter == nullptr) {
            Record("No card sequencer for printer model " + std::to_string(m_jobInfo.Printer()) +
                   ".");
            return false;
        }
        m_pPrinter->SetCmdHandler(&m_link);
    }
    return true;
}

bool Engine::PageProc(RasterPageData& page) {
    LOGD("PageProc method in.");
    // Rendering changes this image in place, and SetRibbon then takes it over. A replay therefore
    // builds a new image from the kept raw pixels.
    std::unique_ptr<xImage> image = CreatePageImage(page);
    if (image == nullptr)
        return false;
    std::unique_ptr<Render> render = CreateRender();
    if (render == nullptr) {
        Record("No renderer for printer model " + std::to_string(m_jobInfo.Printer()) + ".");
        return false;
    }
    if (!render->RenderPage(image.get())) {
        LOGE("Page %d: the page could not be rendered for the model.", page.number);
        return false;
    }
    // The renderer worked on the image through a plain pointer, so it ends before ownership passes
    // to the sequencer.
    render.reset();
    LOGD("Delete render instance.");
    if (!m_pPrinter->SetRibbon(m_context, std::move(image))) {
        const std::string& why = m_pPrinter->FailureReason();
        Record("Page " + std::to_string(page.number) + ": " +
               (why.empty() ? "no ribbon handler for ribbon " + std::to_string(m_jobInfo.Ribbon())
                            : why) +
               ".");
        return false;
    }
    if (Cancelled())
        return false;
    if (!m_pPrinter->Print(m_context)) {
        Record(CardFailure(page.number));
        return false;
    }
    // A card is reported as printed only once its commands have left the output buffer. In a
    // duplex job the card that ends with page 4 is reported from its front, page 3.
    if (m_context.IsCardEndPage()) {
        if (!FlushOutput())
            return false;
        ReportCard(m_jobInfo.IsSimplex() ? page.number : page.number - 1);
    }
    return true;
}

bool Engine::FinishPage() {
    LOGD("EndPage method in.");
    if (m_context.IsCardEndPage() && m_pPrinter != nullptr) {
        m_pPrinter.reset();
        LOGD("EndPage Delete printer instance.");
    }
    // Between the front and back of one card there is no wait, since the card is still in
    // progress.
    if (!Cancelled() && m_context.IsCardEndPage() && !WaitForPrinter())
        return false;
    if (Cancelled())
        return false;
    if (m_job.pause)
        m_job.pause();
    return true;
}

void Engine::LogPageHeader(const cups_page_header2_t& h) {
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

bool Engine::CheckPageSize(const cups_page_header2_t& h) {
    std::string page = "Page " + std::to_string(m_pageCount);
    unsigned xDpi = h.HWResolution[0], yDpi = h.HWResolution[1];
    if (xDpi == 0 || yDpi == 0 || xDpi > kMaxDpi || yDpi > kMaxDpi) {
        LOGE("%s: a resolution of %u x %u dpi is outside 1 to %u dpi.", page.c_str(), xDpi, yDpi,
             kMaxDpi);
        Record(page + ": the resolution of " + std::to_string(xDpi) + " x " + std::to_string(yDpi) +
               " dpi is outside 1 to " + std::to_string(kMaxDpi) + " dpi.");
        return false;
    }
    // The card's short edge lies along the page's shorter one.
    bool landscape = h.cupsWidth > h.cupsHeight;
    // A page 1000 wide and 600 high is landscape, so its width is held against the long edge and
    // its height against the short one. An edge of 600 pixels admits up to 1200; a square page
    // counts as portrait.
    uint64_t maxWidth = kCardSlack * m_jobInfo.CardPixels(landscape ? 1 : 0, xDpi);
    uint64_t maxHeight = kCardSlack * m_jobInfo.CardPixels(landscape ? 0 : 1, yDpi);
    if (h.cupsWidth <= maxWidth && h.cupsHeight <= maxHeight)
        return true;
    LOGE("%s: %u x %u pixels at %u x %u dpi exceed %" PRIu64 " x %" PRIu64
         ", twice the card of model %d.",
         page.c_str(), h.cupsWidth, h.cupsHeight, xDpi, yDpi, maxWidth, maxHeight,
         static_cast<int>(m_jobInfo.Printer()));
    Record(page + " is far larger than a card: " + std::to_string(h.cupsWidth) + " x " +
           std::to_string(h.cupsHeight) + " pixels at " + std::to_string(xDpi) + " x " +
           std::to_string(yDpi) + " dpi.");
    return false;
}

bool Engine::FlushOutput() {
    if (m_link.FlushOutput())
        return true;
    // errno is read first, before later calls can change it.
    LOGE("The printer output cannot be written (%s).", strerror(errno));
    Fail("The output to the printer cannot be written.");
    return false;
}

std::unique_ptr<CardPrinter> Engine::CreatePrinter() {
    const Family* family = FamilyOf(m_jobInfo);
    if (family == nullptr) {
        LOGE("Create printer failed");
        return nullptr;
    }
    LOGD("Create printer :%s", family->name);
    return family->printer(m_jobInfo);
}

std::unique_ptr<Render> Engine::CreateRender() {
    const Family* family = FamilyOf(m_jobInfo);
    if (family == nullptr) {
        LOGE("Create render failed");
        return nullptr;
    }
    LOGD("Create render :%s", family->name);
    return family->render(m_context);
}

void Engine::ReportCard(int front) {
    // With two duplex sides, a front of 3 reports pages 3 and 4.
    int sides = m_jobInfo.IsDuplex() ? static_cast<int>(m_jobInfo.Model().duplexSides) : 1;
    for (int side = 0; side < sides; ++side)
        m_jobInfo.Notices().Printed(front + side);
}

bool Engine::AllocatePixels(RasterPageData& page) {
    const cups_page_header2_t& h = page.header;
    // In 64 bits: a hostile header must not wrap around to a small buffer.
    uint64_t size = static_cast<uint64_t>(h.cupsBytesPerLine) * h.cupsHeight;
    // CheckPageSize limits width and height but not cupsBytesPerLine, so the product needs its own
    // limit. 65536 bytes by 65536 rows is 4294967296, which 32 bits would turn into 0.
    if (size > xImage::kMaxDataSize) {
        LOGE("Page %d: %" PRIu64 " bytes of pixel data exceed the image size limit.", page.number,
             size);
        Fail("Page " + std::to_string(page.number) + " is too large.");
        return false;
    }
    // Zero-filled, so rows the caller leaves unwritten have a defined value. An empty page gets
    // one byte, while its size stays 0.
    page.pixels.reset(new (std::nothrow) unsigned char[size != 0 ? size : 1]());
    if (page.pixels == nullptr) {
        LOGE("Page %d: no memory for %" PRIu64 " bytes of pixel data.", page.number, size);
        Fail("Page " + std::to_string(page.number) + " does not fit in memory.");
        return false;
    }
    page.size = static_cast<size_t>(size);
    return true;
}

// Null is no failure here: StartPage then falls back to a raw buffer.
std::unique_ptr<xImage> Engine::CreateFillableImage(const RasterPageData& page) {
    const cups_page_header2_t& h = page.header;
    const unsigned bpp = h.cupsBitsPerPixel;
    // With more copies the raw pixels must outlive the first print, so the image cannot be their
    // only holder. The row lengths must agree exactly: 24 pixels at 24 bits are 72 bytes, and a
    // header claiming 73 takes the raw buffer instead.
    if (m_job.copies != 1 || (bpp != 8 && bpp != 24) ||
        static_cast<uint64_t>(h.cupsWidth) * bpp / 8 != h.cupsBytesPerLine ||
        xImage::PitchFor(h.cupsWidth, bpp) != h.cupsBytesPerLine)
        return nullptr;
    std::unique_ptr<xImage> image(new (std::nothrow) xImage());
    // Not zeroed: the caller writes every byte (the rows have no padding).
    if (image == nullptr || !image->CreateForOverwrite(h.cupsWidth, h.cupsHeight, bpp) ||
        image->IsEmpty())
        return nullptr;
    return image;
}

std::unique_ptr<xImage> Engine::CreatePageImage(RasterPageData& page) {
    // The address test keeps this image with the page StartPage made it for. Moving it out leaves
    // m_pageImage null, so it is used once.
    if (m_pageImage != nullptr && &page == &m_page)
        return std::move(m_pageImage);
    const cups_page_header2_t& h = page.header;
    std::unique_ptr<xImage> image(new (std::nothrow) xImage(
        page.pixels.get(), h.cupsBytesPerLine, h.cupsWidth, h.cupsHeight, h.cupsBitsPerPixel));
    // One copy needs the raw pixels no longer.
    if (m_job.copies == 1)
        page.pixels.reset();
    if (image != nullptr && image->IsEmpty()) {
        LOGE("Page %d: no image of %ux%u pixels at %u bits per pixel.", page.number, h.cupsWidth,
             h.cupsHeight, h.cupsBitsPerPixel);
        Record("Page " + std::to_string(page.number) + " has an unsupported format.");
        image.reset();
    }
    return image;
}
