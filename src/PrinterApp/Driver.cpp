#include "PrinterApp/Driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Command/CmdHandler.h"
#include "Engine/Engine.h"
#include "Job/JobNotices.h"
#include "PrinterApp/CardFill.h"
#include "PrinterApp/CardPage.h"
#include "PrinterApp/Models.h"
#include "PrinterApp/Settings.h"
#include "Status/StatusHandler.h"

namespace {

// The card of CUPS's and PAPPL's media tables, no margins.
constexpr const char* kCardMedia = "om_card_54x86mm";

unsigned g_pauseMs = 1000;

// Reasons the engine reports, as the printer's state reasons PAPPL knows. PAPPL 1.3 has a
// fixed set: a busy printer shows in the job's message alone, its error as "other" and its
// full card buffer as a full spool area.
const std::pair<const char*, pappl_preason_t> kReasons[] = {
    {"media-empty-report", PAPPL_PREASON_MEDIA_EMPTY},
    {"media-jam-error", PAPPL_PREASON_MEDIA_JAM},
    {"offline-report", PAPPL_PREASON_OFFLINE},
    {"other-error", PAPPL_PREASON_OTHER},
    {StatusHandler::kErrorReason, PAPPL_PREASON_OTHER},
    {StatusHandler::kFullReason, PAPPL_PREASON_SPOOL_AREA_FULL},
};

// The reasons a status poll sets, cleared when the printer is ready.
constexpr pappl_preason_t kStatusReasons =
    PAPPL_PREASON_OTHER | PAPPL_PREASON_SPOOL_AREA_FULL | PAPPL_PREASON_OFFLINE;

pappl_preason_t ReasonBit(const std::string& keyword) {
    for (const auto& row : kReasons) {
        if (keyword == row.first)
            return row.second;
    }
    return PAPPL_PREASON_NONE;
}

// How the engine words a job's failure when the printer does not answer.
const char* const kLostPrinter[] = {"The printer did not answer", "The printer does not report",
                                    "Lost the link to the printer"};

// A file device keeps what it is sent and never answers; the others (USB, network socket)
// carry the printer's replies back.
bool Bidirectional(const char* uri) {
    return uri != nullptr && strncmp(uri, "file:", 5) != 0;
}

// What the engine tells about the job: its message, the printer's reasons and the log.
class AppNotices : public JobNotices {
public:
    explicit AppNotices(pappl_job_t* job) : m_job(job) {}
    ~AppNotices() override {
        pappl_printer_t* printer = papplJobGetPrinter(m_job);
        if (m_reasons != PAPPL_PREASON_NONE)
            papplPrinterSetReasons(printer, PAPPL_PREASON_NONE, m_reasons);
    }
    void Warning(const std::string& text) override {
        papplLogJob(m_job, PAPPL_LOGLEVEL_WARN, "%s", text.c_str());
        papplJobSetMessage(m_job, "%s", text.c_str());
    }
    void Info(const std::string& text) override {
        papplLogJob(m_job, PAPPL_LOGLEVEL_INFO, "%s", text.c_str());
        papplJobSetMessage(m_job, "%s", text.c_str());
    }
    void Reason(const std::string& keyword, bool set) override {
        pappl_preason_t bit = ReasonBit(keyword);
        if (bit == PAPPL_PREASON_NONE)
            return;
        pappl_preason_t none = PAPPL_PREASON_NONE;
        papplPrinterSetReasons(papplJobGetPrinter(m_job), set ? bit : none, set ? none : bit);
        m_reasons = set ? (m_reasons | bit) : (m_reasons & ~bit);
    }
    // PAPPL counts an impression per page it hands over; the engine knows the sides of the
    // cards, copies included, so EndJob() puts its count in place of PAPPL's.
    void Printed(int) override { ++m_printed; }
    int PrintedSides() const { return m_printed; }

private:
    pappl_job_t* m_job;
    pappl_preason_t m_reasons = PAPPL_PREASON_NONE;
    int m_printed = 0;
};

struct CardJob;

// The printer's device as the engine's transport; every write of a job also goes to the
// recording of its last card.
//
// PAPPL's device reads block, each for up to about ten seconds (its socket and USB reads'
// own limit), and nothing tells whether a reply is waiting. So the waits read: a wait of
// its own calls the device until bytes come or the engine's time-out has passed (overrun by
// one device read at most), and keeps them for Read(). A wait of no time finds only what
// is kept, since the device cannot be asked without blocking.
class DeviceTransport : public Transport {
public:
    DeviceTransport(CardJob* card, pappl_device_t* device) : m_card(card), m_device(device) {}
    size_t Write(const unsigned char* data, size_t len) override;
    bool Flush() override {
        papplDeviceFlush(m_device);
        return true;
    }
    int WaitReadable(long long ms) override {
        if (m_kept < m_got.size() || m_ended)
            return 1;
        if (ms <= 0)
            return 0;
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
        unsigned char buf[4096];
        do {
            ssize_t got = papplDeviceRead(m_device, buf, sizeof buf);
            if (got == 0) {
                m_ended = true;
                return 1;
            }
            if (got > 0) {
                m_got.assign(buf, buf + got);
                m_kept = 0;
                return 1;
            }
            // A device that fails at once (a printer unplugged) is asked again after a while.
            timespec t{0, 100 * 1000000L};
            nanosleep(&t, nullptr);
        } while (Clock::now() < deadline && !Cancelled());
        return 0;
    }
    ssize_t Read(unsigned char* buf, size_t len, long long ms) override {
        if (WaitReadable(ms) <= 0 || m_ended)
            return 0;
        size_t n = std::min(len, m_got.size() - m_kept);
        memcpy(buf, m_got.data() + m_kept, n);
        m_kept += n;
        return static_cast<ssize_t>(n);
    }

private:
    bool Cancelled();

