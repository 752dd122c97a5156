/*
 * Plays the printer's side of a print job. One loop, Serve, reads the command stream, feeds it to
 * a decoder, records each event and sends back scripted replies on a second descriptor.
 * PrinterEmulator::Run puts that loop on a thread around a child process, while LinkedPrinter puts
 * it behind a handler in the same process. In both, the thread fills the event list and counters
 * without a lock, so they may be read only after it has been joined.
 */
#include "support/PrinterEmulator.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// Most significant byte first: 0x4D000001 is stored as 4D 00 00 01.
void PutBigEndian(unsigned char* p, unsigned int v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a closed peer into an
// error return; without it, SIGPIPE would by default end the whole test process. An empty buffer
// counts as sent.
bool SendAll(int fd, const std::vector<unsigned char>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::vector<unsigned char> PrinterStatus::Reply() const {
    // The reply starts as 40 zero bytes, so everything outside the four fields set below stays
    // zero.
    std::vector<unsigned char> r(40);
    PutBigEndian(&r[16], main);
    PutBigEndian(&r[24], error);
    PutBigEndian(&r[28], warning);
    r[39] = remain;
    return r;
}

bool AwaitsReply(zvdec::Command command) {
    using zvdec::Command;
    switch (command) {
        case Command::GetStatus:
        case Command::FeedCard:
        case Command::SetYMC:
        case Command::SetK:
        case Command::SetO:
        case Command::ColorData:
        case Command::ReverseCard:
        case Command::OutCard:
        case Command::Transfer:
        case Command::CardType:
        case Command::RWEnter:
        case Command::RWLeave:
            return true;
        default:
            return false;
    }
}

PrinterEmulator::PrinterEmulator(int model, PrinterScript script)
    : m_model(model), m_script(script) {}

// The script's `replies` switch silences only the other commands; a status request is answered
// whatever its value.
bool PrinterEmulator::Answers(const zvdec::Event& e) const {
    return AwaitsReply(e.command) && (m_script.replies || e.command == zvdec::Command::GetStatus);
}

// `n` counts status requests from 0. A status function in the script wins over the busy and ready
// values; without one, notReadyPolls = 2 makes requests 0 and 1 busy and request 2 ready.
bool PrinterEmulator::SendStatus(int fd, int n) const {
    PrinterStatus s = m_script.status              ? m_script.status(n)
                      : n < m_script.notReadyPolls ? m_script.busy
                                                   : m_script.ready;
    std::vector<unsigned char> reply = s.Reply();
    // The same counting as for the busy polls: faultyReplies = 1 spoils request 0 only, and a
    // negative value spoils each one.
    bool faulty = m_script.faultyReplies < 0 || n < m_script.faultyReplies;
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    switch (faulty ? m_script.fault : ReplyFault::None) {
        case ReplyFault::None:
            return SendAll(fd, reply);
        case ReplyFault::Short:
            return SendAll(fd, {reply[0]});
        case ReplyFault::Split:
            if (!SendAll(fd, {reply.begin(), reply.begin() + 20}))
                return false;
            // The gap gives the reader time to take the first 20 bytes by themselves, so it has to
            // put the reply together from two reads.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return SendAll(fd, {reply.begin() + 20, reply.end()});
        case ReplyFault::Duplicated:
            reply.insert(reply.end(), reply.begin(), reply.end());
            return SendAll(fd, reply);
        case ReplyFault::Oversized:
            // The valid 40 bytes stay in front; resize only adds 0xA5 bytes up to 65536.
            reply.resize(65536, 0xA5);
            return SendAll(fd, reply);
        case ReplyFault::Dripped:
            for (unsigned char byte : reply) {
                if (!SendAll(fd, {byte}))
                    return false;
                pause();
            }
            return true;
        case ReplyFault::Garbage:
            for (size_t i = 0; i < reply.size(); ++i)
                reply[i] = static_cast<unsigned char>(i * 37 + 11);
            return SendAll(fd, reply);
        case ReplyFault::Zeros:
            return SendAll(fd, std::vector<unsigned char>(reply.size()));
        case ReplyFault::Silent:
            // Ends in the false below, so the request is not counted as answered, yet the socket
            // stays open.
            break;
    }
    return false;
}

// Takes ownership of both descriptors. The loop ends when the stream ends, a read fails or the
// script tells it to stop reading; hanging up the back channel alone does not end it, so later
// commands are still recorded.
void PrinterEmulator::Serve(int in, int printer) {
    zvdec::StreamDecoder decoder;
    const std::vector<unsigned char> reply(m_model == 241 ? 22 : 8);
    // Two separate counts: `polls` numbers the status requests for the script, `seen` numbers
    // every command decoded in the loop.
    int polls = 0;
    size_t seen = 0;
    // Setting the descriptor to -1 makes repeated calls harmless and turns off the answers below.
    auto hangUp = [&] {
        if (printer >= 0)
            close(printer);
        printer = -1;
    };
    // Must come before the first read: the loop below hangs up only once a command has been
    // decoded, which is too late for silence from the start.
    if (m_script.silentAfter == 0)
        hangUp();
    std::vector<unsigned char> buf(65536);
    bool reading = true;
    while (reading) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        m_streamBytes += static_cast<size_t>(n);
        decoder.Feed(buf.data(), static_cast<size_t>(n));
        // One read may complete several commands or none, so the counting goes by decoded events
        // and not by reads.
        for (zvdec::Event& e : decoder.Take()) {
            ++seen;
            // With silentAfter = 2, commands 1 and 2 can still be answered; the hang-up happens
            // when command 3 is decoded, before its answer.
            if (m_script.silentAfter >= 0 && seen > static_cast<size_t>(m_script.silentAfter))
                hangUp();
            // Closed before the answer, so whatever the host sends next meets a closed pipe.
            const bool stop = m_script.stopReadingAfter >= 0 &&
                              seen >= static_cast<size_t>(m_script.stopReadingAfter);
            if (stop) {
                close(in);
                in = -1;
            }
            if (printer >= 0 && Answers(e)) {
                // polls++ runs even when the send fails or the script keeps silent, so the request
                // numbers stay in step with the stream.
                bool ok = e.command == zvdec::Command::GetStatus ? SendStatus(printer, polls++)
                                                                 : SendAll(printer, reply);
                if (ok)
                    ++m_answered;
            }
            m_events.push_back(std::move(e));
            // Commands decoded from the same read after the stopping one are dropped, so the
            // record ends exactly at command N.
            if (stop) {
                reading = false;
                break;
            }
        }
    }
    // Only a stream that ended without a scripted stop is finished. Events that appear at this
    // point are recorded but get no answer.
    if (reading) {
        decoder.Finish();
        for (zvdec::Event& e : decoder.Take())
            m_events.push_back(std::move(e));
    } else if (printer >= 0) {
        // A printer that stops reading keeps its back channel open until the host lets go,
        // so the host meets the stalled output, not a closed channel.
        ssize_t n;
        while ((n = read(printer, buf.data(), buf.size())) > 0 || (n < 0 && errno == EINTR)) {
        }
    }
    hangUp();
    // `in` is -1 if the script closed it earlier; closing the old number again could hit a
    // descriptor opened since by another thread.
    if (in >= 0)
        close(in);
}

FilterResult PrinterEmulator::Run(FilterRun run) {
    return RunOnce(run);
}

// The records are cleared before the descriptors are made, so a failed setup leaves an empty
// record and a default result.
FilterResult PrinterEmulator::RunOnce(FilterRun& run) {
    m_events.clear();
    m_streamBytes = 0;
    m_answered = 0;
    int out[2];
    int channel[2];
    // Close-on-exec keeps stray copies out of started programs; a leaked write end would keep the
    // emulator from ever seeing the end of the stream.
    if (pipe2(out, O_CLOEXEC) != 0)
        return FilterResult();
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        close(out[0]);
        close(out[1]);
        return FilterResult();
    }
    // The thread must be running before the filter starts, or a filter that writes more than the
    // pipe holds would block for good. Serve closes out[0] and channel[0] itself.
    std::thread printer(&PrinterEmulator::Serve, this, out[0], channel[0]);
    run.stdoutFd = out[1];
    run.backChannelFd = channel[1];
    FilterResult result = run.RunOnce();
    // The child is gone: closing the last write end lets the printer see the stream's end.
    close(out[1]);
    // Also ends the draining loop of an emulator that stopped reading; joining before this close
    // would hang in that case.
    close(channel[1]);
    printer.join();
    return result;
}

