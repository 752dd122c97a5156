// A card printer for end-to-end tests: runs the built filter with its standard output on
// a pipe and descriptor 3 on a socket pair, decodes the stream as it arrives and answers
// the commands that await a reply, following a script.
#pragma once

#include <string>
#include <vector>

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

struct PrinterScript {
    // Answer the write-and-read commands (a bidirectional job); status requests are
    // answered either way.
    bool replies = true;
    PrinterStatus ready;
    // The first `notReadyPolls` status requests get `busy` instead of `ready`.
    int notReadyPolls = 0;
    PrinterStatus busy{0x4D000101, 0x45000000, 0x57000000, 5};
    // Silence hangs up the back channel, so the filter sees a missing reply at once
    // rather than after its 15-second wait. 0: from the start; N: after the N-th
    // command of the stream (every decoded command counts, answered or not); -1: never.
    int silentAfter = -1;
};

class PrinterEmulator {
public:
    // The model sets the reply length (22 bytes on 241, else 8) and the data size of the
    // rewritable data commands (82 bytes per row on 350, else 81).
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
    bool AwaitsReply(const zvdec::Event& e) const;

    int m_model;
    PrinterScript m_script;
    std::vector<zvdec::Event> m_events;
    size_t m_streamBytes = 0;
    size_t m_answered = 0;
};