    CardJob* m_card;  // null outside a job (the status poll)
    pappl_device_t* m_device;
    std::vector<unsigned char> m_got;
    size_t m_kept = 0;
    bool m_ended = false;
};

// A job between rstartjob and rendjob.
struct CardJob {
    explicit CardJob(pappl_job_t* j) : job(j), notices(j) {}
    // Polled where the engine runs, which reads the flag between its steps.
    void PollCancel() { cancel = papplJobIsCanceled(job) ? 1 : 0; }

    pappl_job_t* job;
    AppNotices notices;
    int cancel = 0;
    std::unique_ptr<CardRecorder> recorder;
    std::unique_ptr<DeviceTransport> transport;
    std::unique_ptr<CmdHandler> link;
    std::unique_ptr<Engine> engine;
    printer_e model = PRINTER_VELA;
    // The model's card in points, which pictures on the PWG card are stretched over.
    float cardWidth = 0;
    float cardLength = 0;
    // The engine's page; PAPPL's lines go to `drawn` instead while a picture is stretched.
    unsigned char* page = nullptr;
    cups_page_header2_t fill = {};
    std::vector<unsigned char> drawn;
    cups_page_header2_t drawnHeader = {};
    size_t lineBytes = 0;
    unsigned lines = 0;
};

size_t DeviceTransport::Write(const unsigned char* data, size_t len) {
    if (m_card != nullptr)
        m_card->PollCancel();
    if (papplDeviceWrite(m_device, data, len) < 0)
        return 0;
    if (m_card != nullptr)
        m_card->recorder->Write(data, len);
    return len;
}

bool DeviceTransport::Cancelled() {
    if (m_card == nullptr)
        return false;
    m_card->PollCancel();
    return m_card->cancel != 0;
}

CardJob* JobOf(pappl_job_t* job) {
    return static_cast<CardJob*>(papplJobGetData(job));
}

const char* SidesKeyword(pappl_sides_t sides) {
    switch (sides) {
        case PAPPL_SIDES_TWO_SIDED_LONG_EDGE:
            return "two-sided-long-edge";
        case PAPPL_SIDES_TWO_SIDED_SHORT_EDGE:
            return "two-sided-short-edge";
        default:
            return "one-sided";
    }
}

const char* ColourKeyword(pappl_color_mode_t mode) {
    switch (mode) {
        case PAPPL_COLOR_MODE_COLOR:
            return "color";
        case PAPPL_COLOR_MODE_AUTO:
            return "auto";
        default:
            return "monochrome";
    }
}

// The job's settings as IPP names them: the vendor attributes and the standard ones the
// engine reads.
std::map<std::string, std::string> IppSettings(const pappl_pr_options_t& options) {
    std::map<std::string, std::string> ipp;
    for (int i = 0; i < options.num_vendor; ++i)
        ipp[options.vendor[i].name] = options.vendor[i].value;
    ipp["sides"] = SidesKeyword(options.sides);
    ipp["print-color-mode"] = ColourKeyword(options.print_color_mode);
    return ipp;
}

void Fail(CardJob& card, const std::string& reason) {
    papplLogJob(card.job, PAPPL_LOGLEVEL_ERROR, "%s", reason.c_str());
    papplJobSetMessage(card.job, "%s", reason.c_str());
}

bool StartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
    const CardModel* model = FindCardModel(papplPrinterGetDriverName(papplJobGetPrinter(job)));
    auto card = std::make_unique<CardJob>(job);
    if (model == nullptr) {
        Fail(*card, "The printer's driver is not one of this application.");
        return false;
    }
    pappl_printer_t* printer = papplJobGetPrinter(job);
    const bool bidi = Bidirectional(papplPrinterGetDeviceURI(printer));
    Engine::Job settings;
    std::vector<std::string> warnings;
    if (!DecodeJobSettings(*model, IppSettings(*options), papplJobGetID(job), bidi,
                           settings.settings, warnings)) {
        Fail(*card, "The settings of model " + std::to_string(model->number) + " cannot be read (" +
                        PpdPath(*model) + ").");
        return false;
    }
    for (const std::string& warning : warnings)
        card->notices.Warning(warning);
    settings.settings.SetNotices(&card->notices);
    // The engine makes the copies, each of whole cards; PAPPL's image filters would repeat
    // the page instead, which a two-sided job would print as the back of the first copy.
    settings.copies = options->copies;
    options->copies = 1;
    settings.cancel = &card->cancel;
    CardJob* self = card.get();
    // In short steps, so a cancel ends the wait.
    settings.pause = [self] {
        for (unsigned waited = 0; waited < g_pauseMs && !self->cancel; waited += 100) {
            unsigned step = std::min(100u, g_pauseMs - waited);
            timespec t{0, static_cast<long>(step) * 1000000};
            nanosleep(&t, nullptr);
            self->PollCancel();
        }
    };
    card->model = model->number;
    if (!CardPageSize(*model, card->cardWidth, card->cardLength))
        card->cardWidth = card->cardLength = 0;
    card->recorder = std::make_unique<CardRecorder>(papplJobGetPrinter(job));
    card->transport = std::make_unique<DeviceTransport>(self, device);
    card->link = std::make_unique<CmdHandler>(*FindModel(model->number), *card->transport);
    card->link->AwaitReplies(bidi);
    // The job finds out for itself whether the printer answers.
    papplPrinterSetReasons(printer, PAPPL_PREASON_NONE, PAPPL_PREASON_OFFLINE);
    card->engine = std::make_unique<Engine>(std::move(settings), *card->link);
    papplJobSetData(job, card.release());
    return true;
}

