/*
 * Polls the printer's status and holds a job back until a card can be taken. Check() drives the
 * loop: it pauses, has Read() fetch one reply, and lets ShowReadiness() judge it and tell the
 * queue what is awaited. Replies land in m_recvBuf and reach m_status only when well formed, so
 * the status accessors keep answering from the last good reply. SetCmdHandler() has to come before
 * any reading; without a handler Read() reports a missing link.
 */
#include "Status/StatusHandler.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Command/CmdHandler.h"
#include "Job/JobNotices.h"
#include "Log/Logger.h"
#include "RasterProc.h"

namespace {

// Compared with the whole main status word, whose top byte is the letter 'M' (0x4D).
constexpr unsigned int kBusyPrinting = 0x4D000101;
constexpr unsigned int kBusyOther = 0x4D000A01;

// The letters that open the main, error and warning words of every status reply.
constexpr struct {
    int offset;
    unsigned char letter;
} kMarkers[] = {{16, 'M'}, {24, 'E'}, {28, 'W'}};

// Takes the notices while no receiver is set, so m_pNotices is never null and needs no check
// before use.
SilentNotices g_silent;

std::string Hex(const unsigned char* p, unsigned long n) {
    std::string out;
    char byte[4];
    for (unsigned long i = 0; i < n; ++i) {
        snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", p[i]);
        out += byte;
    }
    return out;
}

std::string Word(const char* what, unsigned int word) {
    char text[64];
    snprintf(text, sizeof text, "%s 0x%08x", what, word);
    return text;
}

}  // namespace

// m_status starts as zeros, which reads as an error and no room (0 is neither kNoError nor above
// 1), so the printer does not count as ready before a valid reply.
StatusHandler::StatusHandler(const int* cancel)
    : m_cancel(cancel),
      m_recvBuf(),
      m_status(),
      m_pCmdHandler(nullptr),
      m_pNotices(&g_silent),
      m_pause([] { sleep(1); }) {}

void StatusHandler::SetNotices(JobNotices* notices) {
    m_pNotices = notices != nullptr ? notices : &g_silent;
}

unsigned int StatusHandler::MainStatus() const {
    return ByteToUint(m_status + 16, 4);
}
unsigned int StatusHandler::ErrorStatus() const {
    return ByteToUint(m_status + 24, 4);
}
unsigned int StatusHandler::WarningStatus() const {
    return ByteToUint(m_status + 28, 4);
}

unsigned char StatusHandler::operator[](int i) const {
    return m_recvBuf[i < 0 ? 0 : i >= kLen ? kLen - 1 : i];
}

StatusHandler::Reply StatusHandler::Read() {
    if (!m_pCmdHandler) {
        m_failure = "No link to the printer.";
        return Reply::Missing;
    }
    std::memset(m_recvBuf, 0, kLen);
    unsigned long len = kLen;
    bool whole = m_pCmdHandler->GetStatus(m_recvBuf, len);
    std::string why = m_pCmdHandler->TakeLinkFailure();
    // Only a failed exchange without a single byte counts as missing, which ends Check() at once.
    // A partial reply falls through to the marker loop and is malformed, which Check() tolerates a
    // few times.
    if (!whole && len == 0) {
        m_failure = why.empty() ? "The printer does not report its status." : why;
        return Reply::Missing;
    }
    for (const auto& marker : kMarkers) {
        if (!whole || m_recvBuf[marker.offset] != marker.letter) {
            LOGW("Malformed status reply, %lu of %d bytes: %s", len, kLen,
                 Hex(m_recvBuf, len).c_str());
            return Reply::Malformed;
        }
    }
    std::memcpy(m_status, m_recvBuf, kLen);
    LOGD("Main status: 0x%08x, Remain buf: %d", MainStatus(), RemainBuf());
    LOGD("Error status: 0x%08x, Warning: 0x%08x", ErrorStatus(), WarningStatus());
    return Reply::Valid;
}

bool StatusHandler::GetStatus() {
    return Read() == Reply::Valid;
}

bool StatusHandler::ShowReadiness() {
    unsigned int main = MainStatus();
    bool busy = main == kBusyPrinting || main == kBusyOther;
    std::string text;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (busy)
        add(Word(main == kBusyPrinting ? "busy printing, main status" : "busy, main status", main));
    if (HasError())
        add(Word("in error, error status", ErrorStatus()));
    if (!IsBufEnough())
        add("no room for a card, remaining buffer " + std::to_string(RemainBuf()));
    if (text.empty()) {
        // A printer found ready at the first poll causes no message; the reasons are withdrawn
        // only if a wait was shown.
        if (!m_shown.empty()) {
            LOGI("The printer is ready.");
            m_pNotices->Info("The printer is ready.");
            for (const char* reason : {kBusyReason, kErrorReason, kFullReason})
                m_pNotices->Reason(reason, false);
            m_shown.clear();
        }
        return true;
    }
    text = "Waiting for the printer: " + text;
    // Each poll comes through here, so the queue is told only when the text changes, for example
    // when the remaining buffer drops from 1 to 0.
    if (text != m_shown) {
        LOGI("%s", text.c_str());
        m_pNotices->Info(text);
        m_pNotices->Reason(kBusyReason, busy);
        m_pNotices->Reason(kErrorReason, HasError());
        m_pNotices->Reason(kFullReason, !IsBufEnough());
        m_shown = text;
    }
    return false;
}

bool StatusHandler::Check() {
    m_failure.clear();
    if (m_pCmdHandler != nullptr && !m_pCmdHandler->AwaitsReplies())
        return true;
    int malformed = 0;
    for (;;) {
        if (Cancelled())
            return false;
        m_pause();
        // A cancel during the pause must not start another wait for the printer.
        if (Cancelled())
            return false;
        switch (Read()) {
            case Reply::Missing:
                // A signal breaks off the wait for the reply: that is a cancel, not a fault.
                if (Cancelled()) {
                    m_failure.clear();
                    return false;
                }
                LOGE("%s", m_failure.c_str());
                return false;
            case Reply::Malformed:
                // The continue goes on with the polling loop, not the switch. With a limit of 3,
                // two malformed replies are retried and the third in a row fails the check.
                if (++malformed < kMalformedLimit)
                    continue;
                m_failure =
                    "The printer's status replies are malformed: " + std::to_string(malformed) +
                    " in a row.";
                LOGE("%s", m_failure.c_str());
                return false;
            case Reply::Valid:
                malformed = 0;
                break;
        }
        if (ShowReadiness())
            return true;
    }
}
