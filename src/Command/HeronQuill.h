// Encoder of model 241: card-handling commands as extended frames (magic, command code,
// frame number, header and payload checksums); area and setting commands stay basic.
#pragma once

#include "Command/Quill.h"

class HeronQuill : public Quill {
public:
    // Extended-frame magic as it reads little-endian from the first four bytes.
    static constexpr unsigned int kMagic = 0x98BADCFE;
    static constexpr int kHeaderLen = 20;
    static const unsigned char m_stCmd[8][4];

    Cmd MakeGetStatus() override;
    Cmd MakeFeedCard() override;
    // The payload checksum covers the 24-byte descriptor and the `size` bitmap bytes
    // that follow the frame on the wire.
    Cmd MakeSendYMCHead(const char* name, unsigned short width, unsigned short height,
                        const unsigned char* data, unsigned long size, unsigned short top,
                        rbn_type_e rbn, print_type_e printType) override;
    Cmd MakeReverseCard(unsigned char value) override;
    Cmd MakeOutCard() override;
    Cmd MakeTransfer(unsigned char value) override;
    Cmd MakeCardType(unsigned char mode) override;

    // (start + sum of the bytes) modulo 65536.
    static unsigned short Normal_Checksum(const unsigned char* data, unsigned int len,
                                          unsigned short start);
    // One frame with command code `index` (0..7, else empty), checksum length `srcLen`
    // over `src` (null: sum 0) and the first `len` bytes of `src` as payload.
    static Cmd EncodeCMD(const unsigned char* src, unsigned int srcLen, int index, int len);
    // Puts frame number `no` into an extended frame and renews its header checksum;
    // false, leaving `cmd` as it is, when `cmd` is no extended frame.
    static bool StampFrameNo(Cmd& cmd, unsigned char no);

private:
    static Cmd Frame(int index, const unsigned char* payload, int len, unsigned int checkLen,
                     unsigned short payloadSum);
};
