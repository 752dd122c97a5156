/*
 * Turns a job's option codes into typed settings and answers the size, rotation and path questions
 * that follow from them. The plain options are table-driven: each row names a keyword, its
 * accepted range and a store function, and one loop fetches, checks, stores and logs them. Sides
 * and resolution have decoders of their own because they combine several inputs. The model has to
 * be looked up before the resolution is decoded, as its base resolution and capabilities decide
 * the outcome. The size methods then scale the model's card by the ratio of a resolution to that
 * base.
 */
#include "Job/JobInfo.h"

#include <climits>
#include <cstdlib>
#include <iterator>
#include <type_traits>

#include "Log/Logger.h"

namespace {

// The option's value v, or `def` when v is outside 0..max (a missing option gives v = -1,
// which the unsigned comparison rejects). `shift` is subtracted from an accepted v.
int Decode(const JobOptions& options, const char* keyword, int def, unsigned max, int shift,
           int& v) {
    // The raw code goes back to the caller even when it is rejected, so that the log can show what
    // arrived.
    v = options.Code(keyword);
    // `def` is a finished setting and is not shifted: with max 200 and shift 100, code 130 gives
    // 30, while code 201 gives `def` itself.
    return static_cast<unsigned>(v) <= max ? v - shift : def;
}

// The model's card size in pixels along `axis` (0 width, 1 height) at `dpi`; resolutions below
// the model's base one give 0.
unsigned ModelSize(const ModelInfo* model, int axis, unsigned dpi) {
    if (model == nullptr)
        return 0;
    // The whole-number division comes first, so only full multiples of the base count: at base
    // 300, 600 dpi doubles the card size and 450 dpi leaves it unchanged.
    return (axis == 0 ? model->cardWidth : model->cardHeight) * (dpi / model->baseDpi);
}

// The page's resolution across (axis 0) or along (axis 1) the card: a landscape page has
// its axes swapped.
unsigned PageDpi(const cups_page_header2_s* header, int axis) {
    if (header == nullptr)
        return 300;
    // A landscape page with HWResolution {600, 300} has 300 dpi across the card and 600 along it.
    bool landscape = header->cupsWidth > header->cupsHeight;
    return header->HWResolution[landscape ? 1 - axis : axis];
}

// Stores an option's value in the field, of whatever type, and returns it as stored.
template <auto Field>
int Store(JobInfo& job, int value) {
    // The member is a template argument, so each instantiation is an ordinary function whose
    // address fits Option::store, whether the field is an int, a bool or an enum.
    auto& field = job.*Field;
    // decltype of a reference variable is a reference type, which has to be stripped to get the
    // value type for the cast.
    field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    return field;
}

// The same for a per-side array member; Side picks the element, so front and back options each get
// their own table row.
template <auto Field, int Side>
int StoreSide(JobInfo& job, int value) {
    auto& field = (job.*Field)[Side];
    field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    return field;
}

}  // namespace

// The shared target of every JobInfo without notices of its own, which lets Notices() dereference
// its pointer unchecked.
SilentNotices JobInfo::s_silent;

// The columns are keyword, default, highest code, shift, store function and log format. A row that
// names no Logs value uses kIndex, so its format must take two ints.
const JobInfo::Option JobInfo::kSheetOptions[] = {
    {"Collate", 1, 1, 0, Store<&JobInfo::m_collate>, "Collate idx:%d, collate:%d"},
    {"Rotation", 0, 3, 0, Store<&JobInfo::m_rotate>, "Rotation idx:%d, rotate:%d"},
};

// The kValue rows pass one number to the log, so their formats hold a single %d.
const JobInfo::Option JobInfo::kPrintOptions[] = {
    {"Rbn", RBN_YMCKO, 36, 0, Store<&JobInfo::m_rbnType>, "rbnType idx:%d, rbnType:%d"},
    {"SplitRibbon", 0, 1, 0, Store<&JobInfo::m_split>, "split :%d,", Logs::kValue},
    {"TwiceTrans", 0, 2, 0, Store<&JobInfo::m_twiceTransfer>, "twiceTransfer :%d,", Logs::kValue},
};

