#include "Job/JobInfo.h"

#include <cups/cups.h>

#include <climits>
#include <cstdlib>

#include "Log/Logger.h"

// CUPS marks the PPD interface deprecated, yet it is how a filter reads its queue's options.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

std::string& ConfigRoot() {
    static std::string root = ZAVCP_CONFIG_ROOT;
    return root;
}

// The option's value v, or `def` when v is outside 0..max (a missing option gives v = -1,
// which the unsigned comparison rejects). `shift` is subtracted from an accepted v.
int Decode(ppd_file_s* ppd, const char* keyword, int def, unsigned max, int shift, int& v) {
    v = JobInfo::GetOptionChoiceIndex(keyword, ppd);
    return static_cast<unsigned>(v) <= max ? v - shift : def;
}

// Adjustments -100..100 are written 0..200; `shown` is what the log line gives as idx.
int DecodeAdjustment(ppd_file_s* ppd, const char* keyword, int& shown) {
    int value = Decode(ppd, keyword, 0, 200, 100, shown);
    if (static_cast<unsigned>(shown) <= 200)
        shown = value;
    return value;
}

// The model's card size in pixels along `axis` (0 width, 1 height) at `dpi`; resolutions below
// the model's base one give 0.
unsigned ModelSize(const ModelInfo* model, int axis, unsigned dpi) {
    if (model == nullptr)
        return 0;
    return (axis == 0 ? model->cardWidth : model->cardHeight) * (dpi / model->baseDpi);
}

// The page's resolution across (axis 0) or along (axis 1) the card: a landscape page has
// its axes swapped.
unsigned PageDpi(const cups_page_header2_s* header, int axis) {
    if (header == nullptr)
        return 300;
    bool landscape = header->cupsWidth > header->cupsHeight;
    return header->HWResolution[landscape ? 1 - axis : axis];
}

}  // namespace

SilentNotices JobInfo::s_silent;

