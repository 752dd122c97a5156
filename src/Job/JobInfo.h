// Job settings decoded from the PPD; PageContext adds what one page changes.
#pragma once

#include <cups/raster.h>

#include <cstdint>
#include <string>

#include "Command/CmdTypes.h"
#include "Job/JobNotices.h"
#include "Job/JobOptions.h"
#include "Model/Model.h"

enum printer_e {
    PRINTER_VELA = 120,
    PRINTER_LYRA = 121,
    PRINTER_MIRA = 122,
    PRINTER_NOVA = 123,
    PRINTER_ORCA = 240,
    PRINTER_PIKE = 241,
    PRINTER_HYDRA = 350,
};

enum dpi_mode_e {
    DPI_MODE_NONE = 0,
    DPI_MODE_300 = 1,
    DPI_MODE_600 = 2,
    DPI_MODE_1200 = 4,
};

// Every value 0 to 36 is a valid setting; only the named ones have a ribbon handler.
enum rbn_type_e {
    RBN_YMCK = 0,
    RBN_YMCKK = 1,
    RBN_YMCK_HALF = 2,
    RBN_YMCKO = 4,
    RBN_YMCKH = 5,
    RBN_YMCFK = 6,
    RBN_YMCKI = 7,
    RBN_K = 10,
    RBN_YMCKO_HALF = 13,
    RBN_YMCS = 24,
    RBN_YMCSK = 25,
    RBN_YMCKS = 26,
    RBN_YMCKSI = 28,
    RBN_YMCWK = 32,
    RBN_K2_PLASTIC = 35,
    RBN_K3_PAPER = 36,
};

enum rw_card_type_e {
    RW_CARD_TYPE_MBLACK = 0,
    RW_CARD_TYPE_MBLUE = 1,
    RW_CARD_TYPE_RBLACK = 2,
    RW_CARD_TYPE_CUSTOM1 = 3,
    RW_CARD_TYPE_CUSTOM2 = 4,
    RW_CARD_TYPE_CUSTOM3 = 5,
};

// Named after the letters the printer receives for them.
enum rw_card_input_e {
    RW_CARD_INPUT_F = 0,
    RW_CARD_INPUT_M = 1,
    RW_CARD_INPUT_B = 2,
};

enum rw_card_output_e {
    RW_CARD_OUTPUT_A = 0,
    RW_CARD_OUTPUT_M = 1,
};

enum rw_erasing_e {
    RW_ERASING_BLACK = 0,
    RW_ERASING_WHITE = 1,
    RW_ERASING_ISO = 2,
    RW_ERASING_AFNOR = 3,
    RW_ERASING_MAGNETIC = 4,
    RW_ERASING_CUSTOM = 5,
    RW_ERASING_CUSTOM_R = 6,
};

// How near to black a page pixel may be to print with the black panel.
enum black_extraction_e {
    BLACK_EXTRACTION_EXACT = 0,
    BLACK_EXTRACTION_LOW = 1,
    BLACK_EXTRACTION_MEDIUM = 2,
    BLACK_EXTRACTION_HIGH = 3,
};

// A job's settings, never changed once decoded: the engine holds them, each page's
// PageContext points at them. Settings that differ per side take the side (0 front, 1 back).
class JobInfo {
public:
    JobInfo() = default;

    // Decodes the job's options as its front end hands them over.
    void Initialize(const JobOptions& options, const char* jobId);

    // Copies come out whole jobs one after another; off, each card is repeated in turn.
    bool Collate() const { return m_collate; }
    bool IsSimplex() const { return m_duplex == 0; }
    bool IsDuplex() const { return m_duplex != 0; }
    bool NeedRotate(int side) const;

    printer_e Printer() const { return m_printer; }
    // False when the PPD names a model number no row describes: the job must not go on.
    bool KnownModel() const { return m_model != nullptr; }
    // The model's row; only for a known model.
    const ModelInfo& Model() const { return *m_model; }
    rbn_type_e Ribbon() const { return m_rbnType; }
    bool IsNeedSplit() const { return m_split; }
    int TwiceTransfer() const { return m_twiceTransfer; }
    bool UsedCMS() const { return m_cms; }
    bool Bidirection() const { return m_bidi; }
    bool IsMonoPrint() const { return m_monoPrint; }
    int Halftone() const { return m_rwHalftone; }
    black_extraction_e BlackExtraction() const { return m_blackExtraction; }
    dpi_mode_e DpiModeColor() const { return m_dpiModeColor; }
    dpi_mode_e DpiModeMono() const { return m_dpiModeMono; }

    int BrightnessValue(int side) const { return m_brightness[side]; }
    int ContrastValue(int side) const { return m_contrast[side]; }
    int SaturateValue(int side) const { return m_saturate[side]; }

    rw_card_type_e RWCardType() const { return m_rwCardType; }
    rw_card_input_e RWCardInput() const { return m_rwCardInput; }
    rw_card_output_e RWCardOutput() const { return m_rwCardOutput; }
    int RWPrtTemp() const { return m_rwPrtTemp; }
    int RWSpeed() const { return m_rwSpeed; }
    int RWEraseTemp() const { return m_rwEraseTemp; }
    rw_erasing_e RWErasing(int side) const { return m_rwErasing[side]; }

