/*
 * Turns print steps into bytes on the printer's link and, where asked, waits for the printer's
 * answer. The methods starting with w only write: an encoder chosen by the model builds the frame,
 * sendCmd numbers it where the format needs that, and sendData passes it on in pieces. Those
 * starting with wr wrap the same write in request, which empties the back channel first and reads
 * one reply afterwards. A broken link is recorded as a sentence for the user, which the caller
 * collects with TakeLinkFailure after a false result.
 */
#include "Command/CmdHandler.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Command/HeronQuill.h"
#include "Log/Logger.h"

namespace {

// A back channel that keeps pouring bytes out is not drained for ever.
constexpr size_t kMaxDrain = 1 << 20;

// The low 32 bits of an address, as the log lines print it.
unsigned int Addr(const void* p) {
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p));
}

const unsigned char kSerialStart[] = {0x1B, 0x53, 0x73, 0x0D};
const unsigned char kSetCardSurface[] = {0x1B, 0x53, 0x72, 0x0D};
const unsigned char kCardOut[] = {0x1B, 0x53, 0x65, 0x0D};
// Eight bytes long, as sendImageData takes its prefix by reference to an array of exactly that
// size.
const unsigned char kImageData[] = {0x1B, 0x44, 0x62, 0x3B, 0x6B, 0x3B, 0x32, 0x3B};
const unsigned char kEraseImageData[] = {0x1B, 0x44, 0x62, 0x3B, 0x6F, 0x3B, 0x32, 0x3B};
// Nine bytes are listed and the language sets the other seven to zero; sizeof then sends all
// sixteen.
const unsigned char kEnter[16] = {0x1C, 0x77, 0x81, 0x00, 0x08, 0x00, 0x00, 0x00, 0x03};
const unsigned char kLeave[16] = {0x1C, 0x77, 0x81, 0x00, 0x08, 0x00, 0x00, 0x00, 0x02};
const unsigned char kCr = 0x0D;

// %g drops trailing zeros: 1500 ms reads "1.5 s" and 2000 ms "2 s".
std::string Seconds(std::chrono::milliseconds ms) {
    char text[32];
    snprintf(text, sizeof text, "%g s", static_cast<double>(ms.count()) / 1000);
    return text;
}

}  // namespace

// The model settles the encoder, the frame format and the reply length once, so the methods below
// need no model checks of their own.
CmdHandler::CmdHandler(const ModelInfo& model, Transport& link,
                       std::chrono::milliseconds replyTimeout)
    : m_pEncoder(model.frames == FrameFormat::Extended ? new HeronQuill : new Quill),
      m_frames(model.frames),
      m_replyLen(model.replyLength),
      m_link(link),
      m_replyTimeout(replyTimeout) {
    LOGD("CmdHandler, %x", Addr(m_pEncoder.get()));
}

CmdHandler::~CmdHandler() = default;

// A length of 0 succeeds without touching the link.
bool CmdHandler::sendData(const unsigned char* data, unsigned long len) {
    auto remaining = static_cast<int32_t>(len);
    while (remaining > 0) {
        size_t ask = remaining < static_cast<int32_t>(kChunk) ? remaining : kChunk;
        // Cleared so that a short write which sets no error is not reported with the reason of
        // some earlier call.
        errno = 0;
        size_t written = m_link.Write(data, ask);
        // A short write counts as a lost link: the rest is not retried, and the printer may
        // already hold part of the command.
        if (written < ask) {
            int error = errno;
            LOGE("Send data failed, write: %lu, written: %lu)", static_cast<unsigned long>(ask),
                 static_cast<unsigned long>(written));
            linkFailed(
                std::string("Lost the link to the printer: it stopped taking the print data") +
                (error != 0 ? std::string(" (") + std::strerror(error) + ")" : "") + ".");
            return false;
        }
        data += ask;
        remaining -= static_cast<int32_t>(ask);
    }
    return true;
}

// Taken by value, so the frame number is stamped into this call's own command and not into the
// caller's.
bool CmdHandler::sendCmd(Cmd cmd) {
    // An empty command fails without a link failure being recorded, since nothing was sent.
    if (cmd.IsEmpty())
        return false;
    // The counter moves on only when a number was really stamped, and before the send, so a failed
    // send still uses its number up.
    if (m_frames == FrameFormat::Extended && HeronQuill::StampFrameNo(cmd, m_frameNo))
        ++m_frameNo;
    return sendData(cmd.Data(), cmd.GetLen());
}

