// Where the printer's bytes go and its replies come from. The engine speaks only to this;
// each front end brings its own (the CUPS filter's standard output and back channel, a
// printer application's device).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

class Transport {
public:
    virtual ~Transport() = default;
    // Takes up to `len` bytes; returns how many it took (errno set when fewer).
    virtual size_t Write(const unsigned char* data, size_t len) = 0;
    // Pushes out what is buffered; false (errno set) when it cannot be written.
    virtual bool Flush() = 0;
    // Waits up to `ms` (0: not at all) for reply bytes: 1 readable or at their end, 0 not
    // yet, -1 failed (errno set; EINTR: a signal, such as the spooler's SIGTERM).
    virtual int WaitReadable(long long ms) = 0;
    // Reads reply bytes that are there, at most `len`, waiting at most `ms`: the count, 0 at
    // their end, -1 failed.
    virtual ssize_t Read(unsigned char* buf, size_t len, long long ms) = 0;
};

// The CUPS filter's: standard output, replies on the back channel (descriptor 3).
class CupsTransport : public Transport {
public:
    // Receives the command bytes in place of standard output (tests, in-process fuzzing).
    using Writer = std::function<size_t(const unsigned char* data, size_t len)>;

    // Standard output in large pieces: a card is megabytes, and a pipe takes them in as few
    // writes as its buffer allows.
    CupsTransport();
    explicit CupsTransport(Writer writer) : m_writer(std::move(writer)) {}

    size_t Write(const unsigned char* data, size_t len) override;
    bool Flush() override;
    int WaitReadable(long long ms) override;
    ssize_t Read(unsigned char* buf, size_t len, long long ms) override;

private:
    Writer m_writer;
};
