#include "Command/Transport.h"

#include <cups/sidechannel.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>

namespace {
constexpr int kBackChannelFd = 3;
// A pipe's capacity: the pipe takes no more at a time, and a larger buffer is only fresh
// memory to fault in and copy through.
constexpr size_t kOutputBuffer = 1 << 16;
}  // namespace

CupsTransport::CupsTransport() {
    // Given no buffer, stdio keeps its own small one; this one outlives every transport, as
    // standard output does.
    static char buffer[kOutputBuffer];
    // setvbuf must come before any output on stdout.
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

size_t CupsTransport::Write(const unsigned char* data, size_t len) {
    return m_writer ? m_writer(data, len) : std::fwrite(data, 1, len, stdout);
}

bool CupsTransport::Flush() {
    // ferror also catches a write that failed before this flush.
    return m_writer || (std::fflush(stdout) == 0 && !std::ferror(stdout));
}

int CupsTransport::WaitReadable(long long ms) {
    pollfd p{kBackChannelFd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(ms));
    // poll counts a closed descriptor as ready, so POLLNVAL is turned into an error.
    if (ready > 0 && (p.revents & POLLNVAL)) {
        errno = EBADF;
        return -1;
    }
    return ready;
}

ssize_t CupsTransport::Read(unsigned char* buf, size_t len, long long ms) {
    return cupsBackChannelRead(reinterpret_cast<char*>(buf), len, static_cast<double>(ms) / 1000);
}