// Defaults are in shifted units: HorOffsetOfErasable takes codes 0..60 as -30..30, and its default
// 0 corresponds to code 30. EraseBack goes up to 6 where Erase stops at 5, which admits
// RW_ERASING_CUSTOM_R for the back only.
const JobInfo::Option JobInfo::kCardOptions[] = {
    {"CMS", 1, 1, 0, Store<&JobInfo::m_cms>, "CMS idx:%d, cms:%d"},
    {"Bidi", 0, 1, 0, Store<&JobInfo::m_bidi>, "Bidirection idx:%d, bidi:%d"},
    {"MonoPrint", 0, 1, 0, Store<&JobInfo::m_monoPrint>, "Monochrome Print idx:%d, MonoPrint:%d"},
    {"CardType", 0, 5, 0, Store<&JobInfo::m_rwCardType>, "Card Type idx:%d, rwCardType:%d"},
    {"CardInput", 0, 2, 0, Store<&JobInfo::m_rwCardInput>, "Card Input idx:%d, rwCardInput:%d"},
    {"CardOutput", 0, 1, 0, Store<&JobInfo::m_rwCardOutput>, "Card Output idx:%d, rwCardOutput:%d"},
    {"PrintTemp", 10, 20, 0, Store<&JobInfo::m_rwPrtTemp>,
     "Printing Temperature idx:%d, rwPtrTemp:%d"},
    {"Speed", 10, 20, 0, Store<&JobInfo::m_rwSpeed>, "Speed idx:%d, rwSpeed:%d"},
    {"ErasingTemp", 10, 20, 0, Store<&JobInfo::m_rwEraseTemp>,
     "Erasing Temperature idx:%d, rwEraseTemp:%d"},
    {"Halftone", 0, 2, 0, Store<&JobInfo::m_rwHalftone>, "RW halftone idx:%d, rwHalftone:%d"},
    {"BlackExtraction", 0, 3, 0, Store<&JobInfo::m_blackExtraction>,
     "Black extraction idx:%d, blackExtraction:%d"},
    {"Erase", 0, 5, 0, StoreSide<&JobInfo::m_rwErasing, 0>,
     "RW erasing front idx:%d, rwErasing:%d"},
    {"EraseBack", 0, 6, 0, StoreSide<&JobInfo::m_rwErasing, 1>,
     "RW erasing back idx:%d, rwErasingR:%d"},
    {"PrintArea", 0, 2, 0, Store<&JobInfo::m_hydraPrintArea>,
     "Hydra PrintArea idx:%d, hydraPrintArea:%d"},
    {"PrintAreaB", 0, 2, 0, Store<&JobInfo::m_hydraPrintAreaB>,
     "Hydra PrintArea Back idx:%d, hydraPrintAreaB:%d"},
    {"MarginOfNonErasable", 2, 30, 0, StoreSide<&JobInfo::m_hydraMarginOfNonErasable, 0>,
     "MarginOfNonErasable front idx:%d, hydraMarginOfNonErasable:%d"},
    {"MarginOfNonErasableB", 2, 30, 0, StoreSide<&JobInfo::m_hydraMarginOfNonErasable, 1>,
     "MarginOfNonErasable back idx:%d, hydraMarginOfNonErasable:%d"},
    {"MarginOfErasable", 2, 30, 0, StoreSide<&JobInfo::m_hydraMarginOfErasable, 0>,
     "MarginOfErasable front idx:%d, hydraMarginOfErasable:%d"},
    {"MarginOfErasableB", 2, 30, 0, StoreSide<&JobInfo::m_hydraMarginOfErasable, 1>,
     "MarginOfErasable back idx:%d, hydraMarginOfErasable:%d"},
    {"HorOffsetOfErasable", 0, 60, 30, StoreSide<&JobInfo::m_hydraHorOffsetOfErasable, 0>,
     "HorOffsetOfErasable front idx:%d, hydraHorOffsetOfErasable:%d"},
    {"HorOffsetOfErasableB", 0, 60, 30, StoreSide<&JobInfo::m_hydraHorOffsetOfErasable, 1>,
     "HorOffsetOfErasable back idx:%d, hydraHorOffsetOfErasable:%d"},
    {"VerOffsetOfErasable", 0, 60, 30, StoreSide<&JobInfo::m_hydraVerOffsetOfErasable, 0>,
     "VerOffsetOfErasable front idx:%d, hydraVerOffsetOfErasable:%d"},
    {"VerOffsetOfErasableB", 0, 60, 30, StoreSide<&JobInfo::m_hydraVerOffsetOfErasable, 1>,
     "VerOffsetOfErasable back idx:%d, hydraVerOffsetOfErasable:%d"},
    // Adjustments -100..100 are written 0..200.
    {"BrightnessF", 0, 200, 100, StoreSide<&JobInfo::m_brightness, 0>,
     "Front Brightness idx:%d, m_brightness:%d", Logs::kAdjustment},
    {"ContrastF", 0, 200, 100, StoreSide<&JobInfo::m_contrast, 0>,
     "Front Contrast idx:%d, m_contrast:%d", Logs::kAdjustment},
    {"SaturateF", 0, 200, 100, StoreSide<&JobInfo::m_saturate, 0>,
     "Front Saturate idx:%d, m_saturate:%d", Logs::kAdjustment},
    {"BrightnessB", 0, 200, 100, StoreSide<&JobInfo::m_brightness, 1>,
     "Back Brightness idx:%d, m_brightness:%d", Logs::kAdjustment},
    {"ContrastB", 0, 200, 100, StoreSide<&JobInfo::m_contrast, 1>,
     "Back Contrast idx:%d, m_contrast:%d", Logs::kAdjustment},
    {"SaturateB", 0, 200, 100, StoreSide<&JobInfo::m_saturate, 1>,
     "Back Saturate idx:%d, m_saturate:%d", Logs::kAdjustment},
};

