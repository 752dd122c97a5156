/*
 * Parses the command line ahead of PAPPL's main loop and runs the sub-commands listed in kOwn.
 * ReadCommandLine fills a Subcommand; RunSubcommand then reports its usage fault or picks the
 * handler. The printer and shutdown commands first connect, then send IPP requests to /ipp/system
 * over the connection a Server holds, while listing devices or drivers needs no server. The
 * connection and request helpers leave their reason in a fault string, which has a meaning only
 * after a failure and goes to stderr through Failed.
 */
#include "PrinterApp/Subcommands.h"

#include <avahi-client/client.h>
#include <avahi-common/simple-watch.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// A name added here also needs its own branch in RunSubcommand: what matches none there falls
// through to PrinterCommand, which treats everything but "default" as a delete.
const char* const kOwn[] = {"default", "delete", "devices", "drivers", "shutdown"};
// PAPPL's options that take the next argument as their value; -a takes none.
constexpr const char* kValued = "dhjmnotuv";

// The options each of ours takes.
const char* Accepted(const std::string& name) {
    // One character per permitted letter, searched with strchr: "delete -d card1" passes,
    // "shutdown -d card1" is refused.
    return name == "delete" || name == "default" ? "du" : name == "shutdown" ? "u" : "";
}

// The control socket of the server, where PAPPL's clients look for it.
std::string SocketPath(const char* base, uid_t uid) {
    // The uid follows the base name directly: base "app" and uid 1000 end in "/app1000.sock".
    // Root's socket has no number, and only root's depends on SNAP_COMMON.
    if (uid != 0)
        return std::string(papplGetTempDir()) + "/" + base + std::to_string(uid) + ".sock";
    if (const char* common = getenv("SNAP_COMMON"))
        return std::string(common) + "/" + base + ".sock";
    return std::string("/run/") + base + ".sock";
}

// Owns its connection. Pass it by reference, as the functions here do: a copy's destructor would
// close the same connection a second time.
struct Server {
    std::string host;  // or the control socket, port 0
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
    http_t* http = nullptr;
    std::string systemUri = "ipp://localhost/ipp/system";
    std::string printer;  // named by the -u path
    ~Server() { httpClose(http); }
};

http_t* Open(const Server& server) {
    // The caller owns the result, null on failure. A host that starts with a slash is taken by
    // libcups as a domain socket path. The attempt blocks for up to 30000 ms.
    return httpConnect2(server.host.c_str(), server.port, nullptr, AF_UNSPEC, server.encryption, 1,
                        30000, nullptr);
}

// The running server, never one started for the command (PAPPL's clients start one).
bool Connect(const char* base, const std::string& uri, Server& server, std::string& fault) {
    if (uri.empty()) {
        // The user's own server comes first, then root's. For root both are the same socket, so
        // the loop ends after one try. The host that answered stays in the Server, and Shutdown
        // later polls that same one.
        for (uid_t uid : {getuid(), static_cast<uid_t>(0)}) {
            server.host = SocketPath(base, uid);
            server.http = Open(server);
            if (server.http != nullptr || uid == 0)
                break;
        }
        // Set on success too; callers read it only when the result is false.
        fault = "The server is not running.";
        return server.http != nullptr;
    }
    char scheme[32], userpass[256], host[256], resource[1024];
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, userpass,
                        sizeof userpass, host, sizeof host, &server.port, resource,
                        sizeof resource) < HTTP_URI_STATUS_OK ||
        (strcmp(scheme, "ipp") != 0 && strcmp(scheme, "ipps") != 0)) {
        fault = "Bad printer URI '" + uri + "'.";
        return false;
    }
    const std::string printers = "/ipp/print/";
    if (strncmp(resource, printers.c_str(), printers.size()) == 0)
        server.printer = resource + printers.size();
    server.host = host;
    if (strcmp(scheme, "ipps") == 0)
        server.encryption = HTTP_ENCRYPTION_ALWAYS;
    server.http = Open(server);
    if (server.http == nullptr) {
        fault = "Unable to connect to the server at '" + server.host + ":" +
                std::to_string(server.port) + "'.";
        return false;
    }
    char system[1024];
    httpAssembleURI(HTTP_URI_CODING_ALL, system, sizeof system, scheme, nullptr, host, server.port,
                    "/ipp/system");
    server.systemUri = system;
    return true;
}

// The caller adds the operation's own attributes and hands the request to Send. system-uri goes in
// first because IPP wants the target right after the charset and language that ippNewRequest adds.
ipp_t* Request(ipp_op_t op, const Server& server) {
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr,
                 server.systemUri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

using Response = std::unique_ptr<ipp_t, decltype(&ippDelete)>;

// Sends the request; null with the fault when the server refuses it.
Response Send(const Server& server, ipp_t* request, std::string& fault) {
    // cupsDoRequest frees the request, whatever the outcome, so callers must not touch or delete
    // it afterwards.
    Response response(cupsDoRequest(server.http, request, "/ipp/system"), ippDelete);
    // The successful statuses up to this one may carry warnings about ignored or conflicting
    // attributes, and still count as done.
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        fault = cupsLastErrorString();
        response.reset();
    }
    return response;
}

