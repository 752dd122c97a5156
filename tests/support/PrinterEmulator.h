// A card printer for end-to-end tests: runs the built filter with its standard output on
// a pipe and descriptor 3 on a socket pair, decodes the stream as it arrives and answers
// the commands that await a reply, following a script.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Command/CmdHandler.h"
#include "decoder/StreamDecoder.h"
#include "support/FilterRun.h"

// The fields of the 40-byte status reply that the filter reads.
struct PrinterStatus {
    unsigned int main = 0x4D000001;     // not one of the two busy states
    unsigned int error = 0x45000000;    // no error
    unsigned int warning = 0x57000000;  // no warning
    unsigned char remain = 5;           // cards the printer can still take

    std::vector<unsigned char> Reply() const;
};

// How a status reply reaches the filter: the faults of a broken link or printer.
enum class ReplyFault {
    None,
    Short,       // its first byte only
    Split,       // 20 bytes, then the other 20 a little later
    Duplicated,  // twice in a row
    Oversized,   // followed by junk, 64 KiB in all
    Dripped,     // one byte at a time, a little apart
    Garbage,     // 40 bytes of noise instead
    Zeros,       // 40 zero bytes instead
    Silent,      // no reply at all, the link staying up
};

// Whether the printer answers a command of this kind when replies are on (status requests
// are always answered).
bool AwaitsReply(zvdec::Command command);

struct PrinterScript {
    // Answer the write-and-read commands; set it to the job's bidirectional mode, since only
    // then does the filter read their replies. Status requests are answered either way.
    bool replies = true;
    PrinterStatus ready;
    // The first `notReadyPolls` status requests get `busy` instead of `ready`.
    int notReadyPolls = 0;
    PrinterStatus busy{0x4D000101, 0x45000000, 0x57000000, 5};
    // When set, the status of the n-th request (from 0), in place of the three above.
    std::function<PrinterStatus(int request)> status;
    // The first `faultyReplies` status replies go out with `fault`; -1: every one.
    ReplyFault fault = ReplyFault::None;
    int faultyReplies = -1;
    // Silence hangs up the back channel, so the filter sees a missing reply at once
    // rather than after its 15-second wait. 0: from the start; N: after the N-th
    // command of the stream (every decoded command counts, answered or not); -1: never.
    int silentAfter = -1;
    // Stops reading the stream after the N-th command (having answered it), as a printer
    // that is switched off: the filter's further writes fail. -1: never.
    int stopReadingAfter = -1;
};

class PrinterEmulator {
public:
    // The model sets the reply length: 22 bytes on 241, 8 on the others.
    explicit PrinterEmulator(int model, PrinterScript script = PrinterScript());

    // Runs the filter to its end; `run`'s stdout and back-channel descriptors are set here.
    FilterResult Run(FilterRun run);

    // After Run: the stream as decoded.
    const std::vector<zvdec::Event>& Events() const { return m_events; }
    std::vector<zvdec::Command> Commands() const;
    size_t Count(zvdec::Command command) const;
    size_t StreamBytes() const { return m_streamBytes; }
    size_t StatusRequests() const { return Count(zvdec::Command::GetStatus); }
    size_t Answered() const { return m_answered; }

    // Reads a stream from `in` until it ends and answers on the socket `printer` as Run
    // does; both descriptors are closed at the end. For a printer outside Run, such as a
    // CUPS backend.
    void Serve(int in, int printer);

private:
    FilterResult RunOnce(FilterRun& run);
    bool Answers(const zvdec::Event& e) const;
    // Sends the status reply of the `n`-th request as the script says; false if none went.
    bool SendStatus(int fd, int n) const;

    int m_model;
    PrinterScript m_script;
    std::vector<zvdec::Event> m_events;
    size_t m_streamBytes = 0;
    size_t m_answered = 0;
};

// The emulator at the far end of an in-process transport: what Handler() writes reaches
// the emulator over a socket, and its replies come back on descriptor 3 (the previous
// descriptor 3 is restored at the end).
class LinkedPrinter {
public:
    LinkedPrinter(printer_e model, PrinterScript script, std::chrono::milliseconds replyTimeout);
    ~LinkedPrinter();
    LinkedPrinter(const LinkedPrinter&) = delete;
    LinkedPrinter& operator=(const LinkedPrinter&) = delete;

    CmdHandler& Handler() { return *m_handler; }
    // Ends the stream and waits for the emulator, whose record is then complete.
    const PrinterEmulator& Finish();

private:
    PrinterEmulator m_printer;
    int m_stream = -1;
    int m_saved = -1;
    bool m_installed = false;
    std::thread m_thread;
    CupsTransport m_link;
    std::unique_ptr<CmdHandler> m_handler;
};