// Walks the half-open range begin..end in table order, which is also the order of the log lines.
void JobInfo::DecodeOptions(const JobOptions& options, const Option* begin, const Option* end) {
    for (const Option* o = begin; o != end; ++o) {
        int v;
        // Decode fills v before store runs, and `value` is what the field holds after the cast, so
        // the log reports the real setting.
        int value = o->store(*this, Decode(options, o->keyword, o->def, o->max, o->shift, v));
        switch (o->logs) {
            case Logs::kIndex:
                LOGD(o->log, v, value);
                break;
            case Logs::kValue:
                LOGD(o->log, value);
                break;
            // Code 130 with shift 100 logs 30 twice; a missing option with default 0 logs -1 and
            // 0.
            case Logs::kAdjustment:
                // An accepted adjustment shows its shifted value in both numbers.
                LOGD(o->log, static_cast<unsigned>(v) <= o->max ? value : v, value);
                break;
        }
    }
}

// Order matters here: DecodeResolution reads m_model, so the model lookup has to come before it.
void JobInfo::Initialize(const JobOptions& options, const char* jobId) {
    // atoi and the %s below both need a real string; the empty one gives job id 0.
    if (jobId == nullptr)
        jobId = "";
    LOGD("jobinfo Initialize in, ppd: %p, jobId: %s", static_cast<const void*>(&options), jobId);
    m_id = atoi(jobId);
    LOGD("Job id is:%d", m_id);

    DecodeSides(options);
    DecodeOptions(options, std::begin(kSheetOptions), std::end(kSheetOptions));
    int model = options.Model();
    // This replaces the default model even when the lookup finds nothing; the null is what
    // KnownModel() reports.
    m_model = FindModel(model);
    // An unknown number still leaves a valid enum value here, so m_printer alone does not tell
    // whether the model was recognised.
    m_printer = m_model != nullptr ? static_cast<printer_e>(model) : PRINTER_VELA;
    LOGD("Printer idx:%d, printer:%d", model, m_printer);
    DecodeResolution(options);
    DecodeOptions(options, std::begin(kPrintOptions), std::end(kPrintOptions));
    // Every card is of the default type.
    LOGD("cardType :0");
    DecodeOptions(options, std::begin(kCardOptions), std::end(kCardOptions));

    // Indexed by side, front then back; KValidMaskPath appends them to the model's folder.
    m_kValidMask[0] = "kValid.bmp";
    m_kValidMask[1] = "kValidR.bmp";
}

