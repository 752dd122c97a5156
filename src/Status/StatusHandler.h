// Reads the printer's 40-byte status through the transport and waits for a printer
// that can take a card.
#pragma once

#include <functional>

class CmdHandler;

class StatusHandler {
public:
    static constexpr int kLen = 40;
    static constexpr unsigned int kNoError = 0x45000000;    // "E" and three 0 bytes
    static constexpr unsigned int kNoWarning = 0x57000000;  // "W" and three 0 bytes

    // The process's cancel flag (non-zero: cancelled); null reads as not cancelled.
    static int* s_Cancel;

    StatusHandler();

    void SetCmdHandler(CmdHandler* handler) { m_pCmdHandler = handler; }
    // The pause between polls; one second unless a test shortens it.
    void SetPause(std::function<void()> pause) { m_pause = std::move(pause); }

    // One status exchange; on success the reply becomes the decoded status.
    bool GetStatus();
    // Polls about once a second until the printer is free of errors, not busy and has
    // room for more than one card; false when the status cannot be read or on cancel.
    bool Check();

    unsigned int MainStatus() const;
    unsigned int ErrorStatus() const;
    unsigned int WarningStatus() const;
    unsigned char RemainBuf() const { return m_status[kLen - 1]; }
    bool HasError() const { return ErrorStatus() != kNoError; }
    bool HasWarning() const { return WarningStatus() != kNoWarning; }
    bool IsBufEnough() const { return RemainBuf() > 1; }

    // Raw reply buffer; the index is clamped into 0..39.
    unsigned char operator[](int i) const;
    operator unsigned char*() { return m_recvBuf; }
    unsigned char* Data() { return m_recvBuf; }
    int GetLen() const { return kLen; }

private:
    bool Cancelled() const { return s_Cancel && *s_Cancel; }

    unsigned char m_recvBuf[kLen];
    unsigned char m_status[kLen];
    CmdHandler* m_pCmdHandler;
    std::function<void()> m_pause;
};