bool StartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
    CardJob* card = JobOf(job);
    if (card == nullptr)
        return false;
    card->PollCancel();
    const cups_page_header2_t& header = options->header;
    card->drawn.clear();
    card->lineBytes = header.cupsBytesPerLine;
    card->lines = header.cupsHeight;
    if (card->cardWidth > 0 && FillHeader(header, card->cardWidth, card->cardLength, card->fill)) {
        card->drawnHeader = header;
        card->drawn.resize(static_cast<size_t>(header.cupsBytesPerLine) * header.cupsHeight);
        card->page = card->engine->StartPage(card->fill);
    } else {
        card->page = card->engine->StartPage(header);
    }
    return card->page != nullptr;
}

bool WriteLine(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned y,
               const unsigned char* line) {
    CardJob* card = JobOf(job);
    if (card == nullptr || card->page == nullptr || y >= card->lines)
        return false;
    unsigned char* rows = card->drawn.empty() ? card->page : card->drawn.data();
    memcpy(rows + static_cast<size_t>(y) * card->lineBytes, line, card->lineBytes);
    return true;
}

bool EndPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
    CardJob* card = JobOf(job);
    if (card == nullptr || card->page == nullptr)
        return false;
    card->PollCancel();
    if (!card->drawn.empty()) {
        const cups_page_header2_t& from = card->drawnHeader;
        FillPixels(card->drawn.data(), from.cupsWidth, from.cupsHeight, card->page,
                   card->fill.cupsWidth, card->fill.cupsHeight, from.cupsBitsPerPixel / 8);
    }
    card->page = nullptr;
    return card->engine->EndPage();
}