    int HydraPrintArea() const { return m_hydraPrintArea; }
    int HydraPrintAreaB() const { return m_hydraPrintAreaB; }
    int HydraMarginOfNonErasable(int side) const { return m_hydraMarginOfNonErasable[side]; }
    int HydraMarginOfErasable(int side) const { return m_hydraMarginOfErasable[side]; }
    int HydraHorOffsetOfErasable(int side) const { return m_hydraHorOffsetOfErasable[side]; }
    int HydraVerOffsetOfErasable(int side) const { return m_hydraVerOffsetOfErasable[side]; }

    // Size in pixels a rendered page with `header` must have; 300 dpi without a header.
    unsigned StdInputWidth(const cups_page_header2_s* header) const;
    unsigned StdInputHeight(const cups_page_header2_s* header) const;
    // The model's card in pixels across (axis 0) or along (axis 1) it at `dpi`; 0 for an
    // unknown model.
    uint64_t CardPixels(int axis, unsigned dpi) const;
    // Size of the colour and mono panels, from the resolution settings.
    unsigned OutputColorWidth() const;
    unsigned OutputColorHeight() const;
    unsigned OutputMonoWidth() const;
    unsigned OutputMonoHeight() const;

    // The model's folder of masks and colour profiles; empty for an unknown model.
    std::string ConfigFolder() const;
    // Moves the root of the model's folder (the compiled-in root until then); a front end's
    // run-time setting, a test's scratch folder.
    void SetConfigRoot(const std::string& root);
    std::string KValidMaskPath(int side) const;

    // Where the job's notices go; the front end sets it, copies share it. Never null.
    JobNotices& Notices() const { return *m_notices; }
    void SetNotices(JobNotices* notices) { m_notices = notices != nullptr ? notices : &s_silent; }

private:
    // How an option's log line shows it: its choice number and its value, its value alone,
    // or (an adjustment) its value in both places once the choice is accepted.
    enum class Logs { kIndex, kValue, kAdjustment };
    // One PPD option: its choice number 0..max, else `def`, less `shift`, stored by `store`
    // (which returns what it stored, for the log line).
    struct Option {
        const char* keyword;
        int def;
        unsigned max;
        int shift;
        int (*store)(JobInfo&, int);
        const char* log;
        Logs logs = Logs::kIndex;
    };
    // Decoded in this order, the model between the first two and the fixed card-type line
    // between the last two, as the log has always listed them.
    static const Option kSheetOptions[];
    static const Option kPrintOptions[];
    static const Option kCardOptions[];

    void DecodeOptions(const JobOptions& options, const Option* begin, const Option* end);
    void DecodeResolution(const JobOptions& options);
    void DecodeSides(const JobOptions& options);

    static SilentNotices s_silent;

    std::string m_configRoot = ZAVCP_CONFIG_ROOT;
    JobNotices* m_notices = &s_silent;
    int m_id = 0;
    int m_duplex = 0;
    bool m_collate = true;
    int m_rotate = 0;
    printer_e m_printer = PRINTER_VELA;
    const ModelInfo* m_model = FindModel(PRINTER_VELA);
    dpi_mode_e m_dpiModeColor = DPI_MODE_300;
    dpi_mode_e m_dpiModeMono = DPI_MODE_300;
    int m_HWResColor[2] = {300, 300};
    int m_HWResMono[2] = {300, 300};
    rbn_type_e m_rbnType = RBN_YMCKO;
    bool m_split = false;
    bool m_cms = true;
    bool m_bidi = false;
    bool m_monoPrint = false;
    int m_rwHalftone = 0;
    black_extraction_e m_blackExtraction = BLACK_EXTRACTION_EXACT;
    std::string m_kValidMask[2];
    int m_contrast[2] = {0, 0};
    int m_brightness[2] = {0, 0};
    int m_saturate[2] = {0, 0};
    int m_twiceTransfer = 0;
    rw_card_type_e m_rwCardType = RW_CARD_TYPE_MBLACK;
    rw_card_input_e m_rwCardInput = RW_CARD_INPUT_F;
    rw_card_output_e m_rwCardOutput = RW_CARD_OUTPUT_A;
    int m_rwPrtTemp = 10;
    int m_rwSpeed = 10;
    int m_rwEraseTemp = 10;
    rw_erasing_e m_rwErasing[2] = {RW_ERASING_BLACK, RW_ERASING_BLACK};
    int m_hydraPrintArea = 0;
    int m_hydraPrintAreaB = 0;
    int m_hydraMarginOfNonErasable[2] = {2, 2};
    int m_hydraMarginOfErasable[2] = {2, 2};
    int m_hydraHorOffsetOfErasable[2] = {0, 0};
    int m_hydraVerOffsetOfErasable[2] = {0, 0};
};
