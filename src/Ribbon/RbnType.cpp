/*
 * Groundwork shared by ribbon handlers: it scales the page, separates it into the black plane
 * m_imgK and the colour planes m_imgY, m_imgM and m_imgC, and sends bands of them through the
 * command handler. CreateMonoPage or one of the Build methods prepares the planes; with m_cutLate
 * set, the Build methods only record the cut in m_cut, and CutPlanes has to run before the planes
 * are printed. Masks and colour transforms come from the job's cache. In the planes 0 means no
 * ink, and a blank plane counts as sent without any command. SetCmdHandler must be called before
 * the first print.
 */
#include "Ribbon/RbnType.h"

#include <cstring>
#include <new>
#include <utility>

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Model/Orientation.h"

namespace {

// A reduced K plane carries grey edges; above this level they are ink again.
constexpr unsigned char kKRethreshold = 55;

// Ordered-dither table of the mono resolution mode.
int DitherModeFor(dpi_mode_e mono) {
    switch (mono) {
        case DPI_MODE_600:
            return 1;
        case DPI_MODE_1200:
            return 2;
        case DPI_MODE_NONE:
            return 3;
        default:
            return 0;
    }
}

// Near-blacks the black panel takes at each BlackExtraction level. Print-ready K=100 black
// reaches the filter at about (35, 31, 32); dark photo colours are kept out by the spread.
black_tolerance_t ToleranceFor(black_extraction_e level) {
    static const black_tolerance_t kTable[] = {{0, 0}, {48, 12}, {80, 16}, {112, 20}};
    // As unsigned, a negative level also fails the comparison, so anything outside 0 to 3 falls
    // back to the exact entry.
    return static_cast<unsigned>(level) < 4 ? kTable[level] : kTable[0];
}

// A print area as the area commands take it: each field cut to 16 bits.
struct Area {
    unsigned short x, y, width, height;
};

Area AreaOf(PrintArea const& rect) {
    return {static_cast<unsigned short>(rect.x), static_cast<unsigned short>(rect.y),
            static_cast<unsigned short>(rect.width), static_cast<unsigned short>(rect.rows)};
}

}  // namespace

RbnType::RbnType(const PageContext& context, std::unique_ptr<xImage> page)
    : m_pxImage(std::move(page)), m_context(context), m_pCmdHandler(nullptr), m_printType(0) {}

RbnType::~RbnType() {
    LOGD("Delete xImage instance in ribbon type.");
    // The page is freed before the planes: freed last, it let the heap shrink between jobs run
    // in one process, and each job then paid for fresh pages.
    m_pxImage.reset();
}

bool RbnType::CombiMask(xImage*) {
    return true;
}

// The base has no split orders: both parts succeed without sending anything, and a handler that
// splits cards overrides them.
bool RbnType::SendSplitFirstPart() {
    return true;
}

bool RbnType::SendSplitSecondPart() {
    return true;
}

bool RbnType::CreateMonoPage() {
    LOGD("Method CreateMonoPage in, pxImage: %p", static_cast<void*>(m_pxImage.get()));
    if (m_pxImage == nullptr) {
        return false;
    }
    xImage& page = *m_pxImage;
    // Scaling comes before dithering, since resampling a dithered page would blur its dots into
    // grey. ExtractK at the end fills m_imgK alone, so a mono side has no colour planes.
    if (!page.Resample(Job().OutputMonoWidth(), Job().OutputMonoHeight(), IM_LANCZOS)) {
        return false;
    }
    // Near-blacks the job counts as black print solid, not as a dither of dark grey.
    if (Job().BlackExtraction() != BLACK_EXTRACTION_EXACT &&
        !page.BlackenNearBlack(ToleranceFor(Job().BlackExtraction()))) {
        return false;
    }
    bool dithered = true;
    switch (Job().Halftone()) {
        case 1:
            dithered = page.OrderDitherByte(DitherModeFor(Job().DpiModeMono()));
            break;
        case 2:
            dithered = page.Dither(2) && page.ToGray();
            break;
        default:
            dithered = page.Dither(0) && page.ToGray();
            break;
    }
    return dithered && ExtractK(m_context.KValidMaskPath().c_str());
}

bool RbnType::PrintK() {
    PrintArea rect{0, 0, static_cast<int32_t>(m_imgK.GetWidth()),
                   static_cast<int32_t>(m_imgK.GetHeight())};
    return PrintK(rect);
}

bool RbnType::PrintK(PrintArea const& rect) {
    LOGD("Method PrintK in");
    return SendKBand("Black", rect);
}

bool RbnType::PrintYMC() {
    PrintArea rect{0, 0, static_cast<int32_t>(m_pxImage->GetWidth()),
                   static_cast<int32_t>(m_pxImage->GetHeight())};
    return PrintYMC(rect);
}

