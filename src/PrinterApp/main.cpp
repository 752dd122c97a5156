// zavcp-printer-app: the card printers as IPP Everywhere printers, on PAPPL.
#include <pappl/pappl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Job/JobInfo.h"
#include "Log/Logger.h"
#include "PrinterApp/CardPage.h"
#include "PrinterApp/Driver.h"
#include "PrinterApp/ImageFilter.h"
#include "PrinterApp/Models.h"
#include "PrinterApp/PdfFilter.h"
#include "PrinterApp/Settings.h"
#include "PrinterApp/Strings.h"
#include "PrinterApp/Subcommands.h"

namespace {

constexpr const char* kName = "zavcp-printer-app";
constexpr const char* kVersion = "0.1";

// ForwardEngineLog reads this because the observer call gives it no system pointer, so MakeSystem
// sets it before installing that observer.
pappl_system_t* g_system = nullptr;
std::string g_stateFile;

// An empty variable counts as unset, so callers may look at the first or last character of the
// value without a length check.
const char* Setting(const char* name) {
    const char* value = getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The result may be the fallback pointer itself, so a caller passing a temporary's c_str() has to
// copy the result within the same expression, as MakeSystem does.
const char* Option(int count, cups_option_t* options, const char* name, const char* fallback) {
    const char* value = cupsGetOption(name, count, options);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// systemd's StateDirectory= sets STATE_DIRECTORY; a user without one keeps it in ~/.local.
std::string DefaultStateFolder() {
    if (const char* folder = Setting("STATE_DIRECTORY"))
        return folder;
    // Root gets /var/lib/zavcp-printer-app; a user with HOME=/home/u gets
    // /home/u/.local/state/zavcp-printer-app.
    if (getuid() == 0)
        return std::string("/var/lib/") + kName;
    const char* home = Setting("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.local/state/" + kName;
}

// The match is exact: "Debug" or an unknown word gives info.
pappl_loglevel_t LogLevel(const std::string& word) {
    const std::pair<const char*, pappl_loglevel_t> levels[] = {
        {"debug", PAPPL_LOGLEVEL_DEBUG}, {"info", PAPPL_LOGLEVEL_INFO},
        {"warn", PAPPL_LOGLEVEL_WARN},   {"error", PAPPL_LOGLEVEL_ERROR},
        {"fatal", PAPPL_LOGLEVEL_FATAL},
    };
    for (const auto& level : levels) {
        if (word == level.first)
            return level.second;
    }
    return PAPPL_LOGLEVEL_INFO;
}

// The engine's own log lines go to the application's log.
void ForwardEngineLog(int level, const std::string& line) {
    pappl_loglevel_t to = level >= zvlog::kError  ? PAPPL_LOGLEVEL_ERROR
                          : level >= zvlog::kWarn ? PAPPL_LOGLEVEL_WARN
                                                  : PAPPL_LOGLEVEL_DEBUG;
    // For a line made only of line ends, find_last_not_of gives npos, and npos + 1 wraps to 0,
    // which leaves an empty text.
    std::string text = line.substr(0, line.find_last_not_of("\r\n") + 1);
    papplLog(g_system, to, "%s", text.c_str());
}

// The entries borrow the model table's strings, so that table must outlive every use of the list.
int Drivers(std::vector<pappl_pr_driver_t>& out) {
    int count = 0;
    const CardModel* models = CardModels(count);
    for (int i = 0; i < count; ++i)
        out.push_back({models[i].driver, models[i].description, nullptr, nullptr});
    return count;
}

// The settings the configuration folders, PPDs and page pause take from the environment,
// as the filter takes them from the scheduler.
void ApplyEnvironment() {
    if (const char* root = Setting("ZAVCP_CONFIG_ROOT")) {
        std::string path = root;
        // The root is handed on with a trailing slash: /opt/cards becomes /opt/cards/.
        if (path.back() != '/')
            path += '/';
        SetConfigRoot(path);
    }
    if (const char* folder = Setting("ZAVCP_PPD_DIR"))
        SetPpdFolder(folder);
    if (const char* pause = Setting("ZAVCP_PAGE_PAUSE_MS")) {
        char* end = nullptr;
        unsigned long ms = strtoul(pause, &end, 10);
        // The whole value must be a number up to 60000: "250" is taken, while "250ms" stops at the
        // m and leaves the pause as it was. strtoul accepts a minus sign and wraps the value,
        // hence the separate test.
        if (*end == '\0' && ms <= 60000 && *pause != '-')
            SetCardPause(static_cast<unsigned>(ms));
    }
}

// The folder and those above it that are missing (~/.local/state may not exist yet).
bool MakeFolders(const std::string& folder) {
    // For /var/lib/x this tries /var, then /var/lib; the search starts at 1 to skip the root
    // slash. Failures here are ignored because a parent that exists is normal, and a real problem
    // shows in the last mkdir.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool SaveState(pappl_system_t* system, void* file) {
    return papplSystemSaveState(system, static_cast<std::string*>(file)->c_str());
}

// 1.3 keeps a deleted default printer's id as the default: a printer added while it names no
// printer becomes the default, as the first printer does. Loading the state sets the default
// before its printers exist, so only once the system runs.
void PrinterCreated(pappl_printer_t* printer, void* data) {
    AddCardPage(printer, data);
    pappl_system_t* system = papplPrinterGetSystem(printer);
    if (papplSystemIsRunning(system) &&
        papplSystemFindPrinter(system, nullptr, papplSystemGetDefaultPrinterID(system), nullptr) ==
            nullptr)
        papplSystemSetDefaultPrinterID(system, papplPrinterGetID(printer));
}

// Loopback only unless listen-hostname says otherwise; state, spool and log in the state
// folder, never a shared default.
pappl_system_t* MakeSystem(int count, cups_option_t* options, void*) {
    std::string state = Option(count, options, "state-directory", DefaultStateFolder().c_str());
    std::string spool = Option(count, options, "spool-directory", (state + "/spool").c_str());
    std::string log = Option(count, options, "log-file", (state + "/" + kName + ".log").c_str());
    std::string host = Option(count, options, "listen-hostname", "localhost");
    int port = atoi(Option(count, options, "server-port", "8631"));
    for (const std::string& folder : {state, spool}) {
        if (!MakeFolders(folder)) {
            fprintf(stderr, "%s: cannot make the folder %s: %s\n", kName, folder.c_str(),
                    strerror(errno));
            return nullptr;
        }
    }
    pappl_soptions_t soptions = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE |
                                PAPPL_SOPTIONS_WEB_LOG | PAPPL_SOPTIONS_NO_TLS;
    g_system =
        papplSystemCreate(soptions, kName, port, "_print,_universal", spool.c_str(), log.c_str(),
                          LogLevel(Option(count, options, "log-level", "info")), nullptr, false);
    if (g_system == nullptr)
        return nullptr;
    papplSystemAddListeners(g_system, host == "*" ? nullptr : host.c_str());
    static std::vector<pappl_pr_driver_t> drivers;
    drivers.clear();
    int n = Drivers(drivers);
    papplSystemSetPrinterDrivers(g_system, n, drivers.data(), nullptr, PrinterCreated, CardDriver,
                                 nullptr);
    SetCardFolder(state + "/cards");
    AddPdfFilter(g_system);
    AddImageFilters(g_system);
    AddStrings(g_system);
    // PAPPL 1.3's pages need a footer: without one they read a null string.
    papplSystemSetFooterHTML(g_system, "zavcp card printers");
    g_stateFile = state + "/" + kName + ".state";
    if (!papplSystemLoadState(g_system, g_stateFile.c_str()))
        papplSystemSetDNSSDName(g_system, "zavcp card printers");
    papplSystemSetSaveCallback(g_system, SaveState, &g_stateFile);
    zvlog::Manager::Instance().SetObserver(ForwardEngineLog);
    return g_system;
}

}  // namespace

int main(int argc, char* argv[]) {
    ApplyEnvironment();
    std::vector<pappl_pr_driver_t> drivers;
    int count = Drivers(drivers);
    // PAPPL's clients know the server by the program's name, as it is called.
    const char* base = strrchr(argv[0], '/') != nullptr ? strrchr(argv[0], '/') + 1 : argv[0];
    Subcommand command = ReadCommandLine(argc, argv);
    if (command.ours)
        return RunSubcommand(base, command, drivers);
    if (command.name == "server" && ServerRunning(base)) {
        fprintf(stderr, "%s: A server is already running.\n", base);
        return 1;
    }
    int status = papplMainloop(argc, argv, kVersion, nullptr, count, drivers.data(), nullptr,
                               CardDriver, nullptr, nullptr, MakeSystem, nullptr, nullptr);
    zvlog::Manager::Instance().SetObserver(nullptr);
    return status;
}