bool EndJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
    std::unique_ptr<CardJob> card(JobOf(job));
    papplJobSetData(job, nullptr);
    if (card == nullptr)
        return false;
    card->PollCancel();
    bool ok = card->engine->EndJob();
    papplDeviceFlush(device);
    card->recorder->Finish(card->model);
    papplJobSetImpressionsCompleted(
        job, card->notices.PrintedSides() - papplJobGetImpressionsCompleted(job));
    std::string failure = card->engine->Failure();
    if (!failure.empty())
        Fail(*card, failure);
    // A printer that stopped answering stays offline until a status poll hears from it.
    bool silent = false;
    for (const char* lost : kLostPrinter)
        silent = silent || (card->link->AwaitsReplies() && failure.rfind(lost, 0) == 0);
    card.reset();
    if (silent)
        papplPrinterSetReasons(papplJobGetPrinter(job), PAPPL_PREASON_OFFLINE, PAPPL_PREASON_NONE);
    return ok || failure.empty();
}

// The reasons one status poll finds, as the engine tells them to a job (its log has the
// text; PAPPL 1.3 keeps no printer state message).
class PollNotices : public JobNotices {
public:
    void Warning(const std::string&) override {}
    void Info(const std::string&) override {}
    void Reason(const std::string& keyword, bool set) override {
        if (set)
            reasons |= ReasonBit(keyword);
    }
    void Printed(int) override {}

    pappl_preason_t reasons = PAPPL_PREASON_NONE;
};

// Between jobs, at most this often; a printer that did not answer is asked again later.
constexpr auto kPollEvery = std::chrono::seconds(5);
constexpr auto kSilentBackOff = std::chrono::seconds(30);
constexpr std::chrono::milliseconds kPollReplyTimeout{3000};