bool RbnType::PrintYMC(PrintArea const& rect) {
    // IsWhite is asked once per plane and its answer reused. With ink in yellow alone, one area
    // command at most and the "Yellow" panel go out, and the white planes are skipped. A plane
    // that was not built counts as white.
    const struct {
        const char* name;
        const xImage& plane;
        bool white;
    } panels[] = {{"Yellow", m_imgY, IsWhite(&m_imgY)},
                  {"Magenta", m_imgM, IsWhite(&m_imgM)},
                  {"Cyan", m_imgC, IsWhite(&m_imgC)}};
    LOGD("isWhiteY: %d, isWhiteM: %d, isWhiteC: %d", panels[0].white ? 1 : 0,
         panels[1].white ? 1 : 0, panels[2].white ? 1 : 0);
    if (panels[0].white && panels[1].white && panels[2].white) {
        return true;
    }
    // Nothing goes out for a band that does not fit, not even its area command.
    int first = 0;
    for (const auto& panel : panels) {
        if (!panel.white && !BandStart(panel.plane, rect, first)) {
            return false;
        }
    }
    const Area area = AreaOf(rect);
    if (!IsRetransferModel() &&
        !m_pCmdHandler->wrSetYMC(area.x, area.y, area.width, area.height, Job().DpiModeColor())) {
        return false;
    }
    for (const auto& panel : panels) {
        if (!panel.white && !SendBand(panel.name, panel.plane, rect)) {
            return false;
        }
    }
    return true;
}

bool RbnType::ExtractK(const char* maskPath, bool andYMC) {
    LOGD("Method ExtractK in, pxImage: %p", static_cast<void*>(m_pxImage.get()));
    if (m_pxImage == nullptr) {
        return false;
    }
    return ExtractK(BlackMask(maskPath), andYMC);
}

// Needs a page, so callers test for one first. A mask that does not load is only logged: black is
// then taken from the whole page.
JobCache::MaskLookup RbnType::BlackMask(const char* maskPath) const {
    // The page was turned by the renderer; its black area must turn with it.
    JobCache::MaskLookup mask =
        PanelMask(maskPath != nullptr ? maskPath : "", m_pxImage->GetWidth(),
                  m_pxImage->GetHeight(), m_context.NeedRotate(), nullptr, false);
    if (!mask.loaded) {
        LOGD("Load kValid bitmap failed");
    }
    return mask;
}

bool RbnType::ExtractK(const JobCache::MaskLookup& mask, bool andYMC) {
    const black_tolerance_t tolerance = ToleranceFor(Job().BlackExtraction());
    // A mask black all over lets every pixel through, as none does.
    if (!mask.loaded || mask.allBlack) {
        return SplitPage(nullptr, tolerance, andYMC);
    }
    // A mask that loaded but could not be formatted has no bitmap and fails the side, rather than
    // being treated as a missing one.
    return mask.mask != nullptr && SplitPage(mask.mask.get(), tolerance, andYMC);
}

bool RbnType::SplitPage(xImage* mask, black_tolerance_t tolerance, bool andYMC) {
    // Both ways fill m_imgK; only ExtractPlanes also fills the three colour planes in the same
    // pass.
    return andYMC ? m_pxImage->ExtractPlanes(mask, &m_imgK, &m_imgY, &m_imgM, &m_imgC, tolerance)
                  : m_pxImage->ExtractBlack(mask, &m_imgK, tolerance);
}

bool RbnType::ExtractYMC() {
    LOGD("Method ExtractYMC in, pxImage: %p", static_cast<void*>(m_pxImage.get()));
    if (m_pxImage == nullptr) {
        return false;
    }
    return m_pxImage->ExtractYMC(&m_imgY, &m_imgM, &m_imgC);
}

// Unbuilt planes count as white, so with a late cut the answer is meaningful only after CutPlanes.
bool RbnType::HasInk() {
    return !IsWhite(&m_imgY) || !IsWhite(&m_imgM) || !IsWhite(&m_imgC) || !IsWhite(&m_imgK);
}

bool RbnType::IsWhite(xImage* plane) {
    // An empty plane has to leave here, as bits[0] and size - 1 need at least one byte.
    if (plane == nullptr || plane->IsEmpty()) {
        return true;
    }
    // All bytes equal exactly when the buffer matches itself shifted by one.
    const unsigned char* bits = plane->GetBits();
    const size_t size = plane->GetDataSize();
    // For bytes 0 0 0 5 this compares 0 0 0 with 0 0 5 and finds ink. When the first byte is 0 and
    // all are equal, the whole buffer is 0; padding bytes count too.
    return bits[0] == 0 && memcmp(bits, bits + 1, size - 1) == 0;
}