std::vector<zvdec::Command> PrinterEmulator::Commands() const {
    std::vector<zvdec::Command> out;
    for (const zvdec::Event& e : m_events)
        out.push_back(e.command);
    return out;
}

size_t PrinterEmulator::Count(zvdec::Command command) const {
    size_t n = 0;
    for (const zvdec::Event& e : m_events)
        n += e.command == command;
    return n;
}

// FindModel's result is dereferenced, so the model must be a known one. The sink looks at m_stream
// on each write: while it is -1, before setup or after Finish, the send fails and 0 bytes are
// reported.
LinkedPrinter::LinkedPrinter(printer_e model, PrinterScript script,
                             std::chrono::milliseconds replyTimeout)
    : m_printer(model, std::move(script)),
      m_link([this](const unsigned char* data, size_t len) {
          return SendAll(m_stream, {data, data + len}) ? len : 0;
      }),
      m_handler(std::make_unique<CmdHandler>(*FindModel(model), m_link, replyTimeout)) {
    // Saved before the socket pairs exist, because a pair could take a free descriptor 3. The copy
    // gets a number of 10 or more; -1 means there was nothing to save.
    m_saved = fcntl(3, F_DUPFD_CLOEXEC, 10);
    int stream[2];
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stream) != 0)
        return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        close(stream[0]);
        close(stream[1]);
        return;
    }
    // Descriptor 3 may have been free: none of the four may stay on it.
    for (int* fd : {&stream[0], &stream[1], &channel[0], &channel[1]}) {
        // Example: if stream[0] were left on 3, the dup2 below would silently close it and the
        // emulator would read from the wrong socket.
        int lifted = fcntl(*fd, F_DUPFD_CLOEXEC, 10);
        close(*fd);
        *fd = lifted;
    }
    dup2(channel[1], 3);
    close(channel[1]);
    m_installed = true;
    m_stream = stream[1];
    m_thread = std::thread(&PrinterEmulator::Serve, &m_printer, stream[0], channel[0]);
}

// The order matters: closing the stream ends the emulator's reading, giving up descriptor 3 ends
// its sending, and only then can the join return. Each field is reset on the way, so a second call
// does nothing but return the record.
const PrinterEmulator& LinkedPrinter::Finish() {
    if (m_stream >= 0)
        close(m_stream);
    m_stream = -1;
    // Closing the back channel also frees an emulator stuck sending replies nobody reads.
    if (m_installed) {
        if (m_saved >= 0) {
            dup2(m_saved, 3);
            close(m_saved);
        } else {
            close(3);
        }
        m_installed = false;
    } else if (m_saved >= 0) {
        close(m_saved);
    }
    m_saved = -1;
    if (m_thread.joinable())
        m_thread.join();
    return m_printer;
}

LinkedPrinter::~LinkedPrinter() {
    // A std::thread destroyed while joinable terminates the program, so the thread is joined here
    // if the test did not call Finish.
    Finish();
}