// The printer's status between jobs, as the job's card loop reads it before a card. While a
// job runs it has the device and tells the reasons itself.
bool PollStatus(pappl_printer_t* printer) {
    const CardModel* model = FindCardModel(papplPrinterGetDriverName(printer));
    if (model == nullptr || !Bidirectional(papplPrinterGetDeviceURI(printer)))
        return true;
    using Clock = std::chrono::steady_clock;
    static std::mutex lock;
    static std::map<pappl_printer_t*, Clock::time_point> next;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto due = next.find(printer);
        if (due != next.end() && Clock::now() < due->second)
            return true;
        next[printer] = Clock::now() + kSilentBackOff;
    }
    pappl_device_t* device = papplPrinterOpenDevice(printer);
    if (device == nullptr)
        return true;
    DeviceTransport transport(nullptr, device);
    CmdHandler link(*FindModel(model->number), transport, kPollReplyTimeout);
    link.AwaitReplies(true);
    // Check() polls until the printer is ready; the pause before its second poll cancels,
    // so it reads the status once and reports what keeps the printer from taking a card.
    int cancel = 0;
    int polls = 0;
    StatusHandler status(&cancel);
    PollNotices notices;
    status.SetCmdHandler(&link);
    status.SetNotices(&notices);
    status.SetPause([&] { cancel = polls++ > 0; });
    bool ready = status.Check();
    papplPrinterCloseDevice(printer);
    bool answered = ready || status.Failure().empty();
    pappl_preason_t reasons = PAPPL_PREASON_OFFLINE;
    if (answered)
        reasons = notices.reasons;
    papplPrinterSetReasons(printer, reasons, kStatusReasons & ~reasons);
    if (answered) {
        std::lock_guard<std::mutex> guard(lock);
        next[printer] = Clock::now() + kPollEvery;
    }
    return true;
}

// The sample card, installed with the application (ZAVCP_SAMPLE_CARD overrides).
const char* TestPage(pappl_printer_t*, char* buffer, size_t size) {
    const char* file = getenv("ZAVCP_SAMPLE_CARD");
    snprintf(buffer, size, "%s", file != nullptr && *file != '\0' ? file : ZAVCP_SAMPLE_CARD);
    return access(buffer, R_OK) == 0 ? buffer : nullptr;
}

// A stream made for the printer already (by rastertozavcp, say) goes to it unchanged.
bool PrintRaw(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
    int fd = open(papplJobGetFilename(job), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char buffer[65536];
    ssize_t got;
    bool ok = true;
    while (ok && !papplJobIsCanceled(job) && (got = read(fd, buffer, sizeof buffer)) > 0)
        ok = papplDeviceWrite(device, buffer, static_cast<size_t>(got)) >= 0;
    close(fd);
    papplDeviceFlush(device);
    return ok;
}

// PAPPL keeps the vendor attribute names it is given for as long as the printer lives.
const char* Interned(const std::string& name) {
    static std::mutex lock;
    static std::set<std::string> names;
    std::lock_guard<std::mutex> guard(lock);
    return names.insert(name).first->c_str();
}

// The vendor attributes of the model, with their values and defaults.
void AddSettings(const CardModel& model, pappl_pr_driver_data_t& data, ipp_t* attributes) {
    for (const SettingValues& values : ModelSettings(model)) {
        if (data.num_vendor >= PAPPL_MAX_VENDOR)
            break;
        std::string supported = values.name + "-supported";
        std::string fallback = values.name + "-default";
        switch (values.kind) {
            case SettingValues::Keyword: {
                std::vector<const char*> keywords;
                for (const std::string& keyword : values.keywords)
                    keywords.push_back(keyword.c_str());
                ippAddStrings(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, supported.c_str(),
                              static_cast<int>(keywords.size()), nullptr, keywords.data());
                ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, fallback.c_str(),
                             nullptr, values.fallback.c_str());
                break;
            }
            case SettingValues::Integer:
                ippAddRange(attributes, IPP_TAG_PRINTER, supported.c_str(), values.min, values.max);
                ippAddInteger(attributes, IPP_TAG_PRINTER, IPP_TAG_INTEGER, fallback.c_str(),
                              atoi(values.fallback.c_str()));
                break;
            case SettingValues::Boolean:
                ippAddBoolean(attributes, IPP_TAG_PRINTER, supported.c_str(), 1);
                ippAddBoolean(attributes, IPP_TAG_PRINTER, fallback.c_str(),
                              values.fallback == "true");
                break;
        }
        data.vendor[data.num_vendor++] = Interned(values.name);
    }
}

}  // namespace