bool RbnType::YMCToOutputSize() {
    LOGD("Method YMCToOutputSize in, pxImage: %p", static_cast<void*>(m_pxImage.get()));
    if (m_pxImage == nullptr) {
        return false;
    }
    return m_pxImage->Resample(Job().OutputColorWidth(), Job().OutputColorHeight(), IM_LANCZOS);
}

bool RbnType::KToOutputSize() {
    LOGD("Method KToOutputSize in");
    const unsigned width = Job().OutputMonoWidth();
    const unsigned height = Job().OutputMonoHeight();
    // One dimension too large is enough to take the reducing filter, whose grey edges are then
    // brought back to solid ink. The other branch does no thresholding.
    if (m_imgK.GetWidth() > width || m_imgK.GetHeight() > height) {
        return m_imgK.Resample(width, height, IM_LANCZOS) && m_imgK.Threshold8Bits(kKRethreshold);
    }
    return m_imgK.Resample(width, height, IM_BOX);
}

std::shared_ptr<xImage> RbnType::GetFormatMask(const std::string& path, std::string* problem) {
    return GetFormatMask(path, m_pxImage->GetWidth(), m_pxImage->GetHeight(), problem);
}

std::shared_ptr<xImage> RbnType::GetFormatMask(const std::string& path, unsigned width,
                                               unsigned height, std::string* problem) {
    const JobCache::MaskLookup mask = PanelMask(path, width, height, false, problem);
    // A mask that loaded but failed to format gets its text here, so the caller can tell it from a
    // file that did not load.
    if (mask.loaded && mask.mask == nullptr && problem != nullptr)
        *problem = "cannot be brought to the panel's size";
    return mask.mask;
}

bool RbnType::ColorTransform() {
    return m_pxImage != nullptr && ColorTransform(JobTransform());
}

bool RbnType::ColorTransform(cmsHTRANSFORM transform) {
    if (m_pxImage == nullptr) {
        return false;
    }
    // The conversion's result does not count: only a missing page makes this fail. A null
    // transform leaves the colours alone.
    if (transform != nullptr)
        (void)m_pxImage->ColorTransform(transform);
    return true;
}

cmsHTRANSFORM RbnType::JobTransform() const {
    // Null makes ColorTransform leave the page alone and lets BuildColorAndBlackPlanes take its
    // one-pass way.
    if (!Job().UsedCMS()) {
        return nullptr;
    }
    const std::string folder = Job().ConfigFolder();
    const std::string pathIn = folder + "sRGB.icc";
    const std::string pathOut = folder + "cms.icc";
    LOGD("Use cms pathIn:%s, pathOut:%s", pathIn.c_str(), pathOut.c_str());
    return m_context.Cache().Transform(pathIn, pathOut);
}

void RbnType::SetCmdHandler(CmdHandler* handler) {
    m_pCmdHandler = handler;
}

void RbnType::SetFailureReason(const std::string& reason) {
    LOGE("%s", reason.c_str());
    // Only the first reason is kept, so a later step cannot hide the original cause; further ones
    // are just logged.
    if (m_failure.empty())
        m_failure = reason;
}

bool RbnType::IsRetransferModel() const {
    return !Job().Model().areaCommands;
}

bool RbnType::TakesOverlayArea() const {
    return Job().Model().overlayPanel;
}

PrintArea RbnType::BandRect(const xImage& plane, int first, int rows) const {
    const int height = static_cast<int>(plane.GetHeight());
    // Area commands count rows from the opposite end of the stored plane. Stored rows 100 to 299
    // of 1000 give y = 1000 - (100 + 200) = 700; without area commands y stays 100. BandStart
    // reverses this: 1000 - (700 + 200) = 100.
    const int top = IsRetransferModel() ? first : height - (first + rows);
    return PrintArea{0, top, static_cast<int32_t>(plane.GetWidth()), rows};
}

bool RbnType::BandStart(const xImage& plane, PrintArea const& rect, int& first) const {
    // Worked in 64 bits so that the sums cannot overflow. A band of no rows passes, and `first` is
    // written only on success.
    const int64_t height = plane.GetHeight();
    const int64_t rows = rect.rows;
    const int64_t start = IsRetransferModel() ? rect.y : height - (int64_t{rect.y} + rows);
    if (start < 0 || rows < 0 || start + rows > height) {
        LOGE("Band outside its plane: first row %lld, rows %lld, height %lld",
             static_cast<long long>(start), static_cast<long long>(rows),
             static_cast<long long>(height));
        return false;
    }
    first = static_cast<int>(start);
    return true;
}

bool RbnType::SendBand(const char* name, const xImage& plane, PrintArea const& rect) {
    int first = 0;
    if (!BandStart(plane, rect, first)) {
        return false;
    }
    // Whole stored rows are sent, padding included, starting at the band's first stored row.
    const unsigned long size = static_cast<unsigned long>(rect.rows) * plane.GetPitch();
    const Area area = AreaOf(rect);
    return m_pCmdHandler->wrColor(name, area.width, area.height, area.y, Job().Ribbon(),
                                  plane.GetScanLine(first), size,
                                  static_cast<print_type_e>(m_printType));
}

