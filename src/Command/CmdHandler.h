// The one path to the printer: builds each command with the model's encoder, writes it
// to standard output in chunks and, for write-and-read commands, waits for one reply on
// the CUPS back channel (descriptor 3). Nothing is retried; every failure returns false.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "Command/CmdTypes.h"
#include "Command/Quill.h"
#include "Job/JobInfo.h"

class CmdHandler {
public:
    // Receives the command bytes, at most 4096 per call; returns how many were taken.
    using Writer = std::function<size_t(const unsigned char* data, size_t len)>;

    static constexpr size_t kChunk = 4096;
    static constexpr std::chrono::milliseconds kReplyTimeout{15000};

    // Writes to standard output, waits 15 s for replies.
    explicit CmdHandler(printer_e model);
    // Same protocol with another sink and reply time-out (tests, tools).
    CmdHandler(printer_e model, Writer writer,
               std::chrono::milliseconds replyTimeout = kReplyTimeout);
    ~CmdHandler();
    CmdHandler(const CmdHandler&) = delete;
    CmdHandler& operator=(const CmdHandler&) = delete;

    unsigned long ReplyLen() const { return m_replyLen; }

    // Raw bytes, unchanged, in chunks of at most 4096.
    bool sendData(const unsigned char* data, unsigned long len);
    // One reply of at most `len` bytes; on success `len` is the count read.
    bool recvData(unsigned char* buf, unsigned long& len);
    // Status request, then its reply into `buf`.
    bool GetStatus(unsigned char* buf, unsigned long& len);

    bool wFeedCard(send_card_type_e type);
    bool wSetYMC(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                 dpi_mode_e mode);
    bool wSetK(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
               dpi_mode_e mode);
    bool wSetO(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
               dpi_mode_e mode);
    // Colour-data header, then the `size` bitmap bytes straight from `data`.
    bool wColor(const char* name, unsigned short width, unsigned short height, unsigned short top,
                rbn_type_e rbn, const unsigned char* data, unsigned long size,
                print_type_e printType, print_side_type_e sideType);
    bool wReverseCard(unsigned char value);
    bool wOutCard();
    bool wTransfer(unsigned char value);
    bool wCardType(card_type_e type, unsigned char mode);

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

    // Write, then with `reply` set wait for one reply (discarded; only its arrival counts).
    bool wrFeedCard(bool reply, send_card_type_e type);
    bool wrSetYMC(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                  dpi_mode_e mode, bool reply);
    bool wrSetK(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                dpi_mode_e mode, bool reply);
    bool wrSetO(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                dpi_mode_e mode, bool reply);
    bool wrColor(const char* name, unsigned short width, unsigned short height, unsigned short top,
                 rbn_type_e rbn, const unsigned char* data, unsigned long size, bool reply,
                 print_type_e printType, print_side_type_e sideType);
    bool wrReverseCard(bool reply, unsigned char value);
    bool wrOutCard(bool reply);
    bool wrTransfer(bool reply, unsigned char value);
    bool wrCardType(card_type_e type, unsigned char mode, bool reply);
    bool wrRWEnter(bool reply);
    bool wrRWLeave(bool reply);

private:
    // Stamps an extended frame with the running frame number, then writes it.
    bool sendCmd(Cmd cmd);
    bool awaitReply(bool written, bool reply);
    // The image prefix, the `n` image bytes and the closing CR.
    bool sendImageData(const unsigned char (&prefix)[8], const unsigned char* data, int n);

    std::unique_ptr<Quill> m_pEncoder;
    printer_e m_printer;
    unsigned long m_replyLen;
    Writer m_writer;
    std::chrono::milliseconds m_replyTimeout;
};