// The parts must go out in this order, and the first failure stops the rest. With n = 100 the
// printer gets 8 + 100 + 1 = 109 bytes.
bool CmdHandler::sendImageData(const unsigned char (&prefix)[8], const unsigned char* data, int n) {
    return sendData(prefix, sizeof prefix) && sendData(data, n) && sendData(&kCr, 1);
}

// The first reason is kept, because later failures are often just its consequences.
void CmdHandler::linkFailed(const std::string& why) {
    if (m_linkFailure.empty())
        m_linkFailure = why;
}

// The swap leaves the stored text empty, so the next failure can be recorded again.
std::string CmdHandler::TakeLinkFailure() {
    std::string why;
    why.swap(m_linkFailure);
    return why;
}

// Unlike flush, this leaves no failure text behind; the caller has only the result to go by.
bool CmdHandler::FlushOutput() {
    return m_link.Flush();
}

bool CmdHandler::flush() {
    if (m_link.Flush())
        return true;
    // Saved before logging, which may itself change errno.
    int error = errno;
    LOGE("Flushing the print data failed: %s", std::strerror(error));
    linkFailed(std::string("Lost the link to the printer: it stopped taking the print data (") +
               std::strerror(error) + ").");
    return false;
}

// Bytes left over from an earlier exchange would otherwise be taken for the answer to the next
// request. A wait of 0 ms means only what has already arrived is dropped. The limit is tested
// before each read, so full reads of 4096 bytes stop after 256 rounds.
void CmdHandler::drainStale() {
    unsigned char buf[4096];
    size_t dropped = 0;
    while (dropped < kMaxDrain && m_link.WaitReadable(0) > 0) {
        ssize_t got = m_link.Read(buf, sizeof buf, 0);
        if (got <= 0)
            break;  // at its end: the read of the reply says so
        dropped += static_cast<size_t>(got);
    }
    if (dropped > 0)
        LOGW("Dropped %zu stale bytes from the back channel before the request", dropped);
}

// On entry len is the number of bytes wanted; on return it is the number received, also after a
// failure. The flush comes first because the printer cannot answer a command that still sits in a
// buffer.
bool CmdHandler::recvData(unsigned char* buf, unsigned long& len) {
    const unsigned long want = len;
    len = 0;
    if (!buf || !flush())
        return false;
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole reply, so a printer that sends single bytes slowly cannot
    // stretch the wait.
    const Clock::time_point deadline = Clock::now() + m_replyTimeout;
    while (len < want) {
        // The cast cuts off fractions: 0.4 ms left becomes 0 and waits 1 ms, while 5 ms past the
        // deadline becomes a wait of 0, which still picks up bytes already there.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Rounded up, so that a last sliver of the time-out still waits.
        long long ms = left.count() < 0 ? 0 : left.count() + 1;
        int ready = m_link.WaitReadable(ms);
        // A signal ended the wait, which says nothing about the link, so no failure is recorded.
        if (ready < 0 && errno == EINTR) {
            LOGD("Waiting for the printer's reply was interrupted");
            return false;
        }
        if (ready < 0) {
            int error = errno;
            LOGE("Fail to select!");
            linkFailed(
                std::string("Lost the link to the printer: its back channel cannot be read (") +
                std::strerror(error) + ").");
            return false;
        }
        if (ready == 0) {
            // Silence and a partial reply are told apart, since the second shows that the printer
            // did start to answer.
            if (len == 0) {
                LOGE("Select time out!");
                linkFailed("The printer did not answer within " + Seconds(m_replyTimeout) + ".");
            } else {
                LOGW("Reply cut short: %lu of %lu bytes within %s", len, want,
                     Seconds(m_replyTimeout).c_str());
                linkFailed("The printer's reply was cut short: " + std::to_string(len) + " of " +
                           std::to_string(want) + " bytes within " + Seconds(m_replyTimeout) + ".");
            }
            return false;
        }
        LOGD("data is available, code is %d!", ready);
        // Asks only for what is still missing and appends it. Anything beyond the wanted length
        // stays in the channel, where the next drainStale drops it.
        ssize_t got = m_link.Read(buf + len, want - len, ms);
        // The channel was just reported readable, so getting no bytes is treated as its end.
        if (got <= 0) {
            LOGE("Receive data failed (cupsBackChannelRead failed)");
            linkFailed("Lost the link to the printer: its back channel closed.");
            return false;
        }
        len += static_cast<unsigned long>(got);
    }
    return true;
}