bool RbnType::SendKBand(const char* name, PrintArea const& rect) {
    int first = 0;
    if (IsWhite(&m_imgK)) {
        return true;
    }
    // Nothing goes out for a band that does not fit, not even its area command.
    if (!BandStart(m_imgK, rect, first)) {
        return false;
    }
    const Area area = AreaOf(rect);
    if (!IsRetransferModel() &&
        !m_pCmdHandler->wrSetK(area.x, area.y, area.width, area.height, Job().DpiModeMono())) {
        return false;
    }
    return SendBand(name, m_imgK, rect);
}

bool RbnType::BuildColorPlanes() {
    // Colours are converted before the cut, because the planes are derived from them, and the page
    // is compacted last, since an immediate cut still reads its colours.
    return YMCToOutputSize() && ColorTransform() && CutYMC() && CompactPage();
}

bool RbnType::BuildColorAndBlackPlanes() {
    const xImage* page = m_pxImage.get();
    const cmsHTRANSFORM transform = JobTransform();
    // Nothing between taking the black and the split changes the page: one pass for both.
    if (page && page->GetBpp() == 24 && page->GetWidth() == Job().OutputColorWidth() &&
        page->GetHeight() == Job().OutputColorHeight() && transform == nullptr) {
        if (!m_cutLate) {
            // KToOutputSize is needed even here, as the mono size may differ from the colour size.
            return ExtractK(m_context.KValidMaskPath().c_str(), true) && KToOutputSize() &&
                   CompactPage();
        }
        // The mask is taken now: a mask that cannot be used fails the side before its feed.
        m_cutMask = BlackMask(m_context.KValidMaskPath().c_str());
        m_cut = Cut::kBlackAndYmc;
        // Accepts the same masks as the ExtractK overload that takes a looked-up one, so CutPlanes
        // cannot later fail for want of a mask bitmap.
        return !m_cutMask.loaded || m_cutMask.allBlack || m_cutMask.mask != nullptr;
    }
    // The black is taken from the page before scaling and colour conversion, since both can shift
    // pure black; the colour planes are cut after them.
    return ExtractK(m_context.KValidMaskPath().c_str()) && YMCToOutputSize() && KToOutputSize() &&
           ColorTransform(transform) && CutYMC() && CompactPage();
}

bool RbnType::CutYMC() {
    if (!m_cutLate) {
        return ExtractYMC();
    }
    m_cut = Cut::kYmc;
    return true;
}

bool RbnType::CutPlanes() {
    // Both pending values are cleared before the work, so a second call does nothing and succeeds,
    // even after a first one that failed. The local copy lets go of the mask on return.
    const Cut cut = std::exchange(m_cut, Cut::kNone);
    const JobCache::MaskLookup mask = std::exchange(m_cutMask, {});
    try {
        switch (cut) {
            case Cut::kNone:
                return true;
            case Cut::kYmc:
                return ExtractYMC();
            case Cut::kBlackAndYmc:
                return m_pxImage != nullptr && ExtractK(mask, true) && KToOutputSize();
        }
    } catch (const std::bad_alloc&) {
        // The card was fed: the side must fail, not end the job with the card inside.
        LOGE("Page %d: no memory for the side's planes", m_context.CurrentPage());
    }
    return false;
}

// PanelRibbon::PrintYMC measures its half band on the page after this, so the white map must keep
// the page's size and which pixels are white.
bool RbnType::CompactPage() {
    // The last side of a card is sent as soon as it is built; an earlier one waits.
    return m_context.IsCardEndPage() || m_pxImage->ToWhiteMap();
}

JobCache::MaskLookup RbnType::PanelMask(const std::string& path, unsigned width, unsigned height,
                                        bool halfTurn, std::string* problem,
                                        bool planeIfAllBlack) const {
    // The mask follows the row order of the colour page, or it would lie upside down on it. Size,
    // turn and row order are part of the key, so one file used in several forms is cached
    // separately for each.
    const RowOrder rows = Job().Model().colourRows;
    const JobCache::MaskUse use{JobCache::MaskForm::kPanel, width, height, halfTurn, rows};
    return m_context.Cache().Mask(
        path, use,
        [&](xImage& mask) {
            // Scaling comes before the grey conversion, which is skipped when the scaled mask
            // already has 8 bits; a failure in either leaves the lookup without a bitmap.
            return Orient(mask, {RowOrder::BottomFirst, rows, halfTurn}, [&](xImage& m) {
                return m.Resample(width, height, IM_BOX) && (m.GetBpp() == 8 || m.ToGray());
            });
        },
        problem, planeIfAllBlack);
}