// Two options make a job two-sided: the standard Duplex (which `sides` sets) and the
// printer's own DualSidePrinting. The one the job names decides, the standard one when it
// names both; a job naming neither is two-sided when either queue default is.
void JobInfo::DecodeSides(const JobOptions& options) {
    int own = 0;
    int standard = 0;
    int duplex = Decode(options, "DualSidePrinting", 0, 1, 0, own);
    // Codes 1 and 2 both mean two-sided and collapse to 1; the raw code survives only in the log.
    int twoSided = Decode(options, "Duplex", 0, 2, 0, standard) != 0 ? 1 : 0;
    // A job naming `sides` with Duplex code 0 is one-sided even if the queue's DualSidePrinting
    // default is 1.
    bool namesStandard = options.Named("sides") || options.Named("Duplex");
    bool namesOwn = options.Named("DualSidePrinting");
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

// In both arrays index 0 is the resolution across the card and index 1 along it. Across stays at
// the model's base; a selectable model changes only the one along.
void JobInfo::DecodeResolution(const JobOptions& options) {
    const unsigned dpi = m_model != nullptr ? m_model->baseDpi : 300;
    m_HWResColor[0] = m_HWResColor[1] = dpi;
    m_HWResMono[0] = m_HWResMono[1] = dpi;
    // The mode travels in the area commands; a model without them has none.
    m_dpiModeColor = m_dpiModeMono =
        m_model == nullptr || m_model->areaCommands ? DPI_MODE_300 : DPI_MODE_NONE;
    // These stay -1 in the log when the model offers no choice of resolution.
    int colorIdx = -1;
    int monoIdx = -1;
    if (m_model != nullptr && m_model->selectableDpi) {
        // The code is a multiple of 300 dpi: colour code 2 gives 600, mono code 4 gives 1200, and
        // a missing option gives 300.
        m_HWResColor[1] = 300 * Decode(options, "ResolutionColor", 1, 2, 0, colorIdx);
        m_HWResMono[1] = 300 * Decode(options, "ResolutionMono", 1, 4, 0, monoIdx);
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

// Setting 1 turns the front, 2 the back, 3 both; 0 turns neither.
bool JobInfo::NeedRotate(int side) const {
    switch (m_rotate) {
        case 3:
            return true;
        case 2:
            return side == 1;
        case 1:
            return side == 0;
        default:
            return false;
    }
}

unsigned JobInfo::StdInputWidth(const cups_page_header2_s* header) const {
    return ModelSize(m_model, 0, PageDpi(header, 0));
}

unsigned JobInfo::StdInputHeight(const cups_page_header2_s* header) const {
    return ModelSize(m_model, 1, PageDpi(header, 1));
}

// Multiplies in 64 bits before dividing, so in-between resolutions keep their share: 1000 pixels
// at base 300 become 1500 at 450 dpi, where ModelSize would give 1000.
uint64_t JobInfo::CardPixels(int axis, unsigned dpi) const {
    if (m_model == nullptr)
        return 0;
    return uint64_t{axis == 0 ? m_model->cardWidth : m_model->cardHeight} * dpi / m_model->baseDpi;
}

// Once decoded, the resolution across equals the model's base, so this is the card width itself.
unsigned JobInfo::OutputColorWidth() const {
    return ModelSize(m_model, 0, m_HWResColor[0]);
}

unsigned JobInfo::OutputColorHeight() const {
    return ModelSize(m_model, 1, m_HWResColor[1]);
}

unsigned JobInfo::OutputMonoWidth() const {
    return ModelSize(m_model, 0, m_HWResMono[0]);
}

// At base 300 a mono resolution of 1200 along the card makes the panel four times the card height.
unsigned JobInfo::OutputMonoHeight() const {
    return ModelSize(m_model, 1, m_HWResMono[1]);
}

// Root and folder are joined with no separator added, so any slash must already be in one of them.
std::string JobInfo::ConfigFolder() const {
    return m_model != nullptr ? m_configRoot + m_model->folder : std::string();
}

// Paths are built on each call, so a new root applies from the next one.
void JobInfo::SetConfigRoot(const std::string& root) {
    m_configRoot = root;
}

// `side` must be 0 or 1, as it indexes the array unchecked. For an unknown model the result is the
// bare file name.
std::string JobInfo::KValidMaskPath(int side) const {
    return ConfigFolder() + m_kValidMask[side];
}
