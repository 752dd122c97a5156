// Reads the printer's 40-byte status through the transport and waits for a printer
// that can take a card, showing the queue why it waits.
#pragma once

#include <functional>
#include <string>

class CmdHandler;
class JobNotices;

class StatusHandler {
public:
    static constexpr int kLen = 40;
    static constexpr unsigned int kNoError = 0x45000000;    // "E" and three 0 bytes
    static constexpr unsigned int kNoWarning = 0x57000000;  // "W" and three 0 bytes
    // Malformed replies in a row that fail the check.
    static constexpr int kMalformedLimit = 3;
    // printer-state-reasons keywords while the printer cannot take a card.
    static constexpr const char* kBusyReason = "com.zavren.printer-busy-report";
    static constexpr const char* kErrorReason = "com.zavren.printer-error-warning";
    static constexpr const char* kFullReason = "com.zavren.printer-full-warning";

    // `cancel` is the process's cancel flag (non-zero: cancelled); null reads as not
    // cancelled.
    explicit StatusHandler(const int* cancel = nullptr);

    void SetCmdHandler(CmdHandler* handler) { m_pCmdHandler = handler; }
    // Where the waiting is shown; null shows nothing.
    void SetNotices(JobNotices* notices);
    // The pause between polls; one second unless a test shortens it.
    void SetPause(std::function<void()> pause) { m_pause = std::move(pause); }

    // One status exchange; true when a whole, well-formed reply came, which then becomes
    // the decoded status. Otherwise the last status is kept.
    bool GetStatus();
    // On a link that does not await replies (the job is not bidirectional) there is no
    // status to read: true at once. Otherwise polls about once a second until the printer
    // is free of errors, not busy and has room for more than one card; false on cancel,
    // when the status cannot be read, or after kMalformedLimit malformed replies in a row. While it
    // waits the queue is told why (INFO: text and a reason keyword); both are withdrawn once the
    // printer is ready.
    bool Check();
    // Why the last Check() failed, for the job's ERROR line; empty after a cancel.
    const std::string& Failure() const { return m_failure; }

    unsigned int MainStatus() const;
    unsigned int ErrorStatus() const;
    unsigned int WarningStatus() const;
    unsigned char RemainBuf() const { return m_status[kLen - 1]; }
    bool HasError() const { return ErrorStatus() != kNoError; }
    bool HasWarning() const { return WarningStatus() != kNoWarning; }
    bool IsBufEnough() const { return RemainBuf() > 1; }

    // Raw reply buffer; the index is clamped into 0..39.
    unsigned char operator[](int i) const;
    int GetLen() const { return kLen; }

private:
    enum class Reply { Valid, Malformed, Missing };

    bool Cancelled() const { return m_cancel && *m_cancel; }
    Reply Read();
    // Shows what keeps the printer from taking a card; true when nothing does.
    bool ShowReadiness();

    const int* m_cancel;
    unsigned char m_recvBuf[kLen];
    unsigned char m_status[kLen];
    CmdHandler* m_pCmdHandler;
    JobNotices* m_pNotices;
    std::function<void()> m_pause;
    std::string m_failure;
    // The waiting text last shown; empty while the queue is not told of a wait.
    std::string m_shown;
};