int JobInfo::GetOptionChoiceIndex(const char* keyword, ppd_file_s* ppd) {
    if (ppd == nullptr)
        return -1;
    ppd_choice_t* choice = ppdFindMarkedChoice(ppd, keyword);
    if (choice == nullptr) {
        ppd_option_t* option = ppdFindOption(ppd, keyword);
        if (option == nullptr)
            return -1;
        choice = ppdFindChoice(option, option->defchoice);
        if (choice == nullptr)
            return -1;
    }
    if (choice->code == nullptr)
        return 0;
    long value = strtol(choice->code, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

void JobInfo::Initialize(ppd_file_s* ppd, const char* jobId, const char* options) {
    if (jobId == nullptr)
        jobId = "";
    LOGD("jobinfo Initialize in, ppd: %p, jobId: %s", static_cast<void*>(ppd), jobId);
    m_pHeader = nullptr;
    m_id = atoi(jobId);
    LOGD("Job id is:%d", m_id);

    int v;
    DecodeSides(ppd, options);
    m_collate = Decode(ppd, "Collate", 1, 1, 0, v) != 0;
    LOGD("Collate idx:%d, collate:%d", v, m_collate);
    m_rotate = Decode(ppd, "Rotation", 0, 3, 0, v);
    LOGD("Rotation idx:%d, rotate:%d", v, m_rotate);

    int model = ppd != nullptr ? ppd->model_number : 0;
    m_model = FindModel(model);
    m_printer = m_model != nullptr ? static_cast<printer_e>(model) : PRINTER_VELA;
    LOGD("Printer idx:%d, printer:%d", model, m_printer);
    DecodeResolution(ppd);

    m_rbnType = static_cast<rbn_type_e>(Decode(ppd, "Rbn", RBN_YMCKO, 36, 0, v));
    LOGD("rbnType idx:%d, rbnType:%d", v, m_rbnType);
    m_split = Decode(ppd, "SplitRibbon", 0, 1, 0, v) == 1;
    LOGD("split :%d,", m_split);
    m_twiceTransfer = Decode(ppd, "TwiceTrans", 0, 2, 0, v);
    LOGD("twiceTransfer :%d,", m_twiceTransfer);
    m_cardType = CARD_TYPE_DEFAULT;
    LOGD("cardType :%d", m_cardType);
    m_cms = Decode(ppd, "CMS", 1, 1, 0, v) != 0;
    LOGD("CMS idx:%d, cms:%d", v, m_cms);
    m_bidi = Decode(ppd, "Bidi", 0, 1, 0, v) != 0;
    LOGD("Bidirection idx:%d, bidi:%d", v, m_bidi);
    m_monoPrint = Decode(ppd, "MonoPrint", 0, 1, 0, v) != 0;
    LOGD("Monochrome Print idx:%d, MonoPrint:%d", v, m_monoPrint);

    m_rwCardType = static_cast<rw_card_type_e>(Decode(ppd, "CardType", 0, 5, 0, v));
    LOGD("Card Type idx:%d, rwCardType:%d", v, m_rwCardType);
    m_rwCardInput = static_cast<rw_card_input_e>(Decode(ppd, "CardInput", 0, 2, 0, v));
    LOGD("Card Input idx:%d, rwCardInput:%d", v, m_rwCardInput);
    m_rwCardOutput = static_cast<rw_card_output_e>(Decode(ppd, "CardOutput", 0, 1, 0, v));
    LOGD("Card Output idx:%d, rwCardOutput:%d", v, m_rwCardOutput);
    m_rwPrtTemp = Decode(ppd, "PrintTemp", 10, 20, 0, v);
    LOGD("Printing Temperature idx:%d, rwPtrTemp:%d", v, m_rwPrtTemp);
    m_rwSpeed = Decode(ppd, "Speed", 10, 20, 0, v);
    LOGD("Speed idx:%d, rwSpeed:%d", v, m_rwSpeed);
    m_rwEraseTemp = Decode(ppd, "ErasingTemp", 10, 20, 0, v);
    LOGD("Erasing Temperature idx:%d, rwEraseTemp:%d", v, m_rwEraseTemp);
    m_rwHalftone = Decode(ppd, "Halftone", 0, 2, 0, v);
    LOGD("RW halftone idx:%d, rwHalftone:%d", v, m_rwHalftone);
    m_blackExtraction = static_cast<black_extraction_e>(Decode(ppd, "BlackExtraction", 0, 3, 0, v));
    LOGD("Black extraction idx:%d, blackExtraction:%d", v, m_blackExtraction);
    m_rwErasing[0] = static_cast<rw_erasing_e>(Decode(ppd, "Erase", 0, 5, 0, v));
    LOGD("RW erasing front idx:%d, rwErasing:%d", v, m_rwErasing[0]);
    m_rwErasing[1] = static_cast<rw_erasing_e>(Decode(ppd, "EraseBack", 0, 6, 0, v));
    LOGD("RW erasing back idx:%d, rwErasingR:%d", v, m_rwErasing[1]);

    m_hydraPrintArea = Decode(ppd, "PrintArea", 0, 2, 0, v);
    LOGD("Hydra PrintArea idx:%d, hydraPrintArea:%d", v, m_hydraPrintArea);
    m_hydraPrintAreaB = Decode(ppd, "PrintAreaB", 0, 2, 0, v);
    LOGD("Hydra PrintArea Back idx:%d, hydraPrintAreaB:%d", v, m_hydraPrintAreaB);
    m_hydraMarginOfNonErasable[0] = Decode(ppd, "MarginOfNonErasable", 2, 30, 0, v);
    LOGD("MarginOfNonErasable front idx:%d, hydraMarginOfNonErasable:%d", v,
         m_hydraMarginOfNonErasable[0]);
    m_hydraMarginOfNonErasable[1] = Decode(ppd, "MarginOfNonErasableB", 2, 30, 0, v);
    LOGD("MarginOfNonErasable back idx:%d, hydraMarginOfNonErasable:%d", v,
         m_hydraMarginOfNonErasable[1]);
    m_hydraMarginOfErasable[0] = Decode(ppd, "MarginOfErasable", 2, 30, 0, v);
    LOGD("MarginOfErasable front idx:%d, hydraMarginOfErasable:%d", v, m_hydraMarginOfErasable[0]);
    m_hydraMarginOfErasable[1] = Decode(ppd, "MarginOfErasableB", 2, 30, 0, v);
    LOGD("MarginOfErasable back idx:%d, hydraMarginOfErasable:%d", v, m_hydraMarginOfErasable[1]);
    m_hydraHorOffsetOfErasable[0] = Decode(ppd, "HorOffsetOfErasable", 0, 60, 30, v);
    LOGD("HorOffsetOfErasable front idx:%d, hydraHorOffsetOfErasable:%d", v,
         m_hydraHorOffsetOfErasable[0]);
    m_hydraHorOffsetOfErasable[1] = Decode(ppd, "HorOffsetOfErasableB", 0, 60, 30, v);
    LOGD("HorOffsetOfErasable back idx:%d, hydraHorOffsetOfErasable:%d", v,
         m_hydraHorOffsetOfErasable[1]);
    m_hydraVerOffsetOfErasable[0] = Decode(ppd, "VerOffsetOfErasable", 0, 60, 30, v);
    LOGD("VerOffsetOfErasable front idx:%d, hydraVerOffsetOfErasable:%d", v,
         m_hydraVerOffsetOfErasable[0]);
    m_hydraVerOffsetOfErasable[1] = Decode(ppd, "VerOffsetOfErasableB", 0, 60, 30, v);
    LOGD("VerOffsetOfErasable back idx:%d, hydraVerOffsetOfErasable:%d", v,
         m_hydraVerOffsetOfErasable[1]);

    // An accepted adjustment shows its shifted value in both numbers of the line.
    m_brightness[0] = DecodeAdjustment(ppd, "BrightnessF", v);
    LOGD("Front Brightness idx:%d, m_brightness:%d", v, m_brightness[0]);
    m_contrast[0] = DecodeAdjustment(ppd, "ContrastF", v);
    LOGD("Front Contrast idx:%d, m_contrast:%d", v, m_contrast[0]);
    m_saturate[0] = DecodeAdjustment(ppd, "SaturateF", v);
    LOGD("Front Saturate idx:%d, m_saturate:%d", v, m_saturate[0]);
    m_brightness[1] = DecodeAdjustment(ppd, "BrightnessB", v);
    LOGD("Back Brightness idx:%d, m_brightness:%d", v, m_brightness[1]);
    m_contrast[1] = DecodeAdjustment(ppd, "ContrastB", v);
    LOGD("Back Contrast idx:%d, m_contrast:%d", v, m_contrast[1]);
    m_saturate[1] = DecodeAdjustment(ppd, "SaturateB", v);
    LOGD("Back Saturate idx:%d, m_saturate:%d", v, m_saturate[1]);

    m_kValidMask[0] = "kValid.bmp";
    m_kValidMask[1] = "kValidR.bmp";
}

// Two options make a job two-sided: the standard Duplex (which `sides` sets) and the
// printer's own DualSidePrinting. The one the job names decides, the standard one when it
// names both; a job naming neither is two-sided when either queue default is.
void JobInfo::DecodeSides(ppd_file_s* ppd, const char* options) {
    int own = 0;
    int standard = 0;
    int duplex = Decode(ppd, "DualSidePrinting", 0, 1, 0, own);
    int twoSided = Decode(ppd, "Duplex", 0, 2, 0, standard) != 0 ? 1 : 0;
    cups_option_t* list = nullptr;
    int count = cupsParseOptions(options != nullptr ? options : "", 0, &list);
    bool namesStandard = cupsGetOption("sides", count, list) != nullptr ||
                         cupsGetOption("Duplex", count, list) != nullptr;
    bool namesOwn = cupsGetOption("DualSidePrinting", count, list) != nullptr;
    cupsFreeOptions(count, list);
    if (namesStandard)
        m_duplex = twoSided;
    else if (namesOwn)
        m_duplex = duplex;
    else
        m_duplex = duplex | twoSided;
    LOGD("Two-sided idx:%d, named:%d, DualSidePrinting named:%d", standard, namesStandard,
         namesOwn);
    LOGD("Duplex idx:%d, duplex:%d", own, m_duplex);
}

void JobInfo::DecodeResolution(ppd_file_s* ppd) {
    const unsigned dpi = m_model != nullptr ? m_model->baseDpi : 300;
    m_HWResColor[0] = m_HWResColor[1] = dpi;
    m_HWResMono[0] = m_HWResMono[1] = dpi;
    // The mode travels in the area commands; a model without them has none.
    m_dpiModeColor = m_dpiModeMono =
        m_model == nullptr || m_model->areaCommands ? DPI_MODE_300 : DPI_MODE_NONE;
    int colorIdx = -1;
    int monoIdx = -1;
    if (m_model != nullptr && m_model->selectableDpi) {
        m_HWResColor[1] = 300 * Decode(ppd, "ResolutionColor", 1, 2, 0, colorIdx);
        m_HWResMono[1] = 300 * Decode(ppd, "ResolutionMono", 1, 4, 0, monoIdx);
        if (m_HWResColor[0] == 300 && m_HWResColor[1] == 600)
            m_dpiModeColor = DPI_MODE_600;
        // 900 dpi along has no mode of its own and prints as mode 1.
        if (m_HWResMono[0] == 300 && m_HWResMono[1] == 600)
            m_dpiModeMono = DPI_MODE_600;
        if (m_HWResMono[0] == 300 && m_HWResMono[1] == 1200)
            m_dpiModeMono = DPI_MODE_1200;
    }
    LOGD("dpiModeColor :%d, dpiModeMono: %d", m_dpiModeColor, m_dpiModeMono);
    LOGD("ResolutionColor idx:%d, HWResColor[0]:%d, HWResColor[1]:%d", colorIdx, m_HWResColor[0],
         m_HWResColor[1]);
    LOGD("ResolutionMono idx:%d, HWResMono[0]:%d, HWResMono[1]:%d", monoIdx, m_HWResMono[0],
         m_HWResMono[1]);
}

bool JobInfo::NeedRotate() const {
    switch (m_rotate) {
        case 3:
            return true;
        case 2:
            return Side() == 1;
        case 1:
            return Side() == 0;
        default:
            return false;
    }
}

unsigned JobInfo::StdInputWidth() const {
    return ModelSize(m_model, 0, PageDpi(m_pHeader, 0));
}

unsigned JobInfo::StdInputHeight() const {
    return ModelSize(m_model, 1, PageDpi(m_pHeader, 1));
}

uint64_t JobInfo::CardPixels(int axis, unsigned dpi) const {
    if (m_model == nullptr)
        return 0;
    return uint64_t{axis == 0 ? m_model->cardWidth : m_model->cardHeight} * dpi / m_model->baseDpi;
}

unsigned JobInfo::OutputColorWidth() const {
    return ModelSize(m_model, 0, m_HWResColor[0]);
}

unsigned JobInfo::OutputColorHeight() const {
    return ModelSize(m_model, 1, m_HWResColor[1]);
}

unsigned JobInfo::OutputMonoWidth() const {
    return ModelSize(m_model, 0, m_HWResMono[0]);
}

unsigned JobInfo::OutputMonoHeight() const {
    return ModelSize(m_model, 1, m_HWResMono[1]);
}

std::string JobInfo::ConfigFolder() const {
    return m_model != nullptr ? ConfigRoot() + m_model->folder : std::string();
}

void JobInfo::SetConfigRoot(const std::string& root) {
    ConfigRoot() = root;
}

std::string JobInfo::KValidMaskPath() const {
    return ConfigFolder() + m_kValidMask[Side()];
}
