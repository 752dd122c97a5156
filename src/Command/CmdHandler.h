// The one path to the printer: builds each command with the model's encoder, writes it
// through the transport in chunks and, for write-and-read commands of a job that awaits
// replies, waits for one whole reply from it. Bytes that arrived
// unasked are dropped before each request, so a late or doubled reply never answers the next one.
// Nothing is retried; every failure returns false and says why in TakeLinkFailure().
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Command/CmdTypes.h"
#include "Command/Quill.h"
#include "Command/Transport.h"
#include "Job/JobInfo.h"
#include "Model/Model.h"

class CmdHandler {
public:
    static constexpr size_t kChunk = 4096;
    static constexpr std::chrono::milliseconds kReplyTimeout{15000};

    // Speaks the model's protocol over `link`, which the caller keeps for the handler's
    // lifetime; replies are awaited `replyTimeout` at most.
    CmdHandler(const ModelInfo& model, Transport& link,
               std::chrono::milliseconds replyTimeout = kReplyTimeout);
    ~CmdHandler();
    CmdHandler(const CmdHandler&) = delete;
    CmdHandler& operator=(const CmdHandler&) = delete;

    unsigned long ReplyLen() const { return m_replyLen; }
    // Whether the wr commands wait for their replies: the job's bidirectional mode, set once
    // when the job starts. Off until then.
    void AwaitReplies(bool on) { m_awaitReplies = on; }
    bool AwaitsReplies() const { return m_awaitReplies; }

    // Raw bytes, unchanged, in chunks of at most 4096.
    bool sendData(const unsigned char* data, unsigned long len);
    // Flushes the commands written so far, then reads exactly `len` bytes within the reply
    // time-out, across as many reads as they take. On failure `len` is the count that came.
    bool recvData(unsigned char* buf, unsigned long& len);
    // Status request, then its reply of `len` bytes into `buf`, as recvData reads it.
    bool GetStatus(unsigned char* buf, unsigned long& len);

    // Pushes out what is buffered for the printer; false (errno set) when it cannot be written.
    bool FlushOutput();

    // The first link failure since the last call, as a sentence for the job's ERROR line
    // (lost link, no reply, a reply cut short); empty when there was none. Clears it.
    std::string TakeLinkFailure();

    bool wFeedCard();
    bool wSetYMC(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                 dpi_mode_e mode);
    bool wSetK(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
               dpi_mode_e mode);
    bool wSetO(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
               dpi_mode_e mode);
    // Colour-data header, then the `size` bitmap bytes straight from `data`.
    bool wColor(const char* name, unsigned short width, unsigned short height, unsigned short top,
                rbn_type_e rbn, const unsigned char* data, unsigned long size,
                print_type_e printType);
    bool wReverseCard(unsigned char value);
    bool wOutCard();
    bool wTransfer(unsigned char value);
    bool wCardType(unsigned char mode);

    bool wRWCardType(rw_card_type_e type);
    bool wRWCardInput(rw_card_input_e input);
    bool wRWCardOutput(rw_card_output_e output);
    bool wRWPrintTemperature(unsigned char value);
    bool wRWContrast(unsigned char value);
    bool wRWPrintSpeed(unsigned char value);
    bool wRWErasingTemperature(unsigned char value);
    bool wRWSerialStart();
    bool wRWSetCardSurface();
    bool wRWImageData(const unsigned char* data, int n);
    bool wRWEraseImageData(const unsigned char* data, int n);
    bool wRWCardOut();
    bool wRWEnter();
    bool wRWLeave();

    // Write, then, when replies are awaited, wait for one whole reply (discarded; only its
    // arrival counts).
    bool wrFeedCard();
    bool wrSetYMC(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                  dpi_mode_e mode);
    bool wrSetK(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                dpi_mode_e mode);
    bool wrSetO(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                dpi_mode_e mode);
    bool wrColor(const char* name, unsigned short width, unsigned short height, unsigned short top,
                 rbn_type_e rbn, const unsigned char* data, unsigned long size,
                 print_type_e printType);
    bool wrReverseCard(unsigned char value);
    bool wrOutCard();
    bool wrTransfer(unsigned char value);
    bool wrCardType(unsigned char mode);
    bool wrRWEnter();
    bool wrRWLeave();

private:
    // Stamps an extended frame with the running frame number, then writes it.
    bool sendCmd(Cmd cmd);
    // When replies are awaited: drops stale replies, runs `write`, then reads the command's
    // reply.
    bool request(const std::function<bool()>& write);
    // Discards what the back channel holds now, unasked.
    void drainStale();
    bool flush();
    // Keeps the first failure until it is taken.
    void linkFailed(const std::string& why);
    // The image prefix, the `n` image bytes and the closing CR.
    bool sendImageData(const unsigned char (&prefix)[8], const unsigned char* data, int n);

    std::unique_ptr<Quill> m_pEncoder;
    FrameFormat m_frames;
    unsigned long m_replyLen;
    Transport& m_link;
    std::chrono::milliseconds m_replyTimeout;
    std::string m_linkFailure;
    bool m_awaitReplies = false;
    // Extended frames are numbered from 0 across every command kind and card of the job.
    unsigned char m_frameNo = 0;
};