// Without awaited replies this is the bare write: no draining, no flush, and true means only that
// the link took the bytes. Otherwise the draining must come before the write, or it could throw
// away the very reply being waited for.
bool CmdHandler::request(const std::function<bool()>& write) {
    if (!m_awaitReplies)
        return write();
    drainStale();
    if (!write())
        return false;
    // The contents are discarded; what counts is that a whole reply came in time. The model's
    // reply length has to fit these 64 bytes.
    unsigned char buf[64] = {};
    unsigned long len = m_replyLen;
    return recvData(buf, len);
}

// Waits for the answer even when replies are otherwise not awaited, as the status is the whole
// point of the call. The caller sets len to the bytes wanted, and buf must have room for them.
bool CmdHandler::GetStatus(unsigned char* buf, unsigned long& len) {
    LOGD("Get status");
    drainStale();
    if (sendCmd(m_pEncoder->MakeGetStatus()))
        return recvData(buf, len);
    // Nothing was read, so the caller must not see its requested length as a received one.
    len = 0;
    return false;
}

bool CmdHandler::wFeedCard() {
    LOGD("Send feed card command, card type:0, %x", Addr(m_pEncoder.get()));
    Cmd cmd = m_pEncoder->MakeFeedCard();
    LOGD("Send feed card command, len:%d", cmd.GetLen());
    return sendCmd(std::move(cmd));
}

bool CmdHandler::wSetYMC(unsigned short x, unsigned short y, unsigned short width,
                         unsigned short height, dpi_mode_e mode) {
    LOGD("Send set ymc command, x:%d, y:%d, width:%d, height:%d, mode:%d", x, y, width, height,
         mode);
    return sendCmd(m_pEncoder->MakeSetYMC(x, y, width, height, mode));
}

bool CmdHandler::wSetK(unsigned short x, unsigned short y, unsigned short width,
                       unsigned short height, dpi_mode_e mode) {
    LOGD("Send set k command, x:%d, y:%d, width:%d, height:%d, mode:%d", x, y, width, height, mode);
    return sendCmd(m_pEncoder->MakeSetK(x, y, width, height, mode));
}

bool CmdHandler::wSetO(unsigned short x, unsigned short y, unsigned short width,
                       unsigned short height, dpi_mode_e mode) {
    LOGD("Send set O command, x:%d, y:%d, width:%d, height:%d, mode:%d", x, y, width, height, mode);
    return sendCmd(m_pEncoder->MakeSetO(x, y, width, height, mode));
}

bool CmdHandler::wColor(const char* name, unsigned short width, unsigned short height,
                        unsigned short top, rbn_type_e rbn, const unsigned char* data,
                        unsigned long size, print_type_e printType) {
    LOGD(
        "Send %s color command, width:%d, height:%d, top:%d, rbnType:%d,             "
        "colorData:%p, sizeofData:%lu, printType:%d, sideType:0",
        name ? name : "(null)", width, height, top, rbn, static_cast<const void*>(data), size,
        printType);
    // Checked before the header goes out, since a header without its bitmap would leave the
    // printer taking the next command for picture data.
    if (!name || !data)
        return false;
    // The bitmap goes out as it stands: only the header is a frame to stamp.
    return sendCmd(
               m_pEncoder->MakeSendYMCHead(name, width, height, data, size, top, rbn, printType)) &&
           sendData(data, size);
}

bool CmdHandler::wReverseCard(unsigned char value) {
    LOGD("Send reverse card command");
    return sendCmd(m_pEncoder->MakeReverseCard(value));
}

bool CmdHandler::wOutCard() {
    LOGD("Send out card command");
    return sendCmd(m_pEncoder->MakeOutCard());
}

bool CmdHandler::wTransfer(unsigned char value) {
    LOGD("Send transfer card command");
    return sendCmd(m_pEncoder->MakeTransfer(value));
}

bool CmdHandler::wCardType(unsigned char mode) {
    LOGD("Send card type command, type:0, mode:%d", mode);
    return sendCmd(m_pEncoder->MakeCardType(mode));
}

// The rewritable-card frames come from Quill's static functions and not from the model's encoder,
// but they still pass through sendCmd and so through the numbering of extended frames.
bool CmdHandler::wRWCardType(rw_card_type_e type) {
    LOGD("Send RW card type command");
    return sendCmd(Quill::MakeRWCardType(type));
}