struct Printer {
    int id;
    std::string name;
};

struct Printers {
    int defaultId = 0;
    std::vector<Printer> all;
};

// The system's list of printers carries their real ids, where 1.3's printer-id does not.
bool ListPrinters(const Server& server, Printers& printers, std::string& fault) {
    ipp_t* request = Request(IPP_OP_GET_SYSTEM_ATTRIBUTES, server);
    const char* const wanted[] = {"system-configured-printers", "system-default-printer-id"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  wanted);
    Response response = Send(server, request, fault);
    if (response == nullptr)
        return false;
    ipp_attribute_t* configured =
        ippFindAttribute(response.get(), "system-configured-printers", IPP_TAG_BEGIN_COLLECTION);
    // A missing attribute counts as zero values, so a system without printers gives an empty list
    // and still succeeds.
    for (int i = 0; i < ippGetCount(configured); ++i) {
        ipp_t* entry = ippGetCollection(configured, i);
        ipp_attribute_t* id = ippFindAttribute(entry, "printer-id", IPP_TAG_INTEGER);
        // A text in 1.3, where a name belongs.
        ipp_attribute_t* name = ippFindAttribute(entry, "printer-name", IPP_TAG_ZERO);
        // The name is copied into the list because the response that holds it is freed on return.
        // An entry lacking an id or a name is skipped.
        if (id != nullptr && ippGetString(name, 0, nullptr) != nullptr)
            printers.all.push_back({ippGetInteger(id, 0), ippGetString(name, 0, nullptr)});
    }
    printers.defaultId = ippGetInteger(
        ippFindAttribute(response.get(), "system-default-printer-id", IPP_TAG_INTEGER), 0);
    return true;
}

// The printer of that name, or the default printer for no name.
const Printer* Find(const Printers& printers, const std::string& name, std::string& fault) {
    // The result points into the caller's list, so the list must outlive it and stay unchanged.
    auto found = std::find_if(printers.all.begin(), printers.all.end(), [&](const Printer& p) {
        return name.empty() ? p.id == printers.defaultId : p.name == name;
    });
    if (found != printers.all.end())
        return &*found;
    fault = name.empty() ? "No default printer available." : "No printer named '" + name + "'.";
    return nullptr;
}

bool SetDefault(const Server& server, int id, std::string& fault) {
    ipp_t* request = Request(IPP_OP_SET_SYSTEM_ATTRIBUTES, server);
    ippAddInteger(request, IPP_TAG_SYSTEM, IPP_TAG_INTEGER, "system-default-printer-id", id);
    return Send(server, request, fault) != nullptr;
}

int Failed(const char* base, const std::string& fault) {
    fprintf(stderr, "%s: %s\n", base, fault.c_str());
    return 1;
}

int PrinterCommand(const char* base, const Subcommand& command) {
    Server server;
    Printers printers;
    std::string fault;
    if (!Connect(base, command.uri, server, fault) || !ListPrinters(server, printers, fault))
        return Failed(base, fault);
    // The -d option wins over a printer named in the -u path. If neither names one, "delete" acts
    // on the default printer.
    std::string name = command.printer.empty() ? server.printer : command.printer;
    // Without a name "default" only asks, so having no default is an answer with status 0, not a
    // failure.
    if (command.name == "default" && name.empty()) {
        const Printer* printer = Find(printers, name, fault);
        puts(printer != nullptr ? printer->name.c_str() : "No default printer set.");
        return 0;
    }
    const Printer* printer = Find(printers, name, fault);
    if (printer == nullptr)
        return Failed(base, fault);
    if (command.name == "default") {
        if (!SetDefault(server, printer->id, fault))
            return Failed(base, "Unable to set default printer: " + fault);
        return 0;
    }
    ipp_t* request = Request(IPP_OP_DELETE_PRINTER, server);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "printer-id", printer->id);
    if (Send(server, request, fault) == nullptr)
        return Failed(base, "Unable to delete printer '" + printer->name + "': " + fault);
    // 1.3 keeps a deleted default printer's id as the default, which then names no printer
    // and makes no printer added later the default: the first other printer takes its place.
    if (printer->id != printers.defaultId)
        return 0;
    // The list was read before the deletion and still holds the deleted printer, hence the id
    // check. With printers 1, 2 and 3 and default 1, deleting 1 makes 2 the default; if no other
    // printer is left, nothing is sent.
    for (const Printer& other : printers.all) {
        if (other.id != printer->id) {
            if (!SetDefault(server, other.id, fault))
                return Failed(base, "Unable to set default printer: " + fault);
            break;
        }
    }
    return 0;
}

