// CUPS backend of the end-to-end tests: a card printer that keeps what it receives.
//
// Device URI: zavtest:/FOLDER?model=120&printer=answer   (printer=silent: never answers;
// printer=garbage: status replies of noise)
// For job N it writes FOLDER/job-N.bin, the stream as received, and FOLDER/job-N.txt, one
// line per decoded command: its name, panel name or word, fields, "extended" for a frame
// of the extended format and "problem=..." for bytes that do not decode.
// The printer's status follows the word in FOLDER/status at each status request: busy,
// error, full (room for one card) or ready (also when the file is missing).
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "support/PrinterEmulator.h"

namespace {

bool WriteAll(int fd, const unsigned char* data, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

// Copies `from` to `to` (and to `copy` when open) until `from` ends; closes `to`.
void Pump(int from, int to, std::FILE* copy) {
    unsigned char buf[65536];
    bool toOpen = true;
    for (;;) {
        ssize_t n = read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (copy != nullptr)
            std::fwrite(buf, 1, static_cast<size_t>(n), copy);
        if (toOpen)
            toOpen = WriteAll(to, buf, static_cast<size_t>(n));
    }
    close(to);
}

std::string Query(const std::string& uri, const std::string& key, const std::string& def) {
    size_t q = uri.find('?');
    if (q == std::string::npos)
        return def;
    std::string query = "&" + uri.substr(q + 1) + "&";
    size_t at = query.find("&" + key + "=");
    if (at == std::string::npos)
        return def;
    at += key.size() + 2;
    return query.substr(at, query.find('&', at) - at);
}

PrinterStatus StatusFromFile(const std::string& path) {
    std::ifstream in(path);
    std::string word;
    in >> word;
    PrinterStatus s;
    if (word == "busy")
        s.main = 0x4D000101;
    else if (word == "error")
        s.error = 0x45001001;
    else if (word == "full")
        s.remain = 1;
    return s;
}

void WriteListing(const PrinterEmulator& printer, const std::string& path) {
    std::ofstream out(path);
    for (const zvdec::Event& e : printer.Events()) {
        out << zvdec::CommandName(e.command);
        if (!e.text.empty())
            out << ' ' << e.text;
        for (const auto& [name, value] : e.params)
            out << ' ' << name << '=' << value;
        if (e.extended)
            out << " extended";
        if (!e.Ok())
            out << " problem=" << zvdec::ProblemName(e.problem);
        out << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::puts("direct zavtest \"Unknown\" \"zavcp test printer\"");
        return 0;
    }
    // A reply written after the filter has gone must not end the printer.
    std::signal(SIGPIPE, SIG_IGN);
    const char* uriEnv = std::getenv("DEVICE_URI");
    if ((argc != 6 && argc != 7) || uriEnv == nullptr) {
        std::fputs("ERROR: usage: zavtest job-id user title copies options [file]\n", stderr);
        return 1;
    }
    std::string uri = uriEnv;
    size_t colon = uri.find(':');
    std::string folder = uri.substr(colon + 1, uri.find('?') - colon - 1);
    std::string base = folder + "/job-" + argv[1];

    int in = 0;
    if (argc == 7 && (in = open(argv[6], O_RDONLY | O_CLOEXEC)) < 0) {
        std::fprintf(stderr, "ERROR: cannot open %s: %s\n", argv[6], std::strerror(errno));
        return 1;
    }
    std::FILE* record = std::fopen((base + ".bin").c_str(), "wb");
    if (record == nullptr) {
        std::fprintf(stderr, "ERROR: cannot write %s.bin: %s\n", base.c_str(),
                     std::strerror(errno));
        return 1;
    }

    PrinterScript script;
    std::string kind = Query(uri, "printer", "answer");
    if (kind == "silent")
        script.silentAfter = 0;
    else if (kind == "garbage")
        script.fault = ReplyFault::Garbage;
    script.status = [folder](int) { return StatusFromFile(folder + "/status"); };
    PrinterEmulator printer(std::atoi(Query(uri, "model", "120").c_str()), script);

    // stdin -> record and emulator; emulator replies -> back channel (a pipe, fd 3).
    int stream[2];
    int replies[2];
    if (pipe2(stream, O_CLOEXEC) != 0 ||
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, replies) != 0) {
        std::fputs("ERROR: cannot make pipes\n", stderr);
        return 1;
    }
    std::thread tee(Pump, in, stream[1], record);
    std::thread backChannel([&] {
        unsigned char buf[4096];
        for (;;) {
            ssize_t n = read(replies[1], buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || !WriteAll(3, buf, static_cast<size_t>(n)))
                break;
        }
        close(replies[1]);
    });
    printer.Serve(stream[0], replies[0]);
    tee.join();
    backChannel.join();
    std::fclose(record);
    WriteListing(printer, base + ".txt");
    std::fprintf(stderr, "DEBUG: zavtest received %zu bytes\n", printer.StreamBytes());
    return 0;
}