bool CmdHandler::wRWCardInput(rw_card_input_e input) {
    LOGD("Send RW card input command");
    return sendCmd(Quill::MakeRWCardInput(input));
}

bool CmdHandler::wRWCardOutput(rw_card_output_e output) {
    LOGD("Send RW card output command");
    return sendCmd(Quill::MakeRWCardOutput(output));
}

bool CmdHandler::wRWPrintTemperature(unsigned char value) {
    LOGD("Send RW print temperature command");
    return sendCmd(Quill::MakePrintTemperature(value));
}

bool CmdHandler::wRWContrast(unsigned char value) {
    LOGD("Send RW Contrast command");
    return sendCmd(Quill::MakeContrast(value));
}

bool CmdHandler::wRWPrintSpeed(unsigned char value) {
    LOGD("Send RW print speed command");
    return sendCmd(Quill::MakePrintSpeed(value));
}

bool CmdHandler::wRWErasingTemperature(unsigned char value) {
    LOGD("Send RW erasing temperature command");
    return sendCmd(Quill::MakeErasingTemperature(value));
}

// A fixed byte sequence goes straight to sendData, so it is never stamped and does not advance the
// frame number.
bool CmdHandler::wRWSerialStart() {
    LOGD("Send RW serial start command");
    return sendData(kSerialStart, sizeof kSerialStart);
}

bool CmdHandler::wRWSetCardSurface() {
    LOGD("Send RW set card surface command");
    return sendData(kSetCardSurface, sizeof kSetCardSurface);
}

// data must hold n bytes; the prefix and the closing byte are added here and are not part of n.
bool CmdHandler::wRWImageData(const unsigned char* data, int n) {
    LOGD("Send RW image data command");
    return sendImageData(kImageData, data, n);
}

bool CmdHandler::wRWEraseImageData(const unsigned char* data, int n) {
    LOGD("Send RW erase image data command");
    return sendImageData(kEraseImageData, data, n);
}

bool CmdHandler::wRWCardOut() {
    LOGD("Send RW card out command");
    return sendData(kCardOut, sizeof kCardOut);
}

// Sends the full array including its zero tail, again without a frame number.
bool CmdHandler::wRWEnter() {
    LOGD("Send RW enter command");
    return sendData(kEnter, sizeof kEnter);
}

bool CmdHandler::wRWLeave() {
    LOGD("Send RW leave command");
    return sendData(kLeave, sizeof kLeave);
}

// The lambda may capture by reference, here and below, because request runs it before returning.
bool CmdHandler::wrFeedCard() {
    return request([&] { return wFeedCard(); });
}

bool CmdHandler::wrSetYMC(unsigned short x, unsigned short y, unsigned short width,
                          unsigned short height, dpi_mode_e mode) {
    return request([&] { return wSetYMC(x, y, width, height, mode); });
}

bool CmdHandler::wrSetK(unsigned short x, unsigned short y, unsigned short width,
                        unsigned short height, dpi_mode_e mode) {
    return request([&] { return wSetK(x, y, width, height, mode); });
}

bool CmdHandler::wrSetO(unsigned short x, unsigned short y, unsigned short width,
                        unsigned short height, dpi_mode_e mode) {
    return request([&] { return wSetO(x, y, width, height, mode); });
}

// Header and bitmap form one request: a single reply is awaited, after the last byte of the
// bitmap.
bool CmdHandler::wrColor(const char* name, unsigned short width, unsigned short height,
                         unsigned short top, rbn_type_e rbn, const unsigned char* data,
                         unsigned long size, print_type_e printType) {
    return request([&] { return wColor(name, width, height, top, rbn, data, size, printType); });
}

bool CmdHandler::wrReverseCard(unsigned char value) {
    return request([&] { return wReverseCard(value); });
}

bool CmdHandler::wrOutCard() {
    return request([&] { return wOutCard(); });
}

bool CmdHandler::wrTransfer(unsigned char value) {
    return request([&] { return wTransfer(value); });
}

bool CmdHandler::wrCardType(unsigned char mode) {
    return request([&] { return wCardType(mode); });
}

// Of the rewritable-card steps, only entering and leaving have a form that waits for a reply.
bool CmdHandler::wrRWEnter() {
    return request([&] { return wRWEnter(); });
}

bool CmdHandler::wrRWLeave() {
    return request([&] { return wRWLeave(); });
}