// PAPPL 1.3's server looks at a shutdown only when a connection wakes it, else up to 30 s
// later: each try wakes it, until it no longer answers (it first ends its jobs).
int Shutdown(const char* base, const Subcommand& command) {
    std::string fault;
    Server server;
    if (!Connect(base, command.uri, server, fault))
        return Failed(base, fault);
    if (Send(server, Request(IPP_OP_SHUTDOWN_ALL_PRINTERS, server), fault) == nullptr)
        return Failed(base, "Unable to shutdown server: " + fault);
    // The polling below opens connections of its own. The pointer is cleared so that the
    // destructor does not close this one again.
    httpClose(server.http);
    server.http = nullptr;
    // 900 tries with 0.1 s between them wait at least 90 s before giving up.
    for (int tries = 0; tries < 900; ++tries) {
        http_t* again = Open(server);
        if (again == nullptr)
            return 0;
        httpClose(again);
        usleep(100000);
    }
    return Failed(base, "The server is still running.");
}

// Whether avahi-daemon answers, as PAPPL's DNS-SD browser needs.
bool AvahiRunning() {
    std::unique_ptr<AvahiSimplePoll, decltype(&avahi_simple_poll_free)> poll(
        avahi_simple_poll_new(), avahi_simple_poll_free);
    if (poll == nullptr)
        return false;
    int error = 0;
    // Without the no-fail flag, creating a client fails when the daemon is absent, and that is the
    // test. The client uses the poll object, so it is freed first.
    AvahiClient* client =
        avahi_client_new(avahi_simple_poll_get(poll.get()), static_cast<AvahiClientFlags>(0),
                         nullptr, nullptr, &error);
    if (client == nullptr)
        return false;
    avahi_client_free(client);
    return true;
}

bool ShowDevice(const char* info, const char* uri, const char* id, void*) {
    printf("%s\n", uri);
    for (const char* line : {info, id}) {
        if (line != nullptr && *line != '\0')
            printf("    %s\n", line);
    }
    // False tells PAPPL to go on to the next device; true would end the listing at this one.
    return false;
}

void ShowDeviceFault(const char* message, void* base) {
    fprintf(stderr, "%s: %s\n", static_cast<const char*>(base), message);
}

int Devices(const char* base) {
    int types = PAPPL_DEVTYPE_ALL;
    if (!AvahiRunning()) {
        // Only the DNS-SD bit is cleared, so the other kinds of device are still listed.
        types &= ~PAPPL_DEVTYPE_DNS_SD;
        fprintf(stderr, "%s: avahi-daemon is not running: no DNS-SD network printers listed.\n",
                base);
    }
    papplDeviceList(static_cast<pappl_devtype_t>(types), ShowDevice, nullptr, ShowDeviceFault,
                    const_cast<char*>(base));
    return 0;
}

}  // namespace

Subcommand ReadCommandLine(int argc, char* argv[]) {
    Subcommand command;
    std::string letters;
    bool files = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Must come before the test for a "--" prefix, which would take it for a long option and
        // give the line to PAPPL.
        if (arg == "--") {
            files = files || i + 1 < argc;
            break;
        }
        if (arg.compare(0, 2, "--") == 0)
            return {};
        if (arg.size() < 2 || arg[0] != '-') {
            if (command.name.empty())
                command.name = arg;
            else
                files = true;
            continue;
        }
        // Letters may be bundled, each taking the next argument in turn: "-du card1 URI" sets the
        // printer to card1 and the uri to URI. Advancing i here keeps the outer loop from reading
        // a value as a word. An unknown letter or a missing value returns an empty Subcommand,
        // which main passes on to PAPPL.
        for (char letter : arg.substr(1)) {
            letters += letter;
            if (letter == 'a')
                continue;
            if (strchr(kValued, letter) == nullptr || ++i >= argc)
                return {};
            if (letter == 'd')
                command.printer = argv[i];
            else if (letter == 'u')
                command.uri = argv[i];
        }
    }
    command.ours = std::find(std::begin(kOwn), std::end(kOwn), command.name) != std::end(kOwn);
    if (!command.ours)
        return command;
    // Checked only now because options may stand before the sub-command's name. The first refused
    // letter is reported, ahead of any complaint about files.
    for (char letter : letters) {
        if (strchr(Accepted(command.name), letter) == nullptr) {
            command.fault = "Sub-command '" + command.name + "' takes no option '-" +
                            std::string(1, letter) + "'.";
            return command;
        }
    }
    if (files)
        command.fault = "Sub-command '" + command.name + "' does not accept files.";
    return command;
}

bool ServerRunning(const char* base) {
    Server server;
    // Looks only at this user's socket, unlike Connect: root's server does not keep a user from
    // starting one.
    server.host = SocketPath(base, getuid());
    server.http = Open(server);
    return server.http != nullptr;
}

int RunSubcommand(const char* base, const Subcommand& command,
                  const std::vector<pappl_pr_driver_t>& drivers) {
    if (!command.fault.empty())
        return Failed(base, command.fault);
    if (command.name == "devices")
        return Devices(base);
    if (command.name == "shutdown")
        return Shutdown(base, command);
    if (command.name == "drivers") {
        // Reads the caller's table alone. A null device id is printed as an empty pair of quotes,
        // since printf must not get a null string.
        for (const pappl_pr_driver_t& driver : drivers)
            printf("%s \"%s\" \"%s\"\n", driver.name, driver.description,
                   driver.device_id != nullptr ? driver.device_id : "");
        return 0;
    }
    return PrinterCommand(base, command);
}
