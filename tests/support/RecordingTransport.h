// In-process transport for unit tests: the commands a CmdHandler writes are kept in
// memory, and replies come from a socket that stands in for the CUPS back channel. Like a
// printer, it answers only once a request has been written: each command that awaits a
// reply releases the next queued reply.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

#include "Command/CmdHandler.h"
#include "decoder/StreamDecoder.h"

// Puts one end of a socket pair on descriptor 3 (where the transport reads replies) for
// its lifetime; the previous descriptor 3, if any, is restored afterwards.
class BackChannel {
public:
    BackChannel();
    ~BackChannel();
    BackChannel(const BackChannel&) = delete;
    BackChannel& operator=(const BackChannel&) = delete;

    bool Ok() const { return m_printer >= 0; }
    // Bytes on the wire now, before any request: stale by the time the transport asks.
    bool Queue(const std::vector<unsigned char>& reply);
    bool Queue(size_t len, unsigned char fill = 0);
    // Queued bytes the transport has not read.
    int Unread() const;
    // Closes the printer's end: the transport finds the back channel at its end.
    void HangUp();

private:
    bool m_installed = false;
    int m_printer = -1;
    int m_saved = -1;
};

class RecordingTransport {
public:
    explicit RecordingTransport(
        printer_e model, std::chrono::milliseconds replyTimeout = std::chrono::milliseconds(50));

    CmdHandler& Handler() { return m_handler; }
    CmdHandler* operator->() { return &m_handler; }
    operator CmdHandler*() { return &m_handler; }

    const std::vector<unsigned char>& Bytes() const { return m_bytes; }
    void Clear() {
        m_bytes.clear();
        m_writes.clear();
    }
    // Size of every write call, in order (chunking).
    const std::vector<size_t>& Writes() const { return m_writes; }
    // The sink accepts only `total` more bytes, then reports short writes.
    void LimitTo(size_t total) {
        m_limit = total;
        m_limited = true;
    }

    // `count` replies of the model's reply length, for the next commands that await one.
    bool QueueReplies(int count);
    // One reply for the next command that awaits one (status requests included).
    bool QueueReply(const std::vector<unsigned char>& reply);
    BackChannel& Channel() { return m_channel; }

    // The recorded stream as decoded commands.
    std::vector<zvdec::Event> Decode() const;

private:
    size_t Write(const unsigned char* data, size_t len);

    std::vector<unsigned char> m_bytes;
    std::vector<size_t> m_writes;
    size_t m_limit = 0;
    bool m_limited = false;
    std::deque<std::vector<unsigned char>> m_replies;
    zvdec::StreamDecoder m_decoder;
    BackChannel m_channel;
    CupsTransport m_link;
    CmdHandler m_handler;
};