bool PrintRasterStream(pappl_job_t* job, pappl_device_t* device, cups_raster_t* raster) {
    pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, true);
    bool ok = StartJob(job, options, device);
    unsigned page = 0;
    std::vector<unsigned char> line;
    while (ok && !papplJobIsCanceled(job) && cupsRasterReadHeader2(raster, &options->header)) {
        ok = StartPage(job, options, device, page);
        line.resize(options->header.cupsBytesPerLine);
        for (unsigned y = 0; ok && y < options->header.cupsHeight; ++y) {
            ok = cupsRasterReadPixels(raster, line.data(), static_cast<unsigned>(line.size())) ==
                     line.size() &&
                 WriteLine(job, options, device, y, line.data());
        }
        ok = EndPage(job, options, device, page++) && ok;
    }
    if (JobOf(job) != nullptr)
        ok = EndJob(job, options, device) && ok;
    papplJobDeletePrintOptions(options);
    return ok;
}

void SetCardPause(unsigned milliseconds) {
    g_pauseMs = milliseconds;
}

bool CardDriver(pappl_system_t*, const char* driverName, const char*, const char*,
                pappl_pr_driver_data_t* data, ipp_t** attributes, void*) {
    const CardModel* model = FindCardModel(driverName);
    if (model == nullptr)
        return false;
    data->printfile_cb = PrintRaw;
    data->testpage_cb = TestPage;
    data->rstartjob_cb = StartJob;
    data->rstartpage_cb = StartPage;
    data->rwriteline_cb = WriteLine;
    data->rendpage_cb = EndPage;
    data->rendjob_cb = EndJob;
    data->status_cb = PollStatus;
    data->format = kCardFormat;
    strncpy(data->make_and_model, model->description, sizeof data->make_and_model - 1);
    data->ppm = 2;
    data->kind = PAPPL_KIND_POSTCARD;
    data->orient_default = IPP_ORIENT_NONE;
    data->quality_default = IPP_QUALITY_NORMAL;
    data->num_resolution = 1;
    data->x_resolution[0] = data->y_resolution[0] = model->dpi;
    data->x_default = data->y_default = model->dpi;
    data->raster_types = PAPPL_PWG_RASTER_TYPE_SGRAY_8;
    data->color_supported = PAPPL_COLOR_MODE_MONOCHROME;
    data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
    if (model->colour) {
        data->ppm_color = 2;
        data->raster_types |= PAPPL_PWG_RASTER_TYPE_SRGB_8;
        data->color_supported |= PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR;
        data->color_default = PAPPL_COLOR_MODE_AUTO;
    }
    data->sides_supported = PAPPL_SIDES_ONE_SIDED;
    data->sides_default = PAPPL_SIDES_ONE_SIDED;
    data->duplex = PAPPL_DUPLEX_NONE;
    if (model->duplex) {
        data->sides_supported |= PAPPL_SIDES_TWO_SIDED_LONG_EDGE;
        data->duplex = PAPPL_DUPLEX_NORMAL;
    }
    data->borderless = true;
    data->left_right = data->bottom_top = 0;
    data->num_media = 1;
    data->media[0] = kCardMedia;
    data->num_source = 1;
    data->source[0] = "main";
    data->num_type = 1;
    data->type[0] = "cardstock";
    pappl_media_col_t& ready = data->media_ready[0];
    strncpy(ready.size_name, kCardMedia, sizeof ready.size_name - 1);
    strncpy(ready.source, "main", sizeof ready.source - 1);
    strncpy(ready.type, "cardstock", sizeof ready.type - 1);
    pwg_media_t* size = pwgMediaForPWG(kCardMedia);
    ready.size_width = size != nullptr ? size->width : 5400;
    ready.size_length = size != nullptr ? size->length : 8600;
    data->media_default = ready;
    *attributes = ippNew();
    AddSettings(*model, *data, *attributes);
    return true;
}
