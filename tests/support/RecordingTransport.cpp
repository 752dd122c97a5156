/*
 * Lets a command handler run against memory instead of a printer. Each write is recorded and
 * decoded at once, and a decoded command that awaits a reply moves the next queued reply onto a
 * socket whose other end is descriptor 3. Descriptor 3 belongs to the whole process, so two of
 * these objects must not be active side by side.
 */
#include "support/RecordingTransport.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "support/PrinterEmulator.h"

namespace {
constexpr int kBackChannelFd = 3;
}

BackChannel::BackChannel() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    m_saved = fcntl(kBackChannelFd, F_DUPFD_CLOEXEC, 10);
    // With descriptor 3 free the pair may take it: the printer's end must not be the one
    // that descriptor 3 becomes.
    int printer = fcntl(pair[0], F_DUPFD_CLOEXEC, 10);
    close(pair[0]);
    // dup2 is skipped if the pair already landed on 3. On failure m_printer stays -1, which is
    // what Ok() reports.
    if (printer < 0 || (pair[1] != kBackChannelFd && dup2(pair[1], kBackChannelFd) < 0)) {
        if (printer >= 0)
            close(printer);
        close(pair[1]);
        return;
    }
    // When pair[1] is itself descriptor 3, closing it would remove the channel just installed.
    if (pair[1] != kBackChannelFd)
        close(pair[1]);
    m_printer = printer;
    m_installed = true;
}

void BackChannel::HangUp() {
    if (m_printer >= 0)
        close(m_printer);
    m_printer = -1;
}

BackChannel::~BackChannel() {
    if (!m_installed)
        return;
    HangUp();
    if (m_saved >= 0) {
        dup2(m_saved, kBackChannelFd);
        close(m_saved);
    } else {
        close(kBackChannelFd);
    }
}

// A partial write counts as failure, and so does queuing after HangUp.
bool BackChannel::Queue(const std::vector<unsigned char>& reply) {
    return m_printer >= 0 &&
           write(m_printer, reply.data(), reply.size()) == static_cast<ssize_t>(reply.size());
}

int BackChannel::Unread() const {
    int n = 0;
    // Asks the reading end, descriptor 3, for its waiting bytes; -1 means the query failed.
    return ioctl(kBackChannelFd, FIONREAD, &n) == 0 ? n : -1;
}

bool BackChannel::Queue(size_t len, unsigned char fill) {
    return Queue(std::vector<unsigned char>(len, fill));
}

RecordingTransport::RecordingTransport(printer_e model, std::chrono::milliseconds replyTimeout)
    : m_link([this](const unsigned char* data, size_t len) { return Write(data, len); }),
      m_handler(*FindModel(model), m_link, replyTimeout) {}

// Under a limit of 10, two writes of 8 return 8 and then 2. m_writes notes the requested sizes, 8
// and 8, while only the 10 accepted bytes are stored and decoded.
size_t RecordingTransport::Write(const unsigned char* data, size_t len) {
    size_t n = len;
    if (m_limited) {
        n = std::min(len, m_limit);
        m_limit -= n;
    }
    m_writes.push_back(len);
    m_bytes.insert(m_bytes.end(), data, data + n);
    m_decoder.Feed(data, n);
    for (const zvdec::Event& e : m_decoder.Take()) {
        // With no reply queued the command simply goes unanswered, and no reply is kept back for
        // it later.
        if (AwaitsReply(e.command) && !m_replies.empty()) {
            m_channel.Queue(m_replies.front());
            m_replies.pop_front();
        }
    }
    return n;
}

bool RecordingTransport::QueueReply(const std::vector<unsigned char>& reply) {
    if (!m_channel.Ok())
        return false;
    m_replies.push_back(reply);
    return true;
}

bool RecordingTransport::QueueReplies(int count) {
    // Zero-filled replies; stops at the first refusal, and a count of 0 succeeds.
    for (int i = 0; i < count; ++i)
        if (!QueueReply(std::vector<unsigned char>(m_handler.ReplyLen())))
            return false;
    return true;
}

std::vector<zvdec::Event> RecordingTransport::Decode() const {
    // Decodes the stored bytes afresh, apart from the running decoder, so it can be repeated and
    // covers only what came after the last Clear().
    return zvdec::StreamDecoder::DecodeAll(m_bytes.data(), m_bytes.size());
}
